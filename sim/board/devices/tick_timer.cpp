/*
 * Each restart advances started_ by one period, raises the interrupt and schedules the next;
 * counter() works out the count from elapsed time instead of ticking.
 */
#include "tick_timer.h"

namespace sim {

Time TickTimer::periodTime() const {
    return static_cast<Time>(period_) * NS_PER_S / CLOCK_HZ;
}

void TickTimer::start(uint32_t period) {
    // Without the cancel, the old chain of restarts would run beside the new one.
    if (event_) scheduler_.cancel(event_);
    event_ = 0;
    period_ = period;
    started_ = scheduler_.now();
    if (period_ == 0) return;
    event_ = scheduler_.at(started_ + periodTime(), [this] { restart(); });
}

void TickTimer::restart() {
    started_ += periodTime();
    intc_.setLine(source_, true);
    event_ = scheduler_.at(started_ + periodTime(), [this] { restart(); });
}

uint32_t TickTimer::counter() const {
    if (period_ == 0) return 0;
    Time into = scheduler_.now() - started_;
    uint64_t counts = into * CLOCK_HZ / NS_PER_S;
    return static_cast<uint32_t>(counts % period_);
}

} // namespace sim
