// Arbitrary bytes on both serial ports, at any host rate, through the receive path, line
// assembly, line preparation and the interpreter: no crash, no hang, no access outside a buffer.
// Two rules of the line are checked on every input: the controller never keeps a host stopped
// with XOFF when nothing it has buffered can be read (an empty ring, or a run without carriage
// return), and every byte on port 1 goes out with the driver-enable line raised.
//
// Input layout: byte 0 picks the rate (bits 0-3) and flow control (bit 4) of the main port's
// host, and whether port 1 starts as the main port (bit 5, as with a saved port choice); byte 1
// how many bytes at the end go to the auxiliary port; the rest goes to the main port.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "firmware/board/interrupt.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/core/main_loop.h"
#include "firmware/serial/serial_ports.h"
#include "sim/board/board.h"
#include "tests/fuzz/fuzz_storage.h"

namespace {

struct BudgetSpent {};

constexpr uint32_t HOST_RATES[] = {1200, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 115200};

// Every input gets a fixed slice of virtual time; a long wait simply runs out of it. Delays in
// the firmware are busy-waits that cost a hardware call per microsecond, so the slice bounds the
// work per input: a quarter second still holds two of the 100 ms waits for a host's XON, and
// lets the ring overflow while the controller waits at every host rate from 38400 up.
constexpr sim::Time BUDGET = 250 * sim::NS_PER_MS;

// The host still has bytes it will send: it is not stopped, or stopped by the controller, which
// has to let it go on. A host stopped by a 0x13 among other output (a garbled byte, a text the
// input asked to be sent back) stays stopped, and the input ends there.
bool willSend(sim::HostPort& host, bool stoppedByController) {
    return !host.idle() && (!host.heldByXoff() || stoppedByController);
}

void fail(const char* why) {
    std::fprintf(stderr, "fuzz_command_input: %s\n", why);
    std::abort();
}

} // namespace

// The firmware allocates nothing here: every allocation is the simulator's (a board per input,
// an event, a frame on a line). Recording where each came from, and holding freed memory back
// so that every board lands on fresh pages, would cost more than the input.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=0:quarantine_size_mb=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint8_t control = data[0];
    size_t auxBytes = data[1];
    data += 2;
    size -= 2;
    if (auxBytes > size) auxBytes = size;

    sim::BoardStorage& storage = fuzz::boardStorage();
    sim::Board board({0, irq_handler, storage});
    board.setLimit(BUDGET);
    board.yieldHook = [] { throw BudgetSpent{}; };
    try {
        std::memset(&eepromData, 0xFF, sizeof eepromData);
        fillSettingsDefaults(eepromData);
        interrupt_init();
        ZQ_TimerInit();
        ZQ_COM_Init0();
        ZQ_COM_Init1();
        if (control & 0x20) makeUart1Main();
        sim::HostPort& mainHost = board.host(mainUart());
        mainHost.setBaud(HOST_RATES[(control & 0x0F) % 10]);
        mainHost.setFlow((control & 0x10) == 0);
        mainHost.send(data, size - auxBytes);
        board.host(auxUart()).send(data + size - auxBytes, auxBytes);
        // The main loop, until the hosts have sent all they will and everything buffered is
        // handled.
        for (;;) {
            bool handled = mainLoopPass();
            // A pass that found nothing to do has just looked at the ring. A host it still holds
            // with XOFF could never go on: nothing buffered can be read to make room, and an
            // empty ring has room anyway.
            if (!handled && rxStopped && !rs485ModeOn())
                fail("a host is held with XOFF while nothing buffered can be read");
            bool sending = false;
            for (unsigned port = 0; port < sim::Board::PORTS; ++port)
                sending = sending || willSend(board.host(port), port == mainUart() && rxStopped);
            if (!handled && !sending) break;
            if (!handled) hal_idle();
        }
    } catch (const BudgetSpent&) {
    }
    if (board.uart(1).undrivenFrames() != 0) fail("a byte left port 1 with the driver-enable line low");
    return 0;
}
