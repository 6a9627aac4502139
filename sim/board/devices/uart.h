// A UART of the controller: one receive holding register fed by the line from the host, one
// transmit holding register in front of the shift register that drives the line to the host,
// one interrupt line for both directions, and (port 1) the request-to-send output.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "../scheduler.h"
#include "interrupt_controller.h"
#include "serial_line.h"

namespace sim {

class Uart {
  public:
    Uart(Scheduler& scheduler, InterruptController& intc, unsigned source);

    // The line from the host, sampled at this UART's rate; the host end transmits into it.
    SerialLine& rxLine() { return rxLine_; }
    // The line towards the host; set once by the board.
    void connectTx(SerialLine* toHost) { toHost_ = toHost; }

    void setBaud(uint32_t baud);
    uint32_t baud() const { return baud_; }
    bool rxReady() const { return rxHolding_.has_value(); }
    uint8_t read();
    bool txReady() const { return !txHolding_.has_value(); }
    bool txEmpty() const { return !txHolding_ && !shifting_; }
    void write(uint8_t byte);
    void enableRxIrq(bool on) {
        rxIrq_ = on;
        updateLine();
    }
    bool rxIrqEnabled() const { return rxIrq_; }
    unsigned irqSource() const { return source_; }
    void enableTxIrq(bool on) {
        txIrq_ = on;
        updateLine();
    }
    bool rts() const { return rts_; }
    void setRts(bool high) {
        rts_ = high;
        if (!high && shifting_ && frameDriven_) { // the rest of the frame never reaches the line
            frameDriven_ = false;
            ++undrivenFrames_;
        }
    }
    // Frames not driven from start to end with request-to-send high: what a half-duplex
    // transceiver on port 1 would have swallowed. (Port 0 drives no such line and counts them all.)
    uint32_t undrivenFrames() const { return undrivenFrames_; }

    uint32_t overruns() const { return overruns_; }
    uint32_t framingErrors() const { return framingErrors_; }

  private:
    void received(uint8_t byte, bool framingError);
    void startShift();
    void updateLine();

    Scheduler& scheduler_;
    InterruptController& intc_;
    unsigned source_;
    uint32_t baud_ = 115200;
    SerialLine rxLine_;
    SerialLine* toHost_ = nullptr;
    std::optional<uint8_t> rxHolding_;
    std::optional<uint8_t> txHolding_;
    bool shifting_ = false;
    bool frameDriven_ = false; // request-to-send has been high since the shifting frame began
    bool rxIrq_ = false;
    bool txIrq_ = false;
    bool rts_ = false;
    uint32_t overruns_ = 0;
    uint32_t framingErrors_ = 0;
    uint32_t undrivenFrames_ = 0;
};

} // namespace sim
