// The touch controller on SPI bus A (an ADS7846-type converter) behind a four-wire resistive
// panel, and the pen-down line.
//
// The controller sees the bus bit by bit: a control byte starts with its start bit (on any
// clock while no control byte is being taken in) and selects the channel (A2..A0), 8- or 12-bit
// mode, single-ended or differential reference and the power-down bits. The conversion is
// shifted out from the next clock on, most significant bit first, after one null bit, and a
// new control byte may overlap the end of the previous result. Chip select high resets the
// serial interface. The pen-down line is low while a finger presses and the last control byte
// left the pen interrupt enabled (power-down bit 0 clear).
//
// The panel: a finger at screen pixel (x, y) gives raw readings that the default calibration
// maps back to that pixel (within one pixel where the raw scale is coarser than the screen);
// Z1/Z2 give the finger's pressure value. The panel may be mounted swapped (its axes exchanged),
// mirrored (an axis reversed) or offset, so that a calibration has something to correct, and
// the readings may carry deterministic noise.
#pragma once

#include <cstdint>

namespace sim {

enum class TouchMount : uint8_t { Normal, Swapped, MirrorX, MirrorY };

// The pressure values of the presets, in the firmware's pressure arithmetic: a light finger lies
// below the default lower limit (250), a heavy one above the upper limit (700).
constexpr uint32_t FINGER_LIGHT = 150;
constexpr uint32_t FINGER_NORMAL = 450;
constexpr uint32_t FINGER_HEAVY = 900;

struct Finger {
    bool down = false;
    int32_t x = 0, y = 0;              // screen pixel
    uint32_t pressure = FINGER_NORMAL; // the pressure value the controller's Z1/Z2 give there
    bool operator==(const Finger&) const = default;
};

struct TouchPanelOptions {
    TouchMount mount = TouchMount::Normal;
    int32_t offsetX = 0, offsetY = 0; // raw units added to the readings along screen x and y
    uint32_t noise = 0;               // readings vary by up to this many raw (10-bit) units
    uint32_t seed = 1;
    bool operator==(const TouchPanelOptions&) const = default;
};

class TouchController {
  public:
    // The default calibration's raw extents: screen x 0 and 799, screen y 0 and 479.
    static constexpr int32_t X_AT_0 = 9, X_AT_LAST = 603, Y_AT_0 = 5, Y_AT_LAST = 497;
    static constexpr int32_t ROOM_TENTHS = 250; // the die temperature, in tenths of a degree

    void setPanel(const TouchPanelOptions& options);
    void setFinger(const Finger& finger);
    const Finger& finger() const { return finger_; }
    const TouchPanelOptions& panel() const { return panel_; }

    void select(bool selected);
    uint8_t exchange(uint8_t out);
    bool penLineHigh() const { return !(finger_.down && penIrq_); }

    // The 10-bit reading along screen x (the first coordinate) and screen y for a pixel, with the
    // default calibration; exposed for the model's tests.
    static int32_t rawForColumn(int32_t x);
    static int32_t rawForRow(int32_t y);
    // The 12-bit conversion of a channel (A2..A0) as the controller would make it now.
    uint32_t convert(unsigned channel, bool singleEnded);

  private:
    void startConversion(uint8_t control);
    void updateContact();
    int32_t noisy(int32_t raw10);

    TouchPanelOptions panel_;
    Finger finger_;
    // Noise-free raw readings of the X and Y channels and the Z values (12-bit) for the finger.
    int32_t rawX_ = 0, rawY_ = 0;
    uint32_t z1_ = 0, z2_ = 0;
    uint64_t random_ = 1;
    bool penIrq_ = true;
    bool selected_ = false;
    bool taking_ = false; // a control byte is being clocked in
    uint8_t control_ = 0;
    unsigned controlBits_ = 0;
    uint32_t shift_ = 0; // bits still to go out, most significant first
    unsigned shiftBits_ = 0;
};

} // namespace sim
