// Virtual time and the event scheduler of the simulated board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace sim {

// Virtual time in nanoseconds since the simulation began.
using Time = uint64_t;
constexpr Time NS_PER_US = 1000;
constexpr Time NS_PER_MS = 1000 * NS_PER_US;
constexpr Time NS_PER_S = 1000 * NS_PER_MS;
constexpr Time TIME_NEVER = std::numeric_limits<Time>::max();

// What an event does: a small callable (a lambda that captures a device pointer and a few
// values) kept by value inside the event, so scheduling allocates nothing.
class EventAction {
  public:
    static constexpr size_t CAPACITY = 32;

    EventAction() = default;
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, EventAction>>>
    EventAction(F f) { // NOLINT: converts from any fitting callable, as std::function does
        using Stored = std::decay_t<F>;
        static_assert(sizeof(Stored) <= CAPACITY, "an event captures too much: keep a pointer instead");
        static_assert(alignof(Stored) <= alignof(std::max_align_t), "an event's capture is over-aligned");
        static_assert(std::is_trivially_copyable_v<Stored> && std::is_trivially_destructible_v<Stored>,
                      "an event captures pointers and plain values only");
        ::new (static_cast<void*>(storage_)) Stored(std::move(f));
        call_ = [](void* self) { (*static_cast<Stored*>(self))(); };
    }

    void operator()() { call_(storage_); }

  private:
    alignas(std::max_align_t) unsigned char storage_[CAPACITY];
    void (*call_)(void*) = nullptr;
};

// Events run in time order; events due at the same time run in the order they were scheduled,
// so a run is the same on every machine.
class Scheduler {
  public:
    using EventId = uint64_t;

    explicit Scheduler(Time start = 0) : now_(start) {
        heap_.reserve(64);
        actions_.reserve(64);
        freeSlots_.reserve(64);
    }

    Time now() const { return now_; }
    EventId at(Time when, EventAction action);
    EventId after(Time delay, EventAction action) { return at(now_ + delay, action); }
    void cancel(EventId id);
    Time nextEventTime() const { return heap_.empty() ? TIME_NEVER : heap_.front().when; }

    // Runs the earliest event if it is due at or before `limit`, moving the clock to its time.
    bool runNext(Time limit);
    // Moves the clock forward without running anything; callers run due events first.
    void setNow(Time t) {
        if (t > now_) now_ = t;
    }

  private:
    // A binary min-heap of small keys on (time, id): the id is the order of scheduling, so equal
    // times keep it. The actions wait in slots beside it, reused as events come and go.
    struct Key {
        Time when;
        EventId id;
        uint32_t slot;
        bool before(const Key& o) const { return when != o.when ? when < o.when : id < o.id; }
    };

    void removeAt(size_t index);
    void siftUp(size_t index);
    void siftDown(size_t index);

    Time now_;
    EventId nextId_ = 1;
    std::vector<Key> heap_; // a handful of events are pending at a time: these grow only at the start
    std::vector<EventAction> actions_;
    std::vector<uint32_t> freeSlots_;
};

} // namespace sim
