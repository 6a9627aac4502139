/*
 * Runs probe firmware behind a BoardLink and checks what the host end sees of it: bytes, events,
 * stops, frames, touch areas and line status. Tests power the board, queue bytes with send, and
 * let virtual time pass with run, during which the event callback fills the records that the
 * checks read. The probe echoes plain bytes, while some letters make it act: W restarts it, A
 * aborts it, F and G change the picture, X brings on a hold. Because time is virtual, many checks
 * compare exact times instead of allowing a margin.
 */
#include "sim/host/board_link.h"

#include <gtest/gtest.h>

#include <string>

#include "firmware/board/hal.h"
#include "probe_firmware.h"
#include "sim/board/devices/serial_line.h"

namespace sim {
namespace {

class BoardLinkTest : public ::testing::Test {
  protected:
    BoardLinkTest() : link(probeFirmware()) {
        // Set before a test calls powerOn, so the first PowerOn is recorded too. The text in
        // received is never cleared, so it runs on across restarts.
        link.onEvent = [this](const Event& e) {
            events.push_back(e);
            if (e.kind == EventKind::HostReceived && e.port == 0) received += static_cast<char>(e.value);
        };
    }

    // Runs until `text` has arrived on port 0 (at most one virtual second).
    void runUntilReceived(const std::string& text) {
        // The deadline is absolute and fixed once, so all runs of the loop share the one second
        // instead of getting a second each.
        Time deadline = link.now() + NS_PER_S;
        // A run may stop after part of the text, hence the loop. The search covers everything
        // received since the test began, so text that is already there returns at once without
        // moving the clock.
        while (received.find(text) == std::string::npos && link.now() < deadline)
            link.run(deadline, {STOP_ON_RECEIVE, 0});
        ASSERT_NE(received.find(text), std::string::npos) << "received: " << received;
    }

    size_t count(EventKind kind) const {
        size_t n = 0;
        for (const Event& e : events)
            n += e.kind == kind;
        return n;
    }

