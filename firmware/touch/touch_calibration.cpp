#include "touch_calibration.h"

#include <cstdint>

#include "firmware/common/settings_record.h"
#include "firmware/serial/transmit.h"
#include "touch_sensing.h"

namespace {

constexpr int32_t LAST_PIXEL[] = {799, 479}; // by axis

int64_t distance(int32_t a, int32_t b) {
    const int64_t d = int64_t{a} - b;
    return d < 0 ? -d : d;
}

uint64_t magnitude(int64_t v) {
    return static_cast<uint64_t>(v < 0 ? -v : v);
}

// a * b / d, truncated, for factors and divisor below 2^33 (differences of two 32-bit values),
// without the 66-bit product: held at 2^40, far beyond any result that fits in 32 bits.
uint64_t mulDivMagnitude(uint64_t a, uint64_t b, uint64_t d) {
    constexpr uint64_t HELD = uint64_t{1} << 40;
    const uint64_t high = a * (b >> 16); // below 2^50
    const uint64_t highQuotient = high / d;
    if (highQuotient >= HELD >> 16) return HELD;
    const uint64_t low = ((high % d) << 16) + a * (b & 0xFFFF); // below 2^50
    return (highQuotient << 16) + low / d;
}

int32_t clampTo32(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

} // namespace

int32_t ZQ_Touch_Log2Phys(int32_t l, int32_t l0, int32_t l1, int32_t p0, int32_t p1) {
    if (l1 == l0) return p0;
    const int64_t rise = int64_t{p1} - p0;
    const int64_t run = int64_t{l} - l0;
    const int64_t span = int64_t{l1} - l0;
    const bool negative = ((rise < 0) != (run < 0)) != (span < 0);
    const auto q = static_cast<int64_t>(mulDivMagnitude(magnitude(rise), magnitude(run), magnitude(span)));
    return clampTo32(int64_t{p0} + (negative ? -q : q));
}

int ZQ_Touch_Calibrate(TouchAxis axis, int32_t l0, int32_t l1, int32_t p0, int32_t p1) {
    if (distance(p0, p1) < CALIBRATION_MIN_SPREAD) {
        if (debug_touch) txString("Physical diff < 20!\r");
        return 0;
    }
    if (distance(l0, l1) < CALIBRATION_MIN_SPREAD) {
        if (debug_touch) txString("Logical diff < 20!\r");
        return 0;
    }
    const unsigned a = static_cast<unsigned>(axis);
    const auto atZero = static_cast<uint16_t>(ZQ_Touch_Log2Phys(0, l0, l1, p0, p1));
    const auto atLast = static_cast<uint16_t>(ZQ_Touch_Log2Phys(LAST_PIXEL[a], l0, l1, p0, p1));
    xyPhysMinMax[2 * a] = atZero;
    xyPhysMinMax[2 * a + 1] = atLast;
    if (debug_touch) perr("%s min: %d max: %d\r", axis == TouchAxis::X ? "X" : "Y", atZero, atLast);
    return 1;
}

int ZQ_Touch_Calibrate_from(const TouchCalibration& c) {
    return ZQ_Touch_Calibrate(TouchAxis::X, c.XLOG0, c.XLOG1, c.XPHY0, c.XPHY1) &&
                   ZQ_Touch_Calibrate(TouchAxis::Y, c.YLOG0, c.YLOG1, c.YPHY0, c.YPHY1)
               ? 1
               : 0;
}

int ZQ_Touch_Calibrate_from_EEPROM() {
    return ZQ_Touch_Calibrate_from(storedCalibration());
}

int ZQ_Touch_Calibrate_Default() {
    return ZQ_Touch_Calibrate_from(TOUCH_CALIBRATION_DEFAULT);
}

TouchCalibration storedCalibration() {
    const EepromRecord& r = eepromData;
    return {r.XLOG0, r.XLOG1, r.XPHY0, r.XPHY1, r.YLOG0, r.YLOG1, r.YPHY0, r.YPHY1};
}

void storeCalibration(const TouchCalibration& c) {
    EepromRecord& r = eepromData;
    r.XLOG0 = c.XLOG0;
    r.XLOG1 = c.XLOG1;
    r.XPHY0 = c.XPHY0;
    r.XPHY1 = c.XPHY1;
    r.YLOG0 = c.YLOG0;
    r.YLOG1 = c.YLOG1;
    r.YPHY0 = c.YPHY0;
    r.YPHY1 = c.YPHY1;
}
