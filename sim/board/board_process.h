// The board process: one power-on of the simulated board, in a child process of veka5-sim.
//
// The parent forks a fresh child for every power-on and never runs firmware code itself, so
// every firmware variable starts from its power-on value by construction. The child builds the
// board, sets up the host ends, waits for the first run request and enters the firmware; from
// then on the board's yield hook answers the parent's requests (see protocol.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "channel.h"
#include "devices/touch_controller.h"
#include "scheduler.h"
#include "storage.h"
#include "touch_areas.h"

namespace sim {

// The program the board runs: its entry (never returns) and its interrupt entry.
struct Firmware {
    void (*entry)() = nullptr;
    void (*irq)() = nullptr;
    // Reads the touch areas out of the firmware's memory, as a debugger would; none without it.
    std::vector<TouchArea> (*touchAreas)() = nullptr;
};

// How the host end of a port is set up; the host side keeps it across power cycles.
struct HostSettings {
    uint32_t baud = 115200;
    bool flow = true;
    // The host end keeps what it has to send until the controller listens on the port: a stream
    // prepared in advance (a pipe, a TCP client's first bytes) is not lost to start-up. Off, the
    // bytes go out at once and those the controller is not listening for are lost, as on a wire.
    bool waitForListener = false;
    bool operator==(const HostSettings&) const = default;
};

struct PowerOnState {
    Time start = 0;
    std::array<HostSettings, 2> hosts{};
    std::array<std::vector<uint8_t>, 2> unsent{}; // what the host ends still had to send
    BoardStorage storage{};                       // mapped by the host side, inherited by the child
    Finger finger{};                              // a finger stays where it is across a restart
    TouchPanelOptions touchPanel{};
};

// Runs in the child after fork, serving requests on the channel (`fd` is the child's end of its
// socket pair); ends the process when told to quit, on a watchdog restart and when the parent
// goes away.
[[noreturn]] void runBoardProcess(int fd, ChannelMemory* channel, const Firmware& firmware,
                                  const PowerOnState& state);

} // namespace sim
