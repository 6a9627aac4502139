/*
 * Scans the host's button command lines, hands the numbers to the button and hot-spot operations
 * and turns what they return into a result code. A definition can also send an error text to the
 * host, while the other two commands answer with the code alone.
 */
#include "button_commands.h"

#include <cstdio>

#include "firmware/common/result_codes.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/serial/transmit.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/widgets/buttons.h"

namespace {

const char* messageOf(ButtonDefineResult result) {
    switch (result) {
    case ButtonDefineResult::InvalidMode: return "Err: invalid <type>\r";
    case ButtonDefineResult::MissingLabels: return "Err: missing state arguments\r";
    case ButtonDefineResult::MissingLabel: return "Err: missing button arguments\r";
    case ButtonDefineResult::NoSize: return "Err: bitmap dimension less than 1\r";
    case ButtonDefineResult::WidthsDiffer: return "Err: bitmaps have different width\r";
    case ButtonDefineResult::HeightsDiffer: return "Err: bitmaps have different height\r";
    case ButtonDefineResult::Done:
    // A bad index yields no text, so the caller sends nothing but still returns RESULT_ERROR.
    case ButtonDefineResult::BadIndex: break;
    }
    return nullptr;
}

} // namespace

unsigned CmdButtonDefine(char* line) {
    int index, x, y, mode;
    // The scan covers the four leading numbers only; cmd_ButtonDefine gets the same line again to
    // read the labels and the remaining numbers.
    if (std::sscanf(line, BUTTON_DEFINE_FORMAT, &index, &x, &y, &mode) != 4) return RESULT_ERROR;
    const ButtonDefineResult result = cmd_ButtonDefine(line, {index, originX(x), originY(y), mode});
    if (const char* message = messageOf(result)) txString(message);
    return result == ButtonDefineResult::Done ? RESULT_OK : RESULT_ERROR;
}

unsigned CmdButtonClear(char* line) {
    int n;
    // Hot spots outside the button range are refused here, so this command cannot free a spot that
    // belongs to another widget.
    if (std::sscanf(line, BUTTON_CLEAR_FORMAT, &n) != 1 || n < 0 || n >= BUTTON_COUNT) return RESULT_ERROR;
    return static_cast<unsigned>(ZQ_Touch_HotSpot_Unset(n));
}

unsigned CmdButtonState(char* line) {
    int n, state;
    if (std::sscanf(line, BUTTON_STATE_FORMAT, &n, &state) != 2) return RESULT_ERROR;
    return ZQ_Button_SetState(n, state) ? RESULT_OK : RESULT_ERROR;
}
