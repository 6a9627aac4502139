#include "text_mode.h"

#include <cstring>

#include "firmware/graphics/drawing_state.h"
#include "firmware/gui/gui.h"

namespace {

// The text commands try R, TR, T, X, N and "tm" tries N, R, TR, T, X: only "TR" and "T" share a
// beginning, and both orders try "TR" first, so one list serves both.
constexpr TextModeName TEXT_MODES[] = {
    {"R", GUI_TM_REV},    {"TR", GUI_TM_TRANS | GUI_TM_REV}, {"T", GUI_TM_TRANS}, {"X", GUI_TM_XOR},
    {"N", GUI_TM_NORMAL},
};

} // namespace

const TextModeName* textModeOfWord(const char* word) {
    if (!word) return nullptr;
    for (const TextModeName& m : TEXT_MODES)
        if (std::strncmp(word, m.name, std::strlen(m.name)) == 0) return &m;
    return nullptr;
}

int setTextMode(const char* word) {
    const TextModeName* m = textModeOfWord(word);
    if (!m) return 0;
    lastTextMode = static_cast<uint8_t>(m->mode);
    GUI_SetTextMode(m->mode);
    curTextMode = m->name;
    return 1;
}

int getTextMode() {
    return lastTextMode;
}
