/*
 * Runs the simulated board in a forked child process and talks to it over a socket pair and shared
 * channel memory. Settings, finger, storage and clock are held on this side, so they outlive each
 * process and are handed to the next one. Changes made while the board is on are only queued; the
 * next request sends them ahead of itself and then waits for one answer. A report in that answer
 * updates the port states and the clock here. A missing or unfitting answer goes to crashed(),
 * which collects the child and throws.
 */
#include "board_link.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "firmware/board/hal.h"

namespace sim {

namespace {

// How long a board may take to answer once the user asked to stop.
constexpr int GRACE_MS = 2000; // keep the message in crashed() in step

// Seconds with all nine decimals, in integer arithmetic so that no digit is lost: 1500000000 ns
// gives "1.500000000 s".
std::string timeText(Time t) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%09" PRIu64 " s", t / NS_PER_S, t % NS_PER_S);
    return text;
}

} // namespace

// Points outside the screen, and all points while the display is not running, read as 0.
uint16_t Frame::at(unsigned x, unsigned y) const {
    if (!running || x >= HAL_LCD_WIDTH || y >= HAL_LCD_HEIGHT) return 0;
    return pixels[size_t(y) * HAL_LCD_WIDTH + x];
}

BoardLink::BoardLink(Firmware firmware) : firmware_(firmware) {}

