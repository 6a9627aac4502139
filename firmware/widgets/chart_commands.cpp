/*
 * Takes the words of the two chart commands in order and passes them to the chart table. A
 * definition needs its ten leading words before the chart is touched, and its pens follow once the
 * setup has succeeded. Chart, mode, step and pen width are cut to their low byte, so chart number
 * 256 addresses chart 0.
 */
#include "chart_commands.h"

#include "chart_words.h"
#include "charts.h"
#include "firmware/common/result_codes.h"
#include "firmware/graphics/drawing_state.h"

unsigned CmdChartDefine(char* line) {
    CommandWords words(line);
    int32_t n, x0, y0, x1, y1, mode, step, min, max;
    GUI_COLOR background;
    if (!words.number(n) || !words.number(x0) || !words.number(y0) || !words.number(x1) ||
        !words.number(y1) || !words.number(mode) || !words.number(step) || !words.number(min) ||
        !words.number(max) || !words.color(background))
        return RESULT_ERROR;
    if (!ZQ_Chart_Setup(lowByte(n), lowByte(mode), lowByte(step), originX(x0), originY(y0), originX(x1),
                        originY(y1), min, max, background))
        return RESULT_ERROR;
    // Pens are set as their pairs come; a bad or fifth pair stops there and keeps the ones before.
    for (uint8_t pen = 0; words.more(); ++pen) {
        int32_t width;
        GUI_COLOR color;
        if (pen == CHART_PENS || !words.number(width) || !words.color(color)) return RESULT_ERROR;
        ZQ_Chart_Set_Pen(lowByte(n), pen, color, lowByte(width));
    }
    return RESULT_OK;
}

unsigned CmdChartValue(char* line) {
    CommandWords words(line);
    int32_t n;
    if (!words.number(n)) return RESULT_ERROR;
    int32_t values[CHART_PENS];
    uint8_t count = 0;
    // The index equals the pen number. Words beyond CHART_PENS are ignored, and a line without
    // values leaves the count at 0, which ZQ_Chart_Show refuses.
    while (count < CHART_PENS && words.number(values[count]))
        ++count;
    return ZQ_Chart_Show(lowByte(n), count, values) ? RESULT_OK : RESULT_ERROR;
}
