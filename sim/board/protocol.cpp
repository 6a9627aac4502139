/*
 * Turns run reports, the panel view, touch settings and touch areas into little-endian payload
 * bytes and back. The Encoder appends to one growing buffer, while the Decoder moves a cursor
 * through a vector it only borrows. Payloads carry no field tags, so each decoding routine must
 * read in exactly the order its encoding counterpart writes. Failure is sticky: after a short read
 * or an out-of-range value, ok_ stays false and further reads yield zeros, so a caller can decode
 * a whole structure and check ok() once.
 */
#include "protocol.h"

namespace sim {

// Shifting makes the result independent of the machine's byte order: 0x12345678 goes out as 78 56
// 34 12.
void Encoder::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Encoder::u64(uint64_t v) {
    for (int i = 0; i < 8; ++i)
        bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Encoder::blob(const uint8_t* data, size_t count) {
    u32(static_cast<uint32_t>(count));
    bytes_.insert(bytes_.end(), data, data + count);
}

namespace {

// 8 + 1 + 1 + 1. Decoder::report also uses this as the least size of an event, so it must change
// together with the event layout.
constexpr size_t EVENT_BYTES = 11; // time, kind, port, value

// Writes the low `bytes` bytes of v and returns the position after them. Nothing is grown here:
// the caller must have made room.
uint8_t* putLe(uint8_t* at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        *at++ = static_cast<uint8_t>(v >> (8 * i));
    return at;
}

} // namespace

void Encoder::report(const RunReport& r) {
    u64(r.now);
    u8(static_cast<uint8_t>(r.reason));
    u8(r.port);
    // The number of hosts is not sent; both ends rely on the array's fixed size. Each takes 15
    // bytes, so a report without events is 10 + 2 * 15 + 4 = 44 bytes.
    for (const HostStatus& h : r.hosts) {
        u8(h.idle);
        u8(h.held);
        u64(h.heldSince);
        u32(h.unsent);
        u8(h.listening);
    }
    u32(static_cast<uint32_t>(r.events.size()));
    // A busy run reports thousands of events: all in one stretch of the buffer. Only a tone's
    // start carries its frequency.
    size_t size = r.events.size() * EVENT_BYTES;
    // This condition must match the one in the writing loop, or the bytes written would not fit
    // the space reserved. Three events with one ToneOn need 3 * 11 + 4 = 37 bytes.
    for (const Event& e : r.events)
        if (e.kind == EventKind::ToneOn) size += 4;
    size_t start = bytes_.size();
    bytes_.resize(start + size);
    // Taken after the resize, which may move the buffer.
    uint8_t* at = bytes_.data() + start;
    for (const Event& e : r.events) {
        at = putLe(at, e.time, 8);
        *at++ = static_cast<uint8_t>(e.kind);
        *at++ = e.port;
        *at++ = e.value;
        if (e.kind == EventKind::ToneOn) at = putLe(at, e.hz, 4);
    }
}

void Encoder::panel(const PanelView& v) {
    // Powered with the backlight on but no data gives 1 | 4 = 5.
    u8(static_cast<uint8_t>(v.powered | v.dataEnabled << 1 | v.backlightOn << 2));
    u8(v.width);
}

const uint8_t* Decoder::raw(size_t count) {
    // Comparing with what remains, rather than adding count to pos_, cannot overflow, and pos_
    // never passes the size, so the subtraction cannot wrap.
    if (!ok_ || bytes_.size() - pos_ < count) {
        ok_ = false;
        return nullptr;
    }
    // Points into the borrowed vector, so it is valid only while that vector is unchanged.
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += count;
    return p;
}

uint8_t Decoder::u8() {
    const uint8_t* p = raw(1);
    return p ? *p : 0;
}

uint32_t Decoder::u32() {
    const uint8_t* p = raw(4);
    uint32_t v = 0;
    if (p)
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(p[i]) << (8 * i);
    return v;
}

uint64_t Decoder::u64() {
    const uint8_t* p = raw(8);
    uint64_t v = 0;
    if (p)
        for (int i = 0; i < 8; ++i)
            v |= uint64_t(p[i]) << (8 * i);
    return v;
}

std::vector<uint8_t> Decoder::blob() {
    uint32_t count = u32();
    // The count is checked against the remaining bytes before the vector is allocated, so a bogus
    // length costs no memory.
    const uint8_t* p = raw(count);
    return p ? std::vector<uint8_t>(p, p + count) : std::vector<uint8_t>{};
}

bool Decoder::report(RunReport& r) {
    r.now = u64();
    uint8_t reason = u8();
    // Tone must remain the last StopReason, or this bound must move with it.
    if (reason > static_cast<uint8_t>(StopReason::Tone)) ok_ = false;
    r.reason = static_cast<StopReason>(reason);
    r.port = u8();
    for (HostStatus& h : r.hosts) {
        h.idle = u8() != 0;
        h.held = u8() != 0;
        h.heldSince = u64();
        h.unsent = u32();
        h.listening = u8() != 0;
    }
    uint32_t count = u32();
    // Each event takes at least 11 bytes; a count the payload cannot hold is a broken message.
    if (!ok_ || count > (bytes_.size() - pos_) / EVENT_BYTES) {
        ok_ = false;
        return false;
    }
    // Reached only once the count is plausible; on the early return above, r keeps its old events
    // although its other fields are already overwritten.
    r.events.clear();
    r.events.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Event e{};
        e.time = u64();
        uint8_t kind = u8();
        if (kind > static_cast<uint8_t>(EventKind::ToneOff)) ok_ = false; // only the child's own kinds travel
        e.kind = static_cast<EventKind>(kind);
        e.port = u8();
        e.value = u8();
        // The extra field exists only for this kind; reading it for another would shift everything
        // after it.
        if (e.kind == EventKind::ToneOn) e.hz = u32();
        r.events.push_back(e);
    }
    return ok_;
}

PanelView Decoder::panel() {
    PanelView v;
    uint8_t flags = u8();
    // Three flag bits are defined, so 7 is the largest valid value.
    if (flags > 7) ok_ = false;
    v.powered = flags & 1;
    v.dataEnabled = flags & 2;
    v.backlightOn = flags & 4;
    v.width = u8();
    return v;
}

void Encoder::touch(const Finger& f, const TouchPanelOptions& o) {
    u8(f.down);
    // Signed values travel as their two's complement bits: -5 becomes 0xFFFFFFFB and is cast back
    // on decoding.
    u32(static_cast<uint32_t>(f.x));
    u32(static_cast<uint32_t>(f.y));
    u32(f.pressure);
    u8(static_cast<uint8_t>(o.mount));
    u32(static_cast<uint32_t>(o.offsetX));
    u32(static_cast<uint32_t>(o.offsetY));
    u32(o.noise);
    u32(o.seed);
}

// Both objects are filled even from a bad payload, so check ok() before using them.
void Decoder::touch(Finger& f, TouchPanelOptions& o) {
    f.down = u8() != 0;
    f.x = static_cast<int32_t>(u32());
    f.y = static_cast<int32_t>(u32());
    f.pressure = u32();
    uint8_t mount = u8();
    if (mount > static_cast<uint8_t>(TouchMount::MirrorY)) ok_ = false;
    o.mount = static_cast<TouchMount>(mount);
    o.offsetX = static_cast<int32_t>(u32());
    o.offsetY = static_cast<int32_t>(u32());
    o.noise = u32();
    o.seed = u32();
}

void Encoder::areas(const std::vector<TouchArea>& areas) {
    u32(static_cast<uint32_t>(areas.size()));
    for (const TouchArea& a : areas) {
        u8(static_cast<uint8_t>(a.kind));
        u8(static_cast<uint8_t>(a.index));
        u8(static_cast<uint8_t>(a.index >> 8));
        u8(a.slider);
        u8(a.disabled);
        for (int32_t edge : {a.left, a.top, a.right, a.bottom})
            u32(static_cast<uint32_t>(edge));
    }
}

std::vector<TouchArea> Decoder::areas() {
    std::vector<TouchArea> areas;
    uint32_t count = u32();
    // Every area takes 21 bytes: a count larger than what is left is a malformed payload.
    if (count > (bytes_.size() - pos_) / 21) {
        ok_ = false;
        return areas;
    }
    areas.resize(count);
    for (TouchArea& a : areas) {
        uint8_t kind = u8();
        // A bad kind does not end the loop: the list keeps its full length, with zeros in what
        // follows, and only ok() tells.
        if (kind > static_cast<uint8_t>(TouchAreaKind::Knob)) ok_ = false;
        a.kind = static_cast<TouchAreaKind>(kind);
        // Read in a statement of its own because the operands of | have no fixed evaluation order;
        // two reads in one expression could swap the bytes.
        uint8_t low = u8();
        a.index = static_cast<uint16_t>(low | u8() << 8);
        a.slider = u8();
        a.disabled = u8() != 0;
        for (int32_t* edge : {&a.left, &a.top, &a.right, &a.bottom})
            *edge = static_cast<int32_t>(u32());
    }
    return areas;
}

} // namespace sim
