/*
 * Turns the text that describes a port's connection into an Attachment object, and holds the
 * descriptor I/O helpers that attachments can share. parseAttachment checks the text and fills an
 * AttachmentChoice without opening anything; makeAttachment then constructs the class that the
 * choice names.
 */
#include "attachment.h"

#include <cerrno>
#include <unistd.h>

#include "console_attachment.h"
#include "pty_attachment.h"
#include "stdio_attachment.h"
#include "tcp_attachment.h"

namespace sim {

bool parseAttachment(std::string_view where, AttachmentChoice& choice, std::string& problem) {
    using Kind = AttachmentChoice::Kind;
    // Fields are set only once their text has passed, so a refused description leaves the default
    // choice, Kind::None.
    choice = AttachmentChoice{};
    if (where == "none") return true;
    if (where == "console") return choice.kind = Kind::Console, true;
    if (where == "stdio") return choice.kind = Kind::Stdio, true;
    if (where == "pty") return choice.kind = Kind::Pty, true;
    if (where.substr(0, 4) == "pty:") {
        if (where.size() == 4) {
            problem = "pty:PATH needs a path for the link";
            return false;
        }
        choice.kind = Kind::Pty;
        choice.ptyLink = std::string(where.substr(4));
        return true;
    }
    if (where.substr(0, 4) == "tcp:") {
        std::string_view digits = where.substr(4);
        unsigned long port = 0;
        // Five digits reach at most 99999, so the sum cannot overflow before the range check
        // refuses values such as 65536. "00080" passes as 80, but "000080" is too long.
        bool good = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            if (c < '0' || c > '9')
                good = false;
            else
                port = port * 10 + static_cast<unsigned>(c - '0');
        }
        if (!good || port > 65535) {
            problem = "'" + std::string(digits) + "' is not a TCP port (0 to 65535)";
            return false;
        }
        choice.kind = Kind::Tcp;
        choice.tcpPort = static_cast<uint16_t>(port);
        return true;
    }
    problem = "'" + std::string(where) + "' is not console, stdio, pty, pty:PATH, tcp:PORT or none";
    return false;
}

std::unique_ptr<Attachment> makeAttachment(const AttachmentChoice& choice, unsigned port,
                                           const LineSettings& line) {
    using Kind = AttachmentChoice::Kind;
    switch (choice.kind) {
    case Kind::None: return nullptr;
    case Kind::Console: return std::make_unique<ConsoleAttachment>();
    case Kind::Stdio: return std::make_unique<StdioAttachment>();
    case Kind::Pty: return std::make_unique<PtyAttachment>(port, line, choice.ptyLink);
    case Kind::Tcp: return std::make_unique<TcpAttachment>(port, choice.tcpPort);
    }
    return nullptr;
}

// write() may take only part of the data: if 4 of 10 bytes go out, the next pass starts at the
// fifth with 6 left. A false result can therefore follow a partial write.
bool writeFully(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t readAvailable(int fd, uint8_t* buffer, size_t size) {
    pollfd p{fd, POLLIN, 0};
    // The zero timeout makes poll return at once, and reading only after it reports something
    // keeps a blocking descriptor from stalling the caller. A hang-up also counts as ready, so
    // read() gets to report the end of input.
    if (poll(&p, 1, 0) <= 0) return -1;
    ssize_t n = ::read(fd, buffer, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return -1;
    if (n < 0) return 0; // a broken input is an ended one
    return n;
}

} // namespace sim
