#include "stdio_attachment.h"

namespace sim {

void StdioAttachment::service(std::string& in) {
    if (ended_) return;
    uint8_t buffer[4096];
    ssize_t n = readAvailable(0, buffer, sizeof buffer);
    if (n == 0) ended_ = true;
    if (n > 0) in.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

void StdioAttachment::write(const uint8_t* bytes, size_t count) {
    // A reader that went away is no reason to stop the board; its bytes are lost, as on a wire.
    writeFully(1, bytes, count);
}

} // namespace sim
