#include "board_process.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

#include "board.h"
#include "protocol.h"

namespace sim {

namespace {

constexpr int CHANNEL_FD = 3;

class BoardServer {
  public:
    BoardServer(int fd, ChannelMemory* channel, const Firmware& firmware, const PowerOnState& state)
        : firmware_(firmware), board_(Board::Options{state.start, firmware.irq, state.storage}) {
        board_.onEvent = [this](const Event& e) { observe(e); };
        board_.onWatchdog = [this] { watchdog(); };
        board_.yieldHook = [this] { serve(); };
        board_.onListening = [this](unsigned p) { release(p); };
        channel_.attach(fd, channel, Channel::Side::Child);
        board_.touch().setPanel(state.touchPanel);
        board_.touch().setFinger(state.finger);
        for (unsigned p = 0; p < 2; ++p) {
            HostPort& h = board_.host(p);
            h.setBaud(state.hosts[p].baud);
            h.setFlow(state.hosts[p].flow);
            waitForListener_[p] = state.hosts[p].waitForListener;
            send(p, state.unsent[p].data(), state.unsent[p].size());
        }
    }

    // Answers requests until the parent lets the board run, then returns to the firmware.
    void serve() {
        if (running_) {
            if (!finished()) {
                // A limit of our own (the moment a host end falls idle) passed without the
                // condition holding: run on.
                board_.setLimit(nextLimit());
                return;
            }
            running_ = false;
            reply(MessageType::Report, report());
        }
        for (;;) {
            Message& m = request_;
            if (channel_.read(m) != Channel::Result::Ok) _exit(0); // the parent has gone
            Decoder d(m.payload);
            switch (m.type) {
            case MessageType::Configure: {
                uint8_t port = d.u8();
                uint32_t baud = d.u32();
                bool flow = d.u8() != 0;
                bool wait = d.u8() != 0;
                checkRequest(d, port);
                HostPort& h = board_.host(port);
                h.setBaud(baud);
                h.setFlow(flow);
                noteHold(port);
                waitForListener_[port] = wait;
                if (!wait) release(port);
                break;
            }
            case MessageType::Send: {
                uint8_t port = d.u8();
                uint32_t count = d.u32();
                const uint8_t* bytes = d.raw(count);
                checkRequest(d, port);
                send(port, bytes, count);
                break;
            }
            case MessageType::Touch: {
                Finger finger;
                TouchPanelOptions panel;
                d.touch(finger, panel);
                checkRequest(d, 0);
                if (!(panel == board_.touch().panel())) board_.touch().setPanel(panel);
                board_.touch().setFinger(finger);
                break;
            }
            case MessageType::Run:
                until_ = d.u64();
                stops_[0] = d.u8();
                stops_[1] = d.u8();
                stopBytes_[0] = d.u8();
                stopBytes_[1] = d.u8();
                checkRequest(d, 0);
                stopped_ = false;
                if (finished()) {
                    reply(MessageType::Report, report());
                    break;
                }
                running_ = true;
                board_.setLimit(nextLimit());
                return;
            case MessageType::FrameRequest: {
                bool unlessUnchanged = d.u8() != 0;
                checkRequest(d, 0);
                reply(MessageType::Frame, frame(unlessUnchanged));
                break;
            }
            case MessageType::AreasRequest: {
                checkRequest(d, 0);
                Encoder e;
                e.areas(firmware_.touchAreas ? firmware_.touchAreas() : std::vector<TouchArea>{});
                reply(MessageType::Areas, e);
                break;
            }
            case MessageType::Quit: reply(MessageType::Done); _exit(0);
            default: protocolFault();
            }
        }
    }

  private:
    // Bytes for the host end to send; kept back while it waits for the controller to listen.
    void send(unsigned p, const uint8_t* bytes, size_t count) {
        if (count == 0) return;
        if (waitForListener_[p] && !board_.listening(p)) {
            kept_[p].insert(kept_[p].end(), bytes, bytes + count);
            return;
        }
        board_.host(p).send(bytes, count);
    }

    // The controller listens now (or the host end no longer waits): what was kept goes out, from
    // this virtual moment on.
    void release(unsigned p) {
        if (kept_[p].empty()) return;
        std::vector<uint8_t> bytes;
        // Emptied before the bytes are sent, so they can neither go out twice nor still count as
        // kept.
        bytes.swap(kept_[p]);
        board_.host(p).send(bytes.data(), bytes.size());
    }

