#include "line_input.h"

#include "firmware/board/hal.h"
#include "firmware/common/settings_record.h"
#include "serial_ports.h"
#include "transmit.h"

namespace {

constexpr uint8_t CR = '\r';
constexpr uint8_t LF = '\n';
constexpr uint8_t BACKSPACE = 0x08;
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t ROLE_SWITCH_ESCAPES = 3;
constexpr uint32_t MAX_SLOW_BINARY = 2; // outstanding bytes a binary command may still have
constexpr uint8_t RS485_OFF = 0xFF;

// The interrupt raises the same counters, so every decrement holds it off.
void lowerCount(volatile uint32_t& count) {
    uint32_t saved = hal_irq_disable();
    if (count > 0) count = count - 1;
    hal_irq_restore(saved);
}

// Takes the byte at the tail; the caller has checked that the ring is not empty.
uint8_t takeByte() {
    volatile uint8_t* tail = rxTail;
    uint8_t c = *tail;
    rxTail = ringNext(tail, rxBuf, RX_BUF_SIZE);
    lowerCount(rxCount);
    return c;
}

void putText(char* buffer, size_t capacity, const char* text) {
    size_t i = 0;
    for (; text[i] && i + 1 < capacity; ++i)
        buffer[i] = text[i];
    buffer[i] = 0;
}

void rejectLine(char* buffer, size_t capacity, const char* substitute) {
    rxReset();
    putText(buffer, capacity, substitute);
}

void readBinaryCommand(uint8_t header, char* buffer, size_t capacity) {
    buffer[0] = static_cast<char>(header);
    uint32_t length = header - BINARY_HEADER_BASE;
    if (length >= capacity || rxCount < length) {
        rejectLine(buffer, capacity, "*SERR");
        return;
    }
    for (uint32_t i = 1; i <= length; ++i)
        buffer[i] = static_cast<char>(takeByte());
    lowerCount(rxGotLine);
}

void exchangeRoles() {
    auxEscCnt = 0;
    if (!mainIsUart0) {
        eepromData.rs485Mode = RS485_OFF; // in RAM only: the next start-up brings it back
        makeUart0Main();
    } else {
        makeUart1Main();
    }
}

// Nothing complete is buffered, yet the ring holds more than the stop level: the host is held
// (or is about to be) and what it has sent can no longer become a line that fits. Waiting for its
// carriage return would hold it for good, so it is discarded and answered like an overflow.
// RS-485 mode never holds the host; there only a full ring counts as an overflow.
bool pendingLineCannotFit() {
    return rxGotLine == 0 && rxCount > RX_STOP_LEVEL && !rs485ModeOn();
}

// A host held with XOFF goes on as soon as the ring has room again: with at most 128 bytes
// buffered, as the usual hysteresis has it, and also whenever nothing complete is buffered, since
// then only more bytes from the host can make progress (a line that grows too long is discarded
// above). So a ring emptied by a reset (an overflow, a line refused, "*rst") releases the host
// too. RS-485 mode holds rxStopped to keep flow control off the bus.
void releaseHeldHost() {
    if (!rxStopped || rs485ModeOn()) return;
    if (rxCount > RX_RESUME_LEVEL && rxGotLine != 0) return;
    txChar(XON);
    rxStopped = 0;
}

} // namespace

void rxReset() {
    uint32_t saved = hal_irq_disable();
    rxHead = rxBuf;
    rxTail = rxBuf;
    rxCount = 0;
    rxGotLine = 0;
    binaryMode = 0;
    hal_irq_restore(saved);
}

unsigned isLineAvail() {
    if (auxEscCnt == ROLE_SWITCH_ESCAPES) exchangeRoles();
    if (bufferOverflow) {
        bufferOverflow = 0;
        rxReset();
        xoff = 0;
        return 2;
    }
    if (rxGotLine == 0) {
        if (binaryMode > MAX_SLOW_BINARY) {
            rxReset();
            return 3;
        }
        if (pendingLineCannotFit()) {
            rxReset();
            return 2;
        }
        releaseHeldHost();
        return 0;
    }
    // RS-485 mode joins here: its address check decides between 0 and 1.
    releaseHeldHost();
    return 1;
}

void rxString(char* buffer, size_t capacity) {
    buffer[0] = 0;
    if (rxCount == 0) {
        rejectLine(buffer, capacity, "*IERR");
        return;
    }
    uint8_t c = takeByte();
    if (c > BINARY_HEADER_BASE && binaryEnable) {
        readBinaryCommand(c, buffer, capacity);
        return;
    }
    // Only a line feed right at the start is dropped: the tail of a CR LF line end.
    if (c == LF) {
        if (rxCount == 0) return;
        c = takeByte();
    }
    size_t used = 0; // capacity units taken; a backspace does not give any back
    size_t length = 0;
    for (;;) {
        if (c == BACKSPACE) {
            if (length > 0) --length;
        } else {
            if (used + 2 > capacity) break; // this byte and the final NUL must fit
            ++used;
            buffer[length++] = static_cast<char>(c);
            if (c == CR) {
                buffer[length] = 0;
                lowerCount(rxGotLine);
                return;
            }
        }
        if (rxCount == 0) break;
        c = takeByte();
    }
    rejectLine(buffer, capacity, "*SERR");
}

int checkEscape() {
    uint32_t saved = hal_irq_disable();
    uint32_t count = rxCount;
    volatile uint8_t* p = rxTail;
    hal_irq_restore(saved);
    uint8_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t c = *p;
        if (previous == ESC && c == CR) return 1;
        previous = c;
        p = ringNext(p, rxBuf, RX_BUF_SIZE);
    }
    return 0;
}

uint8_t waitChar() {
    while (rxCount == 0)
        hal_idle();
    uint8_t c = takeByte();
    // Keep the line count true to the ring, so the next pass does not find a counted line
    // without its bytes.
    if (c == CR) lowerCount(rxGotLine);
    return c;
}

uint8_t peekChar() {
    return rxCount == 0 ? 0 : *rxTail;
}

size_t getAuxRx(char* buffer, size_t capacity) {
    if (capacity == 0) return 0;
    size_t taken = 0;
    while (taken + 1 < capacity && aRxCount > 0) {
        volatile uint8_t* tail = aRxTail;
        buffer[taken++] = static_cast<char>(*tail);
        aRxTail = ringNext(tail, aRxBuf, AUX_RX_BUF_SIZE);
        lowerCount(aRxCount);
    }
    buffer[taken] = 0;
    return taken;
}

void auxRxReset() {
    uint32_t saved = hal_irq_disable();
    aRxHead = aRxBuf;
    aRxTail = aRxBuf;
    aRxCount = 0;
    hal_irq_restore(saved);
}
