/*
 * Formats each touch event either as a text line for txNotify or as a short byte record for
 * txBinary, with `binaryResponses` read anew for every report. BinaryRecord collects the letter,
 * the spot and any values in order before sending them in one call.
 */
#include "touch_reports.h"

#include <cstddef>
#include <cstdio>

#include "firmware/serial/binary_mode.h"
#include "firmware/serial/transmit.h"

namespace {

// The longest line, three 11-character numbers in reportCoordinates, takes 37 characters and the
// terminator.
constexpr size_t REPORT_SIZE = 40;

struct BinaryRecord {
    // Letter, spot and two 16-bit numbers fill all six bytes; `add` does not check the limit, so a
    // longer record needs a larger array.
    uint8_t bytes[6];
    uint32_t count = 0;

    BinaryRecord(char letter, int spot) {
        add(static_cast<uint8_t>(letter));
        add(static_cast<uint8_t>(spot & 0xFF));
    }
    void add(uint8_t byte) { bytes[count++] = byte; }
    void add16(int32_t value) {
        // The low byte goes first: 300 is sent as 0x2C, 0x01.
        add(static_cast<uint8_t>(value & 0xFF));
        add(static_cast<uint8_t>((value / 256) & 0xFF));
    }
    void send() const { txBinary(bytes, count); }
};

} // namespace

void reportPress(int spot) {
    if (binaryResponses) return BinaryRecord('X', spot).send();
    char text[REPORT_SIZE];
    std::snprintf(text, sizeof text, "x%d\r", spot);
    txNotify(text);
}

void reportRelease(int spot) {
    if (binaryResponses) return BinaryRecord('R', spot).send();
    char text[REPORT_SIZE];
    std::snprintf(text, sizeof text, "r%d\r", spot);
    txNotify(text);
}

void reportCoordinates(int spot, int32_t rx, int32_t ry) {
    if (binaryResponses) {
        // Shares the letter 'X' with reportPress; the record is six bytes long here and two there.
        BinaryRecord record('X', spot);
        record.add16(rx);
        record.add16(ry);
        return record.send();
    }
    char text[REPORT_SIZE];
    std::snprintf(text, sizeof text, "x%d %d %d\r", spot, static_cast<int>(rx), static_cast<int>(ry));
    txNotify(text);
}

void reportSliderValue(int spot, int32_t value) {
    if (binaryResponses) {
        BinaryRecord record('L', spot);
        record.add16(value);
        return record.send();
    }
    char text[REPORT_SIZE];
    std::snprintf(text, sizeof text, "l%d:%d\r", spot, static_cast<int>(value));
    txNotify(text);
}

void reportToggle(int spot, int state) {
    if (binaryResponses) {
        BinaryRecord record('S', spot);
        record.add(static_cast<uint8_t>(state));
        return record.send();
    }
    char text[REPORT_SIZE];
    std::snprintf(text, sizeof text, "s%d %d\r", spot, state);
    txNotify(text);
}
