/*
 * Answers HTTP requests from a fixed table of files and carries WebSocket traffic between
 * civetweb's worker threads and the run loop. Inbound, the handlers turn joins, messages and
 * closes into events in one inbox and signal an eventfd; take() clears the signal and hands over
 * the whole inbox. Outbound, send() puts a shared message into the page's queue, and that page's
 * sender thread writes it to the socket. Impl::lock guards the page table and inbox, Page::lock
 * guards one page's queue, and the two are never held together. A page goes through onConnect,
 * onReady, onData and onClose in that order.
 */
#include "web_server.h"

#include <civetweb.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace sim::web {

namespace {

// The page's files: nothing else under the folder, or outside it, is ever served.
struct PageFile {
    const char* path;
    const char* file;
    const char* type;
};
constexpr PageFile PAGE_FILES[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/index.html", "index.html", "text/html; charset=utf-8"},
    {"/veka5.js", "veka5.js", "text/javascript; charset=utf-8"},
    {"/veka5.css", "veka5.css", "text/css; charset=utf-8"},
};

// The whole path must equal a table entry, so the request never becomes part of a file name:
// "/veka5.js" finds its row, while "/veka5.js/" gives nullptr and ends as a 404.
const PageFile* pageFile(const char* path) {
    for (const PageFile& f : PAGE_FILES)
        if (std::strcmp(f.path, path) == 0) return &f;
    return nullptr;
}

bool readFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    // For an empty file this insertion sets the fail bit of `all`, not of `in`, so the function
    // still returns true with empty contents.
    all << in.rdbuf();
    contents = all.str();
    return !in.bad();
}

} // namespace

// One page's connection: its queue and the thread that writes it out.
struct Page {
    struct Outgoing {
        std::shared_ptr<const std::string> data;
        bool binary;
    };
    ClientId id = 0;
    // Set before the sender thread starts and not changed afterwards, so run() reads it without
    // the lock. It stays usable because onClose joins the thread before it returns to civetweb.
    mg_connection* connection = nullptr;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Outgoing> queue;
    // The sum of the sizes in `queue`. The message being written has already been subtracted, so
    // it does not count towards queueLimit.
    size_t queuedBytes = 0;
    bool closing = false;
    bool broken = false; // a write failed: the page is going
    std::thread sender;

    // The sender thread's body. It holds the lock except while writing, and it ends on `closing`
    // or on the first failed write; onClose has to join it in both cases.
    void run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [this] { return closing || !queue.empty(); });
            // Tested before the queue is used: messages still waiting when the page closes are
            // dropped, and the queue may be empty here.
            if (closing) return;
            Outgoing next = std::move(queue.front());
            queue.pop_front();
            queuedBytes -= next.data->size();
            // The write can block for as long as the browser is slow. With the lock released,
            // send() can go on queueing and onClose can set `closing` meanwhile; `next` keeps the
            // data alive.
            hold.unlock();
            int opcode = next.binary ? MG_WEBSOCKET_OPCODE_BINARY : MG_WEBSOCKET_OPCODE_TEXT;
            int written = mg_websocket_write(connection, opcode, next.data->data(), next.data->size());
            hold.lock();
            if (written <= 0) {
                broken = true;
                // Nobody will write these any more, so their memory is released now. The page
                // stays in the table until onClose, and send() refuses it because of `broken`.
                queue.clear();
                queuedBytes = 0;
                return;
            }
        }
    }
};

struct WebServer::Impl {
    Options options;
    mg_context* context = nullptr;
    uint16_t port = 0;
    int wake = -1;

    std::mutex lock; // guards everything below
    std::map<ClientId, std::shared_ptr<Page>> pages;
    // An id is either here or in `pages`, never in both, so the sum of the two sizes is the number
    // of pages that count towards maxPages.
    std::set<ClientId> joining; // accepted at the handshake, not yet ready
    // Ids only go up and are not reused, so a late event or send for a closed page cannot reach a
    // newer one.
    ClientId nextId = 1;
    std::vector<ClientEvent> inbox;

