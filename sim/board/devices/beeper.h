// The beeper and what it has sounded: a timeline of tones in virtual time. The board keeps one
// as the firmware drives the tone generator; the host side rebuilds one from the tone events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "../event.h"
#include "../scheduler.h"

namespace sim {

struct Tone {
    uint32_t hz = 0;
    uint8_t level = 0; // the volume output, 0..255
    bool external = false;
    Time start = 0;
    Time end = TIME_NEVER; // TIME_NEVER while it sounds
    Time length() const { return end - start; }
    bool operator==(const Tone&) const = default;
};

// Tones one after another; a change of frequency, level or speaker while one sounds ends it and
// starts the next at the same moment.
class ToneTimeline {
  public:
    // Keeps at most `limit` tones, dropping the oldest (0: all).
    explicit ToneTimeline(size_t limit = 0) : limit_(limit) {}

    // False when the tone sounding already is exactly this one: nothing changes.
    bool start(Time t, uint32_t hz, uint8_t level, bool external);
    // False when nothing sounds.
    bool stop(Time t);
    // Follows a tone event, or a power-off, which silences the board.
    void follow(const Event& e);

    bool sounding() const { return !tones_.empty() && tones_.back().end == TIME_NEVER; }
    const std::deque<Tone>& tones() const { return tones_; }
    // Tones dropped from the front so far: the index of tones().front() among all tones.
    size_t dropped() const { return dropped_; }

  private:
    size_t limit_;
    size_t dropped_ = 0;
    std::deque<Tone> tones_;
};

// The board's tone output. The HAL tells it what the firmware does and emits the tone events.
class Beeper {
  public:
    // Enough for minutes of the fastest alarm pattern; older tones are forgotten.
    static constexpr size_t KEPT_TONES = 100000;

    // Each returns whether the sound changed (a tone started or ended).
    bool start(Time t, uint32_t hz, bool external);
    bool stop(Time t);
    bool setVolume(Time t, uint8_t level);

    bool sounding() const { return timeline_.sounding(); }
    uint32_t frequency() const { return hz_; }
    uint8_t volume() const { return level_; }
    bool external() const { return external_; }
    const ToneTimeline& timeline() const { return timeline_; }
    const Tone& current() const { return timeline_.tones().back(); } // while sounding

  private:
    uint32_t hz_ = 0;
    uint8_t level_ = 0;
    bool external_ = false;
    ToneTimeline timeline_{KEPT_TONES};
};

} // namespace sim
