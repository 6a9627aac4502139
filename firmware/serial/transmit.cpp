#include "transmit.h"

#include <cstdarg>
#include <cstdio>

#include "firmware/board/hal.h"
#include "firmware/board/timer.h"

namespace {

constexpr unsigned XON_WAIT_STEPS = 20;
constexpr unsigned XON_WAIT_STEP_MS = 5;
constexpr unsigned FORMAT_BUF_SIZE = 128;
constexpr unsigned FORMAT_MAX_CHARS = 126;
constexpr uint32_t BINARY_MAX = 130; // a binary record is shorter than this

char poutBuf[FORMAT_BUF_SIZE];
char perrBuf[FORMAT_BUF_SIZE];

// A host that holds us with XOFF gets 100 ms to let go; then it gets the text anyway.
void waitForHostXon() {
    for (unsigned step = 0; step < XON_WAIT_STEPS && xoff; ++step)
        ZQ_Delay(XON_WAIT_STEP_MS);
    xoff = 0;
}

void loadTxBuf(const char* text) {
    uint32_t i = 0;
    for (; i < TX_BUF_SIZE && text[i]; ++i)
        txBuf[i] = text[i];
    if (i < TX_BUF_SIZE) txBuf[i] = 0;
    txBuf[TX_BUF_SIZE - 1] = 0;
}

void format(char* buffer, const char* fmt, va_list args) {
    std::vsnprintf(buffer, FORMAT_MAX_CHARS + 1, fmt, args);
}

} // namespace

void txString(const char* text) {
    waitForHostXon();
    raiseRtsFor(mainUart());
    // RS-485 mode joins here: queued notifications first, then the prefix and the text.
    loadTxBuf(text);
    mainTxSend();
    txBuf[0] = 0;
    stringSent = stringSent + 1;
}

void txNotify(const char* text) {
    // RS-485 mode joins here: the text is queued in txBuf instead of sent.
    txString(text);
}

void pout(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    format(poutBuf, fmt, args);
    va_end(args);
    txNotify(poutBuf);
}

void perr(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    format(perrBuf, fmt, args);
    va_end(args);
    txString(perrBuf);
}

void txChar(uint8_t c) {
    raiseRtsFor(mainUart());
    txBuf[0] = static_cast<char>(c);
    txBuf[1] = 0;
    mainTxSend();
    txBuf[0] = 0;
}

void txSavedBuf() {
    if (txBuf[0] == 0) return; // nothing queued: nothing was sent for the line
    raiseRtsFor(mainUart());
    mainTxSend();
    txBuf[0] = 0;
    stringSent = stringSent + 1;
}

void txWait() {
    while (!hal_uart_tx_empty(mainUart()))
        hal_idle();
}

void aTxString(const char* text) {
    raiseRtsFor(auxUart());
    auxTxSend(text);
}

void txBinary(const uint8_t* bytes, uint32_t count) {
    waitForHostXon();
    if (count >= BINARY_MAX) {
        txString(":internal error txBinary()\r");
        return;
    }
    unsigned port = mainUart();
    raiseRtsFor(port);
    // Busy keeps the receive interrupt from slipping an XOFF into the record.
    txBusy = 1;
    while (!hal_uart_tx_empty(port))
        hal_idle();
    for (uint32_t i = 0; i < count; ++i) {
        hal_uart_write(port, bytes[i]);
        while (!hal_uart_tx_empty(port))
            hal_idle();
    }
    dropRtsWhenEmpty(port);
    txBusy = 0;
    stringSent = stringSent + 1;
}
