// A TCP port on 127.0.0.1 that one client at a time uses as the serial line; further clients
// are turned away while one is connected. The listening address is printed on standard error
// as "port N: tcp 127.0.0.1:PORT". Bytes a client sends before the controller listens on the
// port wait for it. A client that half-closes (shutdown(SHUT_WR), nc -q, socat)
// has ended its input: it still gets the replies, and the connection is closed once the
// controller has answered everything, or when the next client connects.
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
    bool waitsForListener() const override { return true; }
    bool inputEnded() const override { return client_ >= 0 && ended_; }
    void inputServed() override { drop(); }

    uint16_t tcpPort() const { return tcpPort_; }
    std::string hostName() const override { return "tcp 127.0.0.1:" + std::to_string(tcpPort_); }

  private:
    void receive(std::string& in);
    void drop();

    int listener_ = -1;
    int client_ = -1;
    bool ended_ = false; // the client has sent all it will send
    uint16_t tcpPort_ = 0;
};

} // namespace sim
