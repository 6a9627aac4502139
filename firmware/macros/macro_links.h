// What the macro engine and the animation player need from the layers above them: the command
// interpreter (the core), one poll of touch handling, the last touch position in a touch area
// and the slider values. Each of those owners links itself in at start-up, so the macros sit
// below them and the folder graph keeps running one way. Until an owner has linked itself,
// the engine sees what a controller without it would: no interpreter runs nothing (result 0),
// no touch handling polls nothing, touch positions are 0 and no slider exists.
#pragma once

#include <cstddef>
#include <cstdint>

using LineInterpreter = unsigned (*)(char* line);
using TouchPoll = void (*)();
// The x ('X') or y ('Y') coordinate of the last touch in a touch area, relative to the area or
// absolute.
using TouchCoordinate = int32_t (*)(char axis, bool relative);
// The text of the `L` reference for slider n (linear value, then circular value, each only if
// that slider exists) into `out` (room bytes, NUL-terminated); returns its length.
using SliderValueText = size_t (*)(int n, char* out, size_t room);

void linkLineInterpreter(LineInterpreter interpreter);
void linkTouchPoll(TouchPoll poll);
void linkTouchCoordinate(TouchCoordinate coordinate);
void linkSliderValueText(SliderValueText text);

// A command line through the interpreter (which may change it in place).
unsigned interpretLine(char* line);
void pollTouch();
int32_t touchCoordinate(char axis, bool relative);
size_t sliderValueText(int n, char* out, size_t room);
