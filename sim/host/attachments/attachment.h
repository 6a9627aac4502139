// What a serial port of the simulated board is connected to on this machine: the terminal,
// standard input and output, a pseudo-terminal, a TCP client, or nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

#include "line_settings.h"

namespace sim {

class Attachment {
  public:
    virtual ~Attachment() = default;

    // Descriptors whose input should wake the run loop.
    virtual void addPollFds(std::vector<pollfd>& fds) const = 0;
    // Takes whatever the outside has sent, without blocking, and appends it to `in`.
    virtual void service(std::string& in) = 0;
    // Bytes the controller sent.
    virtual void write(const uint8_t* bytes, size_t count) = 0;

    virtual bool quitRequested() const { return false; } // the user asked to end the run
    virtual bool inputEnded() const { return false; }    // no more input will come
    // Called once after the input has ended, everything in it has been sent to the controller
    // and the controller has been quiet for a while: its answers are all out.
    virtual void inputServed() {}
    // The input is a stream prepared in advance (a pipe, a TCP client's bytes): the host end keeps
    // it until the controller listens on the port instead of losing it to start-up. A person or
    // a program on a terminal meets the board as it is.
    virtual bool waitsForListener() const { return false; }

    // True, with `out` set, when the host program has changed its line settings since the
    // last call (a program on a PTY sets them as on a serial device).
    virtual bool settingsChanged(LineSettings&) { return false; }

    // What the port is attached to, in a few words for the user ("terminal", "pty /dev/pts/4").
    virtual std::string hostName() const = 0;
};

struct AttachmentChoice {
    enum class Kind { None, Console, Stdio, Pty, Tcp };
    Kind kind = Kind::None;
    uint16_t tcpPort = 0; // 0: any free port
    std::string ptyLink;  // pty:PATH: a symbolic link to the PTY at PATH
    bool usesTerminal() const { return kind == Kind::Console || kind == Kind::Stdio; }
};

// "console", "stdio", "pty", "pty:PATH", "tcp:PORT" or "none"; false with `problem` set otherwise.
bool parseAttachment(std::string_view where, AttachmentChoice& choice, std::string& problem);

// The attachment for serial port `port`; nullptr for none. A PTY starts with `line` as its
// terminal settings. Throws std::runtime_error with a message for the user when it cannot be
// set up.
std::unique_ptr<Attachment> makeAttachment(const AttachmentChoice& choice, unsigned port,
                                           const LineSettings& line = {});

// Writes all of it to a blocking descriptor; false when the other end has gone.
bool writeFully(int fd, const uint8_t* bytes, size_t count);
// Reads what is there now from a descriptor that may block: 0 bytes read means end of input,
// -1 nothing there (or an error that does not end the input).
ssize_t readAvailable(int fd, uint8_t* buffer, size_t size);

} // namespace sim
