/*
 * Runs a WebServer on the loopback interface and checks it from both ends: RawClient plays the
 * page, sending hand-built HTTP and WebSocket bytes, while the test plays the program, taking
 * ClientEvents and sending messages. The fixture supplies a folder of files to serve, a server
 * with chosen limits and takeUntil, which waits for events. A client must complete upgrade()
 * before it sends frames. What a client causes reaches the test later, so a step that depends on
 * it first waits for the matching event.
 */
#include "sim/host/web/web_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sim::web {
namespace {

using namespace std::chrono_literals;

// A client written from the WebSocket framing itself, on a plain socket: it says exactly what a
// test wants on the wire, and reads only when told to.
class RawClient {
  public:
    // ADD_FAILURE is used because the ASSERT macros return from the function, which a constructor
    // does not allow. The test therefore runs on after a failed connect, and its later writes fail
    // too.
    explicit RawClient(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) ADD_FAILURE() << "cannot connect";
        hostHeader_ = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    }
    ~RawClient() { close(fd_); }

    // A failed ASSERT here leaves only this method; the calling test carries on.
    void write(const std::string& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }

    // What arrives until the server closes or nothing comes for a while.
    std::string readAll() {
        std::string all;
        // A close by the server also makes the socket readable, and recv then gives 0, so the loop
        // ends at once. A connection left open costs the full two seconds of silence.
        while (readable(2000)) {
            char buffer[4096];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            all.append(buffer, size_t(n));
        }
        return all;
    }

    // The status line of a GET for `path`.
    std::string get(const std::string& path, const std::string& headers = "") {
        // Given headers replace the Host line instead of joining it, so a test can send a wrong
        // Host or none.
        write("GET " + path + " HTTP/1.1\r\n" + (headers.empty() ? hostHeader_ : headers) + "\r\n");
        std::string answer = readAll();
        return answer.substr(0, answer.find("\r\n"));
    }

    // The WebSocket handshake; true when the server switched protocols.
    bool upgrade(const std::string& extra = "") {
        write("GET /ws HTTP/1.1\r\n" + hostHeader_ +
              "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
              "Sec-WebSocket-Version: 13\r\n" +
              extra + "\r\n");
        std::string head;
        // Reading one byte at a time stops exactly after the blank line, so frames that follow the
        // answer stay in the socket for readAll().
        while (head.find("\r\n\r\n") == std::string::npos && readable(5000)) {
            char c;
            if (::recv(fd_, &c, 1, 0) != 1) break;
            head += c;
        }
        return head.rfind("HTTP/1.1 101", 0) == 0;
    }

    // A masked frame, as a client must send it.
    void frame(uint8_t opcode, const std::string& payload, bool fin = true) {
        std::string f;
        // The top bit marks the last piece of a message: a whole text frame starts with 0x81, and
        // the first piece of a split one with 0x01.
        f += static_cast<char>((fin ? 0x80 : 0) | opcode);
        // The top bit says the payload is masked. The low seven bits hold the length only up to
        // 125, as 126 and 127 announce a longer length field.
        f += static_cast<char>(0x80 | payload.size()); // the tests' payloads are short
        const char key[4] = {0x11, 0x22, 0x33, 0x44};
        f.append(key, 4);
        for (size_t i = 0; i < payload.size(); ++i)
            f += static_cast<char>(payload[i] ^ key[i % 4]);
        write(f);
    }

    // True also on hang-up or error, so callers must still check what recv returns.
    bool readable(int ms) {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, ms) == 1;
    }

  private:
    int fd_ = -1;
    std::string hostHeader_;
};

class WebServerTest : public ::testing::Test {
  protected:
    WebServerTest() {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which the destructor deletes.
        root_ = std::filesystem::temp_directory_path() / ("veka5-web-" + std::to_string(getpid()));
        std::filesystem::create_directories(root_);
        for (const char* file : {"index.html", "veka5.js", "veka5.css", "notes.txt"})
            std::ofstream(root_ / file) << "contents of " << file;
    }
    ~WebServerTest() override { std::filesystem::remove_all(root_); }

    std::unique_ptr<WebServer> start(unsigned maxPages = 8, size_t queueLimit = size_t(16) << 20) {
        WebServer::Options o;
        o.root = root_.string();
        o.maxPages = maxPages;
        o.queueLimit = queueLimit;
        return std::make_unique<WebServer>(o);
    }

    // Takes events until `done` holds for what was taken (at most ten seconds).
    template <typename Done> std::vector<ClientEvent> takeUntil(WebServer& server, Done done) {
        // Each call starts with an empty list, so events taken by an earlier wait are not counted
        // again. On timeout it returns what it has, so the caller must check the result.
        std::vector<ClientEvent> all;
        for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
            pollfd p{server.wakeFd(), POLLIN, 0};
            poll(&p, 1, 50);
            for (ClientEvent& e : server.take())
                all.push_back(std::move(e));
            if (done(all)) break;
        }
        return all;
    }

    // Static, so that the tests' captureless lambdas can call it.
    static size_t count(const std::vector<ClientEvent>& events, ClientEvent::Kind kind) {
        return size_t(std::count_if(events.begin(), events.end(),
                                    [kind](const ClientEvent& e) { return e.kind == kind; }));
    }

    std::filesystem::path root_;
};

