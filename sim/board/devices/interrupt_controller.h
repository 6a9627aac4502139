// The interrupt controller: 64 level-triggered sources, each enabled or not; the lowest
// pending enabled number has the highest priority.
#pragma once

#include <bit>
#include <bitset>
#include <cstdint>

namespace sim {

class InterruptController {
  public:
    static constexpr unsigned SOURCES = 64;
    static_assert(SOURCES <= 64, "pending() reads the lines as one 64-bit word");

    void disableAll() { enabled_.reset(); }
    void enable(unsigned source) {
        if (source < SOURCES) enabled_.set(source);
    }
    void disable(unsigned source) {
        if (source < SOURCES) enabled_.reset(source);
    }
    bool enabled(unsigned source) const { return source < SOURCES && enabled_.test(source); }
    // Devices drive their source line; it stays raised until the device's condition clears.
    void setLine(unsigned source, bool raised) {
        if (source < SOURCES) lines_.set(source, raised);
    }
    int pending() const {
        // Asked at every hardware call the firmware makes: all 64 lines in one look.
        unsigned long long active = (lines_ & enabled_).to_ullong();
        return active ? std::countr_zero(active) : -1;
    }

  private:
    std::bitset<SOURCES> enabled_;
    std::bitset<SOURCES> lines_;
};

} // namespace sim
