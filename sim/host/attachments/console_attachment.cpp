#include "console_attachment.h"

#include <unistd.h>

namespace sim {

void ConsoleAttachment::service(std::string& in) {
    if (quit_) return;
    uint8_t buffer[256];
    ssize_t n = readAvailable(0, buffer, sizeof buffer);
    if (n == 0) quit_ = true; // the terminal has gone
    for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == QUIT_KEY) {
            quit_ = true;
            return;
        }
        // Terminals send DEL for the Backspace key; the controller edits lines on BS.
        if (buffer[i] == 0x7F) buffer[i] = 0x08;
        in += static_cast<char>(buffer[i]);
    }
    echo(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// The controller never echoes; like a terminal program with local echo on, the console shows
// what the user types so that nobody has to type blind.
void ConsoleAttachment::echo(const uint8_t* bytes, size_t count) {
    std::string screen;
    for (size_t i = 0; i < count; ++i) {
        uint8_t c = bytes[i];
        if (c == '\r')
            screen += "\r\n";
        else if (c == 0x08)
            screen += "\b \b";
        else if (c >= 0x20 && c < 0x7F)
            screen += static_cast<char>(c);
    }
    if (!screen.empty()) writeFully(1, reinterpret_cast<const uint8_t*>(screen.data()), screen.size());
}

void ConsoleAttachment::write(const uint8_t* bytes, size_t count) {
    std::string screen;
    screen.reserve(count + count / 8);
    for (size_t i = 0; i < count; ++i) {
        screen += static_cast<char>(bytes[i]);
        if (bytes[i] == '\r') screen += '\n'; // the controller ends its lines with CR alone
    }
    if (!writeFully(1, reinterpret_cast<const uint8_t*>(screen.data()), screen.size())) quit_ = true;
}

} // namespace sim
