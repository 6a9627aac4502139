#include "aux_forwarding.h"

#include <cstddef>

#include "firmware/common/settings_record.h"
#include "line_input.h"
#include "serial_ports.h"
#include "transmit.h"

namespace {

constexpr size_t PIECE_CAPACITY = 128; // 127 bytes and the terminator

// Removes the NUL bytes among the first `count` of `bytes` and terminates what is left.
size_t withoutNuls(char* bytes, size_t count) {
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0) bytes[kept++] = bytes[i];
    bytes[kept] = 0;
    return kept;
}

} // namespace

bool forwardAuxInput() {
    if (!auxIOOn() || aRxCount == 0) return false;
    char piece[PIECE_CAPACITY];
    size_t taken = getAuxRx(piece, sizeof piece);
    if (withoutNuls(piece, taken) == 0) return taken > 0;
    txNotify("a ");
    txNotify(piece);
    txNotify("\r");
    return true;
}
