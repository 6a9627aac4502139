// The SD host controller with an empty slot: commands go out and time out, reads see an
// erased bus. The card itself joins when the card slot is modelled.
#pragma once

#include <cstdint>

namespace sim {

class SdHost {
  public:
    bool enabled() const { return enabled_; }
    void enable(bool on) { enabled_ = on; }
    uint32_t status() const;
    void readBlock(uint8_t* block512) const;

  private:
    bool enabled_ = false;
};

} // namespace sim
