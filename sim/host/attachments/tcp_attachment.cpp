/*
 * Serves one loopback client at a time as a serial line, using non-blocking sockets. A caller
 * polls the descriptors from addPollFds, service then reads the current client and takes in
 * newcomers, and write carries bytes the other way. client_ and ended_ hold the state they share:
 * no client, one still sending, or one that has finished sending but can still get replies.
 */
#include "tcp_attachment.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

TcpAttachment::TcpAttachment(unsigned port, uint16_t tcpPort) {
    std::string where = "port " + std::to_string(port) + ": tcp:" + std::to_string(tcpPort) + ": ";
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error(where + "cannot create a socket: " + std::strerror(errno));
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(tcpPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0) {
        // The reason is copied before close, which may change errno.
        std::string reason = std::strerror(errno);
        close(listener_);
        throw std::runtime_error(where + "cannot listen on 127.0.0.1:" + std::to_string(tcpPort) + ": " +
                                 reason);
    }
    // The bound address is read back because port 0 lets the system choose: tcpPort_ then holds
    // the port really in use, and that is the one printed.
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    tcpPort_ = ntohs(address.sin_port);
    std::fprintf(stderr, "port %u: tcp 127.0.0.1:%u\n", port, unsigned(tcpPort_));
}

TcpAttachment::~TcpAttachment() {
    drop();
    if (listener_ >= 0) close(listener_);
}

void TcpAttachment::addPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({listener_, POLLIN, 0});
    // After end of input a socket stays readable, so polling an ended client would wake the caller
    // at once every time.
    if (client_ >= 0 && !ended_) fds.push_back({client_, POLLIN, 0});
}

void TcpAttachment::drop() {
    if (client_ >= 0) close(client_);
    client_ = -1;
    ended_ = false;
}

void TcpAttachment::service(std::string& in) {
    // The current client first: one that has just gone must not turn the next one away.
    receive(in);
    for (;;) {
        int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (client_ >= 0 && !ended_) {
            close(fd); // the line is taken
            continue;
        }
        drop(); // a client that has ended its input gives way to a new one
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        client_ = fd;
        // Bytes may have arrived with the connection, so they are taken now rather than after
        // another poll. If the client has already ended its input, the next connection in the
        // queue can replace it within this same loop.
        receive(in);
    }
}

void TcpAttachment::receive(std::string& in) {
    if (client_ < 0 || ended_) return;
    uint8_t buffer[4096];
    for (;;) {
        ssize_t n = recv(client_, buffer, sizeof buffer, 0);
        if (n > 0) {
            in.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
            continue;
        }
        // Nothing more for now. The client stays, and bytes left after an interrupted call make
        // the next poll report it again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n == 0) {
            ended_ = true; // a half-close, or a full one that the next write finds out
            return;
        }
        drop(); // the connection broke
        return;
    }
}

void TcpAttachment::write(const uint8_t* bytes, size_t count) {
    while (client_ >= 0 && count > 0) {
        ssize_t n = send(client_, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return; // a client not reading loses bytes
        // MSG_NOSIGNAL turns a vanished reader into an error return instead of SIGPIPE, so it ends
        // only this connection.
        if (n <= 0) {
            drop();
            return;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

} // namespace sim