BoardLink::~BoardLink() {
    if (!on()) return;
    // No exceptions out of here: a board that does not quit politely is stopped.
    Message m;
    if (!channel_.write(MessageType::Quit) || channel_.read(m) != Channel::Result::Ok) kill(pid_, SIGKILL);
    closeChannel();
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// Callers fill in the clock, the host settings and any unsent bytes; the rest comes from this
// object. No board may be on, since pid_ and memory_ are overwritten.
void BoardLink::start(PowerOnState state) {
    state.storage = storage_;
    state.finger = finger_;
    state.touchPanel = touchPanel_;
    int fds[2];
    ChannelMemory* memory = createChannelMemory();
    if (!memory || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        // Taken before the cleanup, which may change errno.
        std::string reason = std::strerror(errno);
        destroyChannelMemory(memory);
        throw BoardCrashed("cannot create the board's channel: " + reason);
    }
    std::fflush(nullptr); // or buffered output would be written twice
    pid_t pid = fork();
    if (pid < 0) {
        std::string reason = std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        destroyChannelMemory(memory);
        throw BoardCrashed("cannot start the board process: " + reason);
    }
    if (pid == 0) {
        // The child must not return from runBoardProcess(): the code below is the parent's.
        close(fds[0]);
        runBoardProcess(fds[1], memory, firmware_, state);
    }
    // With this copy still open, the parent would not see the end of the stream when the board
    // dies.
    close(fds[1]);
    pid_ = pid;
    memory_ = memory;
    channel_.attach(fds[0], memory, Channel::Side::Parent);
    // Bytes a restarted board inherits still count as pending: 5 of them make the port not idle,
    // with 5 unsent.
    for (unsigned p = 0; p < 2; ++p)
        hosts_[p] =
            HostStatus{state.unsent[p].empty(), false, 0, static_cast<uint32_t>(state.unsent[p].size())};
}

void BoardLink::powerOn() {
    if (on()) return;
    PowerOnState state;
    // The clock goes on from where the last board left it.
    state.start = now_;
    state.hosts = settings_;
    start(state);
    emit(EventKind::PowerOn);
}

void BoardLink::powerOff() {
    if (!on()) return;
    expectDone(MessageType::Quit, Encoder{});
    reap();
    emit(EventKind::PowerOff);
}

// The port number wraps to 0 or 1. While the board is off the settings are just kept, and the next
// start passes them on.
void BoardLink::configure(unsigned port, const HostSettings& settings) {
    port &= 1;
    settings_[port] = settings;
    if (!on()) return;
    Encoder e;
    e.u8(static_cast<uint8_t>(port));
    e.u32(settings.baud);
    e.u8(settings.flow);
    e.u8(settings.waitForListener);
    channel_.queue(MessageType::Configure, e.bytes()); // goes with the next request
}

void BoardLink::touch(const Finger& finger, const TouchPanelOptions& panel) {
    finger_ = finger;
    touchPanel_ = panel;
    if (!on()) return;
    Encoder e;
    e.touch(finger, panel);
    channel_.queue(MessageType::Touch, e.bytes()); // goes with the next request
}

void BoardLink::send(unsigned port, const uint8_t* bytes, size_t count) {
    if (!on()) throw std::logic_error("bytes sent to a board that is off");
    if (count == 0) return;
    Encoder e;
    e.u8(static_cast<uint8_t>(port & 1));
    e.blob(bytes, count);
    channel_.queue(MessageType::Send, e.bytes()); // goes with the next request
    // Counted at once, so the port does not look idle before the next report replaces these
    // figures.
    hosts_[port & 1].idle = false;
    hosts_[port & 1].unsent += static_cast<uint32_t>(count);
}

// Returns only on a normal report. A watchdog restart is handled inside the loop: if it comes at 4
// ms of a run until 10 ms, a new process starts at 4 ms and gets the same request again.
RunResult BoardLink::run(Time until, std::array<uint8_t, 2> stops, std::array<uint8_t, 2> stopBytes) {
    if (!on()) throw std::logic_error("a board that is off cannot run");
    for (;;) {
        Encoder e;
        e.u64(until);
        e.u8(stops[0]);
        e.u8(stops[1]);
        e.u8(stopBytes[0]);
        e.u8(stopBytes[1]);
        // Kept from run to run, so that a busy board's reports reuse their buffers.
        Message& answer = runAnswer_;
        RunReport& r = runReport_;
        request(MessageType::Run, e, answer);
        Decoder d(answer.payload);
        if (answer.type == MessageType::Report) {
            if (!d.report(r) || !d.atEnd()) crashed("sent a malformed report");
            takeReport(r);
            return RunResult{r.reason, r.port};
        }
        if (answer.type != MessageType::Watchdog) crashed("answered a run with something else");
        PowerOnState next;
        bool good = d.report(r);
        // After the report come the bytes each port had not yet sent, in port order; the new board
        // takes them over.
        for (auto& bytes : next.unsent)
            bytes = d.blob();
        if (!good || !d.ok() || !d.atEnd()) crashed("sent a malformed restart report");
        // Comes before the restart event and next.start, so that the old board's events are
        // delivered first and now_ is the time of the restart.
        takeReport(r);
        reap();
        emit(EventKind::WatchdogRestart);
        next.start = now_;
        next.hosts = settings_;
        start(next);
    }
}

Frame BoardLink::frame(bool unlessUnchanged) {
    Frame f;
    if (!on()) return f;
    Message answer;
    Encoder wish;
    wish.u8(unlessUnchanged);
    request(MessageType::FrameRequest, wish, answer);
    Decoder d(answer.payload);
    if (answer.type != MessageType::Frame) crashed("answered a frame request with something else");
    const uint8_t state = d.u8();
    // "Unchanged" is a valid answer only if the caller allowed it; such a frame arrives without
    // pixels.
    if (state > FRAME_UNCHANGED || (state == FRAME_UNCHANGED && !unlessUnchanged))
        crashed("sent a frame in an unknown state");
    f.running = state != FRAME_OFF;
    f.unchanged = state == FRAME_UNCHANGED;
    if (state == FRAME_PIXELS) {
        std::vector<uint8_t> bytes = d.blob();
        if (bytes.size() != size_t(HAL_LCD_WIDTH) * HAL_LCD_HEIGHT * 2)
            crashed("sent a frame of the wrong size");
        f.pixels.resize(bytes.size() / 2);
        // Pixels come low byte first: 0x34, 0x12 becomes 0x1234.
        for (size_t i = 0; i < f.pixels.size(); ++i)
            f.pixels[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    f.panel = d.panel();
    if (!d.ok() || !d.atEnd()) crashed("sent a malformed frame");
    return f;
}

std::vector<TouchArea> BoardLink::touchAreas() {
    if (!on()) return {};
    Message answer;
    request(MessageType::AreasRequest, Encoder{}, answer);
    if (answer.type != MessageType::Areas) crashed("answered an areas request with something else");
    Decoder d(answer.payload);
    std::vector<TouchArea> areas = d.areas();
    if (!d.ok() || !d.atEnd()) crashed("sent malformed touch areas");
    return areas;
}

// Call it only with a fully decoded report. While onEvent runs, hosts_ is already new but now_ is
// still the time before the report.
void BoardLink::takeReport(const RunReport& r) {
    hosts_ = r.hosts;
    for (const Event& e : r.events) {
        if (onEvent) onEvent(e);
    }
    now_ = r.now;
}

void BoardLink::request(MessageType type, const Encoder& payload, Message& answer) {
    channel_.queue(type, payload.bytes());
    // No text is passed when the connection itself is gone: crashed() then names the cause from
    // the exit status.
    if (!channel_.flush()) crashed(nullptr);
    // The failing cases need no break, because crashed() always throws.
    switch (channel_.read(answer, interrupt_, GRACE_MS)) {
    case Channel::Result::Ok: return;
    case Channel::Result::TimedOut: crashed("did not answer within 2 s of the stop request and was stopped");
    case Channel::Result::Broken: crashed("sent a malformed message");
    case Channel::Result::Closed: crashed(nullptr);
    }
}

void BoardLink::expectDone(MessageType type, const Encoder& payload) {
    Message answer;
    request(type, payload, answer);
    if (answer.type != MessageType::Done || !answer.payload.empty())
        crashed("answered with something unexpected");
}

void BoardLink::closeChannel() {
    close(channel_.fd());
    channel_.detach();
    destroyChannelMemory(memory_);
    memory_ = nullptr;
}

// For a board that is ending by itself: nothing is killed here, so waitpid() blocks until it has
// exited. A signal that interrupts the wait just repeats it.
void BoardLink::reap() {
    closeChannel();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// With `what` the child may still be running and is killed first, or the wait below might not end.
// With null it is expected to be ending, and its own status supplies the text.
void BoardLink::crashed(const char* what) {
    pid_t pid = pid_;
    if (what) kill(pid, SIGKILL); // it is alive but no longer to be trusted
    closeChannel();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    std::string text = "the board process ";
    if (what) {
        text += what;
    } else if (WIFSIGNALED(status)) {
        text += "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                strsignal(WTERMSIG(status)) + ")";
    } else if (WIFEXITED(status)) {
        text += "ended with status " + std::to_string(WEXITSTATUS(status));
    } else {
        text += "ended";
    }
    // This is the time of the last report or start, not the exact moment of the crash.
    text += "; it had reached virtual time " + timeText(now_);
    throw BoardCrashed(text);
}

} // namespace sim
