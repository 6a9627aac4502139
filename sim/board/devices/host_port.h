// The host's end of one serial port: what a PC, a terminal or a test sends and receives.
// It sends queued bytes back to back at its own rate and, when flow control is on, stops after
// the current byte while the controller holds it with XOFF.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "../scheduler.h"
#include "serial_line.h"

namespace sim {

class HostPort {
  public:
    static constexpr uint8_t XON = 0x11;
    static constexpr uint8_t XOFF = 0x13;

    HostPort(Scheduler& scheduler, uint32_t baud = 115200);

    // The line from the controller, sampled at the host's rate.
    SerialLine& rxLine() { return rxLine_; }
    void connectTx(SerialLine* toController) { toController_ = toController; }

    void setBaud(uint32_t baud);
    uint32_t baud() const { return baud_; }
    void setFlow(bool honourXonXoff);
    bool flow() const { return flow_; }
    bool heldByXoff() const { return held_; }

    void send(const uint8_t* bytes, size_t count);
    // Nothing queued and nothing on the line.
    bool idle() const { return queue_.empty() && !sending_; }
    const std::deque<uint8_t>& unsent() const { return queue_; }

    // Called when a byte has left the host (at its start) and when one has arrived.
    std::function<void(uint8_t)> onSent;
    std::function<void(uint8_t)> onReceived;

  private:
    void startNext();
    void received(uint8_t byte);

    Scheduler& scheduler_;
    uint32_t baud_;
    bool flow_ = true;
    bool held_ = false;
    bool sending_ = false;
    std::deque<uint8_t> queue_;
    SerialLine rxLine_;
    SerialLine* toController_ = nullptr;
};

} // namespace sim
