#include "channel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>

namespace sim {

namespace {

constexpr size_t RING_BYTES = Channel::RING_BYTES;
// A frame buffer is the largest message; anything far beyond it is a broken peer.
constexpr uint32_t MAX_PAYLOAD = 64u << 20;
constexpr size_t HEADER = 5;
// How a waiting side watches the ring before it sleeps. First it spins on its processor, which
// catches an answer from a partner running on another one at no cost (it skips this when the
// partner last waited on this same processor); then it hands its processor over on every look,
// in case the partner waits for that very processor. A whole watch lasts about as long as the
// partner's usual turn, and is kept up only while the partner answers within it: one that takes
// longer (a person at a terminal) is slept on at once.
constexpr auto SPIN = std::chrono::microseconds(5);
constexpr auto WATCH = std::chrono::microseconds(100);

static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "the two processes share these counters, so they must not hide a lock");

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

unsigned index(Channel::Side side) {
    return static_cast<unsigned>(side);
}

unsigned other(Channel::Side side) {
    return 1 - index(side);
}

} // namespace

// One direction: the writer alone moves `head`, the reader alone `tail`; both count every byte
// ever passed, so head - tail is what waits in the ring.
struct Ring {
    alignas(64) std::atomic<uint64_t> head{0};
    alignas(64) std::atomic<uint64_t> tail{0};
    alignas(64) uint8_t data[RING_BYTES];
};

struct ChannelMemory {
    Ring rings[2];                                 // written by the parent, by the child
    alignas(64) std::atomic<uint32_t> asleep[2]{}; // the parent, the child sleeps on its socket
    alignas(64) std::atomic<int> cpu[2]{-1, -1};   // the processor each last waited on
};

ChannelMemory* createChannelMemory() {
    void* p = mmap(nullptr, sizeof(ChannelMemory), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    return new (p) ChannelMemory; // the rings' bytes stay as mapped: untouched until used
}

void destroyChannelMemory(ChannelMemory* memory) {
    if (memory) munmap(memory, sizeof(ChannelMemory));
}

void Channel::attach(int fd, ChannelMemory* memory, Side side) {
    fd_ = fd;
    memory_ = memory;
    side_ = side;
    out_.clear();
}

void Channel::detach() {
    attach(-1, nullptr, Side::Parent);
}

void Channel::queue(MessageType type, const std::vector<uint8_t>& payload) {
    uint32_t n = static_cast<uint32_t>(payload.size());
    out_.push_back(static_cast<uint8_t>(type));
    for (int i = 0; i < 4; ++i)
        out_.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out_.insert(out_.end(), payload.begin(), payload.end());
}

void Channel::wakeOther() {
    // Pairs with the fence of a side going to sleep: either it sees what was just published, or
    // this sees its flag and rings.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    std::atomic<uint32_t>& asleep = memory_->asleep[other(side_)];
    if (asleep.load(std::memory_order_relaxed) && asleep.exchange(0)) {
        uint8_t bell = 1;
        ::send(fd_, &bell, 1, MSG_NOSIGNAL | MSG_DONTWAIT); // a gone peer needs no waking
    }
}

template <typename Ready> Channel::Result Channel::waitFor(Ready ready, const Waiting& w) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Spinning helps only a partner on another processor; one on this processor needs the processor.
    int here = sched_getcpu();
    memory_->cpu[index(side_)].store(here, std::memory_order_relaxed);
    bool together = here >= 0 && memory_->cpu[other(side_)].load(std::memory_order_relaxed) == here;
    for (unsigned turn = 1; !together; ++turn) {
        if (ready()) {
            quickPartner_ = true;
            return Result::Ok;
        }
        cpuRelax();
        if (turn % 32 == 0 && Clock::now() - start > SPIN) break;
    }
    while (quickPartner_ && Clock::now() - start < WATCH) {
        if (ready()) return Result::Ok;
        sched_yield();
    }
    std::atomic<uint32_t>& asleep = memory_->asleep[index(side_)];
    for (;;) {
        asleep.store(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (ready()) break;
        pollfd p{fd_, POLLIN, 0};
        int n = ::poll(&p, 1, w.interrupt && *w.interrupt ? w.graceMs : -1);
        if (n < 0 && errno == EINTR) continue; // a signal: look at the flag again
        if (n == 0) {
            asleep.store(0, std::memory_order_relaxed);
            return ready() ? Result::Ok : Result::TimedOut;
        }
        // A bell (perhaps one rung just after this side had looked for itself), or the end.
        uint8_t bells[64];
        ssize_t got = n > 0 ? ::recv(fd_, bells, sizeof bells, MSG_DONTWAIT) : -1;
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            asleep.store(0, std::memory_order_relaxed);
            return ready() ? Result::Ok : Result::Closed;
        }
    }
    asleep.store(0, std::memory_order_relaxed);
    quickPartner_ = Clock::now() - start < WATCH; // woken early: keep watching next time
    return Result::Ok;
}

bool Channel::flush() {
    Ring& ring = memory_->rings[index(side_)];
    const uint8_t* data = out_.data();
    size_t count = out_.size();
    while (count > 0) {
        uint64_t head = ring.head.load(std::memory_order_relaxed);
        auto room = [&] { return RING_BYTES - (head - ring.tail.load(std::memory_order_acquire)); };
        if (room() == 0) {
            if (waitFor([&] { return room() > 0; }, Waiting{nullptr, 0}) != Result::Ok) {
                out_.clear();
                return false;
            }
            continue;
        }
        size_t n = std::min<size_t>(room(), count);
        size_t at = head % RING_BYTES;
        size_t first = std::min(n, RING_BYTES - at);
        std::memcpy(ring.data + at, data, first);
        std::memcpy(ring.data, data + first, n - first);
        ring.head.store(head + n, std::memory_order_release);
        wakeOther();
        data += n;
        count -= n;
    }
    out_.clear();
    return true;
}

Channel::Result Channel::readBytes(uint8_t* into, size_t count, const Waiting& w) {
    Ring& ring = memory_->rings[other(side_)];
    while (count > 0) {
        uint64_t tail = ring.tail.load(std::memory_order_relaxed);
        auto waiting = [&] { return ring.head.load(std::memory_order_acquire) - tail; };
        if (waiting() == 0) {
            Result r = waitFor([&] { return waiting() > 0; }, w);
            if (r != Result::Ok) return r;
            continue;
        }
        size_t n = std::min<size_t>(waiting(), count);
        size_t at = tail % RING_BYTES;
        size_t first = std::min(n, RING_BYTES - at);
        std::memcpy(into, ring.data + at, first);
        std::memcpy(into + first, ring.data, n - first);
        ring.tail.store(tail + n, std::memory_order_release);
        wakeOther(); // a writer may wait for room
        into += n;
        count -= n;
    }
    return Result::Ok;
}

Channel::Result Channel::read(Message& message, const volatile std::sig_atomic_t* interrupt, int graceMs) {
    Waiting w{interrupt, graceMs};
    uint8_t header[HEADER];
    Result r = readBytes(header, HEADER, w);
    if (r != Result::Ok) return r;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= uint32_t(header[1 + i]) << (8 * i);
    if (n > MAX_PAYLOAD) return Result::Broken;
    message.type = static_cast<MessageType>(header[0]);
    message.payload.resize(n);
    return readBytes(message.payload.data(), n, w);
}

} // namespace sim
