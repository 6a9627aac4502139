// The board's two LEDs as someone in front of the board sees them, followed from its events: the
// user LED is lit by a low output, the SD LED by a high one; both are dark while the board is off.
#pragma once

#include <array>

#include "firmware/board/hal.h"
#include "sim/board/event.h"

namespace sim {

class BoardLeds {
  public:
    void follow(const Event& e) {
        // A power-on or a watchdog restart starts a fresh board with its pins on the pull-ups.
        if (e.kind == EventKind::PowerOn || e.kind == EventKind::WatchdogRestart)
            powered_ = true, pinHigh_.fill(true);
        if (e.kind == EventKind::PowerOff) powered_ = false;
        if (e.kind == EventKind::Pin && e.port < pinHigh_.size()) pinHigh_[e.port] = e.value != 0;
    }
    bool userLit() const { return powered_ && !pinHigh_[static_cast<size_t>(HalPin::UserLed)]; }
    bool sdLit() const { return powered_ && pinHigh_[static_cast<size_t>(HalPin::SdLed)]; }

  private:
    bool powered_ = false;
    std::array<bool, static_cast<size_t>(HalPin::Count)> pinHigh_{};
};

} // namespace sim
