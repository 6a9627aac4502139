#include "system_commands.h"

#include <cstdio>

#include "firmware/board/hal.h"
#include "firmware/common/version.h"
#include "firmware/config/settings.h"
#include "firmware/serial/transmit.h"
#include "firmware/storage/i2c_eeprom.h"

namespace {

constexpr unsigned TRACE_ENTRIES = 2045; // 4090 bytes of a 4096-byte area, two per entry

struct TraceEntry {
    uint8_t type;
    uint8_t data;
};
TraceEntry traceRing[TRACE_ENTRIES];
unsigned traceWrite;

char printable(uint8_t c) {
    return c < 0x21 ? '.' : static_cast<char>(c);
}

void printTraceEntry(const TraceEntry& e) {
    switch (static_cast<SerialTraceType>(e.type)) {
    case SerialTraceType::TxInterrupt:
        pout("txInt *txPtr = 0x%02x ('%c')\r", e.data, printable(e.data));
        break;
    case SerialTraceType::RxInterrupt: pout("rxInt data = 0x%02x ('%c')\r", e.data, printable(e.data)); break;
    case SerialTraceType::SentXoff: pout("Sent XOFF\r"); break;
    case SerialTraceType::RxString: pout("rxString %d long\r", e.data); break;
    case SerialTraceType::TxString: pout("txString '%c'\r", e.data); break;
    }
}

bool registerInRange(uint64_t offset) {
    return offset + 4 <= hal_reg_size();
}

// Offsets are read wider than 32 bits so that one of 2^32 or more is refused, not taken modulo
// 2^32 into the area (a too long number reads as the largest value, which is refused too).
bool offsetFits(unsigned long long offset) {
    return offset <= UINT32_MAX;
}

} // namespace

// Recording costs time in the interrupt handlers, so the hook is left empty; the ring and its
// printer stay for a build that wants the trace.
void serialTrace(SerialTraceType, uint8_t) {}

unsigned CmdVersion(char*) {
    char version[80];
    ZQ_Copy_Version(version, sizeof version);
    txString(version);
    txString("\r");
    return 1;
}

unsigned CmdFirmwareTag(char*) {
    char tag[sizeof eepromData.firmwareTag + 1];
    for (size_t i = 0; i < sizeof eepromData.firmwareTag; ++i) {
        uint8_t c = static_cast<uint8_t>(eepromData.firmwareTag[i]);
        tag[i] = c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
    }
    tag[sizeof eepromData.firmwareTag] = 0;
    pout("\"%s\"\r", tag);
    return 1;
}

unsigned CmdReset(char*) {
    hal_watchdog_restart();
}

unsigned CmdFactoryReset(char*) {
    settingsEepromWrite(0, 0); // the record loses its signature: defaults at the next start
    hal_watchdog_restart();
}

unsigned CmdRegisterRead(char* line) {
    unsigned long long first = 0;
    unsigned long long last = 0;
    int fields = std::sscanf(line, "*R %llx %llx", &first, &last);
    if (fields < 1 || !offsetFits(first) || (fields == 2 && !offsetFits(last))) return 0;
    if (fields == 1) last = first;
    if (last < first) return 1;
    uint64_t end = first + (last - first) / 4 * 4;
    // The whole range is checked first, so a refused dump prints nothing.
    if (!registerInRange(first) || !registerInRange(end) || first % 4 != 0) return 0;
    for (uint64_t offset = first; offset <= end; offset += 4) {
        uint32_t value = 0;
        hal_reg_read(static_cast<uint32_t>(offset), &value);
        pout("Reg 0x%08x = %08x\r", static_cast<unsigned>(hal_reg_base() + offset),
             static_cast<unsigned>(value));
    }
    return 1;
}

unsigned CmdRegisterWrite(char* line) {
    unsigned long long offset = 0;
    unsigned value = 0;
    // Read wider than the table row's format so that offsets of 2^32 and above are refused, not wrapped.
    if (std::sscanf(line, "*W %llx %x", &offset, &value) != 2 || !offsetFits(offset)) return 0;
    uint32_t readBack = 0;
    const auto at = static_cast<uint32_t>(offset);
    if (!hal_reg_write(at, value) || !hal_reg_read(at, &readBack)) return 0;
    pout("Reg 0x%08X <- %08X\r", static_cast<unsigned>(hal_reg_base() + at), static_cast<unsigned>(readBack));
    return 1;
}

unsigned CmdSerialTrace(char*) {
    for (unsigned i = 0; i < TRACE_ENTRIES; ++i)
        printTraceEntry(traceRing[(traceWrite + i) % TRACE_ENTRIES]);
    return 1;
}
