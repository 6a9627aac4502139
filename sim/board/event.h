// What the board reports to the host side: bytes on the host ends, port 1's driver-enable line,
// output pins, tones; the host side adds the power events of its own.
#pragma once

#include <cstdint>

#include "scheduler.h"

namespace sim {

enum class EventKind : uint8_t {
    HostSent,     // the host started sending `value` on `port`
    HostReceived, // the host received `value` on `port`
    Rts,          // port 1's request-to-send output became `value`
    Pin,          // output pin `port` became level `value`
    ToneOn,       // a tone of `hz` at volume level `value` began, on the external speaker when `port` is 1
    ToneOff,      // the tone ended
    // Added by the host side:
    PowerOn,
    PowerOff,
    WatchdogRestart,
};

struct Event {
    Time time;
    EventKind kind;
    uint8_t port;
    uint8_t value;
    uint32_t hz = 0; // ToneOn only
    bool operator==(const Event&) const = default;
};

} // namespace sim
