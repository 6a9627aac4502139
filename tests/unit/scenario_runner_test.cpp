/*
 * Runs small scripts through parseScript() and Runner against a simulated board with the probe
 * firmware, and checks the returned code, the printed text, the simulated clock and the event log.
 * In the fixture, run() replaces `output`, while the board link and the log last for the whole
 * test, so a second run() goes on from the state the first one left. A code of 0 means that the
 * script held, 1 that one of its lines did not.
 */
#include "sim/host/scenario/runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "probe_firmware.h"
#include "sim/host/wire_log.h"

namespace sim::scenario {
namespace {

// Runs scripts against the probe firmware (see probe_firmware.h), keeping what the runner
// printed and every log line.
class ScenarioRunnerTest : public ::testing::Test {
  protected:
    ScenarioRunnerTest() {
        link.onEvent = [this](const Event& e) {
            std::string line = WireLog::line(e);
            if (!line.empty()) log.push_back(line);
        };
    }

    int run(const char* script) {
        std::vector<Command> commands;
        ParseError error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // an int.
        EXPECT_TRUE(parseScript(script, commands, error)) << error.problem;
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        int code;
        {
            Runner runner(link, "t.scn", out);
            code = runner.run(commands);
        }
        // Closing the stream is what brings buffer and size up to date, so the copy comes after
        // it, and the Runner that prints to the stream has ended by then. The memory comes from
        // malloc and is freed here.
        std::fclose(out);
        output.assign(buffer, size);
        std::free(buffer);
        return code;
    }