    // Called from civetweb's threads. The event is stored before the eventfd is written, so the
    // loop finds it when it wakes.
    void post(ClientEvent&& e) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (e.kind == ClientEvent::Kind::Message) {
                // A flood of moves merges into the latest; beyond the limit, messages are lost.
                if (!inbox.empty() && inbox.back().kind == e.kind && inbox.back().client == e.client &&
                    e.text.rfind("move ", 0) == 0 && inbox.back().text.rfind("move ", 0) == 0) {
                    // Only neighbours merge: "move A" then "move B" from one page leaves "move B",
                    // but any other event between them keeps both, so the order of presses and
                    // lifts is untouched. No new signal is needed, since the event merged into
                    // brings its own.
                    inbox.back().text = std::move(e.text);
                    return;
                }
                // The limit applies to messages alone. Joined and Left get past it, because the
                // run loop keeps its own table of pages by them.
                if (inbox.size() >= options.inboxLimit) return;
            }
            inbox.push_back(std::move(e));
        }
        uint64_t one = 1;
        // A write can fail here when the counter is full, and then the descriptor is readable
        // anyway, so the result does not matter.
        ssize_t ignored = ::write(wake, &one, sizeof one);
        (void)ignored;
    }

    // The request comes to us by the name we listen on: a page elsewhere on the web that makes the
    // browser call a loopback address under a name of its own (DNS rebinding) is turned away, and
    // a WebSocket opened by another site's page (its Origin is not ours) as well.
    bool sameOrigin(const mg_connection* c) const {
        const char* host = mg_get_header(c, "Host");
        if (!host) return false;
        std::string h = host;
        std::string suffix = ":" + std::to_string(port);
        if (loopback()) {
            if (h != "127.0.0.1" + suffix && h != "localhost" + suffix) return false;
        }
        const char* origin = mg_get_header(c, "Origin");
        return !origin || std::string(origin) == "http://" + h;
    }
    bool loopback() const { return options.address.rfind("127.", 0) == 0 || options.address == "localhost"; }

    static int onRequest(mg_connection* c, void* self) { return static_cast<Impl*>(self)->serveFile(c); }
    // Returns the HTTP status, which is nonzero and so tells civetweb that the request has been
    // answered; 0 would let it go on with its own handling.
    int serveFile(mg_connection* c) {
        const mg_request_info* request = mg_get_request_info(c);
        if (!sameOrigin(c)) return mg_send_http_error(c, 403, "Forbidden"), 403;
        const bool head = std::strcmp(request->request_method, "HEAD") == 0;
        if (!head && std::strcmp(request->request_method, "GET") != 0)
            return mg_send_http_error(c, 405, "Only GET"), 405;
        const PageFile* file = pageFile(request->local_uri_raw ? request->local_uri_raw : "");
        std::string body;
        // The file is read anew for each request, so an edited page shows at the next reload. A
        // listed file that cannot be read gives the same 404 as an unlisted path.
        if (!file || !readFile(options.root + "/" + file->file, body))
            return mg_send_http_error(c, 404, "Not found"), 404;
        mg_response_header_start(c, 200);
        mg_response_header_add(c, "Content-Type", file->type, -1);
        mg_response_header_add(c, "Content-Length", std::to_string(body.size()).c_str(), -1);
        mg_response_header_add(c, "Cache-Control", "no-cache", -1);
        mg_response_header_add(c, "X-Content-Type-Options", "nosniff", -1);
        mg_response_header_add(c, "Content-Security-Policy",
                               "default-src 'self'; connect-src 'self'; img-src 'self' data:", -1);
        mg_response_header_send(c);
        // HEAD gets the same headers as GET, Content-Length included, but no body.
        if (!head) mg_write(c, body.data(), body.size());
        return 200;
    }

    // The connection's user pointer holds the id itself, not an address, so there is nothing to
    // allocate or free.
    static ClientId idOf(const mg_connection* c) {
        return static_cast<ClientId>(reinterpret_cast<uintptr_t>(mg_get_user_connection_data(c)));
    }

    // A page is counted from its handshake on, so that many at once cannot pass the limit together.
    static int onConnect(const mg_connection* c, void* self) {
        Impl& s = *static_cast<Impl*>(self);
        if (!s.sameOrigin(c)) return 1;
        std::lock_guard<std::mutex> hold(s.lock);
        // Both sets are counted under the same lock that adds the new id: with maxPages 8, six
        // pages and two handshakes under way refuse the next one.
        if (s.pages.size() + s.joining.size() >= s.options.maxPages) return 1; // refused at the handshake
        ClientId id = s.nextId++;
        s.joining.insert(id);
        mg_set_user_connection_data(c, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
        return 0;
    }

    static void onReady(mg_connection* c, void* self) {
        Impl& s = *static_cast<Impl*>(self);
        auto page = std::make_shared<Page>();
        page->connection = c;
        page->id = idOf(c);
        {
            std::lock_guard<std::mutex> hold(s.lock);
            s.joining.erase(page->id);
            s.pages[page->id] = page;
        }
        // Starts after the page is in the table. A message queued before the thread runs is not
        // lost, because run() tests the queue before it sleeps. The lambda's own shared_ptr keeps
        // the Page alive for the thread.
        page->sender = std::thread([page] { page->run(); });
        // Posted last, so that the run loop can already send to the page when it learns of it.
        s.post(ClientEvent{ClientEvent::Kind::Joined, page->id, {}, false});
    }

    // The low four bits of `bits` are the opcode and 0x80 marks a final frame: 0x81 is a whole
    // text message, 0x01 the first piece of one. Returning 0 makes civetweb close the connection,
    // 1 keeps it.
    static int onData(mg_connection* c, int bits, char* data, size_t length, void* self) {
        Impl& s = *static_cast<Impl*>(self);
        ClientId id = idOf(c);
        const int opcode = bits & 0x0F;
        const bool final = (bits & 0x80) != 0;
        switch (opcode) {
        case MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE: return 0;
        case MG_WEBSOCKET_OPCODE_PING:
        case MG_WEBSOCKET_OPCODE_PONG: return 1;
        case MG_WEBSOCKET_OPCODE_TEXT:
        case MG_WEBSOCKET_OPCODE_BINARY:
        case MG_WEBSOCKET_OPCODE_CONTINUATION: {
            // The page never splits its messages; a piece of one is refused like any bad message.
            ClientEvent e{ClientEvent::Kind::Message, id, {}, opcode != MG_WEBSOCKET_OPCODE_TEXT || !final};
            // Keeps at most 4096 bytes of a message, so with the default inboxLimit of 4096 the
            // waiting text stays within 16 MiB.
            e.text.assign(data, std::min<size_t>(length, 4096));
            s.post(std::move(e));
            return 1;
        }
        default: return 0;
        }
    }

    // Takes the page out of the table first, so that no new send() finds it, then stops its
    // sender, and reports Left only when the thread has ended.
    static void onClose(const mg_connection* c, void* self) {
        Impl& s = *static_cast<Impl*>(self);
        ClientId id = idOf(c);
        std::shared_ptr<Page> page;
        {
            std::lock_guard<std::mutex> hold(s.lock);
            auto found = s.pages.find(id);
            if (found == s.pages.end()) {
                s.joining.erase(id); // closed before it was ready
                return;
            }
            page = found->second;
            s.pages.erase(found);
        }
        {
            std::lock_guard<std::mutex> hold(page->lock);
            page->closing = true;
        }
        page->wake.notify_one();
        // Joined with neither lock held: the sender needs Page::lock to see `closing` and leave.
        page->sender.join();
        s.post(ClientEvent{ClientEvent::Kind::Left, id, {}, false});
    }
};

