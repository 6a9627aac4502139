// Touch sensing: the sampler that runs in the millisecond tick, the touch state it publishes,
// the conversion of raw coordinates to screen pixels, and the trace of sampling events.
//
// The sampler (ZQ_Update_Touch, in the tick) is the only writer of the state and of the
// pressure and position variables below; the main loop reads them without locking. Each is
// one byte or one aligned word, written with one store.
#pragma once

#include <cstdint>

#include "touch_controller.h"

// The published touch. With `touchSwap` 0 first is the controller's Y reading and second its X
// reading; with `touchSwap` set first is X and second Y. Both are -1 while nothing touches.
struct TouchState {
    volatile int32_t first;
    volatile int32_t second;
    volatile uint8_t pressed;
};
extern TouchState State;

// Touch mode bits (`touchMode`): 0 is shown as S, standard filtering.
constexpr uint8_t TOUCH_MODE_L = 1u << 0; // latch: the first position of a touch is held
constexpr uint8_t TOUCH_MODE_P = 1u << 1; // pressure window tplo..tphi
constexpr uint8_t TOUCH_MODE_W = 1u << 2; // wander release: moving away from the held position

// Sampler states (`_tState`).
constexpr int32_t TOUCH_IDLE = 0;
constexpr int32_t TOUCH_START = 2;
constexpr int32_t TOUCH_SAMPLING = 3;
constexpr int32_t TOUCH_HOLD_OFF = 5;
constexpr int32_t TOUCH_STOPPED = 6;

// Trace codes of the sampler.
constexpr int32_t TRACE_START = 9999;
constexpr int32_t TRACE_ACCEPTED = 88888;
constexpr int32_t TRACE_SPAN = 9996;
constexpr int32_t TRACE_SPREAD = 9995;

// Farther than this (raw units) from the held position, mode W releases the touch.
constexpr uint32_t TOUCH_WANDER_LIMIT = 30;

extern volatile int32_t _tState;
extern volatile uint32_t pMin;
extern volatile uint32_t pMax;
extern volatile uint32_t lastPress;
extern volatile uint32_t stateX;
extern volatile uint32_t stateY;
extern volatile uint8_t touchActive;
extern volatile uint8_t Ever_touched;
extern int32_t touchSeen;
extern int32_t debug_touch;
extern uint8_t touchEnabled;

// Raw extents of the calibration: the first coordinate at screen x 0 and at x 799, the second at
// screen y 0 and at y 479. Either axis may run downwards. Written by the calibration.
extern uint16_t xyPhysMinMax[4];

constexpr unsigned TTRACE_ENTRIES = 100;
struct TtraceEntry {
    int32_t a, b, c;
};
extern TtraceEntry ttraceData[TTRACE_ENTRIES];
extern volatile uint32_t ttraceIndex;

// Start-up: hot spots free, controller prepared, calibration loaded, sampler linked to the tick.
void ZQ_Touch_Init();

// One step of the sampler; the tick calls it once per millisecond.
void ZQ_Update_Touch();
// 0 parks the sampler (it neither reads the controller nor changes the state); non-zero
// restarts it from idle.
void enableTouch(int flag);

// The pressure value of one sample from its settled X and Y and its Z1 and Z2 (all 10-bit), in
// wrapping unsigned arithmetic: a Z1 of 0 saturates the quotient.
uint32_t touchPressure(uint32_t x, uint32_t y, uint32_t z1, uint32_t z2);

void ZQ_Touch_Set_State(uint8_t pressed, int32_t first, int32_t second);
// Each output may be null.
void ZQ_Touch_Get_State(uint8_t* pressed, int32_t* first, int32_t* second);
void ZQ_Touch_Info(uint32_t* lastPressOut, uint32_t* pMinOut, uint32_t* pMaxOut, int32_t* tState);

uint8_t ZQ_Touch_ever();
void ZQ_Touch_ever_reset();

// Raw to screen with the calibration extents.
int32_t ADC2X(int32_t raw);
int32_t ADC2Y(int32_t raw);
// The screen position of the touch, or -1, -1 when nothing touches inside the extents.
void ZQ_GetLocation(int32_t* x, int32_t* y);
// ZQ_GetLocation, and true exactly once after each release (and once at start-up when nothing
// touches).
bool ZQ_GetTouch(int32_t* x, int32_t* y);
// A raw X/Y pair of the controller to screen coordinates, honouring `touchSwap`.
void convToScreenXY(int32_t& x, int32_t& y);

// Whether a screen point lies on a linear or circular slider: the sampler keeps sampling without
// a hold-off while one is dragged. The sliders sit above touch and link their test in; until
// they do, no point is on a slider.
using SliderHitTest = bool (*)(int32_t x, int32_t y);
void linkSliderHitTest(SliderHitTest test);
bool touchOnSlider(int32_t x, int32_t y);

// The trace: an entry is kept while fewer than TTRACE_ENTRIES are in use, else dropped.
void ttrace(int32_t a, int32_t b, int32_t c);
void ClearTtrace();
// Sends every entry in use that is not all zero as "t %3d %3d %d\r" and empties the trace.
void TouchShowTtrace();
