// The sound of a tone timeline as a WAV file (--audio): mono 16-bit PCM, a square wave at each
// tone's frequency with an amplitude that follows its volume level, silence between tones.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim/board/devices/beeper.h"

namespace sim {

constexpr unsigned WAV_RATE = 16000;
constexpr int16_t WAV_FULL_LEVEL = 16000; // the amplitude at volume level 255

// The samples from virtual time 0 to `end`; a tone still sounding lasts until `end`.
std::vector<int16_t> renderTones(const std::deque<Tone>& tones, Time end, unsigned rate = WAV_RATE);
// False (with `error` set) when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, unsigned rate,
              std::string& error);

} // namespace sim
