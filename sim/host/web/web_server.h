// The browser view's HTTP and WebSocket server (civetweb): serves the page's own files and keeps
// the pages' WebSocket connections. Its threads never touch the board: what the pages send waits
// in a queue the run loop takes, and what the run loop sends waits in a queue per page, written
// out by that page's own sender thread, so a slow page holds nobody but itself.
//
// veka5-sim forks a board process at every power-on while these threads run. The child uses none
// of their state and closes every descriptor but its channel's; glibc's allocator is safe across
// a fork, and the threads print nothing (civetweb's log is kept off).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim::web {

using ClientId = uint64_t;

struct ClientEvent {
    enum class Kind { Joined, Message, Left };
    Kind kind = Kind::Message;
    ClientId client = 0;
    std::string text; // Message: a text message as the page sent it
    bool binary = false;
};

class WebServer {
  public:
    struct Options {
        std::string address = "127.0.0.1";
        uint16_t port = 0; // 0: any free port
        std::string root;  // the folder of the page's files
        unsigned maxPages = 8;
        size_t queueLimit = size_t(16) << 20; // bytes waiting for one page
        size_t inboxLimit = 4096;             // messages waiting for the run loop
    };
    // Throws std::runtime_error with a message for the user when it cannot listen.
    explicit WebServer(const Options& options);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // http://ADDRESS:PORT/
    std::string url() const;
    uint16_t port() const;
    // Readable while events wait; take() empties it.
    int wakeFd() const;
    std::vector<ClientEvent> take();
    // Queues a message for one page; false when the page has gone or its queue is over the limit
    // (the message is dropped: the caller resends what matters).
    bool send(ClientId client, std::shared_ptr<const std::string> message, bool binary);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace sim::web
