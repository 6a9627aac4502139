/*
 * Carries bytes between the terminal and the simulation until the quit key, the end of input or a
 * failed write sets quit_.
 */
#include "console_attachment.h"

#include <unistd.h>

namespace sim {

void ConsoleAttachment::service(std::string& in) {
    if (quit_) return;
    uint8_t buffer[256];
    ssize_t n = readAvailable(0, buffer, sizeof buffer);
    if (n == 0) quit_ = true; // the terminal has gone
    // A negative n skips the loop. Keys typed before the quit key are kept and those after it
    // dropped.
    for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == QUIT_KEY) {
            quit_ = true;
            return;
        }
        in += static_cast<char>(buffer[i]);
    }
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
