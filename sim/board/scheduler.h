// Virtual time and the event scheduler of the simulated board.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <utility>

namespace sim {

// Virtual time in nanoseconds since the simulation began.
using Time = uint64_t;
constexpr Time NS_PER_US = 1000;
constexpr Time NS_PER_MS = 1000 * NS_PER_US;
constexpr Time NS_PER_S = 1000 * NS_PER_MS;
constexpr Time TIME_NEVER = std::numeric_limits<Time>::max();

// Events run in time order; events due at the same time run in the order they were scheduled,
// so a run is the same on every machine.
class Scheduler {
public:
    using EventId = uint64_t;

    explicit Scheduler(Time start = 0) : now_(start) {}

    Time now() const { return now_; }
    EventId at(Time when, std::function<void()> action);
    EventId after(Time delay, std::function<void()> action) { return at(now_ + delay, std::move(action)); }
    void cancel(EventId id);
    Time nextEventTime() const { return events_.empty() ? TIME_NEVER : events_.begin()->first.first; }

    // Runs the earliest event if it is due at or before `limit`, moving the clock to its time.
    bool runNext(Time limit);
    // Moves the clock forward without running anything; callers run due events first.
    void setNow(Time t) {
        if (t > now_) now_ = t;
    }

private:
    using Key = std::pair<Time, EventId>;
    Time now_;
    EventId nextId_ = 1;
    std::map<Key, std::function<void()>> events_;
    std::map<EventId, Time> timeOf_;
};

} // namespace sim
