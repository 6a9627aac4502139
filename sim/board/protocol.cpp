#include "protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

// A frame buffer is the largest message; anything far beyond it is a broken peer.
constexpr uint32_t MAX_PAYLOAD = 64u << 20;

constexpr size_t HEADER = 5;
// What one read asks for at least: the answers of a busy run fit in one.
constexpr size_t READ_CHUNK = 64 << 10;

uint32_t payloadLength(const uint8_t* header) {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= uint32_t(header[1 + i]) << (8 * i);
    return n;
}

} // namespace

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

void Encoder::report(const RunReport& r) {
    u64(r.now);
    u8(static_cast<uint8_t>(r.reason));
    u8(r.port);
    for (const HostStatus& h : r.hosts) {
        u8(h.idle);
        u8(h.held);
        u64(h.heldSince);
        u32(h.unsent);
    }
    u32(static_cast<uint32_t>(r.events.size()));
    for (const Event& e : r.events) {
        u64(e.time);
        u8(static_cast<uint8_t>(e.kind));
        u8(e.port);
        u8(e.value);
    }
}

void Encoder::panel(const PanelView& v) {
    u8(static_cast<uint8_t>(v.powered | v.dataEnabled << 1 | v.backlightOn << 2));
    u8(v.width);
}

const uint8_t* Decoder::raw(size_t count) {
    if (!ok_ || bytes_.size() - pos_ < count) {
        ok_ = false;
        return nullptr;
    }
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
    const uint8_t* p = raw(count);
    return p ? std::vector<uint8_t>(p, p + count) : std::vector<uint8_t>{};
}

bool Decoder::report(RunReport& r) {
    r.now = u64();
    uint8_t reason = u8();
    if (reason > static_cast<uint8_t>(StopReason::HoldChanged)) ok_ = false;
    r.reason = static_cast<StopReason>(reason);
    r.port = u8();
    for (HostStatus& h : r.hosts) {
        h.idle = u8() != 0;
        h.held = u8() != 0;
        h.heldSince = u64();
        h.unsent = u32();
    }
    uint32_t count = u32();
    // Each event takes 11 bytes; a count the payload cannot hold is a broken message.
    if (!ok_ || count > (bytes_.size() - pos_) / 11) {
        ok_ = false;
        return false;
    }
    r.events.clear();
    r.events.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Event e{};
        e.time = u64();
        uint8_t kind = u8();
        if (kind > static_cast<uint8_t>(EventKind::Pin)) ok_ = false; // only the child's own kinds travel
        e.kind = static_cast<EventKind>(kind);
        e.port = u8();
        e.value = u8();
        r.events.push_back(e);
    }
    return ok_;
}

PanelView Decoder::panel() {
    PanelView v;
    uint8_t flags = u8();
    if (flags > 7) ok_ = false;
    v.powered = flags & 1;
    v.dataEnabled = flags & 2;
    v.backlightOn = flags & 4;
    v.width = u8();
    return v;
}

void Channel::attach(int fd) {
    fd_ = fd;
    out_.clear();
    inStart_ = inEnd_ = 0;
}

void Channel::queue(MessageType type, const std::vector<uint8_t>& payload) {
    uint32_t n = static_cast<uint32_t>(payload.size());
    out_.push_back(static_cast<uint8_t>(type));
    for (int i = 0; i < 4; ++i)
        out_.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out_.insert(out_.end(), payload.begin(), payload.end());
}

bool Channel::flush() {
    const uint8_t* data = out_.data();
    size_t count = out_.size();
    while (count > 0) {
        // A peer that died must show as a failed write, not as SIGPIPE.
        ssize_t n = ::send(fd_, data, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out_.clear();
            return false;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
    out_.clear();
    return true;
}

size_t Channel::needed() const {
    uint32_t n = payloadLength(in_.data() + inStart_);
    return n > MAX_PAYLOAD ? 0 : HEADER + n;
}

bool Channel::messageReady() const {
    size_t have = inEnd_ - inStart_;
    if (have < HEADER) return false;
    size_t need = needed();
    return need == 0 || have >= need;
}

Channel::Fill Channel::fill() {
    if (inStart_ == inEnd_) inStart_ = inEnd_ = 0;
    size_t want = READ_CHUNK;
    if (inEnd_ - inStart_ >= HEADER && needed() > inEnd_ - inStart_) want = std::max(want, needed());
    if (in_.size() - inStart_ < want) {
        // Keep what is unread at the front, then make room for the rest of the message.
        if (inEnd_ > inStart_) std::memmove(in_.data(), in_.data() + inStart_, inEnd_ - inStart_);
        inEnd_ -= inStart_;
        inStart_ = 0;
        if (in_.size() < want) in_.resize(want);
    }
    ssize_t n = ::read(fd_, in_.data() + inEnd_, in_.size() - inEnd_);
    if (n < 0 && errno == EINTR) return Fill::Interrupted;
    if (n <= 0) return Fill::Closed;
    inEnd_ += static_cast<size_t>(n);
    return Fill::Data;
}

bool Channel::take(Message& message) {
    size_t need = needed();
    if (need == 0) return false;
    const uint8_t* at = in_.data() + inStart_;
    message.type = static_cast<MessageType>(at[0]);
    message.payload.assign(at + HEADER, at + need);
    inStart_ += need;
    return true;
}

bool Channel::read(Message& message) {
    while (!messageReady()) {
        if (fill() == Fill::Closed) return false;
    }
    return take(message);
}

} // namespace sim
