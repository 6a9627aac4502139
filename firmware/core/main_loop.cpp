#include "main_loop.h"

#include <cstdio>
#include <cstring>

#include "firmware/board/hal.h"
#include "firmware/board/leds.h"
#include "firmware/board/timer.h"
#include "firmware/common/settings_record.h"
#include "firmware/common/text_utils.h"
#include "firmware/core/interpreter.h"
#include "firmware/graphics/animation.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/serial/aux_forwarding.h"
#include "firmware/serial/binary_mode.h"
#include "firmware/serial/crc16.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/transmit.h"
#include "firmware/touch/touch_events.h"

char myBuf[LINE_BUFFER_SIZE];

namespace {

constexpr char CRC_MARK = '~';
constexpr size_t CRC_PREFIX = 5; // the tilde and four hexadecimal digits
constexpr unsigned BINARY_FIRST = 0x80;

bool isBinaryCommand(const char* line) {
    return static_cast<unsigned char>(line[0]) >= BINARY_FIRST;
}

// A nonzero `userLedState` keeps command activity from changing the LED.
void systemLed(bool on) {
    if (userLedState == 0) Led(on);
}

// In RS-485 mode a macro may run for long: the bus master gets its answer first.
bool isRunMacroRequest(const char* line) {
    int number = 0;
    if (line[0] == 'm') return std::sscanf(line, "m%d", &number) == 1 && number > 0;
    return static_cast<unsigned char>(line[0]) == 0x82 && line[1] == 'M' && line[2] != 0;
}

constexpr uint8_t NOTIFY_START = 1;
constexpr uint8_t NOTIFY_END = 2;
constexpr uint8_t NOTIFY_BOTH = 3;

// "m%d\r" / "e%d\r", or while binary replies are on the letter in capitals and the macro number
// as one byte.
void notifyMacro(char letter, int number) {
    char text[16];
    if (binaryResponses)
        std::snprintf(text, sizeof text, "%c%c", letter - 'a' + 'A', static_cast<char>(number));
    else
        std::snprintf(text, sizeof text, "%c%d\r", letter, number);
    txNotify(text);
}

// The macro a touch event scheduled, between its start and end notifications; false when none
// was pending.
bool runScheduledMacro() {
    const int number = pendingMacro();
    if (!number) return false;
    systemLed(true);
    if (macroNotify == NOTIFY_START || macroNotify == NOTIFY_BOTH) notifyMacro('m', number);
    processScheduledMacro();
    if (macroNotify == NOTIFY_END || macroNotify == NOTIFY_BOTH) notifyMacro('e', number);
    systemLed(false);
    return true;
}

// With RS-485 on, saved output goes out first, and a plain ">" is dropped if `stringSent` shows an
// answer already went; "!" and "#" are still sent.
void sendReply(unsigned result) {
    const char* reply = replyFor(result);
    if (!rs485ModeOn()) {
        if (reply) txString(reply);
        return;
    }
    txSavedBuf();
    bool answered = stringSent != 0;
    if (reply && !(answered && std::strcmp(reply, ">\r") == 0)) txString(reply);
    stringSent = 0;
}

void handleCommandLine() {
    char* line = myBuf;
    // Must run before the carriage return is stripped: the CRC covers every byte after the prefix,
    // that one included.
    if (line[0] == CRC_MARK && !checkCrcPrefix(myBuf, &line)) {
        txString("#\r");
        return;
    }
    if (isEmptyLine(line)) {
        ZQ_Delay(10);
        txString(">\r");
        return;
    }
    systemLed(true);
    if (rs485ModeOn() && isRunMacroRequest(line)) {
        txString(">\r");
        // Makes `sendReply` drop the second ">" when the macro ends with an ordinary result.
        stringSent = 1;
    }
    stripLineEnd(line);
    killTrailingComment(line);
    unsigned result = parse_command(line);
    systemLed(false);
    sendReply(result);
}

} // namespace

bool checkCrcPrefix(char* line, char** command) {
    size_t length = std::strlen(line);
    if (length <= CRC_PREFIX) return false;
    unsigned expected = 0;
    for (size_t i = 1; i < CRC_PREFIX; ++i) {
        int digit = hexDigitValue(line[i]);
        if (digit < 0) return false;
        // The high digit comes first: "12AB" grows through 0x1, 0x12 and 0x12A to 0x12AB.
        expected = expected * 16 + static_cast<unsigned>(digit);
    }
    char* rest = line + CRC_PREFIX;
    uint16_t actual =
        CalcCRC(reinterpret_cast<const uint8_t*>(rest), static_cast<uint32_t>(length - CRC_PREFIX));
    if ((expected & 0xFFFF) != actual) return false;
    *command = rest;
    return true;
}

bool isEmptyLine(const char* line) {
    return line[0] == '\r' && line[1] == 0;
}

void stripLineEnd(char* line) {
    // The last byte of a binary command can be data that happens to equal a carriage return.
    if (isBinaryCommand(line)) return;
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\r') line[length - 1] = 0;
}

// Codes without a case of their own, 1 among them, give the prompt; 3 sends nothing.
const char* replyFor(unsigned result) {
    switch (result) {
    case 0: return "!\r";
    case 2: return "#\r";
    case 3: return nullptr;
    default: return ">\r";
    }
}

bool mainLoopPass() {
    handle_touch();
    handle_animation();
    bool serviced = forwardAuxInput();
    serviced = runScheduledMacro() || serviced;
    switch (isLineAvail()) {
    case 0: return serviced;
    case 2: txString("^\r"); return true;
    case 3: txString("!\r"); return true;
    default: break;
    }
    rxString(myBuf, LINE_BUFFER_SIZE);
    // A binary command arrives without a terminator; give it one so that no test of the
    // interpreter runs past its bytes. It always fits: the payload is at most 127 bytes.
    if (isBinaryCommand(myBuf)) myBuf[1 + (static_cast<unsigned char>(myBuf[0]) - BINARY_FIRST)] = 0;
    stringSent = 0;
    handleCommandLine();
    return true;
}
