/*
 * Answers the macro listing command by sending the stored macros and, when no single macro is
 * asked for, the touch areas that have macros attached. CmdListMacros parses the line and checks
 * the macro store first; the helpers then send each area line in parts, so long argument texts
 * need no large buffer.
 */
#include "touch_macro_listing.h"

#include <cstdio>

#include "firmware/common/result_codes.h"
#include "firmware/common/text_utils.h"
#include "firmware/macros/macro_arguments.h"
#include "firmware/resources/listing.h"
#include "firmware/serial/transmit.h"
#include "firmware/touch/hot_spots.h"

namespace {

constexpr size_t PIECE_CHARS = 32; // written out four times as long at most, a piece fits one send

void sendLine(const char* line, void*) {
    txString(line);
}

// A stored argument text, flow-control bytes written out, in pieces.
void sendArguments(const char* text) {
    char piece[4 * PIECE_CHARS + 1];
    while (*text) {
        // Counts up to the terminator or to PIECE_CHARS, whichever comes first: a text of 70
        // characters goes out as 32, 32 and 6. An empty text sends nothing.
        size_t taken = 0;
        while (text[taken] && taken < PIECE_CHARS)
            ++taken;
        hostSafeText(piece, sizeof piece, text, taken);
        txString(piece);
        text += taken;
    }
}

// " press: %d (%s)" or " release: %d (%s)".
void sendMacro(const char* event, uint8_t macro, const char* args) {
    char text[32];
    std::snprintf(text, sizeof text, " %s: %d (", event, macro);
    txString(text);
    if (args) sendArguments(args);
    txString(")");
}

void listTouchAreaMacros() {
    bool headerSent = false;
    for (int n = 0; n < HOT_SPOT_COUNT; ++n) {
        const HotSpot& spot = TouchHotSpots[n];
        if (spot.type == SPOT_FREE || (!spot.pressMacro && !spot.releaseMacro)) continue;
        // The heading waits for the first area with a macro, so a listing without any shows no
        // heading.
        if (!headerSent) txString("\rButton -> macro (args):\r");
        headerSent = true;
        char text[24];
        std::snprintf(text, sizeof text, "    %3d ->", n);
        txString(text);
        const unsigned area = static_cast<unsigned>(n);
        if (spot.pressMacro) sendMacro("press", spot.pressMacro, getMacroArgs(area, true));
        if (spot.releaseMacro) sendMacro("release", spot.releaseMacro, getMacroArgs(area, false));
        txString("\r");
    }
}

} // namespace

unsigned CmdListMacros(char* line) {
    if (!extCheckMagic(sendLine, nullptr)) return RESULT_ERROR;
    // Stays -1 when the line has no number, which selects the whole listing; a typed -5 becomes 0
    // and so is not mistaken for it.
    int only = -1;
    // A negative number names no macro, like 0.
    if (std::sscanf(line, LIST_MACRO_FORMAT, &only) == 1 && only < 0) only = 0;
    if (!extListMacros(only, sendLine, nullptr)) {
        txString(":index outside valid range\r");
        return RESULT_ERROR;
    }
    if (only < 0) listTouchAreaMacros();
    return RESULT_OK;
}
