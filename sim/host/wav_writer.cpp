#include "wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sim {

namespace {

void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const char* four) {
    out.insert(out.end(), four, four + 4);
}

} // namespace

std::vector<int16_t> renderTones(const std::deque<Tone>& tones, Time end, unsigned rate) {
    const auto sampleTime = [rate](uint64_t n) { return n * NS_PER_S / rate; };
    const auto count = static_cast<size_t>(end * rate / NS_PER_S);
    std::vector<int16_t> samples(count, 0);
    for (const Tone& t : tones) {
        if (t.hz == 0 || t.level == 0) continue; // no tone on a frequency of 0
        const Time until = std::min(t.end, end);
        const auto amplitude = static_cast<int16_t>(WAV_FULL_LEVEL * t.level / 255);
        // The first sample at or after the tone's start, up to the last one before its end.
        size_t n = static_cast<size_t>((t.start * rate + NS_PER_S - 1) / NS_PER_S);
        for (; n < count && sampleTime(n) < until; ++n) {
            // Whole seconds hold whole cycles, so the half-cycle within the second decides.
            const uint64_t inSecond = (sampleTime(n) - t.start) % NS_PER_S;
            const bool high = (inSecond * 2 * t.hz / NS_PER_S) % 2 == 0;
            samples[n] = high ? amplitude : static_cast<int16_t>(-amplitude);
        }
    }
    return samples;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, unsigned rate,
              std::string& error) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    putText(bytes, "RIFF");
    putLe(bytes, 36 + dataBytes, 4);
    putText(bytes, "WAVE");
    putText(bytes, "fmt ");
    putLe(bytes, 16, 4);       // the format block's size
    putLe(bytes, 1, 2);        // PCM
    putLe(bytes, 1, 2);        // mono
    putLe(bytes, rate, 4);     // samples per second
    putLe(bytes, rate * 2, 4); // bytes per second
    putLe(bytes, 2, 2);        // bytes per sample
    putLe(bytes, 16, 2);       // bits per sample
    putText(bytes, "data");
    putLe(bytes, dataBytes, 4);
    for (int16_t s : samples)
        putLe(bytes, static_cast<uint16_t>(s), 2);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

} // namespace sim
