#include "serial_ports.h"

#include "firmware/board/hal.h"
#include "firmware/board/interrupt.h"
#include "firmware/common/settings_record.h"
#include "line_input.h"

volatile uint8_t rxBuf[RX_BUF_SIZE];
volatile uint8_t* volatile rxHead = rxBuf;
volatile uint8_t* volatile rxTail = rxBuf;
volatile uint32_t rxCount;
volatile uint32_t rxGotLine;
volatile uint8_t bufferOverflow;
volatile uint8_t xoff;
volatile uint8_t rxStopped;
volatile uint8_t binaryMode;
volatile uint8_t startCmd = 1;
volatile uint8_t binaryEnable = 1;

char txBuf[TX_BUF_SIZE];
const char* volatile txPtr = txBuf;
volatile uint8_t txBusy;
volatile uint8_t stringSent;

volatile uint8_t aRxBuf[AUX_RX_BUF_SIZE];
volatile uint8_t* volatile aRxHead = aRxBuf;
volatile uint8_t* volatile aRxTail = aRxBuf;
volatile uint32_t aRxCount;
const char* volatile aTxPtr;
volatile uint8_t aTxBusy;
volatile uint8_t auxEscCnt;

volatile uint8_t mainIsUart0 = 1;
volatile uint8_t prevMain;
uint32_t baudrate0 = DEFAULT_BAUD;
uint32_t baudrate1 = DEFAULT_BAUD;

