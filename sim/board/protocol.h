// The messages between veka5-sim and its board process (channel.h carries them).
//
// Request and answer: the parent sends a request and reads its answer before it sends the next,
// so the two never run at the same time. Configure and Send have no answer: the parent keeps
// them, and they travel in one write with the request that follows, which the child carries out
// after them. A message is a type byte, a 32-bit payload length and the payload; numbers are
// little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/panel.h"
#include "devices/touch_controller.h"
#include "event.h"
#include "scheduler.h"
#include "touch_areas.h"

namespace sim {

enum class MessageType : uint8_t {
    // parent to child
    Configure = 1, // u8 port, u32 baud, u8 flow, u8 wait for the listener; no answer
    Send,          // u8 port, bytes; no answer
    Run,           // u64 until, u8 stop flags of port 0, of port 1
    FrameRequest,  // u8 unless unchanged (see FrameState)
    Quit,          // nothing
    Touch,         // the finger and the touch panel's mounting (Encoder::touch); no answer
    AreasRequest,  // nothing
    // child to parent
    Done = 0x81, // nothing: the request was carried out (Quit)
    Report,      // the run ended: see RunReport
    Watchdog,    // the firmware restarted itself: a RunReport, then the unsent bytes of each port
    Frame,       // u8 FrameState, then the frame buffer (FRAME_PIXELS), then the panel's view
    Areas,       // the touch areas the firmware has defined (Encoder::areas)
};

// What a Frame answer holds. FRAME_UNCHANGED answers a request "unless unchanged" when the frame
// buffer holds what the last FRAME_PIXELS answer held.
enum FrameState : uint8_t { FRAME_OFF = 0, FRAME_PIXELS = 1, FRAME_UNCHANGED = 2 };

// Conditions on which a run stops before its time, per port.
enum StopFlag : uint8_t {
    STOP_ON_RECEIVE = 1 << 0,     // the host end received a byte
    STOP_ON_IDLE = 1 << 1,        // the host end has nothing left to send
    STOP_ON_HOLD_CHANGE = 1 << 2, // XOFF held the host end, or XON released it
    STOP_ON_BYTE = 1 << 3,        // the host end received the port's stop byte
    STOP_ON_TONE = 1 << 4,        // a tone began or ended (port 0's flags only)
};

enum class StopReason : uint8_t { Time, Received, Idle, HoldChanged, Tone };

// What the host end of a port looks like at the end of a run.
struct HostStatus {
    bool idle = true;
    bool held = false;  // held by XOFF
    Time heldSince = 0; // meaningful while held
    uint32_t unsent = 0;
    bool listening = false; // the controller listens on the port (Board::listening)
};

struct RunReport {
    Time now = 0;
    StopReason reason = StopReason::Time;
    uint8_t port = 0; // the port whose condition stopped the run
    std::array<HostStatus, 2> hosts{};
    std::vector<Event> events;
};

// Builds a payload.
class Encoder {
  public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u32(uint32_t v);
    void u64(uint64_t v);
    void blob(const uint8_t* data, size_t count); // u32 count, then the bytes
    void report(const RunReport& r);
    void panel(const PanelView& v); // u8 flags (powered, data, backlight), u8 width
    // u8 down, u32 x, u32 y, u32 pressure; u8 mount, u32 offset x, u32 offset y, u32 noise, u32 seed
    void touch(const Finger& f, const TouchPanelOptions& o);
    // u32 count, then per area: u8 kind, u16 index, u8 slider, u8 disabled, i32 left, top, right, bottom
    void areas(const std::vector<TouchArea>& areas);
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

  private:
    std::vector<uint8_t> bytes_;
};

// Reads a payload; a read past its end marks it bad and yields zeros.
class Decoder {
  public:
    explicit Decoder(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint8_t u8();
    uint32_t u32();
    uint64_t u64();
    std::vector<uint8_t> blob();
    const uint8_t* raw(size_t count); // nullptr when fewer remain
    bool report(RunReport& r);
    PanelView panel();
    void touch(Finger& f, TouchPanelOptions& o);
    std::vector<TouchArea> areas();
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

  private:
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

struct Message {
    MessageType type{};
    std::vector<uint8_t> payload;
};

} // namespace sim
