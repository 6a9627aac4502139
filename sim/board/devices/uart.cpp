/*
 * Moves bytes between two one-byte holding registers and the serial lines, recomputing the shared
 * interrupt as the registers change. Received bytes wait for read(); written ones go through
 * startShift(), which sends a frame and refills from the holding register when the frame time is
 * over.
 */
#include "uart.h"

namespace sim {

// rxLine_ is built from baud_, so baud_ must stay declared before it.
Uart::Uart(Scheduler& scheduler, InterruptController& intc, unsigned source)
    : scheduler_(scheduler), intc_(intc), source_(source),
      rxLine_(scheduler, baud_, [this](uint8_t byte, bool fe) { received(byte, fe); }) {}

void Uart::setBaud(uint32_t baud) {
    baud_ = baud;
    rxLine_.setReceiverBaud(baud);
}

void Uart::received(uint8_t byte, bool framingError) {
    if (framingError) ++framingErrors_;
    if (rxHolding_) ++overruns_; // the unread byte is overwritten, as the silicon does
    rxHolding_ = byte;
    updateLine();
}

uint8_t Uart::read() {
    uint8_t byte = rxHolding_.value_or(0);
    rxHolding_.reset();
    updateLine();
    return byte;
}

void Uart::write(uint8_t byte) {
    if (txHolding_) return; // a write into a full holding register is lost
    txHolding_ = byte;
    // When idle, the byte moves on at once and the holding register is free again.
    if (!shifting_) startShift();
    updateLine();
}

void Uart::startShift() {
    uint8_t byte = *txHolding_;
    txHolding_.reset();
    shifting_ = true;
    frameDriven_ = rts_;
    if (!frameDriven_) ++undrivenFrames_;
    if (toHost_) toHost_->transmit(byte, baud_);
    scheduler_.after(frameTime(baud_), [this] {
        shifting_ = false;
        if (txHolding_) startShift();
        updateLine();
    });
}

void Uart::updateLine() {
    bool raised = (rxIrq_ && rxHolding_) || (txIrq_ && !txHolding_);
    intc_.setLine(source_, raised);
}

} // namespace sim
