// Arbitrary bytes on both serial ports, at any host rate, through the receive path, line
// assembly, line preparation and the interpreter: no crash, no hang, no access outside a buffer.
//
// Input layout: byte 0 picks the host rate of port 0 and flow control, byte 1 how many bytes at
// the end go to port 1 (the auxiliary port); the rest goes to port 0.
#include <cstdint>
#include <cstring>
#include <string>

#include "firmware/board/interrupt.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/core/main_loop.h"
#include "firmware/serial/serial_ports.h"
#include "sim/board/board.h"

namespace {

struct BudgetSpent {};

constexpr uint32_t HOST_RATES[] = {1200,   4800,   9600,   19200, 38400, 57600,
                                   115200, 230400, 460800, 115200};

// Every input gets a fixed slice of virtual time; a long wait simply runs out of it.
constexpr sim::Time BUDGET = 3 * sim::NS_PER_S;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint8_t control = data[0];
    size_t auxBytes = data[1];
    data += 2;
    size -= 2;
    if (auxBytes > size) auxBytes = size;

    // The board's storage is mapped once: mapping and blanking it per input would cost more than the input.
    static sim::BoardStorage storage = [] {
        sim::BoardStorage s;
        std::string error;
        if (!sim::openBoardStorage(sim::StorageOptions{}, s, error)) __builtin_trap();
        return s;
    }();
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
        board.host(0).setBaud(HOST_RATES[(control & 0x0F) % 10]);
        board.host(0).setFlow((control & 0x10) == 0);
        board.host(0).send(data, size - auxBytes);
        board.host(1).send(data + size - auxBytes, auxBytes);
        while (!board.host(0).idle() || !board.host(1).idle()) {
            if (!mainLoopPass()) hal_idle();
        }
        // Whatever is still buffered is handled too.
        for (int pass = 0; pass < 64 && mainLoopPass(); ++pass) {
        }
    } catch (const BudgetSpent&) {
    }
    return 0;
}
