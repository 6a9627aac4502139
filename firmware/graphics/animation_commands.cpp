#include "animation_commands.h"

#include <cstdio>
#include <cstring>

#include "animation.h"
#include "color_syntax.h"
#include "drawing_state.h"
#include "firmware/board/timer.h"
#include "firmware/common/result_codes.h"
#include "firmware/common/text_utils.h"
#include "firmware/gui/gui.h"
#include "firmware/serial/transmit.h"
#include "font_table.h"
#include "text_commands.h"

namespace {

// Two frames of the same text at the same place: drawn in the current colours, then in the
// background colour on the background, each shown for the period.
constexpr char FLASH_TEMPLATE[] = "tm N\nf %s\nS %06x %06x\nta %c%c\no %d %d\nsc %d %d\nT %s\ny %d\n"
                                  "f %s\nS %06x %06x\nta %c%c\no %d %d\nsc %d %d\ntm N\nT %s\ny %d\n";

bool duringStep() {
    return ExecState == EXEC_ANIMATION_STEP;
}

// The slot a command names when it holds a script.
AnimationSlot* usedSlot(int n) {
    AnimationSlot* s = animationSlot(n);
    return s && s->start ? s : nullptr;
}

unsigned positionFrame(const char* line, const char* format) {
    int n = 0, k = 0;
    if (std::sscanf(line, format, &n, &k) != 2) return RESULT_ERROR;
    AnimationSlot* s = usedSlot(n);
    if (!s) return RESULT_ERROR;
    positionAnimation(*s, k);
    return RESULT_OK;
}

unsigned deleteSlot(const char* line, const char* format) {
    int n = 0;
    if (duringStep() || std::sscanf(line, format, &n) != 1) return RESULT_ERROR;
    return static_cast<unsigned>(DeleteAnimation(n));
}

unsigned enableSlot(const char* line, const char* format) {
    int n = 0;
    if (std::sscanf(line, format, &n) != 1) return RESULT_ERROR;
    AnimationSlot* s = usedSlot(n);
    if (!s) return RESULT_ERROR;
    s->state = 1;
    if (animateTimer < 1) animateTimer = 1;
    return RESULT_OK;
}

char* skipBlanks(char* text) {
    while (*text == ' ')
        ++text;
    return text;
}

int cursorFromOrigin(int cursor, int32_t origin) {
    return saturateToInt(int64_t{cursor} - origin);
}

unsigned commandColor(GUI_COLOR libraryColor) {
    return static_cast<unsigned>(swapRedBlue(libraryColor) & 0xFFFFFFu);
}

// Lines of the listing in transmissions of at most 128 characters: a control byte written out
// is never split.
class ListingSender {
  public:
    void put(const char* text, size_t count) {
        if (used_ + count > MAX_CHARS) flush();
        std::memcpy(buffer_ + used_, text, count);
        used_ += count;
    }
    void flush() {
        if (used_ == 0) return;
        buffer_[used_] = 0;
        txString(buffer_);
        used_ = 0;
    }

  private:
    static constexpr size_t MAX_CHARS = TX_BUF_SIZE - 1;
    char buffer_[TX_BUF_SIZE] = {};
    size_t used_ = 0;
};

// Every script from its start to its zero byte: a line feed, carriage return or zero byte ends
// a line, other control bytes are written as "\xHH".
void listScripts() {
    ListingSender sender;
    for (const AnimationSlot& s : dta) {
        if (!s.start) continue;
        for (const char* p = s.start; p <= s.end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '\n' || c == '\r' || c == 0) {
                sender.put("\r", 1);
                sender.flush();
            } else if (c >= 0x20) {
                sender.put(p, 1);
            } else {
                char written[5];
                std::snprintf(written, sizeof written, "\\x%02x", c);
                sender.put(written, 4);
            }
        }
    }
    sender.flush();
}

} // namespace

unsigned CmdAnimationClear(char*) {
    if (duringStep()) return RESULT_ERROR;
    init_animation();
    return RESULT_OK;
}

unsigned CmdAnimationFrame(char* line) {
    return positionFrame(line, ANIMATION_FRAME_FORMAT);
}
unsigned CmdFlashFrame(char* line) {
    return positionFrame(line, FLASH_FRAME_FORMAT);
}

unsigned CmdAnimationDelete(char* line) {
    return deleteSlot(line, ANIMATION_DELETE_FORMAT);
}
unsigned CmdFlashDelete(char* line) {
    return deleteSlot(line, FLASH_DELETE_FORMAT);
}

unsigned CmdAnimationRewind(char*) {
    for (AnimationSlot& s : dta)
        s.current = s.start;
    if (animateTimer < 1) animateTimer = 0;
    return RESULT_OK;
}

unsigned CmdAnimationEnable(char* line) {
    return enableSlot(line, ANIMATION_ENABLE_FORMAT);
}
unsigned CmdFlashEnable(char* line) {
    return enableSlot(line, FLASH_ENABLE_FORMAT);
}

// "ani N text": one digit names the slot; the text after it and its blanks is the line.
unsigned CmdAnimationLine(char* line) {
    if (duringStep()) return RESULT_ERROR;
    char* digit = skipBlanks(line + (line[3] == '+' ? 5 : 4));
    const unsigned n = static_cast<unsigned>(*digit) - '0';
    if (n > 9) return RESULT_ERROR;
    char* text = skipBlanks(digit + 1);
    killTrailingComment(text);
    return appendAnimationLine(static_cast<int>(n), text, std::strlen(text)) ? RESULT_OK : RESULT_ERROR;
}

unsigned CmdFlashingText(char* line) {
    if (duringStep()) return RESULT_ERROR;
    int n = 0, period = FLASH_DEFAULT_PERIOD;
    if (std::sscanf(line, FLASH_TEXT_FORMAT, &n, &period) < 1) return RESULT_ERROR;
    AnimationSlot* s = animationSlot(n);
    if (!s || s->start) return RESULT_ERROR;
    char* text = std::strchr(line, '"');
    if (text)
        killTrailingComment(text);
    else
        text = line + std::strlen(line);

    const char* font = ZQ_GetCurrentFontName();
    const unsigned fg = commandColor(GUI_GetColor()), bg = commandColor(GUI_GetBkColor());
    const AlignmentLetters align = alignmentLetters(GUI_GetTextAlign());
    const int ox = static_cast<int>(Origin_X), oy = static_cast<int>(Origin_Y);
    const int cx = cursorFromOrigin(GUI_GetDispPosX(), Origin_X);
    const int cy = cursorFromOrigin(GUI_GetDispPosY(), Origin_Y);
    // Written straight into the free space: a script that does not fit leaves only free bytes
    // behind.
    const size_t room = animationFreeBytes();
    const int length = std::snprintf(animationFreeSpace(), room, FLASH_TEMPLATE, font, fg, bg,
                                     align.horizontal, align.vertical, ox, oy, cx, cy, text, period, font, bg,
                                     bg, align.horizontal, align.vertical, ox, oy, cx, cy, text, period);
    if (length < 0 || !takeWrittenScript(n, static_cast<size_t>(length))) return RESULT_ERROR;
    s->state = 1;
    animateTimer = period;
    return RESULT_OK;
}

unsigned CmdAnimationReport(char* line) {
    const size_t length = std::strlen(line);
    if (length < 3) {
        char report[24];
        std::snprintf(report, sizeof report, "Free: %d\r", static_cast<int>(animationFreeBytes()));
        txString(report);
        return RESULT_OK;
    }
    if (line[2] == '?' || (length > 3 && line[3] == '?')) {
        listScripts();
        return RESULT_OK;
    }
    return RESULT_ERROR;
}
