#include "serial_line.h"

#include <algorithm>

namespace sim {

Time bitTime(uint32_t baud) {
    // Rate 0 would divide by zero; 1 baud is the slowest line there is. Above 2 Gbaud the rounded
    // time would be 0 and frames would take no time at all.
    uint64_t rate = baud == 0 ? 1 : baud;
    Time t = (NS_PER_S + rate / 2) / rate;
    return t == 0 ? 1 : t;
}

bool SerialLine::Frame::bitLevel(unsigned index) const {
    if (index == 0) return false;
    if (index <= 8) return (byte >> (index - 1)) & 1;
    return true;
}

bool SerialLine::Frame::level(Time t) const {
    return bitLevel(static_cast<unsigned>((t - start - 1) / bit));
}

SerialLine::SerialLine(Scheduler& scheduler, uint32_t receiverBaud, Receive onByte)
    : scheduler_(scheduler), receiverBaud_(receiverBaud), onByte_(std::move(onByte)),
      huntFrom_(scheduler.now()) {}

SerialLine::~SerialLine() {
    if (pending_) scheduler_.cancel(pending_);
}

void SerialLine::transmit(uint8_t byte, uint32_t baud) {
    Time now = scheduler_.now();
    Time bit = bitTime(baud);
    // A transmitter that restarts mid-frame takes the line over from this instant.
    while (!frames_.empty() && frames_.back().end > now) {
        if (frames_.back().start < now) {
            frames_.back().end = now;
            break;
        }
        frames_.pop_back();
    }
    frames_.push_back({now, bit, now + 10 * bit, byte});

    if (phase_ == Phase::AwaitEdge) {
        // Only a cut frame can move an edge that was already found; look again.
        scheduler_.cancel(pending_);
        pending_ = 0;
        phase_ = Phase::Hunting;
    }
    if (phase_ == Phase::Hunting) hunt();
}

bool SerialLine::levelAt(Time t) const {
    auto after =
        std::partition_point(frames_.begin(), frames_.end(), [t](const Frame& f) { return f.start < t; });
    if (after == frames_.begin()) return true;
    const Frame& f = *(after - 1);
    return t <= f.end ? f.level(t) : true;
}

bool SerialLine::findFallingEdge(Time from, Time& edge) const {
    bool before = true; // level at the previous frame's end, as seen at the next frame's start
    Time prevEnd = 0;
    bool havePrev = false;
    for (const Frame& f : frames_) {
        bool high = (havePrev && prevEnd == f.start) ? before : true;
        for (unsigned i = 0; i <= 9; ++i) {
            Time t = f.start + i * f.bit;
            if (t >= f.end) break;
            bool low = !f.bitLevel(i);
            if (high && low && t >= from) {
                edge = t;
                return true;
            }
            high = !low;
        }
        before = f.level(f.end);
        prevEnd = f.end;
        havePrev = true;
    }
    return false;
}

// Sample k falls (k + 0.5) receiver bits after the edge, rounded up to a whole nanosecond so that
// it lies inside bit k even at 1 ns per bit.
Time SerialLine::sampleTime(unsigned k) const {
    return edge_ + ((2 * k + 1) * sampleBit_ + 1) / 2;
}

void SerialLine::prune(Time before) {
    while (!frames_.empty() && frames_.front().end < before)
        frames_.pop_front();
}

void SerialLine::hunt() {
    prune(huntFrom_);
    Time edge;
    if (!findFallingEdge(huntFrom_, edge)) return; // the next transmit brings the next edge
    edge_ = edge;
    if (edge_ <= scheduler_.now()) {
        begin();
    } else {
        phase_ = Phase::AwaitEdge;
        pending_ = scheduler_.at(edge_, [this] { begin(); });
    }
}

void SerialLine::begin() {
    // The receiver's rate counts from the moment it sees the start bit.
    sampleBit_ = bitTime(receiverBaud_);
    phase_ = Phase::StartBit;
    pending_ = scheduler_.at(sampleTime(0), [this] { checkStartBit(); });
}

void SerialLine::checkStartBit() {
    pending_ = 0;
    if (levelAt(scheduler_.now())) {
        // The line rose again before mid start bit: noise, not a frame.
        huntFrom_ = scheduler_.now();
        phase_ = Phase::Hunting;
        hunt();
        return;
    }
    phase_ = Phase::StopBit;
    pending_ = scheduler_.at(sampleTime(9), [this] { finish(); });
}

void SerialLine::finish() {
    pending_ = 0;
    // Every sample up to now is already decided: a frame not yet transmitted starts now at the
    // earliest, and its start instant still reads the level before it.
    uint8_t byte = 0;
    for (unsigned k = 1; k <= 8; ++k)
        if (levelAt(sampleTime(k))) byte |= static_cast<uint8_t>(1u << (k - 1));
    bool framingError = !levelAt(scheduler_.now());

    huntFrom_ = scheduler_.now();
    phase_ = Phase::Hunting;
    if (onByte_) onByte_(byte, framingError);
    // The callback may have transmitted on this line (an echo), which hunts by itself.
    if (phase_ == Phase::Hunting) hunt();
}

} // namespace sim
