// The board's single-purpose pins. Outputs keep the level the firmware last wrote; inputs
// are driven by the models of the switches and the touch panel.
#pragma once

#include <array>
#include <functional>

#include "firmware/board/hal.h"

namespace sim {

class Gpio {
  public:
    static constexpr size_t PINS = static_cast<size_t>(HalPin::Count);

    Gpio() {
        levels_.fill(true); // pull-ups: every pin reads high until something drives it
    }

    bool read(HalPin pin) const { return levels_[index(pin)]; }
    void write(HalPin pin, bool high) {
        bool changed = levels_[index(pin)] != high;
        levels_[index(pin)] = high;
        if (changed && onChange) onChange(pin, high);
    }
    // Inputs are driven from the outside the same way.
    void drive(HalPin pin, bool high) { write(pin, high); }

    std::function<void(HalPin, bool)> onChange;

  private:
    static size_t index(HalPin pin) { return static_cast<size_t>(pin); }
    std::array<bool, PINS> levels_{};
};

} // namespace sim
