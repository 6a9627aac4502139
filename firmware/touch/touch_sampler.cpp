// The touch sampler: one step per millisecond tick. A reading is `tsamp` samples that agree
// within `tspan` (and, in mode P, lie inside the pressure window); their average is published,
// then the sampler holds off for `debounce` ticks.
#include "firmware/common/settings_record.h"
#include "touch_sensing.h"

volatile int32_t _tState = TOUCH_IDLE;

namespace {

uint32_t samples;
uint32_t xAvg, yAvg;
uint32_t xMin, xMax, yMin, yMax;
uint32_t x, y, z1, z2;
uint32_t press;
int32_t timer;

SliderHitTest sliderHitTest;

uint32_t distance(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

// Two settled conversions of one axis; the second is the sample. False when they disagree.
bool steadyAxis(void (*read)(uint32_t*), uint32_t& sample) {
    uint32_t a, b;
    read(&a);
    read(&b);
    sample = b;
    return distance(a, b) <= eepromData.tspan;
}

void startReading() {
    ttrace(0, 0, TRACE_START);
    xMin = yMin = 0xFFFF;
    pMin = 0xFFFF;
    xMax = yMax = 0;
    pMax = 0;
    samples = xAvg = yAvg = 0;
    _tState = TOUCH_SAMPLING;
}

void publish(uint32_t avgX, uint32_t avgY) {
    const uint8_t mode = eepromData.touchMode;
    if (!(mode & TOUCH_MODE_L) || touchActive == 0) {
        lastPress = press;
        stateX = avgX;
        stateY = avgY;
        touchActive = 1;
        ttrace(static_cast<int32_t>(avgX), static_cast<int32_t>(avgY), TRACE_ACCEPTED);
        if (eepromData.touchSwap == 0)
            ZQ_Touch_Set_State(1, static_cast<int32_t>(avgY), static_cast<int32_t>(avgX));
        else
            ZQ_Touch_Set_State(1, static_cast<int32_t>(avgX), static_cast<int32_t>(avgY));
    }
    if ((mode & TOUCH_MODE_W) && touchActive == 1 &&
        (distance(stateX, avgX) > TOUCH_WANDER_LIMIT || distance(stateY, avgY) > TOUCH_WANDER_LIMIT))
        ZQ_Touch_Set_State(0, -1, -1);
}

// After an accepted reading: sample on at once while a slider is dragged, else hold off.
void afterReading() {
    ReadTouchX2(&x);
    ReadTouchY2(&y);
    int32_t sx = static_cast<int32_t>(x), sy = static_cast<int32_t>(y);
    convToScreenXY(sx, sy);
    if (touchOnSlider(sx, sy)) {
        _tState = TOUCH_START;
    } else {
        timer = eepromData.debounce;
        _tState = TOUCH_HOLD_OFF;
    }
}

void sampleOnce() {
    if (!GetPenState()) {
        _tState = TOUCH_IDLE;
        return;
    }
    if (!steadyAxis(ReadTouchX2, x) || !steadyAxis(ReadTouchY2, y)) {
        _tState = TOUCH_IDLE;
        return;
    }
    ReadTouchZ(&z1, &z2);
    press = touchPressure(x, y, z1, z2);
    if ((eepromData.touchMode & TOUCH_MODE_P) && (press < eepromData.tplo || press > eepromData.tphi)) {
        _tState = TOUCH_IDLE;
        return;
    }
    if (x < xMin) xMin = x;
    if (x > xMax) xMax = x;
    if (y < yMin) yMin = y;
    if (y > yMax) yMax = y;
    if (press < pMin) pMin = press;
    if (press > pMax) pMax = press;
    const uint32_t span = eepromData.tspan;
    if (xMax - xMin > span || yMax - yMin > span) {
        ttrace(0, 0, TRACE_SPAN);
        _tState = TOUCH_IDLE;
        return;
    }
    if (pMax - pMin > eepromData.tpDeltaLim) {
        ttrace(0, 0, TRACE_SPREAD);
        _tState = TOUCH_IDLE;
        return;
    }
    samples = samples + 1;
    xAvg = xAvg + x;
    yAvg = yAvg + y;
    if (samples < eepromData.tsamp) return;
    // The sum holds `samples` samples, which is `tsamp` except for a `tsamp` of 0: then every
    // single sample is a reading of its own.
    publish(xAvg / samples, yAvg / samples);
    afterReading();
}

} // namespace

uint32_t touchPressure(uint32_t sx, uint32_t sy, uint32_t sz1, uint32_t sz2) {
    const uint32_t q = sz1 == 0 ? 0xFFFFFFFFu : (sz2 * 256) / sz1;
    return (sy * 130) / 1024 + (sx * (q - 256)) / 1024;
}

void ZQ_Update_Touch() {
    switch (_tState) {
    case TOUCH_IDLE:
        if (!GetPenState()) {
            ZQ_Touch_Set_State(0, -1, -1);
            touchActive = 0;
        } else {
            _tState = TOUCH_START;
            Ever_touched = 1;
        }
        break;
    case TOUCH_START:
        startReading();
        sampleOnce();
        break;
    case TOUCH_SAMPLING: sampleOnce(); break;
    case TOUCH_HOLD_OFF:
        // A negative `debounce` counts as none.
        if (timer > 0)
            timer = timer - 1;
        else
            _tState = TOUCH_IDLE;
        break;
    default: break; // stopped, or no state of ours
    }
}

void enableTouch(int flag) {
    _tState = flag ? TOUCH_IDLE : TOUCH_STOPPED;
}

void linkSliderHitTest(SliderHitTest test) {
    sliderHitTest = test;
}

bool touchOnSlider(int32_t sx, int32_t sy) {
    return sliderHitTest ? sliderHitTest(sx, sy) : false;
}
