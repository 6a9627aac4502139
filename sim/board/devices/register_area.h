// A stand-in for the system-on-chip's peripheral register area: a bounded block of 32-bit
// words that the register commands can read and write without reaching any real device.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

class RegisterArea {
  public:
    static constexpr uint32_t BASE = 0xFFFF0000u;
    static constexpr uint32_t SIZE = 0x10000u;

    RegisterArea() : words_(SIZE / 4, 0) {}

    bool read(uint32_t offset, uint32_t* value) const {
        if (!valid(offset)) return false;
        *value = words_[offset / 4];
        return true;
    }
    bool write(uint32_t offset, uint32_t value) {
        if (!valid(offset)) return false;
        words_[offset / 4] = value;
        return true;
    }

  private:
    static bool valid(uint32_t offset) { return offset < SIZE && offset % 4 == 0; }
    std::vector<uint32_t> words_;
};

} // namespace sim
