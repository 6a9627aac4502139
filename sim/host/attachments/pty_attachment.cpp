#include "pty_attachment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

std::runtime_error failure(unsigned port, const char* what) {
    return std::runtime_error("port " + std::to_string(port) + ": pty: " + what + ": " +
                              std::strerror(errno));
}

} // namespace

PtyAttachment::PtyAttachment(unsigned port) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) throw failure(port, "cannot open a pseudo-terminal");
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        close(master_);
        throw failure(port, "cannot unlock the pseudo-terminal");
    }
    const char* name = ptsname(master_);
    if (!name) {
        close(master_);
        throw failure(port, "cannot name the pseudo-terminal");
    }
    path_ = name;
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        close(master_);
        throw failure(port, "cannot open the pseudo-terminal");
    }
    // A serial line passes bytes as they are: no echo, no line editing, no CR/LF translation.
    termios raw;
    if (tcgetattr(slave_, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    std::fprintf(stderr, "port %u: %s\n", port, path_.c_str());
}

PtyAttachment::~PtyAttachment() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

void PtyAttachment::service(std::string& in) {
    uint8_t buffer[4096];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return; // nothing there (EAGAIN), or no client (EIO)
        in.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    }
}

void PtyAttachment::write(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(master_, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // full: dropped
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

} // namespace sim
