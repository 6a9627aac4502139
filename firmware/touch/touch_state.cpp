// The published touch state and its conversion to screen pixels.
#include "firmware/common/settings_record.h"
#include "touch_sensing.h"

TouchState State = {-1, -1, 0};
volatile uint32_t pMin;
volatile uint32_t pMax;
volatile uint32_t lastPress;
volatile uint32_t stateX;
volatile uint32_t stateY;
volatile uint8_t touchActive;
volatile uint8_t Ever_touched;
int32_t touchSeen;
int32_t debug_touch;
uint8_t touchEnabled = 1;
// Until a calibration is loaded, both axes run downwards over 0..65535, so every 16-bit reading
// counts as inside; a first coordinate of 512 lands on column 792.
uint16_t xyPhysMinMax[4] = {0xFFFF, 0, 0xFFFF, 0};

namespace {

constexpr int32_t LAST_COLUMN = 799;
constexpr int32_t LAST_ROW = 479;

// (raw - at0) * last / (atLast - at0), truncating toward zero. Equal extents describe an axis
// of one raw value, which can only be the edge at 0.
int32_t rawToScreen(int32_t raw, uint16_t at0, uint16_t atLast, int32_t last) {
    // The signed span handles both directions. Extents 100 and 900 put raw 500 at 400 * 799 / 800
    // = 399; the reversed extents 900 and 100 put raw 700 at 199. The product is made in 64 bits
    // so that it cannot overflow.
    int64_t span = int64_t(atLast) - int64_t(at0);
    if (span == 0) return 0;
    return static_cast<int32_t>((int64_t(raw) - int64_t(at0)) * last / span);
}

bool within(int32_t v, uint16_t a, uint16_t b) {
    // The extents may come in either order, and both ends count as inside.
    int32_t lo = a < b ? a : b;
    int32_t hi = a < b ? b : a;
    return v >= lo && v <= hi;
}

} // namespace

void ZQ_Touch_Set_State(uint8_t pressed, int32_t first, int32_t second) {
    State.second = second;
    State.pressed = pressed;
    State.first = first;
}

void ZQ_Touch_Get_State(uint8_t* pressed, int32_t* first, int32_t* second) {
    if (pressed) *pressed = State.pressed;
    if (first) *first = State.first;
    if (second) *second = State.second;
}

void ZQ_Touch_Info(uint32_t* lastPressOut, uint32_t* pMinOut, uint32_t* pMaxOut, int32_t* tState) {
    if (lastPressOut) *lastPressOut = lastPress;
    if (pMinOut) *pMinOut = pMin;
    if (pMaxOut) *pMaxOut = pMax;
    if (tState) *tState = _tState;
}

uint8_t ZQ_Touch_ever() {
    return Ever_touched;
}
void ZQ_Touch_ever_reset() {
    Ever_touched = 0;
}

int32_t ADC2X(int32_t raw) {
    return rawToScreen(raw, xyPhysMinMax[0], xyPhysMinMax[1], LAST_COLUMN);
}
int32_t ADC2Y(int32_t raw) {
    return rawToScreen(raw, xyPhysMinMax[2], xyPhysMinMax[3], LAST_ROW);
}

void ZQ_GetLocation(int32_t* x, int32_t* y) {
    int32_t sx = -1, sy = -1;
    // The tick may write State between these reads. A press or release that lands there yields -1
    // or a cleared `pressed`, and -1 lies below any unsigned extent, so the result is no touch.
    int32_t first = State.first;
    int32_t second = State.second;
    if (State.pressed && within(first, xyPhysMinMax[0], xyPhysMinMax[1]) &&
        within(second, xyPhysMinMax[2], xyPhysMinMax[3])) {
        sx = ADC2X(first);
        sy = ADC2Y(second);
    }
    if (x) *x = sx;
    if (y) *y = sy;
}

bool ZQ_GetTouch(int32_t* x, int32_t* y) {
    int32_t sx, sy;
    ZQ_GetLocation(&sx, &sy);
    if (x) *x = sx;
    if (y) *y = sy;
    if (sx != -1 && sy != -1) {
        touchSeen = 0;
        return false;
    }
    // `touchSeen` is shared by all callers, so the single true after a release goes to whoever
    // polls first.
    if (touchSeen != 0) return false;
    touchSeen = 1;
    return true;
}

void convToScreenXY(int32_t& x, int32_t& y) {
    // Both raw values are copied first because `x` is overwritten before the second conversion
    // needs it.
    int32_t rawX = x, rawY = y;
    if (eepromData.touchSwap == 0) {
        x = ADC2X(rawY);
        y = ADC2Y(rawX);
    } else {
        x = ADC2X(rawX);
        y = ADC2Y(rawY);
    }
}
