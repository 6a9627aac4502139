// A TCP port on 127.0.0.1 that one client at a time uses as the serial line; further clients
// are turned away while one is connected. The listening address is printed on standard error
// as "port N: tcp 127.0.0.1:PORT".
#pragma once

#include "attachment.h"

namespace sim {

class TcpAttachment : public Attachment {
  public:
    TcpAttachment(unsigned port, uint16_t tcpPort); // throws std::runtime_error
    ~TcpAttachment() override;

    void addPollFds(std::vector<pollfd>& fds) const override;
    void service(std::string& in) override;
    void write(const uint8_t* bytes, size_t count) override;

    uint16_t tcpPort() const { return tcpPort_; }

  private:
    void drop();

    int listener_ = -1;
    int client_ = -1;
    uint16_t tcpPort_ = 0;
};

} // namespace sim
