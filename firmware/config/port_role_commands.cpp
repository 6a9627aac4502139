#include "port_role_commands.h"

#include "firmware/config/settings.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/serial_ports.h"

constexpr uint8_t NO_RS485_ADDRESS = 0xFF;

unsigned CmdCom1Main(char*) {
    makeUart1Main();
    eepromData.mainPort = 1;
    ZQ_EEPROM_Save();
    return 1;
}

unsigned CmdCom0Main(char*) {
    makeUart0Main();
    eepromData.mainPort = 0;
    ZQ_EEPROM_Save();
    return 1;
}

unsigned CmdPrevCons(char*) {
    if (prevMain != 1) {
        makeUart0Main();
    } else if (eepromData.rs485Addr != NO_RS485_ADDRESS) {
        // RS-485 mode (rs485Mode on, then Init_485mode) starts here once it exists; until then
        // only its port change is made.
        makeUart1Main();
    } else {
        makeUart1Main();
    }
    return 3;
}

unsigned CmdRxReset(char*) {
    rxReset();
    return 1;
}