namespace {

constexpr unsigned PORTS = 2;
constexpr uint8_t CR = '\r';

using PortHandler = void (*)(unsigned port);

// One interrupt source serves both directions of a port, so the source handler needs to know
// which of the two the firmware has asked for; the UART cannot be asked.
PortHandler rxHandler[PORTS];
PortHandler txHandler[PORTS];
volatile bool rxIrqOn[PORTS];
volatile bool txIrqOn[PORTS];
bool portOpen[PORTS]; // configured by its init, so its receive interrupt may run
// Port 1's driver-enable line is up for a transmission of the main loop, which drops it after its
// own last byte. Set before the line goes up, so the receive interrupt never takes it for down.
volatile bool port1Driving;

void setRxIrq(unsigned port, bool on) {
    rxIrqOn[port] = on;
    hal_uart_rx_irq(port, on);
}

void setTxIrq(unsigned port, bool on) {
    txIrqOn[port] = on;
    hal_uart_tx_irq(port, on);
}

void servicePort(unsigned port) {
    if (rxIrqOn[port] && rxHandler[port] && hal_uart_rx_ready(port)) rxHandler[port](port);
    if (txIrqOn[port] && txHandler[port] && hal_uart_tx_ready(port)) txHandler[port](port);
}

void uart0Isr() {
    servicePort(0);
}
void uart1Isr() {
    servicePort(1);
}

// ---------------------------------------------------------------- main port receive

void storeByte(uint8_t c) {
    volatile uint8_t* head = rxHead;
    *head = c;
    rxHead = ringNext(head, rxBuf, RX_BUF_SIZE);
    rxCount = rxCount + 1;
}

// The byte stored `back` positions before the head (1 = the latest), across the ring's end.
uint8_t storedBack(uint32_t back) {
    uint32_t index = static_cast<uint32_t>(rxHead - rxBuf);
    return rxBuf[(index + RX_BUF_SIZE - back) % RX_BUF_SIZE];
}

// Port 0 only: right behind a carriage return that no longer counts as a line, the byte is
// kept as NUL and never read as flow control.
bool port0NulRule() {
    return rxCount >= 2 && rxGotLine == 0 && (storedBack(1) == CR || storedBack(2) == CR);
}

// XOFF goes straight to the transmitter, outside txBuf. On port 1 it needs the driver like any
// other byte: raised for it and dropped once it has left, as the transmit interrupt does. When a
// transmission of the main loop is about to start or has the line up already, XOFF goes ahead of
// its bytes and that transmission drops the line after its last one.
void sendXoff(unsigned port) {
    if (port != 1) {
        hal_uart_write(port, XOFF);
        return;
    }
    hal_uart_set_rts(1, true);
    hal_uart_write(1, XOFF);
    if (port1Driving) return;
    while (!hal_uart_tx_empty(1))
        hal_idle();
    hal_uart_set_rts(1, false);
}

void mainRxByte(unsigned port, uint8_t c) {
    bool flowByte = true;
    if (port == 0 && port0NulRule()) {
        c = 0;
        flowByte = false;
    }
    if (flowByte && c == XOFF) {
        xoff = 1;
        return;
    }
    if (flowByte && c == XON) {
        xoff = 0;
        return;
    }
    if (rxCount > RX_STOP_LEVEL && !rxStopped && !txBusy) {
        rxStopped = 1;
        sendXoff(port);
    }
    if (rxCount >= RX_BUF_SIZE) {
        bufferOverflow = 1;
        return;
    }
    if (c > BINARY_HEADER_BASE && binaryMode == 0 && binaryEnable && startCmd) {
        binaryMode = static_cast<uint8_t>(c - BINARY_HEADER_BASE);
        storeByte(c);
        return;
    }
    if (binaryMode != 0) {
        storeByte(c);
        binaryMode = static_cast<uint8_t>(binaryMode - 1);
        if (binaryMode == 0) {
            rxGotLine = rxGotLine + 1;
            startCmd = 1;
        }
        return;
    }
    storeByte(c);
    if (c == CR) {
        rxGotLine = rxGotLine + 1;
        startCmd = 1;
    } else {
        startCmd = 0;
    }
}

void mainRxIsr(unsigned port) {
    mainRxByte(port, hal_uart_read(port));
}

// ---------------------------------------------------------------- auxiliary port receive

void auxRxIsr(unsigned port) {
    uint8_t c = hal_uart_read(port);
    if (c == eepromData.auxEsc) {
        if (auxEscCnt < 0xFF) auxEscCnt = auxEscCnt + 1;
    } else {
        auxEscCnt = 0;
    }
    if (aRxCount >= AUX_RX_BUF_SIZE) return;
    volatile uint8_t* head = aRxHead;
    *head = c;
    aRxHead = ringNext(head, aRxBuf, AUX_RX_BUF_SIZE);
    aRxCount = aRxCount + 1;
}

// ---------------------------------------------------------------- transmit-ready handlers

void mainTxIsr(unsigned port) {
    uint8_t c = static_cast<uint8_t>(*txPtr);
    if (c != 0) {
        hal_uart_write(port, c);
        txPtr = txPtr + 1;
        return;
    }
    setTxIrq(port, false);
    dropRtsWhenEmpty(port);
    txBusy = 0;
}

void auxTxIsr(unsigned port) {
    uint8_t c = static_cast<uint8_t>(*aTxPtr);
    if (c != 0) {
        hal_uart_write(port, c);
        aTxPtr = aTxPtr + 1;
        return;
    }
    setTxIrq(port, false);
    dropRtsWhenEmpty(port);
    aTxBusy = 0;
}

// ---------------------------------------------------------------- roles

void installRoles() {
    uint32_t saved = hal_irq_disable();
    for (unsigned p = 0; p < PORTS; ++p) {
        setRxIrq(p, false);
        setTxIrq(p, false);
    }
    unsigned mainPort = mainUart();
    unsigned auxPort = auxUart();
    rxHandler[mainPort] = mainRxIsr;
    txHandler[mainPort] = mainTxIsr;
    rxHandler[auxPort] = auxRxIsr;
    txHandler[auxPort] = auxTxIsr;
    for (unsigned p = 0; p < PORTS; ++p)
        if (portOpen[p]) setRxIrq(p, true);
    hal_irq_restore(saved);
}

void changeRole(bool port0Main) {
    prevMain = mainIsUart0 ? 0 : 1;
    mainIsUart0 = port0Main ? 1 : 0;
    installRoles();
}

uint32_t supportedOrDefault(uint32_t rate) {
    return ZQ_EEPROM_Rate2eeVal(rate) == 0xFF ? DEFAULT_BAUD : rate;
}

uint32_t startupRate(uint8_t code) {
    return ZQ_EEPROMvalid() ? ZQ_EEPROM_eeVal2Rate(code) : DEFAULT_BAUD;
}

} // namespace

