/*
 * Keeps one function pointer for each owner above the macro code and forwards calls through it.
 * Until its link function has been called a pointer is null, and the matching wrapper returns 0 or
 * does nothing.
 */
#include "macro_links.h"

namespace {
LineInterpreter lineInterpreter = nullptr;
TouchPoll touchPoll = nullptr;
TouchCoordinate coordinateOfTouch = nullptr;
SliderValueText textOfSliders = nullptr;
} // namespace

void linkLineInterpreter(LineInterpreter interpreter) {
    lineInterpreter = interpreter;
}
void linkTouchPoll(TouchPoll poll) {
    touchPoll = poll;
}
void linkTouchCoordinate(TouchCoordinate coordinate) {
    coordinateOfTouch = coordinate;
}
void linkSliderValueText(SliderValueText text) {
    textOfSliders = text;
}

unsigned interpretLine(char* line) {
    return lineInterpreter ? lineInterpreter(line) : 0;
}

void pollTouch() {
    if (touchPoll) touchPoll();
}

int32_t touchCoordinate(char axis, bool relative) {
    return coordinateOfTouch ? coordinateOfTouch(axis, relative) : 0;
}

size_t sliderValueText(int n, char* out, size_t room) {
    // Written first, so that out is an empty string even when no owner is linked.
    if (room > 0) out[0] = 0;
    return textOfSliders && room > 0 ? textOfSliders(n, out, room) : 0;
}
