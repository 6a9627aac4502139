// Touch events: the poll that turns the published touch state into presses, releases and
// auto-repeats of hot spots, the per-spot event handler with its drawing, beep, reports and
// macros, and the last coordinate press that macro lines can refer to.
#pragma once

#include <cstdint>

constexpr int TOUCH_RELEASE = 0;
constexpr int TOUCH_PRESS = 1;

extern int32_t previousSpot;         // the spot under the touch at the previous poll, -1 for none
extern int32_t currentSpot;          // the spot under the touch at this poll
extern int32_t waitForRelease;       // a press report went out and no release or empty poll followed
extern int32_t lastHotAX, lastHotAY; // screen position of the last coordinate press
extern int32_t lastHotRX, lastHotRY; // the same relative to its spot's top-left corner

// One poll: the main loop runs it every pass, and so do macro lines and waits.
void handle_touch();

// The event handler of spot n. `notify` allows the reports and the beep; `quiet` holds the
// macros back and makes button redraws immediate.
void updateSpot(int event, int n, bool notify, int32_t x, int32_t y, bool quiet);
// The press and release reports and macros of plain and invert areas and momentary buttons.
void spotProcess(int n, int event, bool quiet);
// A toggle button drawn in the state it holds, at once, without report or macro.
void redrawToggle(int n);

// Start-up: every hot spot free, and touch handling linked where the macros and the screen
// clear reach it.
void ZQ_HotSpot_Init();
