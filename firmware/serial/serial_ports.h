// The two serial ports: the main-port receive ring and transmit state, the auxiliary ring, the
// interrupt handlers behind them, the baud rates, and which port plays which role.
//
// The receive interrupt alone moves rxHead and raises rxCount / rxGotLine; the main loop alone
// moves rxTail and lowers the counts, with interrupts held off around each update.
#pragma once

#include <cstdint>

constexpr uint32_t RX_BUF_SIZE = 512;
constexpr uint32_t TX_BUF_SIZE = 129; // byte 128 stays 0: at most 128 characters per call
constexpr uint32_t AUX_RX_BUF_SIZE = 129;
constexpr uint32_t RX_STOP_LEVEL = 384;   // above this the host is told to stop
constexpr uint32_t RX_RESUME_LEVEL = 128; // at or below this (and a line present) it may go on
constexpr uint32_t DEFAULT_BAUD = 115200;

constexpr uint8_t XON = 0x11;
constexpr uint8_t XOFF = 0x13;
constexpr uint8_t BINARY_HEADER_BASE = 0x80; // a header byte is this plus the payload length

// ---------------------------------------------------------------- main-port receive ring

extern volatile uint8_t rxBuf[RX_BUF_SIZE];
extern volatile uint8_t* volatile rxHead;
extern volatile uint8_t* volatile rxTail;
extern volatile uint32_t rxCount;
extern volatile uint32_t rxGotLine;
extern volatile uint8_t bufferOverflow;
extern volatile uint8_t xoff;       // the host holds us with XOFF
extern volatile uint8_t rxStopped;  // we hold the host with XOFF
extern volatile uint8_t binaryMode; // payload bytes of a binary command still to come
extern volatile uint8_t startCmd;
extern volatile uint8_t binaryEnable;

// ---------------------------------------------------------------- main-port transmit state

extern char txBuf[TX_BUF_SIZE];
extern const char* volatile txPtr;
extern volatile uint8_t txBusy;
extern volatile uint8_t stringSent;

// ---------------------------------------------------------------- auxiliary port

extern volatile uint8_t aRxBuf[AUX_RX_BUF_SIZE];
extern volatile uint8_t* volatile aRxHead;
extern volatile uint8_t* volatile aRxTail;
extern volatile uint32_t aRxCount;
extern const char* volatile aTxPtr;
extern volatile uint8_t aTxBusy;
extern volatile uint8_t auxEscCnt;

// ---------------------------------------------------------------- roles and rates

extern volatile uint8_t mainIsUart0;
extern volatile uint8_t prevMain;
extern uint32_t baudrate0;
extern uint32_t baudrate1;

inline unsigned mainUart() {
    return mainIsUart0 ? 0u : 1u;
}
inline unsigned auxUart() {
    return mainIsUart0 ? 1u : 0u;
}

void ZQ_COM_Init0();
void ZQ_COM_Init1();
uint32_t ZQ_COM_BaudRate(uint32_t rate); // port 0; returns the rate programmed
uint32_t ZQ_AUX_BaudRate(uint32_t rate); // port 1; returns the rate programmed
void makeUart0Main();
void makeUart1Main();

// ---------------------------------------------------------------- transmit engine

// Interrupt-driven transmission of txBuf on the main port: waits for the transmitter to be
// empty, starts, and returns when the transmit interrupt has met the terminating NUL.
void mainTxSend();
// The same for NUL-terminated text on the auxiliary port, sent in place.
void auxTxSend(const char* text);
// Port 1's driver-enable line goes up for every transmission on it; the transmit interrupt
// (or the polled sender) drops it when the last bit has left.
void raiseRtsFor(unsigned port);
void dropRtsWhenEmpty(unsigned port);

// Wrap-around step of a ring position.
inline volatile uint8_t* ringNext(volatile uint8_t* p, volatile uint8_t* base, uint32_t size) {
    ++p;
    return p == base + size ? base : p;
}
