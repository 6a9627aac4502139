// The interrupt controller: 64 level-triggered sources, each enabled or not; the lowest
// pending enabled number has the highest priority.
#pragma once

#include <bitset>

namespace sim {

class InterruptController {
public:
    static constexpr unsigned SOURCES = 64;

    void disableAll() { enabled_.reset(); }
    void enable(unsigned source) { if (source < SOURCES) enabled_.set(source); }
    void disable(unsigned source) { if (source < SOURCES) enabled_.reset(source); }
    // Devices drive their source line; it stays raised until the device's condition clears.
    void setLine(unsigned source, bool raised) { if (source < SOURCES) lines_.set(source, raised); }
    int pending() const {
        auto active = lines_ & enabled_;
        for (unsigned i = 0; i < SOURCES; ++i)
            if (active.test(i)) return static_cast<int>(i);
        return -1;
    }

private:
    std::bitset<SOURCES> enabled_;
    std::bitset<SOURCES> lines_;
};

} // namespace sim
