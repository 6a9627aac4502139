// Commands about the controller as a whole: version, firmware tag, restarts, peripheral
// registers and the serial event trace.
#pragma once

#include <cstdint>

unsigned CmdVersion(char* line);       // "vers"
unsigned CmdFirmwareTag(char* line);   // "*firmware"
unsigned CmdReset(char* line);         // "*RESET"
unsigned CmdFactoryReset(char* line);  // "*MFGRESET"
unsigned CmdRegisterRead(char* line);  // "*R %x %x"
unsigned CmdRegisterWrite(char* line); // "*W %x %x"
unsigned CmdSerialTrace(char* line);   // "*sht"

// The scan format, shared with the dispatch table.
constexpr char REGISTER_WRITE_FORMAT[] = "*W %x %x";

// The serial layer's trace hook: events as (type, data byte) pairs.
enum class SerialTraceType : uint8_t { TxInterrupt, RxInterrupt, SentXoff, RxString, TxString };
void serialTrace(SerialTraceType type, uint8_t data);
