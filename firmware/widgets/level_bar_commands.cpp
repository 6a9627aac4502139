/*
 * Reads the words of a line in order and passes them on to the level-bar calls, answering with a
 * result code.
 */
#include "level_bar_commands.h"

#include <cstdio>

#include "chart_words.h"
#include "firmware/common/result_codes.h"
#include "firmware/graphics/drawing_state.h"
#include "level_bars.h"

unsigned CmdLevelBarDefine(char* line) {
    CommandWords words(line);
    int32_t n, x0, y0, x1, y1, horizontal, flip, min;
    GUI_COLOR background;
    // No bar is touched until all nine leading words have been read.
    if (!words.number(n) || !words.number(x0) || !words.number(y0) || !words.number(x1) ||
        !words.number(y1) || !words.number(horizontal) || !words.number(flip) || !words.number(min) ||
        !words.color(background))
        return RESULT_ERROR;
    // Setup drops the bar's old zones, so a line that fails at a later pair does not bring the
    // former bar back. The first pair sets the maximum, so it has to be the highest.
    if (!ZQ_LevelBar_Setup(lowByte(n), horizontal, flip, originX(x0), originY(y0), originX(x1), originY(y1),
                           min, background))
        return RESULT_ERROR;
    // Zones are added as their pairs come; a bad or refused pair stops there and keeps the ones before.
    while (words.more()) {
        int32_t value;
        GUI_COLOR color;
        if (!words.number(value) || !words.color(color) || !ZQ_LevelBar_Add_Color(lowByte(n), color, value))
            return RESULT_ERROR;
    }
    return RESULT_OK;
}

unsigned CmdLevelBarValue(char* line) {
    int n = 0, value = 0;
    if (std::sscanf(line, LEVEL_BAR_VALUE_FORMAT, &n, &value) != 2) return RESULT_ERROR;
    return ZQ_LevelBar_Show(lowByte(n), value) ? RESULT_OK : RESULT_ERROR;
}