TEST_F(WebServerTest, ServesThePagesOwnFilesToItsOwnNameOnly) {
    auto server = start();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n";
    struct Case {
        std::string path, headers, status;
    } cases[] = {
        {"/", "", "HTTP/1.1 200 OK"},
        {"/veka5.js", "", "HTTP/1.1 200 OK"},
        {"/notes.txt", "", "HTTP/1.1 404 Not Found"}, // in the folder, but not the page's
        {"/../CMakeLists.txt", "", "HTTP/1.1 404 Not Found"},
        {"/%2e%2e/veka5.js", "", "HTTP/1.1 404 Not Found"},
        {"/", "Host: localhost:" + std::to_string(server->port()) + "\r\n", "HTTP/1.1 200 OK"},
        {"/", "Host: veka5.example:" + std::to_string(server->port()) + "\r\n", "HTTP/1.1 403 Forbidden"},
        {"/", "X-Nothing: 1\r\n", "HTTP/1.1 403 Forbidden"}, // no Host at all
    };
    for (const Case& c : cases) {
        // Each case needs its own connection, because get() reads until the server closes or falls
        // silent.
        RawClient client(server->port());
        EXPECT_EQ(client.get(c.path, c.headers), c.status) << c.path << " " << c.headers;
    }
    RawClient post(server->port());
    post.write("POST / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n");
    EXPECT_EQ(post.readAll().substr(0, 12), "HTTP/1.1 405");
}

TEST_F(WebServerTest, APagesMessagesArriveInOrderAndPiecesAndBinaryAreMarked) {
    auto server = start();
    RawClient page(server->port());
    ASSERT_TRUE(page.upgrade());
    page.frame(1, "down 1 2");
    page.frame(2, "\x01\x02");
    page.frame(1, "dow", false);
    page.frame(0, "n 3 4");
    page.frame(1, "up");
    auto events = takeUntil(*server, [](const std::vector<ClientEvent>& all) {
        return !all.empty() && all.back().kind == ClientEvent::Kind::Message && all.back().text == "up";
    });
    // One Joined and five messages: the split text arrives as two events, not one.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, ClientEvent::Kind::Joined);
    EXPECT_EQ(events[1].text, "down 1 2");
    EXPECT_FALSE(events[1].binary);
    EXPECT_TRUE(events[2].binary); // a binary message
    EXPECT_TRUE(events[3].binary); // both pieces of a split one
    EXPECT_TRUE(events[4].binary);
    EXPECT_EQ(events[5].text, "up");
    EXPECT_FALSE(events[5].binary);
    for (const ClientEvent& e : events)
        EXPECT_EQ(e.client, events[0].client);
}

TEST_F(WebServerTest, PagesBeyondTheLimitAndForeignOriginsAreTurnedAway) {
    auto server = start(2);
    auto first = std::make_unique<RawClient>(server->port());
    // All four sockets are connected before any upgrade, yet two upgrades succeed under a limit of
    // 2: only upgraded pages count.
    RawClient second(server->port()), third(server->port()), foreign(server->port());
    ASSERT_TRUE(first->upgrade());
    ASSERT_TRUE(second.upgrade());
    EXPECT_FALSE(third.upgrade());
    first.reset(); // a page goes: its place is free again
    // Without this wait the fourth page could ask before the server has noticed that the first one
    // left.
    takeUntil(*server,
              [](const std::vector<ClientEvent>& all) { return count(all, ClientEvent::Kind::Left) == 1; });
    RawClient fourth(server->port());
    EXPECT_TRUE(fourth.upgrade());
    second.frame(8, ""); // second closes too
    takeUntil(*server,
              [](const std::vector<ClientEvent>& all) { return count(all, ClientEvent::Kind::Left) == 1; });
    // Only the fourth page is still in, so one place is free and the refusal can come only from
    // the Origin.
    EXPECT_FALSE(foreign.upgrade("Origin: http://veka5.example\r\n"));
}

TEST_F(WebServerTest, APageThatDoesNotReadIsRefusedMoreUntilItHasCaughtUp) {
    auto server = start(8, 256 * 1024);
    RawClient page(server->port());
    ASSERT_TRUE(page.upgrade());
    auto joined = takeUntil(*server, [](const std::vector<ClientEvent>& all) { return !all.empty(); });
    ASSERT_EQ(joined.size(), 1u);
    const ClientId id = joined[0].client;
    auto message = std::make_shared<const std::string>(64 * 1024, 'x');
    // The socket's buffers fill, then the page's queue: sending is refused without waiting.
    bool refused = false;
    // Four messages of 64 KiB make up the 256 KiB limit; the count of 10000 only ends the loop if
    // sending is never refused.
    for (int i = 0; i < 10000 && !refused; ++i)
        refused = !server->send(id, message, true);
    ASSERT_TRUE(refused);
    // Once the page reads, there is room again.
    std::thread reader([&page] { page.readAll(); });
    bool taken = false;
    for (auto until = std::chrono::steady_clock::now() + 10s;
         !taken && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(10ms);
        taken = server->send(id, std::make_shared<const std::string>("y"), false);
    }
    // EXPECT, not ASSERT: returning here would destroy a thread that is still joinable, which
    // terminates the program.
    EXPECT_TRUE(taken);
    server.reset(); // the server closes the page; the reader sees the end
    reader.join();
}

} // namespace
} // namespace sim::web
