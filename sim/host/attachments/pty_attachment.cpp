#include "pty_attachment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

std::runtime_error failure(unsigned port, const char* what) {
    return std::runtime_error("port " + std::to_string(port) + ": pty: " + what + ": " +
                              std::strerror(errno));
}

// A link at `link` to `target`; an old link there (from an earlier run) is replaced, anything
// else is left alone and refused.
void makeLink(unsigned port, const std::string& link, const std::string& target) {
    struct stat st;
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            throw std::runtime_error("port " + std::to_string(port) + ": pty:" + link +
                                     ": the path exists and is not a symbolic link");
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0)
        throw failure(port, ("cannot make the link " + link).c_str());
}

} // namespace

PtyAttachment::PtyAttachment(unsigned port, const LineSettings& initial, const std::string& link)
    : line_(initial) {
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
    // A client that sets nothing finds the host end's own rate and flow control.
    writeTerminalLine(slave_, line_);
    readTerminalLine(master_, line_);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!link.empty()) {
        try {
            makeLink(port, link, path_);
        } catch (...) {
            close(slave_);
            close(master_);
            throw;
        }
        link_ = link;
        std::fprintf(stderr, "port %u: %s -> %s\n", port, link_.c_str(), path_.c_str());
    } else {
        std::fprintf(stderr, "port %u: %s\n", port, path_.c_str());
    }
}

bool PtyAttachment::settingsChanged(LineSettings& out) {
    LineSettings now = line_;
    if (!readTerminalLine(master_, now) || now == line_) return false;
    line_ = now;
    out = now;
    return true;
}

PtyAttachment::~PtyAttachment() {
    if (!link_.empty()) {
        // Only our own link goes: another run may have taken the name since.
        std::error_code error;
        if (std::filesystem::read_symlink(link_, error) == path_) unlink(link_.c_str());
    }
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
