/*
 * Only the newest tone can be open, its end still TIME_NEVER; Beeper remembers frequency, level
 * and speaker, so a change of one restarts the tone with the others.
 */
#include "beeper.h"

namespace sim {

bool ToneTimeline::start(Time t, uint32_t hz, uint8_t level, bool external) {
    if (sounding()) {
        const Tone& now = tones_.back();
        if (now.hz == hz && now.level == level && now.external == external) return false;
        // Changing twice at the same t leaves a tone of length 0 in the timeline.
        tones_.back().end = t;
    }
    tones_.push_back(Tone{hz, level, external, t, TIME_NEVER});
    if (limit_ != 0 && tones_.size() > limit_) {
        // With a limit of 2, the third tone pushes out the first, never the one just added.
        tones_.pop_front();
        ++dropped_;
    }
    return true;
}

bool ToneTimeline::stop(Time t) {
    if (!sounding()) return false;
    tones_.back().end = t;
    return true;
}

void ToneTimeline::follow(const Event& e) {
    switch (e.kind) {
    case EventKind::ToneOn: start(e.time, e.hz, e.value, e.port != 0); break;
    case EventKind::ToneOff:
    case EventKind::PowerOff:
    case EventKind::WatchdogRestart: stop(e.time); break;
    default: break;
    }
}

bool Beeper::start(Time t, uint32_t hz, bool external) {
    hz_ = hz;
    external_ = external;
    return timeline_.start(t, hz, level_, external);
}

bool Beeper::stop(Time t) {
    return timeline_.stop(t);
}

bool Beeper::setVolume(Time t, uint8_t level) {
    // Kept even in silence, for the next start to use.
    level_ = level;
    return sounding() && timeline_.start(t, hz_, level_, external_);
}

} // namespace sim
