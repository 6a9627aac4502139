/*
 * Translates between the pages' messages and the simulated board, once around each run.
 * beforeRun() takes the server's events, carries out the commands and gives the board the finger's
 * new state; observe() notes or forwards events; afterRun() sends console output, LEDs, status,
 * screen and touch areas. The view remembers what it last sent, so that mostly changes go out, and
 * a page that joins late is brought up to date by welcome() and by a whole screen. Finger timing
 * uses the board's clock, while update pacing uses the wall clock.
 */
#include "web_view.h"

#include "firmware/board/hal.h"
#include "firmware/common/version.h"
#include "page_messages.h"

namespace sim::web {

namespace {

constexpr unsigned WIDTH = HAL_LCD_WIDTH;
constexpr unsigned HEIGHT = HAL_LCD_HEIGHT;
// Integer division gives 16666 microseconds.
constexpr auto FRAME_INTERVAL = std::chrono::microseconds(1000000 / 60);
constexpr auto STATUS_INTERVAL = std::chrono::seconds(1);
// Wall time after a valid command during which afterRun() may ask for a frame at every turn.
constexpr auto EAGER_TIME = std::chrono::milliseconds(250);
// How long (virtual) a press or a lift lasts at least: long enough for the touch handling to see
// it (a lift needs some 60 ms to count), as a real finger's tap always is.
constexpr Time MIN_PRESS = 80 * NS_PER_MS;
constexpr Time MIN_LIFT = 80 * NS_PER_MS;
constexpr size_t CONSOLE_INPUT_LIMIT = 64 * 1024;
constexpr size_t CONSOLE_BACKLOG = 16 * 1024;

// The page's console as a port's host: its input comes from the pages, and what the controller
// sends reaches them through the view's events.
class PageConsole : public Attachment {
  public:
    // Keeps a reference to the view, so the view must outlive the attachment.
    PageConsole(WebView& view, unsigned port) : view_(view), port_(port) {}
    void addPollFds(std::vector<pollfd>&) const override {} // the view's descriptor wakes the loop
    void service(std::string& in) override { in += view_.takeConsoleInput(port_); }
    void write(const uint8_t*, size_t) override {}
    std::string hostName() const override { return "the page's console"; }

