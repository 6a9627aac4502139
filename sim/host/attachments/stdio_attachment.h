// Raw bytes on standard input and output, for pipes and other programs. What comes in before
// the controller listens on the port waits for it; the end of standard input ends the run once
// the board has taken all of it and answered (see inputServed).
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
    bool waitsForListener() const override { return true; }
    std::string hostName() const override { return "stdio"; }
    bool inputEnded() const override { return ended_; }
    void inputServed() override { served_ = true; }
    bool quitRequested() const override { return served_; }

  private:
    bool ended_ = false;
    bool served_ = false;
};

} // namespace sim