    BoardLink link{probeFirmware()};
    std::string output;
    std::vector<std::string> log;
};

TEST_F(ScenarioRunnerTest, ExpectationsThatHoldPassQuietly) {
    EXPECT_EQ(run("expect \"start 1 seen 0\\r\"\n"
                  "send \"abc\"\n"
                  "expect \"a\"\n"
                  "expect \"bc\" 1\n"
                  "expect-silence 20\n"
                  "wait 5\n"),
              0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(log.front(), "     0.000000000 power on");
}

TEST_F(ScenarioRunnerTest, MatchedTextIsConsumed) {
    EXPECT_EQ(run("expect \"start 1\"\n"
                  "expect \"start 1\" 50\n"),
              1);
    EXPECT_EQ(output, "t.scn:2: expect \"start 1\" 50\n"
                      "  expected \"start 1\" on port 0 within 50 ms\n"
                      "  port 0 had sent \" seen 0\\r\" since the previous match\n");
}

TEST_F(ScenarioRunnerTest, ExpectGivesUpAfterItsTime) {
    EXPECT_EQ(run("expect \"never\" 250\n"), 1);
    // The clock is simulated, so it can be compared exactly: it starts at 0 and stands at 250 ms
    // when the expect gives up.
    EXPECT_EQ(link.now(), 250 * NS_PER_MS);
    EXPECT_NE(output.find("port 0 had sent \"start 1 seen 0\\r\""), std::string::npos) << output;
}

TEST_F(ScenarioRunnerTest, SilenceBrokenShowsWhatArrived) {
    // The \r ends the start text, so matching it leaves nothing pending that could count as a
    // broken silence.
    EXPECT_EQ(run("expect \"\\r\"\n"
                  "send \"q\"\n"
                  "expect-silence 5\n"),
              1);
    EXPECT_EQ(output, "t.scn:3: expect-silence 5\n"
                      "  expected silence on port 0 for 5 ms\n"
                      "  port 0 sent \"q\"\n");
}

TEST_F(ScenarioRunnerTest, SendWaitsOutAShortXoffAndGivesUpOnALongOne) {
    // 'X' is answered with XOFF, but the 'a' still gets through and is echoed before the XON. The
    // port therefore sends \x13, a, \x11, bcdef, and the expected text leaves out the a. 'Z' is
    // never followed by an XON, so the digits wait until the runner gives up after 60 s of
    // simulated time.
    EXPECT_EQ(run("expect \"\\r\"\n"
                  "send \"X\"\n"
                  "send \"abcdef\"\n"
                  "expect \"\\x11bcdef\" 20\n"
                  "send \"Z\"\n"
                  "send \"0123456789\"\n"),
              1);
    // rfind() with position 0 tests for a prefix; what follows the semicolon is left open.
    EXPECT_EQ(output.rfind("t.scn:6: send \"0123456789\"\n"
                           "  send: the controller has held the host with XOFF for 60 s; ",
                           0),
              0u)
        << output;
    EXPECT_GE(link.now(), Runner::XOFF_PATIENCE);
}

TEST_F(ScenarioRunnerTest, XonXoffAreTextLikeEverythingElse) {
    EXPECT_EQ(run("expect \"\\r\"\n"
                  "send \"X\"\n"
                  "expect \"\\x13\"\n"
                  "expect \"\\x11\" 20\n"
                  "flow off\n"
                  "send \"X\"\n"
                  "expect \"\\x13\"\n"
                  "expect \"\\x11\" 20\n"),
              0)
        << output;
}

TEST_F(ScenarioRunnerTest, CommandsWithoutADeviceModelFailOnOneLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"card insert x.img\n", "t.scn:1: card: the board has no SD card model yet\n"},
        {"card remove\n", "t.scn:1: card: the board has no SD card model yet\n"},
    };
    for (const auto& [script, message] : cases) {
        // ERROR keeps these apart from a failed expectation, and the message is the whole output,
        // without the script line repeated.
        EXPECT_EQ(run(script), Runner::ERROR) << script;
        EXPECT_EQ(output, message);
    }
}

TEST_F(ScenarioRunnerTest, AScreenshotThatCannotBeWrittenIsNotAFailedExpectation) {
    EXPECT_EQ(run("wait 1\nscreenshot /nonexistent-folder/a.png\nwait 1\n"), Runner::ERROR);
    EXPECT_EQ(output.rfind("t.scn:2: screenshot: ", 0), 0u) << output;
}

TEST_F(ScenarioRunnerTest, ACrashFailsTheLineItHappenedIn) {
    EXPECT_EQ(run("expect \"\\r\"\n"
                  "send \"A\"\n"
                  "wait 10\n"),
              Runner::CRASHED);
    EXPECT_EQ(
        output.rfind("t.scn:2: the board crashed: the board process was killed by signal 6 (Aborted)", 0), 0u)
        << output;
    EXPECT_FALSE(link.on());
}

TEST_F(ScenarioRunnerTest, PixelsMatchEveryColourWithTheirFiveSixFiveForm) {
    // Colours are cut to 5, 6 and 5 bits before they are compared: 070307 gives 7 >> 3, 3 >> 2 and
    // 7 >> 3, all 0, so it equals black. FF0400 further down has green 4 >> 2 = 1, which makes
    // F820 and no longer matches F800.
    EXPECT_EQ(run("expect-pixel 0 0 070307\n" // black
                  "expect-pixel 0 0 FF0000\n"),
              1);
    EXPECT_EQ(output, "t.scn:2: expect-pixel 0 0 FF0000\n"
                      "  expected pixel (0, 0) to be FF0000 (565 value F800)\n"
                      "  it is 000000 (the LCD controller has not been started)\n");
    EXPECT_EQ(run("send \"F\"\n"
                  "wait 30\n"
                  "expect-pixel 5 5 F80000\n" // as the firmware reads it out
                  "expect-pixel 5 5 FF0000\n" // as a screenshot shows it
                  "expect-pixel 5 5 FF0307\n"
                  "expect-pixel 5 5 FF0400\n"),
              1);
    EXPECT_EQ(output, "t.scn:6: expect-pixel 5 5 FF0400\n"
                      "  expected pixel (5, 5) to be FF0400 (565 value F820)\n"
                      "  it is F80000 (565 value F800)\n");
}

TEST_F(ScenarioRunnerTest, RestartStartsTheFirmwareAfreshAndTimeGoesOn) {
    EXPECT_EQ(run("expect \"start 1 seen 0\\r\"\n"
                  "send \"xy\"\n"
                  "expect \"xy\"\n"
                  "restart\n"
                  "expect \"start 1 seen 0\\r\"\n"),
              0)
        << output;
    std::vector<std::string> power;
    // The time takes 16 characters and a space follows, so the event text starts at 17. A restart
    // shows up as a power off and a power on.
    for (const std::string& line : log)
        if (line.find("power") != std::string::npos) power.push_back(line.substr(17));
    EXPECT_EQ(power, (std::vector<std::string>{"power on", "power off", "power on"}));
    EXPECT_GT(link.now(), 0u);
}

TEST(ScenarioRunner, TheSameScriptGivesTheSameLog) {
    const char* script = "expect \"\\r\"\n"
                         "send \"L12\"\n"
                         "wait 3\n"
                         "send \"W\"\n"
                         "expect \"start 1 seen 0\\r\"\n"
                         "send \"X345\"\n"
                         "expect \"5\"\n";
    auto logOf = [script] {
        BoardLink board{probeFirmware()};
        std::vector<std::string> lines;
        board.onEvent = [&lines](const Event& e) {
            std::string line = WireLog::line(e);
            if (!line.empty()) lines.push_back(line);
        };
        std::vector<Command> commands;
        ParseError error;
        EXPECT_TRUE(parseScript(script, commands, error));
        {
            Runner runner(board, "t.scn", stderr);
            EXPECT_EQ(runner.run(commands), 0);
        }
        // Switched off while `lines` still exists, since the callback writes into it by reference.
        board.powerOff();
        return lines;
    };
    std::vector<std::string> first = logOf();
    EXPECT_EQ(logOf(), first);
    // Equal logs prove little if nothing happened, so this checks that the log holds the watchdog
    // restart caused by 'W' and the LED lit by 'L'.
    bool restarted = false, lit = false;
    for (const std::string& line : first) {
        restarted = restarted || line.find("watchdog restart") != std::string::npos;
        lit = lit || line.find("led user on") != std::string::npos;
    }
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(lit);
}

} // namespace
} // namespace sim::scenario
