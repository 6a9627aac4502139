// A pseudo-terminal that host programs (picocom, tio, pyserial, ...) open like a serial
// device. Its path is printed on standard error as "port N: /dev/pts/X". It stays usable
// while clients come and go; bytes the controller sends while the client is not reading are
// dropped once the terminal's buffer is full, as on a wire nobody listens to.
#pragma once

#include <string>

#include "attachment.h"

namespace sim {

class PtyAttachment : public Attachment {
  public:
    explicit PtyAttachment(unsigned port); // throws std::runtime_error
    ~PtyAttachment() override;

    void addPollFds(std::vector<pollfd>& fds) const override { fds.push_back({master_, POLLIN, 0}); }
    void service(std::string& in) override;
    void write(const uint8_t* bytes, size_t count) override;

    const std::string& path() const { return path_; }

  private:
    int master_ = -1;
    int slave_ = -1; // held open so that the master stays up between clients
    std::string path_;
};

} // namespace sim