    // Kept bytes count as work outstanding, so a run with STOP_ON_IDLE does not end while they
    // wait for the controller to listen.
    bool hostIdle(unsigned p) { return board_.host(p).idle() && kept_[p].empty(); }

    void observe(const Event& e) {
        events_.push_back(e);
        if (e.kind == EventKind::ToneOn || e.kind == EventKind::ToneOff) {
            if (running_ && (stops_[0] & STOP_ON_TONE)) stop(StopReason::Tone, 0);
            return;
        }
        if (e.port > 1 || (e.kind != EventKind::HostSent && e.kind != EventKind::HostReceived)) return;
        unsigned p = e.port;
        if (e.kind == EventKind::HostSent) {
            sentAt_[p] = e.time;
            sentBaud_[p] = board_.host(p).baud();
            if (running_ && (stops_[p] & STOP_ON_IDLE) && board_.host(p).unsent().empty())
                board_.setLimit(std::min(board_.limit(), idleAt(p)));
            return;
        }
        if (noteHold(p) && running_ && (stops_[p] & STOP_ON_HOLD_CHANGE)) stop(StopReason::HoldChanged, p);
        if (running_ && (stops_[p] & STOP_ON_RECEIVE)) stop(StopReason::Received, p);
        if (running_ && (stops_[p] & STOP_ON_BYTE) && e.value == stopBytes_[p]) stop(StopReason::Received, p);
    }

    // Follows the host end's XOFF state; true when it changed.
    bool noteHold(unsigned p) {
        bool held = board_.host(p).heldByXoff();
        if (held == held_[p]) return false;
        held_[p] = held;
        if (held) heldSince_[p] = board_.now();
        return true;
    }

    void stop(StopReason reason, unsigned port) {
        // The first reason wins. If one byte both changes the hold state and equals the stop byte,
        // with both stops requested, the report says HoldChanged.
        if (!stopped_) {
            stopped_ = true;
            reason_ = reason;
            reasonPort_ = static_cast<uint8_t>(port);
        }
        board_.stopSoon();
    }

    // The last byte of a host end leaves the line one frame after it started.
    Time idleAt(unsigned p) const { return sentAt_[p] + frameTime(sentBaud_[p]); }

    // The result must lie after now, or reachLimit aborts for lack of progress. Callers test
    // finished() first, so until_ is still ahead; now + 1 covers a host end whose frame time has
    // passed but which is not idle yet.
    Time nextLimit() {
        Time limit = until_;
        for (unsigned p = 0; p < 2; ++p) {
            HostPort& h = board_.host(p);
            if ((stops_[p] & STOP_ON_IDLE) && !h.idle() && h.unsent().empty() && kept_[p].empty())
                limit = std::min(limit, std::max(idleAt(p), board_.now() + 1));
        }
        return limit;
    }

    // Besides testing, it records the reason and port that the next report carries.
    bool finished() {
        if (stopped_) return true;
        for (unsigned p = 0; p < 2; ++p) {
            if ((stops_[p] & STOP_ON_IDLE) && hostIdle(p)) {
                stop(StopReason::Idle, p);
                return true;
            }
        }
        if (board_.now() >= until_) {
            reason_ = StopReason::Time;
            reasonPort_ = 0;
            return true;
        }
        return false;
    }

    // The run's report; the events go into it and leave their buffer here for the next run.
    RunReport& currentReport() {
        RunReport& r = report_;
        r.now = board_.now();
        r.reason = reason_;
        r.port = reasonPort_;
        for (unsigned p = 0; p < 2; ++p) {
            const HostPort& h = board_.host(p);
            r.hosts[p] =
                HostStatus{hostIdle(p), h.heldByXoff(), heldSince_[p],
                           static_cast<uint32_t>(h.unsent().size() + kept_[p].size()), board_.listening(p)};
        }
        // The swap hands over the events without copying and takes back the previous report's
        // buffer, which is cleared but keeps its capacity.
        r.events.swap(events_);
        events_.clear();
        return r;
    }

    const Encoder& report() {
        encoder_.clear();
        encoder_.report(currentReport());
        return encoder_;
    }

