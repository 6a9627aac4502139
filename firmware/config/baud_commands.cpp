#include "baud_commands.h"

#include <cstdint>
#include <cstdio>

#include "firmware/config/settings.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/serial/transmit.h"

namespace {

constexpr unsigned NO_PORT = 2; // the form without a digit: whichever port is main

// Forms in the order they are tried: port 0, port 1, no digit.
struct BaudForms {
    const char* forms[3];
};
constexpr BaudForms BAUD_NOW = {{"baud0 %lu", "baud1 %lu", "baud %lu"}};
constexpr BaudForms BAUD_AFTER_REPLY = {{"baudp0 %lu", "baudp1 %lu", "baudp %lu"}};
constexpr BaudForms BAUD_SAVED = {{"bauds0 %lu", "bauds1 %lu", "bauds %lu"}};

// The physical port and the rate as written, or false when no form matches.
bool parseBaudForm(const char* line, const BaudForms& family, unsigned& port, unsigned long& value) {
    for (unsigned form = 0; form < 3; ++form) {
        if (std::sscanf(line, family.forms[form], &value) != 1) continue;
        port = form == NO_PORT ? mainUart() : form;
        return true;
    }
    return false;
}

// The physical port and a supported rate, or false.
bool parseBaud(const char* line, const BaudForms& family, unsigned& port, uint32_t& rate) {
    unsigned long value = 0;
    if (!parseBaudForm(line, family, port, value)) return false;
    if (value > UINT32_MAX || ZQ_EEPROM_Rate2eeVal(static_cast<uint32_t>(value)) == 0xFF) return false;
    rate = static_cast<uint32_t>(value);
    return true;
}

void setPortRate(unsigned port, uint32_t rate) {
    if (port == 0)
        ZQ_COM_BaudRate(rate);
    else
        ZQ_AUX_BaudRate(rate);
}

} // namespace

unsigned CmdBaudNow(char* line) {
    unsigned port = 0;
    uint32_t rate = 0;
    if (!parseBaud(line, BAUD_NOW, port, rate)) return 0;
    setPortRate(port, rate);
    return 1;
}

unsigned CmdBaudAfterReply(char* line) {
    unsigned port = 0;
    uint32_t rate = 0;
    if (!parseBaud(line, BAUD_AFTER_REPLY, port, rate)) return 0;
    txString(">\r");
    txWait();
    setPortRate(port, rate);
    return 3;
}

// The rate is stored first, so an unsupported one is refused with its message and nothing
// changes; the reply still goes out at the old rate.
unsigned CmdBaudSave(char* line) {
    unsigned port = 0;
    unsigned long value = 0;
    if (!parseBaudForm(line, BAUD_SAVED, port, value)) return 0;
    if (!ZQ_save_baudrate_eeprom(port, value)) return 0;
    txString(">\r");
    txWait();
    setPortRate(port, static_cast<uint32_t>(value));
    return 3;
}