WebServer::WebServer(const Options& options) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.options = options;
    s.wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (s.wake < 0) throw std::runtime_error("--web: cannot create an event descriptor");
    mg_init_library(0);
    const std::string listening = options.address + ":" + std::to_string(options.port);
    // Each open WebSocket occupies one civetweb worker thread, so the extra four leave room for
    // plain requests: 8 pages give 12 threads.
    const std::string threads = std::to_string(options.maxPages + 4);
    const char* config[] = {"listening_ports", listening.c_str(), "num_threads", threads.c_str(),
                            "request_timeout_ms", "10000", "enable_websocket_ping_pong", "yes",
                            "websocket_timeout_ms", "30000",
                            // Updates are small and wanted at once: no waiting for a fuller packet.
                            "tcp_nodelay", "1", nullptr};
    mg_callbacks callbacks{};
    callbacks.log_message = [](const mg_connection*, const char*) { return 1; }; // kept off the terminal
    s.context = mg_start(&callbacks, &s, config);
    if (!s.context) {
        // A constructor that throws gets no destructor call, so the descriptor and the library are
        // released here.
        close(s.wake);
        mg_exit_library();
        throw std::runtime_error("--web: cannot listen on " + listening +
                                 " (in use, or not an address here)");
    }
    mg_server_port ports[1];
    // With port 0 the system picks the port, so the real one is read back. This comes before the
    // handlers are registered, because sameOrigin() compares against it.
    if (mg_get_server_ports(s.context, 1, ports) == 1) s.port = static_cast<uint16_t>(ports[0].port);
    mg_set_request_handler(s.context, "/", &Impl::onRequest, &s);
    mg_set_websocket_handler(s.context, "/ws", &Impl::onConnect, &Impl::onReady, &Impl::onData,
                             &Impl::onClose, &s);
}

