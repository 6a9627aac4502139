// Any command line through the dispatch decision: every scan row decides as plain sscanf with its
// format does, and the indexed walk picks the row that trying every row in order would pick.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "firmware/common/settings_record.h"
#include "firmware/core/command_matcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte decides whether the queue request is a command (RS-485 mode).
    eepromData.rs485Mode = data[0] & 1 ? MARKER_ON_SERIAL : 0xFF;
    char line[128];
    size = size - 1 < sizeof line - 1 ? size - 1 : sizeof line - 1;
    std::memcpy(line, data + 1, size);
    line[size] = 0;

    const CommandRow* expected = nullptr;
    for (const CommandRow* row = commandTableBegin(); row != commandTableEnd(); ++row) {
        bool takes = rowMatches(*row, line);
        if (row->kind == TestKind::Scan &&
            takes != (row->text[0] == line[0] && row->scanFields(line) == row->count))
            std::abort();
        if (takes && !expected) expected = row;
    }
    if (matchCommand(line) != expected) std::abort();
    return 0;
}
