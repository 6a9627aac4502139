#include "touch_controller.h"

#include <cstdlib>

namespace sim {

namespace {

constexpr int32_t LAST_COLUMN = 799, LAST_ROW = 479;
constexpr uint32_t FULL_SCALE = 4095;
// Channels (A2..A0).
constexpr unsigned CH_TEMP0 = 0, CH_Y = 1, CH_VBAT = 2, CH_Z1 = 3, CH_Z2 = 4, CH_X = 5, CH_TEMP1 = 7;
// Single-ended, the panel's ratiometric readings are taken against the 2.5 V reference while the
// panel runs from 3.3 V.
constexpr uint32_t SINGLE_ENDED_NUM = 33, SINGLE_ENDED_DEN = 25;
constexpr uint32_t VBAT_READING = 1229; // 3 V through the divider by 4
constexpr uint32_t TEMP0_READING = 983; // about 0.6 V at room temperature

// The firmware's conversion of a raw reading to a screen coordinate with given extents.
int32_t toScreen(int32_t raw, int32_t at0, int32_t atLast, int32_t last) {
    return (raw - at0) * last / (atLast - at0);
}

// The raw reading that maps back to `pixel`, or the nearest to it where no raw value does.
int32_t nearestRaw(int32_t pixel, int32_t at0, int32_t atLast, int32_t last) {
    int32_t guess = at0 + (pixel * (atLast - at0) + last / 2) / last;
    int32_t best = guess, bestError = -1;
    for (int32_t v = guess - 2; v <= guess + 2; ++v) {
        int32_t error = std::abs(toScreen(v, at0, atLast, last) - pixel);
        if (bestError < 0 || error < bestError) {
            best = v;
            bestError = error;
        }
    }
    return best;
}

// The firmware's pressure value from the 10-bit X, Y, Z1 and Z2.
uint32_t pressureOf(uint32_t x, uint32_t y, uint32_t z1, uint32_t z2) {
    const uint32_t q = z1 == 0 ? 0xFFFFFFFFu : (z2 * 256) / z1;
    return (y * 130) / 1024 + (x * (q - 256)) / 1024;
}

uint32_t clamp12(int64_t v) {
    return v < 0 ? 0 : v > FULL_SCALE ? FULL_SCALE : static_cast<uint32_t>(v);
}

} // namespace

int32_t TouchController::rawForColumn(int32_t x) {
    return nearestRaw(x, X_AT_0, X_AT_LAST, LAST_COLUMN);
}
int32_t TouchController::rawForRow(int32_t y) {
    return nearestRaw(y, Y_AT_0, Y_AT_LAST, LAST_ROW);
}

void TouchController::setPanel(const TouchPanelOptions& options) {
    panel_ = options;
    random_ = options.seed ? options.seed : 1;
    updateContact();
}

void TouchController::setFinger(const Finger& finger) {
    finger_ = finger;
    updateContact();
}

// The noise-free readings for the finger where it is now: the panel's Y layer runs along screen
// x and its X layer along screen y, unless it is mounted swapped.
void TouchController::updateContact() {
    int32_t column = rawForColumn(finger_.x), row = rawForRow(finger_.y);
    if (panel_.mount == TouchMount::MirrorX) column = X_AT_0 + X_AT_LAST - column;
    if (panel_.mount == TouchMount::MirrorY) row = Y_AT_0 + Y_AT_LAST - row;
    column += panel_.offsetX;
    row += panel_.offsetY;
    if (panel_.mount == TouchMount::Swapped) {
        rawX_ = column;
        rawY_ = row;
    } else {
        rawX_ = row;
        rawY_ = column;
    }
    // Z1 and Z2 come out of the 8-bit conversions as multiples of 4 on the 10-bit scale; pick the
    // pair whose pressure value is nearest the finger's, the larger Z1 on a tie.
    const uint32_t x = static_cast<uint32_t>(rawX_ < 0 ? 0 : rawX_);
    const uint32_t y = static_cast<uint32_t>(rawY_ < 0 ? 0 : rawY_);
    const uint32_t target = finger_.pressure;
    uint32_t best1 = 255, best2 = 255, bestError = UINT32_MAX;
    for (uint32_t z1 = 255; z1 >= 1 && bestError != 0; --z1) {
        for (uint32_t z2 = z1; z2 <= 255; ++z2) {
            const uint32_t p = pressureOf(x, y, 4 * z1, 4 * z2);
            const uint32_t error = p > target ? p - target : target - p;
            if (error < bestError) {
                bestError = error;
                best1 = z1;
                best2 = z2;
            }
            if (p >= target) break; // the pressure value grows with Z2
        }
    }
    z1_ = best1 << 4;
    z2_ = best2 << 4;
}

int32_t TouchController::noisy(int32_t raw10) {
    if (panel_.noise == 0) return raw10;
    random_ ^= random_ << 13;
    random_ ^= random_ >> 7;
    random_ ^= random_ << 17;
    const int32_t span = static_cast<int32_t>(2 * panel_.noise + 1);
    return raw10 + static_cast<int32_t>(random_ % static_cast<uint64_t>(span)) -
           static_cast<int32_t>(panel_.noise);
}

uint32_t TouchController::convert(unsigned channel, bool singleEnded) {
    uint32_t value = 0;
    switch (channel) {
    case CH_TEMP0:
    case CH_TEMP1: {
        if (!singleEnded) return 0; // the diode is measured against the reference only
        if (channel == CH_TEMP0) return TEMP0_READING;
        // The firmware's formula backwards: tenths = (d * 2573 / 1000) - 2730, d = delta * 25000 / 4095.
        const int32_t d = ((ROOM_TENTHS + 2730) * 1000 + 2572) / 2573;
        return TEMP0_READING + static_cast<uint32_t>((d * 4095 + 24999) / 25000);
    }
    case CH_VBAT: return singleEnded ? VBAT_READING : 0;
    case CH_X: value = finger_.down ? clamp12(int64_t(noisy(rawX_)) * 4) : 0; break;
    case CH_Y: value = finger_.down ? clamp12(int64_t(noisy(rawY_)) * 4) : 0; break;
    case CH_Z1: value = finger_.down ? z1_ : 0; break;
    case CH_Z2: value = finger_.down ? z2_ : FULL_SCALE; break;
    default: return 0; // the auxiliary input is not connected
    }
    return singleEnded ? clamp12(int64_t(value) * SINGLE_ENDED_NUM / SINGLE_ENDED_DEN) : value;
}

void TouchController::select(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    taking_ = false;
    controlBits_ = 0;
    shiftBits_ = 0;
}

void TouchController::startConversion(uint8_t control) {
    const unsigned channel = (control >> 4) & 7;
    const bool eightBit = (control & 0x08) != 0;
    const bool singleEnded = (control & 0x04) != 0;
    penIrq_ = (control & 0x01) == 0;
    const uint32_t value = convert(channel, singleEnded);
    // One null bit, then the result.
    shift_ = eightBit ? value >> 4 : value;
    shiftBits_ = eightBit ? 9 : 13;
}

uint8_t TouchController::exchange(uint8_t out) {
    if (!selected_) return 0;
    uint8_t in = 0;
    for (int bit = 7; bit >= 0; --bit) {
        uint8_t dout = 0;
        if (shiftBits_ > 0) {
            --shiftBits_;
            dout = static_cast<uint8_t>((shift_ >> shiftBits_) & 1);
        }
        in = static_cast<uint8_t>((in << 1) | dout);
        const bool din = (out >> bit) & 1;
        if (!taking_) {
            if (din) {
                taking_ = true;
                control_ = 1;
                controlBits_ = 1;
            }
        } else {
            control_ = static_cast<uint8_t>((control_ << 1) | (din ? 1 : 0));
            if (++controlBits_ == 8) {
                taking_ = false;
                startConversion(control_);
            }
        }
    }
    return in;
}

} // namespace sim
