// The beeper model's timeline of tones, and the WAV file made from one.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/board/devices/beeper.h"
#include "sim/host/wav_writer.h"

namespace {

using sim::Event;
using sim::EventKind;
using sim::Tone;
// Simulated time counts nanoseconds, so 10 * MS reads as ten milliseconds. The tests pass times in
// directly and no clock runs.
constexpr sim::Time MS = sim::NS_PER_MS;

// start, stop and setVolume return true just when the sound changes. Each change while sounding
// closes the open tone and opens the next at the same instant, so the pitch change at 14 ms, the
// level change at 15 ms and the output change at 16 ms leave four tones without gaps.
TEST(ToneTimeline, AChangeEndsTheToneAndTheSameToneAgainChangesNothing) {
    sim::Beeper b;
    b.setVolume(0, 200);
    EXPECT_TRUE(b.start(10 * MS, 2600, false));
    EXPECT_FALSE(b.start(12 * MS, 2600, false)); // already sounding
    EXPECT_TRUE(b.start(14 * MS, 3100, false));
    EXPECT_TRUE(b.setVolume(15 * MS, 100));
    EXPECT_TRUE(b.start(16 * MS, 3100, true));
    EXPECT_TRUE(b.stop(20 * MS));
    EXPECT_FALSE(b.stop(21 * MS));
    EXPECT_FALSE(b.setVolume(22 * MS, 50)); // silent: only the level for the next tone
    std::vector<Tone> want = {{2600, 200, false, 10 * MS, 14 * MS},
                              {3100, 200, false, 14 * MS, 15 * MS},
                              {3100, 100, false, 15 * MS, 16 * MS},
                              {3100, 100, true, 16 * MS, 20 * MS}};
    const auto& tones = b.timeline().tones();
    EXPECT_EQ(std::vector<Tone>(tones.begin(), tones.end()), want);
}

// For ToneOn the three values after the kind are the external flag, the level and the frequency:
// 1, 80, 1000 becomes Tone{1000, 80, true}. An unrelated event such as HostSent leaves the open
// tone alone, and PowerOff closes it just as ToneOff would.
TEST(ToneTimeline, FollowsToneEventsAndFallsSilentAtPowerOff) {
    sim::ToneTimeline t;
    t.follow(Event{1 * MS, EventKind::ToneOn, 1, 80, 1000});
    t.follow(Event{2 * MS, EventKind::HostSent, 0, 'x'});
    t.follow(Event{3 * MS, EventKind::ToneOn, 0, 80, 2000});
    t.follow(Event{5 * MS, EventKind::PowerOff, 0, 0});
    t.follow(Event{6 * MS, EventKind::ToneOff, 0, 0}); // nothing left to end
    ASSERT_EQ(t.tones().size(), 2u);
    EXPECT_EQ(t.tones()[0], (Tone{1000, 80, true, 1 * MS, 3 * MS}));
    EXPECT_EQ(t.tones()[1], (Tone{2000, 80, false, 3 * MS, 5 * MS}));
    EXPECT_FALSE(t.sounding());
}

// Five starts against a limit of two drop 1000, 1001 and 1002 Hz. The tone still sounding counts
// towards the limit, so 1003 Hz, ended by the fifth start at 4 ms, and the open 1004 Hz remain.
TEST(ToneTimeline, KeepsOnlyTheNewestTonesWithinItsLimit) {
    sim::ToneTimeline t(2);
    for (uint32_t i = 0; i < 5; ++i)
        t.start(i * MS, 1000 + i, 1, false);
    ASSERT_EQ(t.tones().size(), 2u);
    EXPECT_EQ(t.dropped(), 3u);
    EXPECT_EQ(t.tones()[0].hz, 1003u);
    EXPECT_EQ(t.tones()[0].end, 4 * MS);
}

TEST(WavWriter, SquareWaveAtTheToneFrequencyScaledByLevelWithSilenceAround) {
    // 1000 Hz at 16 kHz: 8 samples up, 8 down; 5 ms of silence, 10 ms of tone, then silence.
    std::deque<Tone> tones = {{1000, 255, false, 5 * MS, 15 * MS},
                              {500, 51, false, 20 * MS, sim::TIME_NEVER}};
    // 30 ms at 16000 samples a second is 480 samples. The tones start at samples 80 (5 ms) and 320
    // (20 ms), and each wave begins with its high half there.
    std::vector<int16_t> s = sim::renderTones(tones, 30 * MS, 16000);
    ASSERT_EQ(s.size(), 480u);
    for (size_t n = 0; n < 80; ++n)
        EXPECT_EQ(s[n], 0) << n;
    for (size_t n = 80; n < 240; ++n)
        EXPECT_EQ(s[n], ((n - 80) / 8) % 2 == 0 ? sim::WAV_FULL_LEVEL : -sim::WAV_FULL_LEVEL) << n;
    for (size_t n = 240; n < 320; ++n)
        EXPECT_EQ(s[n], 0) << n;
    // A tone still sounding lasts to the end, at a fifth of the amplitude.
    const int16_t fifth = sim::WAV_FULL_LEVEL / 5;
    // 500 Hz takes 32 samples a period, 16 up and 16 down, and level 51 of 255 gives the fifth.
    // The end TIME_NEVER is cut to the requested 30 ms.
    for (size_t n = 320; n < 480; ++n)
        EXPECT_EQ(s[n], ((n - 320) / 16) % 2 == 0 ? fifth : -fifth) << n;
}

// A frequency of 0 has no period to divide into halves, yet the samples must still be there: 10 ms
// at 8000 a second gives 80 zeros.
TEST(WavWriter, ToneWithoutFrequencyIsSilence) {
    std::deque<Tone> tones = {{0, 255, false, 0, 10 * MS}};
    std::vector<int16_t> s = sim::renderTones(tones, 10 * MS, 8000);
    EXPECT_EQ(s, std::vector<int16_t>(80, 0));
}

// Multi-byte fields are little-endian. Three samples make 6 data bytes, so the RIFF size is 36 + 6
// = 42, and the byte rate is 16000 x 2 = 32000, written 00 7D 00 00.
TEST(WavWriter, WritesAMono16BitPcmFile) {
    std::string path = ::testing::TempDir() + "beeper_model_test.wav";
    std::string error;
    ASSERT_TRUE(sim::writeWav(path, {1, -2, 0x1234}, 16000, error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the comparison, so a mismatch leaves no file behind.
    std::remove(path.c_str());
    const std::vector<uint8_t> want = {'R', 'I', 'F',  'F',  42, 0, 0, 0,    'W',  'A',  'V', 'E',  'f',
                                       'm', 't', ' ',  16,   0,  0, 0, 1,    0,    1,    0,   0x80, 0x3E,
                                       0,   0,   0x00, 0x7D, 0,  0, 2, 0,    16,   0,    'd', 'a',  't',
                                       'a', 6,   0,    0,    0,  1, 0, 0xFE, 0xFF, 0x34, 0x12};
    EXPECT_EQ(bytes, want);
    EXPECT_FALSE(sim::writeWav("/nonexistent-folder/x.wav", {}, 16000, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

} // namespace
