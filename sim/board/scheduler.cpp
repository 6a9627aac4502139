#include "scheduler.h"

namespace sim {

Scheduler::EventId Scheduler::at(Time when, std::function<void()> action) {
    if (when < now_) when = now_;
    EventId id = nextId_++;
    events_.emplace(Key{when, id}, std::move(action));
    timeOf_.emplace(id, when);
    return id;
}

void Scheduler::cancel(EventId id) {
    auto it = timeOf_.find(id);
    if (it == timeOf_.end()) return;
    events_.erase(Key{it->second, id});
    timeOf_.erase(it);
}

bool Scheduler::runNext(Time limit) {
    if (events_.empty()) return false;
    auto first = events_.begin();
    if (first->first.first > limit) return false;
    Time when = first->first.first;
    EventId id = first->first.second;
    std::function<void()> action = std::move(first->second);
    events_.erase(first);
    timeOf_.erase(id);
    setNow(when);
    action();
    return true;
}

} // namespace sim