// ---------------------------------------------------------------- set-up

void ZQ_COM_Init0() {
    rxReset();
    uint32_t saved = hal_irq_disable();
    bufferOverflow = 0;
    xoff = 0;
    rxStopped = 0;
    startCmd = 1;
    binaryEnable = 1;
    txBuf[0] = 0;
    txBuf[TX_BUF_SIZE - 1] = 0;
    txPtr = txBuf;
    txBusy = 0;
    stringSent = 0;
    hal_irq_restore(saved);

    hal_uart_init(0);
    rxIrqOn[0] = false; // hal_uart_init leaves both interrupts off
    txIrqOn[0] = false;
    ZQ_COM_BaudRate(startupRate(eepromData.baud0));
    portOpen[0] = true;
    interrupt_set_isr(HAL_IRQ_UART0, uart0Isr);
    interrupt_enable(HAL_IRQ_UART0, 0);
    makeUart0Main();
}

void ZQ_COM_Init1() {
    auxRxReset();
    uint32_t saved = hal_irq_disable();
    aTxPtr = nullptr;
    aTxBusy = 0;
    auxEscCnt = 0;
    hal_irq_restore(saved);

    hal_uart_init(1);
    rxIrqOn[1] = false; // hal_uart_init leaves both interrupts off
    txIrqOn[1] = false;
    hal_uart_set_rts(1, false);
    port1Driving = false;
    ZQ_AUX_BaudRate(startupRate(eepromData.baud1));
    portOpen[1] = true;
    interrupt_set_isr(HAL_IRQ_UART1, uart1Isr);
    interrupt_enable(HAL_IRQ_UART1, 0);
    installRoles();
}

uint32_t ZQ_COM_BaudRate(uint32_t rate) {
    baudrate0 = supportedOrDefault(rate);
    hal_uart_set_baud(0, baudrate0);
    return baudrate0;
}

uint32_t ZQ_AUX_BaudRate(uint32_t rate) {
    baudrate1 = supportedOrDefault(rate);
    hal_uart_set_baud(1, baudrate1);
    return baudrate1;
}

void makeUart0Main() {
    changeRole(true);
}
void makeUart1Main() {
    changeRole(false);
}

// ---------------------------------------------------------------- transmit engine

void raiseRtsFor(unsigned port) {
    if (port != 1) return;
    port1Driving = true;
    hal_uart_set_rts(1, true);
}

void dropRtsWhenEmpty(unsigned port) {
    if (port != 1) return;
    while (!hal_uart_tx_empty(1))
        hal_idle();
    hal_uart_set_rts(1, false);
    port1Driving = false;
}

void mainTxSend() {
    unsigned port = mainUart();
    txBuf[TX_BUF_SIZE - 1] = 0;
    while (!hal_uart_tx_empty(port))
        hal_idle();
    uint32_t saved = hal_irq_disable();
    txBusy = 1;
    txPtr = txBuf;
    setTxIrq(port, true);
    hal_irq_restore(saved);
    while (txBusy)
        hal_idle();
}

void auxTxSend(const char* text) {
    unsigned port = auxUart();
    while (!hal_uart_tx_empty(port))
        hal_idle();
    uint32_t saved = hal_irq_disable();
    aTxBusy = 1;
    aTxPtr = text;
    setTxIrq(port, true);
    hal_irq_restore(saved);
    while (aTxBusy)
        hal_idle();
}