    // With `unlessUnchanged`, a frame buffer that holds what the last frame sent held is only
    // said to be unchanged: a view that asks many times a second costs little while nothing moves.
    Encoder frame(bool unlessUnchanged) {
        Encoder e;
        const uint16_t* pixels = board_.lcd().frame();
        const size_t count = size_t(HAL_LCD_WIDTH) * HAL_LCD_HEIGHT;
        if (!pixels) {
            e.u8(FRAME_OFF);
            sentPixels_.clear();
        } else if (unlessUnchanged && sentPixels_.size() == count &&
                   std::equal(pixels, pixels + count, sentPixels_.begin())) {
            e.u8(FRAME_UNCHANGED);
        } else {
            e.u8(FRAME_PIXELS);
            sentPixels_.assign(pixels, pixels + count);
            std::vector<uint8_t> bytes(count * 2);
            for (size_t i = 0; i < count; ++i) {
                bytes[2 * i] = static_cast<uint8_t>(pixels[i]);
                bytes[2 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
            }
            e.blob(bytes.data(), bytes.size());
        }
        e.panel(panelView(board_.gpio(), board_.backlight()));
        return e;
    }

    // Sends the last report and then one blob per port, in port order and present even when empty,
    // so the bytes the host ends had not sent survive the restart.
    [[noreturn]] void watchdog() {
        Encoder e;
        e.report(currentReport());
        for (unsigned p = 0; p < 2; ++p) {
            const std::deque<uint8_t>& q = board_.host(p).unsent();
            std::vector<uint8_t> bytes(q.begin(), q.end());
            // Kept bytes stay behind the rest, and the next power-on keeps them back too.
            bytes.insert(bytes.end(), kept_[p].begin(), kept_[p].end());
            e.blob(bytes.data(), bytes.size());
        }
        reply(MessageType::Watchdog, e);
        _exit(0);
    }

    void reply(MessageType type, const Encoder& e = Encoder{}) {
        // A failed write means nobody is left to serve, so the process ends quietly.
        if (!channel_.write(type, e.bytes())) _exit(0);
    }

    void checkRequest(const Decoder& d, unsigned port) {
        if (!d.ok() || !d.atEnd() || port > 1) protocolFault();
    }

    [[noreturn]] void protocolFault() {
        std::fprintf(stderr, "veka5: board process: malformed request from veka5-sim\n");
        _exit(2);
    }

    Firmware firmware_;
    Channel channel_;
    Message request_; // these three are kept, so that their buffers are reused
    RunReport report_;
    Encoder encoder_;
    Board board_;
    std::vector<Event> events_;
    std::vector<uint16_t> sentPixels_; // the last frame buffer sent
    bool running_ = false;
    Time until_ = 0;
    uint8_t stops_[2] = {0, 0};
    uint8_t stopBytes_[2] = {0, 0};
    bool stopped_ = false;
    StopReason reason_ = StopReason::Time;
    uint8_t reasonPort_ = 0;
    Time sentAt_[2] = {0, 0};
    uint32_t sentBaud_[2] = {115200, 115200};
    bool held_[2] = {false, false};
    // Keeps the start of the latest hold after it has ended, so it says something about the
    // present only while the host end is held.
    Time heldSince_[2] = {0, 0};
    bool waitForListener_[2] = {false, false};
    std::vector<uint8_t> kept_[2];
};

} // namespace

void runBoardProcess(int fd, ChannelMemory* channel, const Firmware& firmware, const PowerOnState& state) {
    // Die with the parent; leave Ctrl-C and hang-ups to the parent, which ends the run cleanly.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    // A write to a closed channel then fails with an error that reply() can act on, instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Keep only the standard streams and the channel: attachments belong to the parent.
    if (fd != CHANNEL_FD) {
        if (dup2(fd, CHANNEL_FD) < 0) _exit(2);
        fd = CHANNEL_FD;
    }
    // Has to follow the dup2: a channel that arrived on a higher descriptor loses its original
    // here and lives on as CHANNEL_FD.
    close_range(CHANNEL_FD + 1, ~0u, 0);

    static BoardServer* server = nullptr; // outlives everything: the process ends with _exit
    server = new BoardServer(fd, channel, firmware, state);
    // Blocks until the first Run that has time to pass, so the firmware starts with a limit
    // already set.
    server->serve();
    if (firmware.entry) firmware.entry();
    std::fprintf(stderr, "veka5: the firmware returned from its entry\n");
    _exit(2);
}

} // namespace sim