WebServer::~WebServer() {
    // Must come before the close below: the close handlers still post Left events, which write to
    // the wake descriptor.
    mg_stop(impl_->context); // closes every page (their close handlers join the senders)
    mg_exit_library();
    close(impl_->wake);
}

std::string WebServer::url() const {
    return "http://" + impl_->options.address + ":" + std::to_string(impl_->port) + "/";
}

uint16_t WebServer::port() const {
    return impl_->port;
}

int WebServer::wakeFd() const {
    return impl_->wake;
}

// The signal is cleared before the inbox is taken. An event posted in between leaves the
// descriptor readable and costs at most one empty take(); the other order could clear the signal
// of an event still waiting. The descriptor is non-blocking, so a call with nothing posted returns
// an empty list.
std::vector<ClientEvent> WebServer::take() {
    uint64_t count;
    ssize_t ignored = ::read(impl_->wake, &count, sizeof count);
    (void)ignored;
    std::vector<ClientEvent> events;
    std::lock_guard<std::mutex> hold(impl_->lock);
    events.swap(impl_->inbox);
    return events;
}

bool WebServer::send(ClientId client, std::shared_ptr<const std::string> message, bool binary) {
    std::shared_ptr<Page> page;
    {
        std::lock_guard<std::mutex> hold(impl_->lock);
        auto found = impl_->pages.find(client);
        if (found == impl_->pages.end()) return false;
        // The shared_ptr keeps the Page valid after the table's lock is released, even if onClose
        // removes it now; `closing` then makes the send fail.
        page = found->second;
    }
    {
        std::lock_guard<std::mutex> hold(page->lock);
        if (page->broken || page->closing) return false;
        // A message may fill the limit exactly: with 16 MiB allowed and 10 waiting, one of 6 MiB
        // is queued and one of 7 is dropped.
        if (page->queuedBytes + message->size() > impl_->options.queueLimit) return false;
        // Counted before the push, which moves `message` away.
        page->queuedBytes += message->size();
        page->queue.push_back(Page::Outgoing{std::move(message), binary});
    }
    page->wake.notify_one();
    return true;
}

} // namespace sim::web
