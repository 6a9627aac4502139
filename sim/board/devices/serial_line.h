// One direction of a serial connection, modelled at the level of the line's waveform.
//
// The transmitting end puts 8N1 frames on the line at its own rate; the receiving end finds
// each falling edge and samples the middle of every bit at its own rate. When both ends agree
// on the rate every byte arrives as sent; when they disagree the receiver assembles whatever it
// samples, as a real UART would: garbled bytes, framing errors, bytes lost or added.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "../scheduler.h"

namespace sim {

// Duration of one bit and of one whole frame (start bit, 8 data bits, stop bit) at a rate.
// Rate 0 counts as 1 baud; the result is never below 1 ns, so a frame always takes time.
Time bitTime(uint32_t baud);
inline Time frameTime(uint32_t baud) {
    return 10 * bitTime(baud);
}

class SerialLine {
  public:
    // Called at the moment the receiver samples the stop bit of a byte.
    using Receive = std::function<void(uint8_t byte, bool framingError)>;

    SerialLine(Scheduler& scheduler, uint32_t receiverBaud, Receive onByte);
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;
    ~SerialLine();

    void setReceiverBaud(uint32_t baud) { receiverBaud_ = baud; }
    uint32_t receiverBaud() const { return receiverBaud_; }

    // Starts a frame now at `baud`. The caller (a transmitter) starts a frame only after its
    // previous one has ended: frames never overlap.
    void transmit(uint8_t byte, uint32_t baud);

  private:
    // Where the line changes at an instant, that instant still reads the level before the change:
    // a frame covers (start, end]. A sample due at the very moment a frame starts then reads the
    // same whichever of the two events the scheduler runs first.
    struct Frame {
        Time start;
        Time bit;
        Time end; // start + 10 bits, or earlier if the transmitter cut the frame short
        uint8_t byte;
        bool bitLevel(unsigned index) const; // 0 start bit, 1..8 data LSB first, 9 stop bit
        bool level(Time t) const;            // start < t <= end
    };

    enum class Phase { Hunting, AwaitEdge, StartBit, StopBit };

    bool levelAt(Time t) const;
    bool findFallingEdge(Time from, Time& edge) const;
    Time sampleTime(unsigned k) const;
    void hunt();
    void begin();
    void checkStartBit();
    void finish();
    void prune(Time before);

    Scheduler& scheduler_;
    uint32_t receiverBaud_;
    Receive onByte_;
    std::deque<Frame> frames_; // in time order; only those that can still be sampled
    Time huntFrom_ = 0;        // earliest time at which a new start bit may begin
    Time edge_ = 0;            // falling edge of the byte being received
    Time sampleBit_ = 0;       // receiver bit time for the byte being received, fixed at its edge
    Scheduler::EventId pending_ = 0;
    Phase phase_ = Phase::Hunting;
};

} // namespace sim
