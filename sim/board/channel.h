// The channel between veka5-sim and its board process: two byte rings in memory the two
// processes share, one each way, and a socket pair beside them.
//
// The two take turns (see protocol.h), and a turn is short, so a side that waits for the other
// watches the ring for a moment before it sleeps; most answers come within that moment, and
// then, with the two on different processors, a round trip needs no system call at all. A side
// goes to sleep on its socket, and the other rings it awake with one byte there. The socket also tells a
// sleeping side that the other process has gone: its end closes with the process.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol.h"

namespace sim {

struct ChannelMemory;

// The shared memory of one channel, made before the fork so that both processes map it.
ChannelMemory* createChannelMemory(); // nullptr when the system refuses
void destroyChannelMemory(ChannelMemory* memory);

class Channel {
  public:
    enum class Side : uint8_t { Parent, Child };
    enum class Result { Ok, Closed, Broken, TimedOut };
    // The room of each ring: the answers of a busy run several times over. A longer message (a
    // frame buffer) passes in parts while the reader takes them.
    static constexpr size_t RING_BYTES = 256 << 10;

    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // `fd` is this side's end of the socket pair; the channel neither opens nor closes it.
    void attach(int fd, ChannelMemory* memory, Side side);
    void detach();
    int fd() const { return fd_; }

    // Messages queued go out with the next flush, in order.
    void queue(MessageType type, const std::vector<uint8_t>& payload = {});
    bool flush(); // false when the other side has gone
    bool write(MessageType type, const std::vector<uint8_t>& payload = {}) {
        queue(type, payload);
        return flush();
    }

    // The next message. Once `interrupt` is set, a side that has to sleep gives the other
    // `graceMs` to send before it gives up (TimedOut); without a flag it waits as long as it takes.
    Result read(Message& message, const volatile std::sig_atomic_t* interrupt = nullptr, int graceMs = 0);

  private:
    struct Waiting {
        const volatile std::sig_atomic_t* interrupt;
        int graceMs;
    };
    // Waits until the ring this side reads has bytes (reading) or the one it writes has room.
    template <typename Ready> Result waitFor(Ready ready, const Waiting& w);
    Result readBytes(uint8_t* into, size_t count, const Waiting& w);
    void wakeOther();

    int fd_ = -1;
    ChannelMemory* memory_ = nullptr;
    Side side_ = Side::Parent;
    std::vector<uint8_t> out_;
    bool quickPartner_ = true; // the last wait ended within a watch
};

} // namespace sim
