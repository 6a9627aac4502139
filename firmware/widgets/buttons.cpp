#include "buttons.h"

#include <cstdio>
#include <cstring>

#include "firmware/common/text_utils.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/pictures/button_pictures.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_events.h"
#include "firmware/touch/widget_links.h"

ButtonRecord buttonInfo[BUTTON_COUNT];

namespace {

constexpr char QUOTE = '"';
constexpr int UP = 0;
constexpr int DOWN = 1;

// What each mode makes of the hot spot. A toggle's stored state is the opposite of the one it
// shows first, because its first drawing is a press that flips it.
struct ButtonMode {
    int mode;
    bool toggle;
    uint8_t reports; // momentary buttons only
    bool typematic;
    uint8_t storedState;
};

constexpr ButtonMode MODES[] = {
    {1, false, OPT_REPORT_PRESS, false, 0},
    {3, false, OPT_REPORT_PRESS, true, 0},
    {4, false, OPT_REPORT_RELEASE, false, 0},
    {5, false, OPT_REPORT_PRESS | OPT_REPORT_RELEASE, false, 0},
    {2, true, 0, false, 1},
    {20, true, 0, false, 1},
    {21, true, 0, false, 0},
};

const ButtonMode* modeOf(int64_t magnitude) {
    for (const ButtonMode& m : MODES)
        if (m.mode == magnitude) return &m;
    return nullptr;
}

// The labels and numbers after the four leading ones.
struct ButtonArguments {
    const char* label[2];
    int offset[4]; // tx0 ty0, and for toggles tx1 ty1
    int picture[2];
};

bool readLabels(char* line, bool toggle, ButtonArguments& a, char** rest) {
    a.label[0] = escstr(line, QUOTE, rest);
    if (!toggle) {
        a.label[1] = a.label[0];
        return a.label[0] != nullptr;
    }
    a.label[1] = a.label[0] ? escstr(*rest, QUOTE, rest) : nullptr;
    return a.label[0] && a.label[1] && a.label[0][0] && a.label[1][0];
}

// The position numbers, then optionally the two pictures (0 for the built-in faces).
bool readNumbers(const char* rest, bool toggle, ButtonArguments& a) {
    int n[6];
    const int count = std::sscanf(rest, "%d%d%d%d%d%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
    const int positions = toggle ? 4 : 2;
    if (count < positions) return false;
    for (int i = 0; i < positions; ++i)
        a.offset[i] = n[i];
    if (!toggle) {
        a.offset[2] = n[0];
        a.offset[3] = n[1];
    }
    const bool pictures = count >= positions + 2;
    a.picture[UP] = pictures ? n[positions] : 0;
    a.picture[DOWN] = pictures ? n[positions + 1] : 0;
    return true;
}

ButtonPicture pictureOf(int number, const GUI_BITMAP& builtIn) {
    const ExtDirEntry* entry = number > 0 ? ZQ_GetExtBitmap(number) : nullptr;
    return entry ? ButtonPicture{entry, nullptr} : ButtonPicture{nullptr, &builtIn};
}

int widthOf(const ButtonPicture& p) {
    return p.entry ? ZQ_BitmapWidth(p.entry) : p.builtIn->XSize;
}
int heightOf(const ButtonPicture& p) {
    return p.entry ? ZQ_BitmapHeight(p.entry) : p.builtIn->YSize;
}

ButtonDefineResult checkSizes(const ButtonPicture (&p)[2]) {
    if (widthOf(p[UP]) < 1 || heightOf(p[UP]) < 1 || widthOf(p[DOWN]) < 1 || heightOf(p[DOWN]) < 1)
        return ButtonDefineResult::NoSize;
    if (widthOf(p[UP]) != widthOf(p[DOWN])) return ButtonDefineResult::WidthsDiffer;
    if (heightOf(p[UP]) != heightOf(p[DOWN])) return ButtonDefineResult::HeightsDiffer;
    return ButtonDefineResult::Done;
}

void copyLabel(char (&to)[BUTTON_LABEL_SIZE], const char* from) {
    std::strncpy(to, from, BUTTON_LABEL_SIZE - 1);
    to[BUTTON_LABEL_SIZE - 1] = 0;
}

void setSpot(HotSpot& spot, const ButtonDefinition& d, const ButtonMode& mode, const ButtonPicture& up) {
    spot.type = mode.toggle ? SPOT_TOGGLE : SPOT_MOMENTARY;
    spot.left = d.x;
    spot.top = d.y;
    // Inclusive edges: the touch area is one pixel wider and taller than the picture.
    spot.right = saturateToInt(int64_t{d.x} + widthOf(up));
    spot.bottom = saturateToInt(int64_t{d.y} + heightOf(up));
    if (mode.toggle) {
        spot.options |= OPT_NOTIFY | OPT_BEEP; // `quietRepeat` as it was
    } else {
        spot.options = static_cast<uint8_t>(OPT_NOTIFY | OPT_BEEP | mode.reports);
        if (mode.typematic) spot.status |= STATUS_TYPEMATIC;
    }
    spot.pressMacro = spot.releaseMacro = 0;
}

bool isToggle(int n) {
    const uint32_t type = TouchHotSpots[n].type;
    return type == SPOT_TOGGLE || type == SPOT_TOGGLE + SPOT_DISABLED;
}

uint8_t* stateOf(int spot) {
    return spot >= 0 && spot < BUTTON_COUNT ? &buttonInfo[spot].buttonState : nullptr;
}

// Label fonts from the resource image all share one record in the library, so a button's font
// is built again for each redraw; that makes it current, and touch handling puts the host's
// font back afterwards.
GUI_FONT labelFontRecord;

const GUI_FONT* labelFontOf(const ButtonRecord& b) {
    if (!b.labelFont || b.labelFont->dataSize == 0) return b.labelLibraryFont;
    return ZQ_SetFont(b.labelFont, &labelFontRecord) ? &labelFontRecord : nullptr;
}

bool faceOf(int spot, uint8_t state, ButtonFace& out) {
    if (spot < 0 || spot >= BUTTON_COUNT || state > 1) return false;
    const ButtonRecord& b = buttonInfo[spot];
    const ButtonPicture& picture = b.picture[state];
    if (!picture.entry && !picture.builtIn) return false; // never defined
    const int label = isToggle(spot) ? state : 0;
    out = ButtonFace{.picture = picture.entry,
                     .label = b.labelText[label],
                     .labelX = b.labelX[label],
                     .labelY = b.labelY[label],
                     .font = labelFontOf(b),
                     .color = b.labelColor,
                     .builtInPicture = picture.builtIn};
    return true;
}

} // namespace

ButtonDefineResult cmd_ButtonDefine(char* line, const ButtonDefinition& d) {
    if (d.index < 0 || d.index >= BUTTON_COUNT) return ButtonDefineResult::BadIndex;
    ZQ_Touch_HotSpot_Unset(d.index);
    const bool disabled = d.mode < 0;
    const ButtonMode* mode = modeOf(disabled ? -int64_t{d.mode} : d.mode);
    if (!mode) return ButtonDefineResult::InvalidMode;

    ButtonArguments a{};
    char* rest = nullptr;
    if (!readLabels(line, mode->toggle, a, &rest) || !readNumbers(rest, mode->toggle, a))
        return mode->toggle ? ButtonDefineResult::MissingLabels : ButtonDefineResult::MissingLabel;
    const ButtonPicture pictures[2] = {pictureOf(a.picture[UP], buttonUpPicture),
                                       pictureOf(a.picture[DOWN], buttonDownPicture)};
    if (const ButtonDefineResult sizes = checkSizes(pictures); sizes != ButtonDefineResult::Done)
        return sizes;

    ButtonRecord& b = buttonInfo[d.index];
    for (int s = 0; s < 2; ++s) {
        b.labelX[s] = saturateToInt(int64_t{d.x} + a.offset[2 * s]);
        b.labelY[s] = saturateToInt(int64_t{d.y} + a.offset[2 * s + 1]);
        b.picture[s] = pictures[s];
        copyLabel(b.labelText[s], a.label[s]);
    }
    b.buttonState = mode->storedState;
    HotSpot& spot = TouchHotSpots[d.index];
    setSpot(spot, d, *mode, pictures[UP]);
    b.labelFont = ZQ_GetFontPtr();
    b.labelLibraryFont = GUI_GetFont();
    b.labelColor = GUI_GetColor();

    // Drawn at once and silently: released, or pressed into the state the mode shows first.
    updateSpot(mode->toggle ? TOUCH_PRESS : TOUCH_RELEASE, d.index, false, 0, 0, true);
    if (disabled) buttonDisable(d.index);
    return ButtonDefineResult::Done;
}

bool ZQ_Button_SetState(int n, int state) {
    if (n < 0 || n >= BUTTON_COUNT || (state != 0 && state != 1)) return false;
    const uint32_t type = TouchHotSpots[n].type;
    uint8_t& held = buttonInfo[n].buttonState;
    if (type >= SPOT_INVERT && type < SPOT_DISABLED) {
        held = static_cast<uint8_t>(1 - state); // the press flips a toggle into `state`
        updateSpot(TOUCH_PRESS, n, false, 0, 0, false);
    } else if (type >= SPOT_DISABLED && type < SPOT_FREE) {
        held = static_cast<uint8_t>(state); // drawn when it is enabled again
    }
    return true;
}

void ZQ_Button_Init() {
    linkButtons(ButtonOperations{.state = stateOf, .face = faceOf});
}
