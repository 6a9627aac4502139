#include "scheduler.h"

namespace sim {

Scheduler::EventId Scheduler::at(Time when, EventAction action) {
    if (when < now_) when = now_;
    EventId id = nextId_++;
    uint32_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<uint32_t>(actions_.size());
        actions_.push_back(action);
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        actions_[slot] = action;
    }
    heap_.push_back(Key{when, id, slot});
    siftUp(heap_.size() - 1);
    return id;
}

void Scheduler::cancel(EventId id) {
    // Few events are pending, so a scan is cheaper than an index kept beside the heap.
    for (size_t i = 0; i < heap_.size(); ++i) {
        if (heap_[i].id == id) {
            freeSlots_.push_back(heap_[i].slot);
            removeAt(i);
            return;
        }
    }
}

bool Scheduler::runNext(Time limit) {
    if (heap_.empty() || heap_.front().when > limit) return false;
    Key first = heap_.front();
    EventAction action = actions_[first.slot];
    freeSlots_.push_back(first.slot);
    removeAt(0);
    setNow(first.when);
    action(); // may schedule and cancel: the event is out of the heap already
    return true;
}

void Scheduler::removeAt(size_t index) {
    size_t last = heap_.size() - 1;
    if (index != last) {
        heap_[index] = heap_[last];
        heap_.pop_back();
        // The moved entry may belong above or below its new place.
        if (index > 0 && heap_[index].before(heap_[(index - 1) / 2]))
            siftUp(index);
        else
            siftDown(index);
    } else {
        heap_.pop_back();
    }
}

void Scheduler::siftUp(size_t index) {
    Key moving = heap_[index];
    while (index > 0) {
        size_t parent = (index - 1) / 2;
        if (!moving.before(heap_[parent])) break;
        heap_[index] = heap_[parent];
        index = parent;
    }
    heap_[index] = moving;
}

void Scheduler::siftDown(size_t index) {
    size_t count = heap_.size();
    Key moving = heap_[index];
    for (;;) {
        size_t child = 2 * index + 1;
        if (child >= count) break;
        if (child + 1 < count && heap_[child + 1].before(heap_[child])) ++child;
        if (!heap_[child].before(moving)) break;
        heap_[index] = heap_[child];
        index = child;
    }
    heap_[index] = moving;
}

} // namespace sim