  private:
    WebView& view_;
    unsigned port_;
};

// These kinds go through the finger queue, where their order and timing are kept; the others take
// effect at once.
bool isFinger(PageCommand::Kind k) {
    using K = PageCommand::Kind;
    return k == K::Down || k == K::Move || k == K::Up || k == K::Pressure;
}

} // namespace

WebView::WebView(WebServer& server, Options options) : server_(server), options_(std::move(options)) {}

std::unique_ptr<Attachment> WebView::consoleAttachment(unsigned port) {
    return std::make_unique<PageConsole>(*this, port);
}

void WebView::addPollFds(std::vector<pollfd>& fds) const {
    fds.push_back(pollfd{server_.wakeFd(), POLLIN, 0});
}

std::string WebView::takeConsoleInput(unsigned port) {
    std::string bytes;
    // The swap empties the buffer, so each byte is handed over once. The mask keeps the index
    // within the two-element array.
    bytes.swap(consoleIn_[port & 1]);
    return bytes;
}

void WebView::beforeRun(BoardLink& link, RunControl& control) {
    for (const ClientEvent& e : server_.take())
        take(e, link, control);
    // Runs on every turn, even without new events, because a lift or press held back earlier may
    // be due now.
    applyFinger(link);
}

void WebView::take(const ClientEvent& e, BoardLink& link, RunControl& control) {
    switch (e.kind) {
    case ClientEvent::Kind::Joined:
        // A new page starts unsynced, so the next publishScreen() sends it the whole screen;
        // welcome() sends everything else.
        pages_[e.client] = PageState{};
        welcome(e.client, control);
        return;
    case ClientEvent::Kind::Left: pages_.erase(e.client); return;
    case ClientEvent::Kind::Message: break;
    }
    if (e.binary) return refuse(e.client, e.text, "not a text message");
    PageCommand c;
    std::string why;
    if (!parsePageCommand(e.text, WIDTH, HEIGHT, c, why)) return refuse(e.client, e.text, why);
    using K = PageCommand::Kind;
    // Reached only by messages that parse, so refused ones do not raise the frame rate.
    eagerUntil_ = Clock::now() + EAGER_TIME;
    if (isFinger(c.kind)) {
        fingerQueue_.push_back(c);
        return;
    }
    switch (c.kind) {
    case K::Send:
        if (options_.hosts[c.port]) return refuse(e.client, e.text, "the port has another host");
        // A paste is taken whole or refused whole: with 65000 bytes waiting, 536 more fit and 537
        // do not.
        if (consoleIn_[c.port].size() + c.bytes.size() > CONSOLE_INPUT_LIMIT)
            return refuse(e.client, e.text, "too much console input waiting");
        consoleIn_[c.port] += c.bytes;
        echo(c.port, c.bytes);
        return;
    case K::Restart: control.restart = true; return;
    case K::Speed:
        control.speed = c.value;
        // Goes to every page, so that all show the speed one of them chose.
        broadcast(speedMessage(c.value));
        return;
    case K::Overlay: {
        PageState& page = pages_[e.client];
        page.overlay = c.on;
        // Forgetting what was sent makes publishAreas() send the areas again when the overlay is
        // switched back on, even if they have not changed.
        page.areasSent.reset();
        if (c.on) publishAreas(link);
        return;
    }
    default: return;
    }
}

// The controller never echoes; like the terminal's console, the page's shows what was typed (the
// printable characters, carriage returns and backspaces), so that nobody types blind.
void WebView::echo(unsigned port, std::string_view bytes) {
    std::string shown;
    // Line feeds, tabs, escape and bytes from 0x7F up are left out of the echo, though the port
    // still receives them.
    for (char c : bytes)
        if ((c >= 0x20 && c < 0x7F) || c == '\r' || c == 0x08) shown += c;
    if (!shown.empty()) broadcast(consoleEchoMessage(port, shown));
}

void WebView::welcome(ClientId id, const RunControl& control) {
    HelloInfo hello{WIDTH, HEIGHT, VERSION_NUMBER, options_.hosts, control.speed, 0};
    sendText(id, helloMessage(hello));
    // Before the first frame there is no panel state yet, so a default one stands in;
    // publishScreen() broadcasts the real one when it comes.
    PanelView panel = panelSent_.value_or(PanelView{});
    sendText(id, panelMessage(panel.lit(), panel.width));
    sendText(id, ledsMessage(leds_.userLit(), leds_.sdLit()));
    sendText(id, powerMessage(powered_));
    for (unsigned p = 0; p < 2; ++p)
        if (!consoleBacklog_[p].empty()) sendText(id, consoleMessage(p, consoleBacklog_[p]));
}

// Applies queued finger commands in order until one comes too early, which then waits with
// everything behind it. A press at 1000 ms with its lift already queued stays down until the
// board's clock reaches 1080 ms.
void WebView::applyFinger(BoardLink& link) {
    // Worked on as a copy, so the board gets at most one touch call per turn, with the final
    // state; several queued moves become one.
    Finger f = finger_;
    while (!fingerQueue_.empty()) {
        const PageCommand& c = fingerQueue_.front();
        const Time since = link.now() - fingerChangedAt_;
        using K = PageCommand::Kind;
        // This break leaves the loop without removing the command, so the next turn tries it
        // again. The breaks inside the switch below only end the switch, and the command is then
        // removed.
        if (c.kind == K::Up && f.down && since < MIN_PRESS) break;
        if (c.kind == K::Down && !f.down && since < MIN_LIFT) break;
        switch (c.kind) {
        case K::Down:
        case K::Move:
            if (c.kind == K::Move && !f.down) break; // a move belongs to a press
            // A press while the finger is already down, say from a second page, only moves it and
            // does not restart the minimum time.
            if (c.kind == K::Down && !f.down) fingerChangedAt_ = link.now();
            f.down = true;
            f.x = c.x;
            f.y = c.y;
            break;
        case K::Up:
            if (f.down) fingerChangedAt_ = link.now();
            f.down = false;
            break;
        case K::Pressure: f.pressure = c.value; break;
        default: break;
        }
        fingerQueue_.pop_front();
    }
    if (f == finger_) return;
    finger_ = f;
    link.touch(finger_, link.touchPanel());
}

void WebView::observe(const Event& e) {
    leds_.follow(e);
    switch (e.kind) {
    case EventKind::HostReceived:
        // Arrives a byte at a time; collected here so that afterRun() sends one message per port
        // and run.
        if (e.port < 2) consoleOut_[e.port] += static_cast<char>(e.value);
        break;
    case EventKind::ToneOn: broadcast(toneOnMessage(e.hz, e.value, e.port == 1)); break;
    case EventKind::ToneOff: broadcast(toneOffMessage()); break;
    case EventKind::PowerOn:
    case EventKind::PowerOff:
        powered_ = e.kind == EventKind::PowerOn;
        broadcast(powerMessage(powered_));
        break;
    default: break;
    }
}

// Console and LED state is kept up even with no page open, since welcome() needs it; everything
// after the check for pages is skipped then.
void WebView::afterRun(BoardLink& link) {
    for (unsigned p = 0; p < 2; ++p) {
        if (consoleOut_[p].empty()) continue;
        broadcast(consoleMessage(p, consoleOut_[p]));
        std::string& backlog = consoleBacklog_[p];
        backlog += consoleOut_[p];
        // Drops the oldest bytes: 16384 kept plus 100 new ones erases the first 100.
        if (backlog.size() > CONSOLE_BACKLOG) backlog.erase(0, backlog.size() - CONSOLE_BACKLOG);
        consoleOut_[p].clear();
    }
    const std::pair<bool, bool> leds{leds_.userLit(), leds_.sdLit()};
    // Empty before the first run, so the first comparison always differs.
    if (ledsSent_ != leds) {
        ledsSent_ = leds;
        broadcast(ledsMessage(leds.first, leds.second));
    }
    if (pages_.empty()) return;
    const Clock::time_point now = Clock::now();
    if (now >= nextStatus_) {
        nextStatus_ = now + STATUS_INTERVAL;
        broadcast(statusMessage(link.now() / NS_PER_MS));
    }
    // At most 60 updates a second; between them the board is asked every frame time, and at every
    // turn of the loop for a while after the page's input, so that a touch's answer goes out at once.
    if (now - lastUpdate_ < FRAME_INTERVAL) return;
    // With nothing changing, the board is asked about every 16.7 ms. In the eager period this test
    // is passed at every turn, and only the interval since the last real update holds it back.
    if (now < nextFrame_ && now > eagerUntil_) return;
    nextFrame_ = now + FRAME_INTERVAL;
    // An unchanged screen leaves lastUpdate_ alone, so a change that follows can go out without
    // waiting.
    if (publishScreen(link)) lastUpdate_ = now;
    publishAreas(link);
}

// Compares the new frame with screen_, then sends each synced page the changed rectangles and each
// other page the whole screen.
bool WebView::publishScreen(BoardLink& link) {
    const size_t count = size_t(WIDTH) * HEIGHT;
    // Unless the screen the pages have is unknown, the board answers "unchanged" while it is.
    Frame frame = link.frame(screen_.size() == count);
    if (panelSent_ != frame.panel) {
        panelSent_ = frame.panel;
        broadcast(panelMessage(frame.panel.lit(), frame.panel.width));
    }
    std::shared_ptr<const std::string> update;
    if (!frame.unchanged) {
        // A board that is not running shows as black, through the same comparison as any other
        // frame.
        if (!frame.running) frame.pixels.assign(count, 0);
        if (screen_.size() == count) {
            std::vector<Rect> rects = changedRects(screen_.data(), frame.pixels.data(), WIDTH, HEIGHT);
            if (!rects.empty())
                update = std::make_shared<const std::string>(
                    encoder_.encode(frame.pixels.data(), WIDTH, HEIGHT, rects, false));
        }
        // Replaced even if a page misses the update: that page is marked unsynced below and is
        // later sent this buffer whole, so one copy serves all pages.
        screen_ = std::move(frame.pixels);
    }
    std::shared_ptr<const std::string> whole;
    for (auto& [id, page] : pages_) {
        if (page.synced) {
            // A page that cannot keep up loses the update and gets the whole screen once it can.
            if (update && !server_.send(id, update, true)) page.synced = false;
            continue;
        }
        // Encoded only when some page needs it, and once for all that do.
        if (!whole)
            whole = std::make_shared<const std::string>(
                encoder_.encode(screen_.data(), WIDTH, HEIGHT, {Rect{0, 0, WIDTH, HEIGHT}}, true));
        // Stays false when the queue is full, so the whole screen is tried again at a later
        // update.
        page.synced = server_.send(id, whole, true);
    }
    return update || whole;
}

void WebView::publishAreas(BoardLink& link) {
    std::optional<std::vector<TouchArea>> areas;
    for (auto& [id, page] : pages_) {
        if (!page.overlay) continue;
        // The board is asked only if a page has its overlay on, and once for all such pages.
        if (!areas) areas = link.touchAreas();
        if (page.areasSent == areas) continue;
        // Noted only after a successful send, so areas that were dropped are sent again next time.
        if (server_.send(id, std::make_shared<const std::string>(overlayMessage(*areas)), false))
            page.areasSent = areas;
    }
}

void WebView::refuse(ClientId id, std::string_view message, std::string_view why) {
    sendText(id, refusedMessage(message, why));
}

void WebView::sendText(ClientId id, const std::string& text) {
    server_.send(id, std::make_shared<const std::string>(text), false);
}

void WebView::broadcast(const std::string& text) {
    if (pages_.empty()) return;
    // One copy is shared by all the pages' queues and freed when the last of them has finished
    // with it.
    auto shared = std::make_shared<const std::string>(text);
    for (auto& [id, page] : pages_)
        server_.send(id, shared, false);
}

} // namespace sim::web
