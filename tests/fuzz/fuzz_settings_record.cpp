// Arbitrary bytes as the settings EEPROM at power-up, through everything start-up takes from the
// record: the rates the ports open at, the start-up load with its defaults, the port roles, the
// panel and backlight, the resource image with the splash settings, the start-up screen (splash
// or banner) and the first passes of the main loop. No crash, no hang, no access outside a buffer.
#include <cstdint>
#include <cstring>

#include "firmware/board/interrupt.h"
#include "firmware/board/leds.h"
#include "firmware/board/panel_power.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/core/startup.h"
#include "firmware/gui/gui.h"
#include "firmware/resources/image_loading.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/storage/i2c_eeprom.h"
#include "firmware/storage/serial_flash.h"
#include "sim/board/board.h"
#include "tests/fuzz/fuzz_storage.h"

namespace {

struct BudgetSpent {};

// Start-up past the prompt and a few main-loop passes: the start marker's write cycle, the
// screen, the prompt at the slowest rate a record can choose (1200 bit/s, 2 characters).
constexpr sim::Time BUDGET = 60 * sim::NS_PER_MS;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > sim::EEPROM_SIZE) return 0;
    sim::BoardStorage& storage = fuzz::boardStorage();
    std::memset(storage.eeprom, 0xFF, sim::EEPROM_SIZE);
    std::memcpy(storage.eeprom, data, size);

    sim::Board board({0, irq_handler, storage});
    board.setLimit(BUDGET);
    board.yieldHook = [] { throw BudgetSpent{}; };
    splashShown = 0;
    try {
        // As the reset entry runs it, without the waits for the panel's supplies.
        startUpThrough(StartupStep::Library);
        ZQ_Panel_Power(true);
        ZQ_LCD_Data(true);
        ZQ_Load_ExtMem();
        GUIDEMO_main();
    } catch (const BudgetSpent&) {
    }
    return 0;
}
