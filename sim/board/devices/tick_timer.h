// The tick timer: a counter at 16.384 MHz that restarts every `period` counts and raises its
// interrupt at each restart until the firmware acknowledges it.
#pragma once

#include <cstdint>

#include "../scheduler.h"
#include "interrupt_controller.h"

namespace sim {

class TickTimer {
  public:
    static constexpr uint64_t CLOCK_HZ = 16384000;

    TickTimer(Scheduler& scheduler, InterruptController& intc, unsigned source)
        : scheduler_(scheduler), intc_(intc), source_(source) {}

    void start(uint32_t period);
    uint32_t counter() const;
    void ack() { intc_.setLine(source_, false); }
    uint32_t period() const { return period_; }

  private:
    Time periodTime() const;
    void restart();

    Scheduler& scheduler_;
    InterruptController& intc_;
    unsigned source_;
    uint32_t period_ = 0;
    Time started_ = 0;
    Scheduler::EventId event_ = 0;
};

} // namespace sim
