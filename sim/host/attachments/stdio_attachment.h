// Raw bytes on standard input and output, for pipes and other programs. The end of standard
// input ends the run once the board has answered.
#pragma once

#include "attachment.h"

namespace sim {

class StdioAttachment : public Attachment {
  public:
    void addPollFds(std::vector<pollfd>& fds) const override {
        if (!ended_) fds.push_back({0, POLLIN, 0});
    }
    void service(std::string& in) override;
    void write(const uint8_t* bytes, size_t count) override;
    bool inputEnded() const override { return ended_; }

  private:
    bool ended_ = false;
};

} // namespace sim
