// A pseudo-terminal that host programs (picocom, tio, pyserial, ...) open like a serial
// device. Its path is printed on standard error as "port N: /dev/pts/X" (and, with pty:PATH,
// a symbolic link at PATH points to it for as long as it exists). It stays usable while
// clients come and go; bytes the controller sends while the client is not reading are dropped
// once the terminal's buffer is full, as on a wire nobody listens to.
//
// The host end follows the terminal settings the client makes: its rate (so a client at the
// wrong rate sees garbage both ways, as on the real line) and IXON, whether it honours
// XON/XOFF. The settings stay with the terminal from one client to the next.
#pragma once

#include <string>

#include "attachment.h"

namespace sim {

class PtyAttachment : public Attachment {
  public:
    // Throws std::runtime_error.
    PtyAttachment(unsigned port, const LineSettings& initial, const std::string& link = {});
    ~PtyAttachment() override;

    void addPollFds(std::vector<pollfd>& fds) const override { fds.push_back({master_, POLLIN, 0}); }
    void service(std::string& in) override;
    void write(const uint8_t* bytes, size_t count) override;
    bool settingsChanged(LineSettings& out) override;

    const std::string& path() const { return path_; }
    std::string hostName() const override { return "pty " + (link_.empty() ? path_ : link_); }

  private:
    int master_ = -1;
    int slave_ = -1; // held open so that the master stays up between clients
    std::string path_;
    std::string link_;
    LineSettings line_;
};

} // namespace sim
