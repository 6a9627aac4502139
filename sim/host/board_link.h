// The parent's side of the board process: powers the simulated board on and off, sets up
// the host ends, sends bytes, runs the board and fetches its frame buffer.
//
// A watchdog restart inside the board is carried out here as a real one: the old child ends,
// a fresh one starts at the same virtual time with the same host ends (and what they still
// had to send), and the run goes on. A child that dies becomes a BoardCrashed.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "sim/board/board_process.h"
#include "sim/board/channel.h"
#include "sim/board/protocol.h"

namespace sim {

class BoardCrashed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Frame {
    bool running = false;                      // the LCD controller scans a frame buffer out
    bool unchanged = false;                    // frame(true): running, and pixels left empty
    std::vector<uint16_t> pixels;              // HAL_LCD_WIDTH x HAL_LCD_HEIGHT, row after row, when running
    PanelView panel;                           // whether and how brightly a person sees the pixels
    uint16_t at(unsigned x, unsigned y) const; // black when not running
};

struct RunResult {
    StopReason reason = StopReason::Time;
    unsigned port = 0;
};

class BoardLink {
  public:
    explicit BoardLink(Firmware firmware);
    ~BoardLink();
    BoardLink(const BoardLink&) = delete;
    BoardLink& operator=(const BoardLink&) = delete;

    void powerOn(); // at the current virtual time
    void powerOff();
    void restart() {
        if (on()) powerOff();
        powerOn();
    }
    bool on() const { return pid_ > 0; }
    // What the board keeps while it is off; set before the first power-on. Without it every
    // power-on starts from blank storage.
    void setStorage(const BoardStorage& storage) { storage_ = storage; }
    Time now() const { return now_; }
    pid_t pid() const { return pid_; }

    // Host-end settings are the host's: they hold across power cycles and apply at once.
    void configure(unsigned port, const HostSettings& settings);
    const HostSettings& settings(unsigned port) const { return settings_[port & 1]; }

    // The finger on the touch panel and the panel's mounting: the board's surroundings, which hold
    // across power cycles and apply at once.
    void touch(const Finger& finger, const TouchPanelOptions& panel);
    const Finger& finger() const { return finger_; }
    const TouchPanelOptions& touchPanel() const { return touchPanel_; }

    void send(unsigned port, const uint8_t* bytes, size_t count);
    void send(unsigned port, std::string_view text) {
        send(port, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    // Runs the board until `until` or until a condition in `stops` (StopFlag bits per port) holds.
    // STOP_ON_BYTE stops when the host end of that port receives its byte in `stopBytes`.
    RunResult run(Time until, std::array<uint8_t, 2> stops = {0, 0},
                  std::array<uint8_t, 2> stopBytes = {0, 0});
    // The host end of a port as the last run left it.
    const HostStatus& host(unsigned port) const { return hosts_[port & 1]; }

    // With `unlessUnchanged`, a frame buffer unchanged since the last frame fetched that way (or
    // the other) comes back as `unchanged`, without its pixels.
    Frame frame(bool unlessUnchanged = false);
    // The touch areas the firmware has defined now; none while the board is off.
    std::vector<TouchArea> touchAreas();

    // Everything the board did, in time order, plus power on/off and watchdog restarts.
    std::function<void(const Event&)> onEvent;

    // A flag a signal handler sets: once it is set, a board that does not answer within a
    // moment is stopped and reported instead of waited for.
    void setInterruptFlag(const volatile std::sig_atomic_t* flag) { interrupt_ = flag; }

  private:
    void start(PowerOnState state);
    void request(MessageType type, const Encoder& payload, Message& answer);
    void expectDone(MessageType type, const Encoder& payload);
    void takeReport(const RunReport& r);
    void emit(EventKind kind) {
        if (onEvent) onEvent(Event{now_, kind, 0, 0});
    }
    void reap();
    [[noreturn]] void crashed(const char* what);
    void closeChannel();

    Firmware firmware_;
    BoardStorage storage_{};
    pid_t pid_ = -1;
    ChannelMemory* memory_ = nullptr;
    Channel channel_;
    Message runAnswer_;
    RunReport runReport_;
    Time now_ = 0;
    std::array<HostSettings, 2> settings_{};
    Finger finger_{};
    TouchPanelOptions touchPanel_{};
    std::array<HostStatus, 2> hosts_{};
    const volatile std::sig_atomic_t* interrupt_ = nullptr;
};

} // namespace sim
