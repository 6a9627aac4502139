// The beeper on the running controller: beeps, repeats and alarm patterns as the board's tone
// timeline shows them, the volume and speaker outputs, and the commands with their saving.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "firmware/board/beeper.h"
#include "firmware/board/hal.h"
#include "firmware/common/settings_record.h"
#include "firmware/services/beeper_commands.h"
#include "tests/unit/firmware_rig.h"

namespace {

constexpr sim::Time MS = sim::NS_PER_MS;

// Each test gets a freshly started controller. Firmware functions are called directly or through
// their command handlers, simulated time is then run on, and the result is read from the board's
// timeline, pins and storage.
class BeeperTest : public ::testing::Test {
  protected:
    // Must stay declared before board, whose initialiser calls rig.board(): members are
    // initialised in declaration order.
    test_rig::FirmwareRig rig;
    sim::Board& board = rig.board();

    // A live reference that grows as time runs, so tests that compare before and after keep the
    // size, not the container.
    const std::deque<sim::Tone>& tones() { return board.beeper().timeline().tones(); }
    // Starts what the test sounds half-way between two ticks, as a command in the main loop would.
    void betweenTicks() { board.runUntil((board.now() / MS + 1) * MS + MS / 2); }
    // One byte of the stored settings. The tests read the frequency at 44 and 45 (low byte first),
    // the volume at 48, the ceiling at 49 and the speaker choice at 130.
    uint8_t saved(size_t offset) { return rig.storage().eeprom[offset]; }
    // A length that starts or ends between two ticks, in ms.
    static double ms(sim::Time t) { return double(t) / double(MS); }
};

TEST_F(BeeperTest, TimedBeepEndsAfterItsLengthAndAZeroLengthSilencesAtOnce) {
    // Starting half a millisecond after a tick, the first tick comes 0.5 ms later and the 100th
    // 99.5 ms later, which is the length expected below.
    betweenTicks();
    BeepImmediate(100);
    EXPECT_TRUE(BeepActive());
    rig.idleFor(150);
    ASSERT_EQ(tones().size(), 1u);
    EXPECT_EQ(tones()[0].hz, 2600u);
    EXPECT_NEAR(ms(tones()[0].length()), 99.5, 0.5); // off on the 100th tick
    EXPECT_FALSE(BeepActive());

    BeepImmediate(1000);
    rig.idleFor(10);
    BeepImmediate(0);
    EXPECT_FALSE(BeepActive());
    EXPECT_FALSE(board.beeper().sounding());
    // Runs well past the 1000 ms first asked for, to show that the silenced beep does not come
    // back.
    rig.idleFor(2000);
    EXPECT_EQ(tones().size(), 2u);
}

TEST_F(BeeperTest, ANewBeepReplacesWhatRemainsOfTheRunningOne) {
    betweenTicks();
    BeepImmediate(500);
    rig.idleFor(50);
    // The new length counts from here: 50 ms already sounded plus 29.5 ms to the 30th tick make
    // 79.5 ms. Added lengths would give about 530 ms.
    BeepImmediate(30); // 450 ms were left
    rig.idleFor(600);
    ASSERT_EQ(tones().size(), 1u); // one steady tone, not restarted
    EXPECT_NEAR(ms(tones()[0].length()), 79.5, 0.5);
}

TEST_F(BeeperTest, RepeatingBeepSoundsAndPausesEachPhasePlusOneMillisecond) {
    betweenTicks();
    BeepRepeat(100, 200);
    rig.idleFor(1000);
    ASSERT_GE(tones().size(), 3u);
    // The first tone starts between ticks and the last may still be sounding, so neither has an
    // exact length. The assertion above keeps size() - 1 from wrapping.
    for (size_t i = 1; i < tones().size() - 1; ++i) {
        EXPECT_EQ(tones()[i].length(), 101 * MS) << i;
        EXPECT_EQ(tones()[i].start - tones()[i - 1].end, 201 * MS) << i;
    }
    EXPECT_EQ(rig.run(CmdRepeatBeep, "rb 0 0"), 1u);
    EXPECT_FALSE(board.beeper().sounding());
    size_t count = tones().size();
    rig.idleFor(1000);
    EXPECT_EQ(tones().size(), count);
}

// With no on time there is no phase end to wait for, so the pause of 200 ms is never reached and
// one tone stays open.
TEST_F(BeeperTest, RepeatWithoutOnTimeSoundsSteadily) {
    BeepRepeat(0, 200);
    rig.idleFor(1000);
    ASSERT_EQ(tones().size(), 1u);
    EXPECT_TRUE(board.beeper().sounding());
}

// The tone segments after the pattern's first step: (Hz, length, pause before it), in ms.
struct Segment {
    uint32_t hz;
    sim::Time length;
    sim::Time pauseBefore;
};
struct AlarmCase {
    unsigned type;
    std::vector<Segment> segments;
};

class AlarmPatternTest : public BeeperTest, public ::testing::WithParamInterface<AlarmCase> {};

// tones()[0] is the short lead-in at the beep frequency, so segment i of the case is compared with
// tone i + 1.
TEST_P(AlarmPatternTest, StepsAtItsTicksAndEndsWithTheBeep) {
    const AlarmCase& c = GetParam();
    betweenTicks();
    ASSERT_TRUE(AlarmSet(c.type));
    BeepImmediate(1000);
    rig.idleFor(1100);
    // Asks for one tone beyond those compared, so that the last compared segment has already ended
    // and its length is final.
    ASSERT_GT(tones().size(), c.segments.size() + 1);
    // The beep starts at the beep frequency; the first step comes on the second tick.
    EXPECT_EQ(tones()[0].hz, 2600u);
    EXPECT_NEAR(ms(tones()[1].start - tones()[0].start), 1.5, 0.5);
    for (size_t i = 0; i < c.segments.size(); ++i) {
        const sim::Tone& t = tones()[i + 1];
        EXPECT_EQ(t.hz, c.segments[i].hz) << i;
        EXPECT_EQ(t.length(), c.segments[i].length * MS) << i;
        if (i > 0) {
            EXPECT_EQ(t.start - tones()[i].end, c.segments[i].pauseBefore * MS) << i;
        }
    }
    EXPECT_NEAR(ms(tones().back().end - tones()[0].start), 999.5, 0.5);
    EXPECT_EQ(alarmType, 0u); // the end of the beep ends the pattern

    // A plain beep afterwards is one steady tone.
    size_t count = tones().size();
    BeepImmediate(100);
    rig.idleFor(200);
    ASSERT_EQ(tones().size(), count + 1);
    EXPECT_EQ(tones().back().hz, 2600u);
}

// Type 1 switches one pitch on and off every 16 ms. Types 2 and 3 alternate between two pitches
// without a pause, every 4 ms and every 251 ms.
INSTANTIATE_TEST_SUITE_P(Types, AlarmPatternTest,
                         ::testing::Values(AlarmCase{1, {{3350, 16, 0}, {3350, 16, 16}, {3350, 16, 16}}},
                                           AlarmCase{2, {{3100, 4, 0}, {2600, 4, 0}, {3100, 4, 0}}},
                                           AlarmCase{3, {{2986, 251, 0}, {2600, 251, 0}}}));

TEST_F(BeeperTest, AlarmTypesOutsideTheThreeEndThePatternAndAreRefused) {
    EXPECT_TRUE(AlarmSet(257)); // taken modulo 256
    EXPECT_EQ(alarmType, 1u);
    // The refused command still has an effect: it clears the pattern that the call above selected.
    EXPECT_EQ(rig.run(CmdAlarm, "al 0 500"), 0u);
    EXPECT_EQ(alarmType, 0u);
    EXPECT_EQ(rig.run(CmdAlarm, "al 4 500"), 0u);
    rig.idleFor(100);
    EXPECT_TRUE(tones().empty());
    EXPECT_EQ(rig.run(CmdAlarm, "al 2 50"), 1u);
    rig.idleFor(100);
    EXPECT_GT(tones().size(), 5u);
}

TEST_F(BeeperTest, APatternWithoutABeepMakesNoSound) {
    EXPECT_EQ(rig.run(CmdAlarm, "al 1 0"), 1u);
    rig.idleFor(500);
    EXPECT_TRUE(tones().empty());
    // Nor in the off phases of a repeating beep with a pattern.
    EXPECT_EQ(rig.run(CmdRepeatBeepAlarm, "rb 50 100 2"), 1u);
    rig.idleFor(400);
    // Pattern 2 has no pauses of its own, so tones that touch are its steps and any gap must be an
    // off phase of the repeat, at least 100 ms long. Type 1, with its 16 ms pauses, would not work
    // here.
    for (size_t i = 1; i < tones().size(); ++i)
        if (tones()[i].start != tones()[i - 1].end) {
            EXPECT_GE(tones()[i].start - tones()[i - 1].end, 100 * MS);
        }
    EXPECT_EQ(rig.run(CmdRepeatBeep, "rb 0 0"), 1u); // the two-number form ends the pattern too
    EXPECT_EQ(alarmType, 0u);
}

TEST_F(BeeperTest, VolumeOutputIsTheVolumeUnderTheCeiling) {
    EXPECT_EQ(board.beeper().volume(), 200); // the default volume, full ceiling
    // The ceiling is applied when a volume is set, so changing it alone leaves the output at 200
    // until SetBeepVolume runs.
    BeepMaxSet(128);
    EXPECT_EQ(board.beeper().volume(), 200); // until the next volume
    SetBeepVolume(255);
    EXPECT_EQ(board.beeper().volume(), 128);
    SetBeepVolume(100);
    EXPECT_EQ(board.beeper().volume(), 50); // floor(128 x 100 / 255)
    BeepImmediate(10);
    rig.idleFor(20);
    EXPECT_EQ(tones().back().level, 50);
}

TEST_F(BeeperTest, SpeakerCommandDrivesTheSelectPinAndIsSaved) {
    // The pin is high for the on-board beeper and low for the external speaker, the reverse of the
    // saved byte.
    EXPECT_TRUE(board.gpio().read(HalPin::SpeakerSelect)); // on-board beeper by default
    EXPECT_EQ(rig.reply(CmdSpeaker, "*spkr"), "off\r");
    EXPECT_EQ(rig.run(CmdSpeaker, "*spkr on"), 1u);
    EXPECT_FALSE(board.gpio().read(HalPin::SpeakerSelect));
    EXPECT_EQ(saved(130), 1);
    EXPECT_EQ(rig.reply(CmdSpeaker, "*spkr"), "on\r");
    BeepImmediate(10);
    rig.idleFor(20);
    EXPECT_TRUE(tones().back().external);
    // The argument must follow exactly one space and end with the word: a second space, none at
    // all or a trailing one is refused. The volume command below is looser and takes "bv  +4" and
    // "bv+4".
    for (const char* bad : {"*spkr maybe", "*spkr  on", "*spkron", "*spkr on "})
        EXPECT_EQ(rig.run(CmdSpeaker, bad), 0u) << bad;
    EXPECT_EQ(rig.run(CmdSpeaker, "*spkr off"), 1u);
    EXPECT_TRUE(board.gpio().read(HalPin::SpeakerSelect));
    EXPECT_EQ(saved(130), 0);
}

// One command line with its expected return value, resulting volume and whether it reaches
// storage.
struct VolumeCase {
    const char* line;
    unsigned result;
    uint8_t volume; // after the line, starting from 3
    bool saved;
};

// A sign makes the number relative to the current volume, and the result is held to 0..255: from
// 3, "+300" gives 303 and so 255, "-5" gives -2 and so 0. The "bvs" forms change the volume
// without storing it.
TEST_F(BeeperTest, VolumeCommandForms) {
    const VolumeCase cases[] = {
        {"bv +300", 1, 255, true},
        {"bv -300", 1, 0, true},
        {"bv -5", 1, 0, true},
        {"bv 300", 1, 255, true},
        {"bv 99999999999", 1, 255, true},
        {"bv  +4", 1, 7, true},
        {"bv+4", 1, 7, true},
        {"bv 17", 1, 17, true},
        {"bvs 17", 1, 17, false},
        {"bvs +4", 1, 7, false},
        {"bvs", 0, 3, false},
        {"bv +", 0, 3, false},
        {"bv -x", 0, 3, false},
        {"bv x", 0, 3, false},
        {"bvs -", 0, 3, false},
    };
    for (const VolumeCase& c : cases) {
        SetBeepVolume(3);
        // A marker that no case expects as a volume. It is written after SetBeepVolume, so if it
        // is still there after the line, the command stored nothing.
        rig.storage().eeprom[48] = 0xEE;
        EXPECT_EQ(rig.run(CmdBeepVolume, c.line), c.result) << c.line;
        EXPECT_EQ(GetBeepVolume(), c.volume) << c.line;
        EXPECT_EQ(saved(48), c.saved ? c.volume : 0xEE) << c.line;
    }
    SetBeepVolume(255);
    EXPECT_EQ(rig.reply(CmdBeepVolume, "bv"), "255\r");
}

TEST_F(BeeperTest, FrequencyCommandSetsTheNextToneAndSavesUnlessAsked) {
    EXPECT_EQ(rig.reply(CmdBeepFrequency, "bf"), "2600\r");
    BeepImmediate(500);
    EXPECT_EQ(rig.run(CmdBeepFrequency, "bf 1000"), 1u);
    EXPECT_EQ(saved(44) | saved(45) << 8, 1000);
    EXPECT_EQ(board.beeper().frequency(), 2600u); // the running tone keeps its frequency
    // The running tone is ended first, because a beep during a tone only replaces its remaining
    // time. The next one starts a new tone and takes the 1000 Hz.
    BeepImmediate(0);
    BeepImmediate(10);
    EXPECT_EQ(board.beeper().frequency(), 1000u);
    EXPECT_EQ(rig.run(CmdBeepFrequency, "bfs 1500"), 1u);
    EXPECT_EQ(GetBeepFrequency(), 1500u);
    // Storage still holds the 1000 from "bf" although "bfs" has made 1500 current.
    EXPECT_EQ(saved(44) | saved(45) << 8, 1000);
    EXPECT_EQ(rig.run(CmdBeepFrequency, "bfx"), 0u);
    EXPECT_EQ(rig.run(CmdBeepFrequency, "bfs"), 0u);
    EXPECT_EQ(GetBeepFrequency(), 1500u);
}

// A tone of 0 Hz is still entered in the timeline and timed like any other, so BeepActive() falls
// back to false after its 20 ms.
TEST_F(BeeperTest, FrequencyWithoutATonePlaysNothingAndDoesNotFail) {
    BeepFrequency(0x10000); // lower 16 bits 0
    BeepImmediate(20);
    rig.idleFor(30);
    ASSERT_EQ(tones().size(), 1u);
    EXPECT_EQ(tones()[0].hz, 0u);
    EXPECT_FALSE(BeepActive());
}

TEST_F(BeeperTest, CeilingAndClickLengthCommands) {
    EXPECT_EQ(beepMS, 100u);                        // at start-up
    // 384 - 256 = 128 is what gets stored, and the command word is matched whatever its case.
    EXPECT_EQ(rig.run(CmdBeepMax, "bMaX 384"), 1u); // modulo 256
    EXPECT_EQ(eepromData.beepMax, 128);
    EXPECT_EQ(saved(49), 128);
    // The argument counts tens of milliseconds: 7 gives 70.
    EXPECT_EQ(rig.run(CmdClickLength, "bb 7"), 1u);
    EXPECT_EQ(beepMS, 70u);
    EXPECT_EQ(rig.run(CmdClickLength, "bb 0"), 1u);
    EXPECT_EQ(beepMS, 0u); // no clicks
    EXPECT_EQ(rig.run(CmdClickLength, "bb"), 0u);
}

// "beepw" returns only after its tone has ended, with simulated time running on inside the call,
// while "beep" returns with the tone still sounding. Started anywhere between two ticks, 50 ticks
// take a little over 49 ms at least, hence the lower bound.
TEST_F(BeeperTest, BeepWaitAnswersWhenTheBeepHasEnded) {
    const sim::Time before = board.now();
    EXPECT_EQ(rig.run(CmdBeepWait, "beepw 50"), 1u);
    EXPECT_FALSE(BeepActive());
    EXPECT_GE(board.now() - before, 49 * MS);
    EXPECT_LT(board.now() - before, 52 * MS);
    EXPECT_EQ(rig.run(CmdBeepWait, "beepw 0"), 1u);
    EXPECT_EQ(rig.run(CmdBeep, "beep"), 0u);
    EXPECT_EQ(rig.run(CmdBeep, "beep 20"), 1u);
    EXPECT_TRUE(BeepActive());
}

} // namespace