    BoardLink link;
    std::vector<Event> events;
    std::string received;
};

TEST_F(BoardLinkTest, EchoesWhatTheHostSends) {
    link.powerOn();
    runUntilReceived("start 1 seen 0\r");
    link.send(0, "abc");
    runUntilReceived("abc");
    EXPECT_EQ(received, "start 1 seen 0\rabc");
    EXPECT_EQ(count(EventKind::PowerOn), 1u);
    // HostSent is reported per byte, so "abc" gives three.
    EXPECT_EQ(count(EventKind::HostSent), 3u);
}

TEST_F(BoardLinkTest, IdleStopComesWhenTheLastByteHasLeftTheHost) {
    link.powerOn();
    runUntilReceived("\r");
    Time sentAt = link.now();
    link.send(0, "hello");
    // Checked before any run: queued bytes alone end the idle state.
    EXPECT_FALSE(link.host(0).idle);
    RunResult r = link.run(link.now() + NS_PER_S, {STOP_ON_IDLE, 0});
    EXPECT_EQ(r.reason, StopReason::Idle);
    EXPECT_EQ(r.port, 0u);
    // The first byte starts at sentAt and the others follow without a gap, so the fifth has left
    // after exactly five frame times.
    EXPECT_EQ(link.now(), sentAt + 5 * frameTime(115200));
    EXPECT_TRUE(link.host(0).idle);
    // Already idle: the run ends where it starts.
    r = link.run(link.now() + NS_PER_S, {STOP_ON_IDLE, 0});
    EXPECT_EQ(r.reason, StopReason::Idle);
    EXPECT_EQ(link.now(), sentAt + 5 * frameTime(115200));
}

TEST_F(BoardLinkTest, RunWithoutConditionsEndsAtItsTime) {
    link.powerOn();
    // The argument is a point on the virtual clock, not a duration. The two agree here because the
    // clock starts at 0.
    RunResult r = link.run(3 * NS_PER_MS);
    EXPECT_EQ(r.reason, StopReason::Time);
    EXPECT_EQ(link.now(), 3 * NS_PER_MS);
}

TEST_F(BoardLinkTest, WatchdogRestartStartsTheFirmwareAfresh) {
    link.powerOn();
    runUntilReceived("start 1 seen 0\r");
    link.send(0, "xyz");
    runUntilReceived("xyz");
    pid_t first = link.pid();
    // 'W' restarts the board; the bytes behind it that had not left the host yet go to the new one.
    link.send(0, "W0123456789");
    // Waits for the tail of the digits, since the first ones may have gone to the old board and
    // been lost with it.
    runUntilReceived("789");
    EXPECT_EQ(count(EventKind::WatchdogRestart), 1u);
    EXPECT_NE(link.pid(), first);
    // Searching from index 1 skips the start text at index 0 and so finds that of the restarted
    // board.
    size_t restartText = received.find("start 1 seen 0\r", 1);
    ASSERT_NE(restartText, std::string::npos) << received;
    EXPECT_EQ(received.substr(0, restartText), "start 1 seen 0\rxyz");
    // A start count that survived the restart would show up as "start 2".
    EXPECT_EQ(received.find("start 2"), std::string::npos);
    // The restart happened at the virtual time the old board reached, not at 0.
    Time restartAt = 0;
    for (const Event& e : events)
        if (e.kind == EventKind::WatchdogRestart) restartAt = e.time;
    EXPECT_GT(restartAt, 0u);
    // A watchdog restart has its own event kind and adds no PowerOn, unlike restart(), which
    // reports a PowerOff and a PowerOn.
    EXPECT_EQ(count(EventKind::PowerOn), 1u);
}

TEST_F(BoardLinkTest, PowerCycleResetsAndKeepsTheClockGoing) {
    link.powerOn();
    link.send(0, "q");
    runUntilReceived("q");
    link.restart();
    Time restartedAt = link.now();
    runUntilReceived("start 1 seen 0\rq"
                     "start 1 seen 0\r");
    EXPECT_GT(restartedAt, 0u);
    EXPECT_EQ(count(EventKind::PowerOff), 1u);
    EXPECT_EQ(count(EventKind::PowerOn), 2u);
}

TEST_F(BoardLinkTest, CrashBecomesAReportNotAHang) {
    link.powerOn();
    runUntilReceived("\r");
    link.send(0, "A");
    try {
        // The abort surfaces as an exception from run. The loop is bounded at 100 steps of 1 ms,
        // so a board that survives fails the test instead of looping forever.
        for (int i = 0; i < 100; ++i)
            link.run(link.now() + NS_PER_MS);
        FAIL() << "the board kept running after abort";
    } catch (const BoardCrashed& e) {
        // Signal 6 is SIGABRT, which abort raises.
        EXPECT_NE(std::string(e.what()).find("killed by signal 6"), std::string::npos) << e.what();
        // Matches the time only up to the point, so the test does not depend on the exact moment
        // of the crash.
        EXPECT_NE(std::string(e.what()).find("it had reached virtual time 0."), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(link.on());
}

TEST_F(BoardLinkTest, FrameIsBlackUntilTheLcdRunsThenShowsTheBuffer) {
    Frame f = link.frame(); // off
    EXPECT_FALSE(f.running);
    link.powerOn();
    runUntilReceived("\r");
    f = link.frame();
    EXPECT_FALSE(f.running);
    EXPECT_EQ(f.at(10, 10), 0);
    link.send(0, "F");
    link.run(link.now() + 2 * NS_PER_MS);
    f = link.frame();
    ASSERT_TRUE(f.running);
    EXPECT_EQ(f.pixels.size(), size_t(HAL_LCD_WIDTH) * HAL_LCD_HEIGHT);
    EXPECT_EQ(f.at(0, 0), 0xF800);
    EXPECT_EQ(f.at(799, 479), 0xF800);
}

TEST_F(BoardLinkTest, AFrameAskedForUnlessUnchangedSkipsThePixelsWhileTheyStay) {
    link.powerOn();
    runUntilReceived("\r");
    link.send(0, "F");
    link.run(link.now() + 2 * NS_PER_MS);
    Frame f = link.frame(true);
    ASSERT_TRUE(f.running);
    EXPECT_FALSE(f.unchanged);
    EXPECT_EQ(f.at(5, 5), 0xF800);
    // No run lies between the two calls, so the picture cannot have changed.
    f = link.frame(true);
    EXPECT_TRUE(f.running && f.unchanged);
    EXPECT_TRUE(f.pixels.empty());
    EXPECT_TRUE(f.panel == link.frame().panel); // the panel's view comes along either way
    link.send(0, "G");
    link.run(link.now() + 2 * NS_PER_MS);
    f = link.frame(true);
    EXPECT_FALSE(f.unchanged);
    EXPECT_EQ(f.at(5, 5), 0x07E0);
    // A fresh board process knows nothing of what was sent before: its first frame is whole.
    link.restart();
    runUntilReceived("\r");
    link.send(0, "F");
    link.run(link.now() + 2 * NS_PER_MS);
    EXPECT_FALSE(link.frame(true).unchanged);
}

// The two areas differ in every field and include a negative coordinate and 255, so a swapped
// field, a lost sign or a narrowed value breaks the comparison.
std::vector<TouchArea> someAreas() {
    return {TouchArea{TouchAreaKind::Button, 3, 0, false, 10, 20, 110, 70},
            TouchArea{TouchAreaKind::Knob, 255, 7, true, -5, 0, 799, 479}};
}

TEST(BoardLinkAreas, TheFirmwaresTouchAreasCrossToTheHostSide) {
    Firmware withAreas = probeFirmware();
    withAreas.touchAreas = someAreas;
    BoardLink link(withAreas);
    EXPECT_TRUE(link.touchAreas().empty()); // off
    link.powerOn();
    EXPECT_EQ(link.touchAreas(), someAreas());
    BoardLink without(probeFirmware());
    without.powerOn();
    EXPECT_TRUE(without.touchAreas().empty());
}

TEST_F(BoardLinkTest, HoldChangesStopTheRunAndShowInTheStatus) {
    link.powerOn();
    runUntilReceived("\r");
    link.send(0, "Xabc");
    RunResult r = link.run(link.now() + NS_PER_S, {STOP_ON_HOLD_CHANGE, 0});
    EXPECT_EQ(r.reason, StopReason::HoldChanged);
    ASSERT_TRUE(link.host(0).held);
    // The run ends at the very moment of the change, so the clock and heldSince agree exactly.
    EXPECT_EQ(link.host(0).heldSince, link.now());
    // The hold keeps "abc" back on the host, so the port still has work.
    EXPECT_FALSE(link.host(0).idle);
    Time heldAt = link.now();
    r = link.run(link.now() + NS_PER_S, {STOP_ON_HOLD_CHANGE, 0});
    EXPECT_EQ(r.reason, StopReason::HoldChanged);
    EXPECT_FALSE(link.host(0).held);
    EXPECT_GE(link.now(), heldAt + 9 * NS_PER_MS);
    // Waits for 'c', the last byte sent; 'a' would already match in "start".
    runUntilReceived("c");
    // 0x13 and 0x11 are XOFF and XON. They show up in received like other bytes, and the hold must
    // come before the release.
    size_t xoff = received.find('\x13');
    size_t xon = received.find('\x11');
    ASSERT_NE(xoff, std::string::npos);
    EXPECT_NE(xon, std::string::npos);
    EXPECT_LT(xoff, xon);
}

// A port that starts listening late: what a host end that waits for the listener sends before
// then goes out the moment the port listens; a host end that does not wait loses it.
class LateListenerTest : public BoardLinkTest {
  protected:
    // Must match the 5 ms set in the constructor below.
    static constexpr Time LISTENS_AT = 5 * NS_PER_MS;
    LateListenerTest() { probe::listenAfterMs = 5; }
    // The delay is a global of the probe, so it is put back for the tests that follow in the same
    // process.
    ~LateListenerTest() override { probe::listenAfterMs = 0; }

    void waitForListener(bool wait) {
        // Changes one field of the current settings, so the others stay as they were.
        HostSettings h = link.settings(0);
        h.waitForListener = wait;
        link.configure(0, h);
    }
    std::vector<Time> sentTimes() const {
        std::vector<Time> times;
        for (const Event& e : events)
            if (e.kind == EventKind::HostSent && e.port == 0) times.push_back(e.time);
        return times;
    }
};

TEST_F(LateListenerTest, KeptInputGoesOutWhenThePortListens) {
    waitForListener(true);
    link.powerOn();
    link.send(0, "abc");
    link.run(2 * NS_PER_MS);
    EXPECT_FALSE(link.host(0).listening);
    EXPECT_FALSE(link.host(0).idle);
    EXPECT_EQ(link.host(0).unsent, 3u);
    EXPECT_TRUE(sentTimes().empty());
    runUntilReceived("abc");
    EXPECT_EQ(received, "start 1 seen 0\rabc");
    EXPECT_TRUE(link.host(0).listening);
    std::vector<Time> sent = sentTimes();
    ASSERT_EQ(sent.size(), 3u);
    ASSERT_GE(sent[0], LISTENS_AT);
    // From the first byte to the third is two frame times, so the kept bytes leave back to back.
    EXPECT_EQ(sent[2] - sent[0], 2 * frameTime(115200));
    // The same start again, stopped just before that first byte: the port did not listen yet, so
    // the bytes went out at the moment it began to, not at the end of some run.
    BoardLink again(probeFirmware());
    HostSettings h = again.settings(0);
    h.waitForListener = true;
    again.configure(0, h);
    again.powerOn();
    again.send(0, "abc");
    // Relies on both links reaching the same virtual times: one nanosecond before the first byte
    // left, this one must still hold all three.
    again.run(sent[0] - 1);
    EXPECT_FALSE(again.host(0).listening);
    EXPECT_EQ(again.host(0).unsent, 3u);
}

TEST_F(LateListenerTest, InputNotKeptIsLostBeforeThePortListens) {
    link.powerOn();
    link.send(0, "abc");
    link.run(20 * NS_PER_MS);
    EXPECT_TRUE(link.host(0).listening);
    EXPECT_LT(sentTimes().at(0), LISTENS_AT);
    // Looks for "ab", because a lone 'a' also occurs in the start text.
    EXPECT_EQ(received.find("ab"), std::string::npos) << received;
}

TEST_F(LateListenerTest, InputKeptAcrossAWatchdogRestartWaitsForTheNewStart) {
    waitForListener(true);
    link.powerOn();
    link.send(0, "W0123456789");
    runUntilReceived("789");
    Time restartAt = 0;
    for (const Event& e : events)
        if (e.kind == EventKind::WatchdogRestart) restartAt = e.time;
    ASSERT_GT(restartAt, 0u);
    // What had not left the host end when the board restarted waits for the new start to listen,
    // and all of it reaches the firmware.
    std::string after;
    for (const Event& e : events)
        if (e.kind == EventKind::HostSent && e.time >= restartAt) {
            // The listening delay counts anew from the restart, not from the first power-on.
            EXPECT_GE(e.time, restartAt + LISTENS_AT);
            after += static_cast<char>(e.value);
        }
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(received.ends_with("start 1 seen 0\r" + after)) << received;
}

TEST_F(LateListenerTest, InputKeptGoesOutWhenTheHostEndStopsWaiting) {
    waitForListener(true);
    link.powerOn();
    link.send(0, "abc");
    link.run(NS_PER_MS);
    waitForListener(false);
    link.run(2 * NS_PER_MS);
    EXPECT_TRUE(link.host(0).idle);
    ASSERT_EQ(sentTimes().size(), 3u);
    // The bytes leave at the time of the settings change, 1 ms, although the port listens only
    // from 5 ms.
    EXPECT_EQ(sentTimes()[0], NS_PER_MS);
}

} // namespace
} // namespace sim
