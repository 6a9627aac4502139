// The terminal veka5-sim runs in, in raw mode: keys go to the controller as they are typed
// (Enter sends CR), each CR from the controller shows as a line break, Ctrl-] ends the run.
#pragma once

#include "attachment.h"
#include "raw_terminal.h"

namespace sim {

class ConsoleAttachment : public Attachment {
  public:
    static constexpr uint8_t QUIT_KEY = 0x1D; // Ctrl-]

    ConsoleAttachment() : raw_(0) {}

    void addPollFds(std::vector<pollfd>& fds) const override { fds.push_back({0, POLLIN, 0}); }
    void service(std::string& in) override;
    void write(const uint8_t* bytes, size_t count) override;
    bool quitRequested() const override { return quit_; }
    std::string hostName() const override { return "terminal"; }

  private:
    void echo(const uint8_t* bytes, size_t count);
    RawTerminal raw_;
    bool quit_ = false;
};

} // namespace sim
