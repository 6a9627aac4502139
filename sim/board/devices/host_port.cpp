/*
 * Queued bytes go out one frame time apart, each scheduling the next; sending_ marks that chain as
 * running, so send, setFlow and XON restart it only once it has stopped.
 */
#include "host_port.h"

namespace sim {

HostPort::HostPort(Scheduler& scheduler, uint32_t baud)
    : scheduler_(scheduler), baud_(baud),
      rxLine_(scheduler, baud, [this](uint8_t byte, bool) { received(byte); }) {}

void HostPort::setBaud(uint32_t baud) {
    baud_ = baud;
    rxLine_.setReceiverBaud(baud);
}

void HostPort::setFlow(bool honourXonXoff) {
    flow_ = honourXonXoff;
    // A hold kept here would take effect again when flow control is switched back on.
    if (!flow_) held_ = false;
    if (!sending_) startNext();
}

void HostPort::send(const uint8_t* bytes, size_t count) {
    queue_.insert(queue_.end(), bytes, bytes + count);
    if (!sending_) startNext();
}

void HostPort::startNext() {
    if (queue_.empty() || (flow_ && held_)) {
        sending_ = false;
        return;
    }
    sending_ = true;
    uint8_t byte = queue_.front();
    queue_.pop_front();
    if (onSent) onSent(byte);
    if (toController_) toController_->transmit(byte, baud_);
    // This also runs after the last byte, so idle() stays false until that frame has ended.
    scheduler_.after(frameTime(baud_), [this] { startNext(); });
}

void HostPort::received(uint8_t byte) {
    if (flow_ && byte == XOFF) held_ = true;
    if (flow_ && byte == XON) {
        held_ = false;
        if (!sending_) startNext();
    }
    // XON and XOFF are passed on too.
    if (onReceived) onReceived(byte);
}

} // namespace sim
