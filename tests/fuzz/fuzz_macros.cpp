// Arbitrary macros run by the engine: macro tables with names and lines of any bytes (and line
// counts that claim more lines than the text holds), any argument text, start label and variable
// contents, run directly, through the run-macro command and as the scheduled macro of the main
// loop. No crash, no hang, no access outside a buffer, and no read of the image past its end.
//
// Input layout: byte 0: bits 0-1 the trace value, bit 2 inflate every line count by byte 1,
// bit 3 RS-485 mode, bits 4-7 the macro to start; then fields separated by 0x01: the argument
// text, the start label, the variables ('\n' between the memory string and string variables 0
// to 9), the names ('\n' between them), then one field per macro ('\n' between its lines).
//
// Every loop ends: the host sends ESC and a carriage return as the macros start, which stops a
// ":repeat" (outside RS-485 mode), nesting stops at depth 4, and each input has a fixed slice of
// virtual time for whatever waits or loops on regardless.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/board/interrupt.h"
#include "firmware/common/settings_record.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/core/startup.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/macros/macro_variables.h"
#include "firmware/resources/ext_mem.h"
#include "sim/board/board.h"
#include "tests/fuzz/fuzz_storage.h"
#include "tests/unit/image_builder.h"

namespace {

struct BudgetSpent {};

// Start-up reads the settings EEPROM byte by byte; the macros then get a slice of their own.
constexpr sim::Time STARTUP_BUDGET = 500 * sim::NS_PER_MS;
constexpr sim::Time BUDGET = 40 * sim::NS_PER_MS;
constexpr size_t MAX_INPUT = 1 << 16;
constexpr size_t MAX_MACROS = 16;
constexpr char FIELD = 0x01;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// A text of the input as the firmware would hold it: up to its first NUL.
std::string cString(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

void setVariables(const std::string& field) {
    const std::vector<std::string> texts = split(field, '\n');
    for (size_t i = 0; i < texts.size() && i <= MACRO_VARIABLES; ++i) {
        char* target = i == 0 ? memoryString : mString[i - 1];
        const std::string text = cString(texts[i]).substr(0, MACRO_STRING_SIZE - 1);
        std::memcpy(target, text.c_str(), text.size() + 1);
    }
}

// The image with its macro table and names, its line counts raised by `extraLines`; the buffer
// past it is poisoned. Returns the bytes that may be read.
uint32_t loadImage(const std::vector<std::string>& fields, unsigned extraLines) {
    std::vector<std::vector<std::string>> macros;
    for (size_t f = 4; f < fields.size() && macros.size() < MAX_MACROS; ++f)
        macros.push_back(split(fields[f], '\n'));
    test_image::ImageBuilder image(1);
    image.macros(macros, fields.size() > 3 ? split(fields[3], '\n') : std::vector<std::string>{});
    std::vector<uint8_t> bytes = image.bytes();
    if (extraLines) {
        const uint32_t table =
            image_format::readLe32(bytes.data() + image_format::DIRECTORY_AT + image_format::ENTRY_DATA);
        for (size_t m = 0; m < macros.size(); ++m) {
            uint8_t* lines =
                bytes.data() + table + m * image_format::MACRO_ITEM_SIZE + image_format::MACRO_ITEM_LINES;
            image_format::writeLe16(lines, static_cast<uint16_t>(image_format::readLe16(lines) + extraLines));
        }
    }
    std::memcpy(ExtMemBuffer, bytes.data(), bytes.size());
    const uint32_t readable = static_cast<uint32_t>(bytes.size());
    ASAN_POISON_MEMORY_REGION(ExtMemBuffer + readable, ExtMemSize - readable);
    ZQ_Fixup_ExtMem();
    return readable;
}

void runMacros(int start, const std::string& args, const std::string& label) {
    processMacro(start, args.c_str(), label.empty() ? nullptr : label.c_str());
    // The run-macro command on the same texts.
    std::string line = "m" + std::to_string(start) + label + " " + args;
    char buffer[129];
    const size_t length = line.size() < 127 ? line.size() : 127;
    std::memcpy(buffer, line.data(), length);
    buffer[length] = 0;
    parse_command(buffer);
    // And as the scheduled macro, with its notifications.
    scheduleMacro(start, args.c_str());
    mainLoopPass();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > MAX_INPUT) return 0;
    const uint8_t control = data[0];
    const unsigned extraLines = (control & 0x04) ? data[1] : 0;
    const std::vector<std::string> fields =
        split(std::string(reinterpret_cast<const char*>(data + 2), size - 2), FIELD);

    sim::BoardStorage& storage = fuzz::boardStorage();
    std::memset(storage.eeprom, 0xFF, sim::EEPROM_SIZE);
    sim::Board board({0, irq_handler, storage});
    board.setLimit(STARTUP_BUDGET);
    board.yieldHook = [] { throw BudgetSpent{}; };
    // What an input that ran out of time left behind.
    macroDepth = 0;
    macroQueued = 0;
    macroNotify = 3;
    macroVerbose = static_cast<uint8_t>(control & 0x03);
    uint32_t readable = ExtMemSize;
    try {
        startUpThrough(StartupStep::Library);
        board.setLimit(board.now() + BUDGET);
        if (control & 0x08) eepromData.rs485Mode = MARKER_ON_SERIAL;
        const uint8_t escape[] = {0x1B, '\r'};
        board.host(0).send(escape, sizeof escape);
        readable = loadImage(fields, extraLines);
        if (fields.size() > 2) setVariables(fields[2]);
        runMacros(control >> 4, cString(fields[0]), fields.size() > 1 ? cString(fields[1]) : std::string());
    } catch (const BudgetSpent&) {
    }
    ASAN_UNPOISON_MEMORY_REGION(ExtMemBuffer + readable, ExtMemSize - readable);
    return 0;
}
