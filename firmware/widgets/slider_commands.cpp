#include "slider_commands.h"

#include <cstdio>

#include "firmware/common/result_codes.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/widgets/sliders.h"

unsigned CmdSliderDefine(char* line) {
    int n, background, x, y, thumb, offset, horizontal, flip, repeat, max, min;
    if (std::sscanf(line, SLIDER_DEFINE_FORMAT, &n, &background, &x, &y, &thumb, &offset, &horizontal, &flip,
                    &repeat, &max, &min) != 11)
        return RESULT_ERROR;
    return ZQ_Slider_Setup(n, background, originX(x), originY(y), thumb, offset, horizontal, flip, repeat,
                           max, min)
               ? RESULT_OK
               : RESULT_ERROR;
}

unsigned CmdSliderValue(char* line) {
    int n, value;
    if (std::sscanf(line, SLIDER_VALUE_FORMAT, &n, &value) != 2) return RESULT_ERROR;
    return ZQ_Slider_Value(n, value) ? RESULT_OK : RESULT_ERROR;
}
