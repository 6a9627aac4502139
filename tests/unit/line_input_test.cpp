// Line assembly from the main receive ring, as the main loop sees it: bytes from the host go
// through the simulated UART and the receive interrupt, the test plays the main loop.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "firmware/board/interrupt.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/serial/line_input.h"
#include "firmware/config/port_role_commands.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/serial/transmit.h"
#include "sim/board/board.h"

namespace {

using namespace std::string_literals;

constexpr size_t LINE_CAPACITY = 129; // the main loop's line buffer

class LineInputTest : public ::testing::Test {
  protected:
    sim::Board board{{0, irq_handler}};
    std::string fromController[2]; // what each host has received

    void SetUp() override {
        std::memset(&eepromData, 0xFF, sizeof eepromData);
        fillSettingsDefaults(eepromData);
        eepromData.magic = SETTINGS_MAGIC;
        board.onEvent = [this](const sim::BoardEvent& e) {
            if (e.kind == sim::BoardEvent::Kind::HostReceived) fromController[e.port] += char(e.value);
        };
        interrupt_init();
        ZQ_TimerInit();
        ZQ_COM_Init0();
        ZQ_COM_Init1();
    }

    // The host sends the bytes; runs until they and a few frames more have passed.
    void deliver(const std::string& bytes, unsigned port = 0) {
        board.host(port).send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        runFrames(bytes.size() + 3, port);
    }
    void runFrames(size_t frames, unsigned port = 0) {
        board.runUntil(board.now() + frames * sim::frameTime(board.host(port).baud()));
    }

    // One rxString, as the bytes it produced: a binary command up to its payload's end, text up
    // to its NUL.
    std::string readLine() {
        char buffer[LINE_CAPACITY];
        std::memset(buffer, 0x55, sizeof buffer);
        rxString(buffer, sizeof buffer);
        auto header = static_cast<unsigned char>(buffer[0]);
        if (header > 0x80 && binaryEnable && std::strcmp(buffer, "*SERR") != 0)
            return std::string(buffer, 1 + (header - 0x80));
        return std::string(buffer);
    }

    // The main loop's use: every line it is told is ready.
    std::vector<std::string> readyLines() {
        std::vector<std::string> lines;
        while (isLineAvail() == 1)
            lines.push_back(readLine());
        return lines;
    }

    // Moves the empty ring's head and tail to `offset` by reading filler lines.
    void advanceRingTo(uint32_t offset) {
        rxReset();
        while (offset > 0) {
            uint32_t length = offset > 100 ? 100 : offset;
            deliver(std::string(length - 1, 'f') + "\r", mainUart());
            ASSERT_EQ(readyLines().size(), 1u);
            offset -= length;
        }
        ASSERT_EQ(rxCount, 0u);
    }
};

TEST_F(LineInputTest, AssemblesLinesLikeTheMainLoopExpects) {
    const std::string long127(127, 'a');
    struct Case {
        const char* what;
        std::string sent;
        std::vector<std::string> lines;
        bool binaryOff = false;
    } cases[] = {
        {"CR LF: the LF is dropped at the start of the next line", "abc\r\nxyz\r\n", {"abc\r", "xyz\r"}},
        {"a line feed inside a line is kept", "a\nb\r", {"a\nb\r"}},
        {"backspace removes the last character", "ab\bc\r", {"ac\r"}},
        {"backspace as first character is ignored", "\bxy\r", {"xy\r"}},
        {"127 characters fit", long127 + "\r", {long127 + "\r"}},
        {"128 characters do not; the ring behind is discarded", long127 + "a\rz\r", {"*SERR"}},
        {"backspace frees a character", long127 + "\b\r", {long127.substr(1) + "\r"}},
        {"but gives no capacity back", long127 + "\bb\r", {"*SERR"}},
        {"host XON and XOFF are never stored", "g\x11h\x13i\r", {"ghi\r"}},
        {"binary command at the start of a command", "\x82M\x05", {"\x82M\x05"}},
        {"binary command after a line", "z\r\x82M\x05", {"z\r", "\x82M\x05"}},
        {"header byte inside text is text", "ab\x82M\x05\r", {"ab\x82M\x05\r"}},
        {"0x80 is never a header", "\x80z\r", {"\x80z\r"}},
        {"XON inside a payload is flow control", "\x83Q\x11RS", {"\x83QRS"}},
        {"binary commands switched off", "\x82M\x05\r", {"\x82M\x05\r"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZQ_COM_Init0();
        binaryEnable = c.binaryOff ? 0 : 1;
        deliver(c.sent);
        EXPECT_EQ(readyLines(), c.lines);
    }
}

TEST_F(LineInputTest, ALoneLineFeedWaitsAndACountWithoutBytesIsAnInternalError) {
    deliver("abc\r\n");
    ASSERT_EQ(readyLines(), std::vector<std::string>{"abc\r"});
    EXPECT_EQ(rxCount, 1u); // the LF, waiting for the next line

    rxGotLine = 1; // a count that the ring does not back
    EXPECT_EQ(readLine(), "");
    EXPECT_EQ(rxGotLine, 1u) << "the skipped LF alone does not consume the line";
    EXPECT_EQ(readLine(), "*IERR");
    EXPECT_EQ(rxGotLine, 0u);
    EXPECT_EQ(rxCount, 0u);
}

TEST_F(LineInputTest, OverflowDropsTheByteAndEmptiesTheRing) {
    board.host(0).setFlow(false); // a host that ignores our XOFF
    deliver(std::string(513, 'a'));
    EXPECT_EQ(rxCount, 512u);
    EXPECT_EQ(bufferOverflow, 1);
    xoff = 1;
    EXPECT_EQ(isLineAvail(), 2u);
    EXPECT_EQ(rxCount, 0u);
    EXPECT_EQ(rxGotLine, 0u);
    EXPECT_EQ(bufferOverflow, 0);
    EXPECT_EQ(xoff, 0);
    runFrames(2);
    EXPECT_EQ(fromController[0], "\x13") << "XOFF once; the overflow reply comes before the XON";

    // The emptied ring has room again: the next look releases the host.
    EXPECT_EQ(isLineAvail(), 0u);
    EXPECT_EQ(rxStopped, 0);
    runFrames(2);
    EXPECT_EQ(fromController[0], "\x13\x11");
    deliver("ok\r");
    EXPECT_EQ(readyLines(), std::vector<std::string>{"ok\r"});
}

// A host that honours XOFF and sends a long run without a carriage return must not be held for
// good: once nothing complete is buffered and the run passes the stop level, it is discarded
// with the overflow reply, and the host sends on.
TEST_F(LineInputTest, ARunWithoutCarriageReturnIsDiscardedAndTheHostGoesOn) {
    const std::string run(400, 'y');

    // The main loop looks after every byte, as it does when idle: the run is thrown away at 385
    // bytes, before the host was ever stopped.
    board.host(0).send(reinterpret_cast<const uint8_t*>(run.data()), run.size());
    std::vector<unsigned> answers;
    for (size_t look = 0; look < 840; ++look) {
        board.runUntil(board.now() + sim::frameTime(board.host(0).baud()) / 2);
        unsigned ready = isLineAvail();
        if (ready != 0) answers.push_back(ready);
    }
    EXPECT_EQ(answers, std::vector<unsigned>{2});
    EXPECT_EQ(fromController[0], "");
    EXPECT_TRUE(board.host(0).idle());
    EXPECT_EQ(rxCount, 15u) << "the rest of the run is a new start";

    // The main loop is busy while the run arrives: the host is stopped, then released by the
    // discard, and its last bytes follow.
    ZQ_COM_Init0();
    deliver(run);
    EXPECT_TRUE(board.host(0).heldByXoff());
    EXPECT_EQ(fromController[0], "\x13");
    uint32_t held = rxCount;
    EXPECT_GT(held, 385u);
    EXPECT_EQ(isLineAvail(), 2u);
    EXPECT_EQ(rxCount, 0u);
    EXPECT_EQ(isLineAvail(), 0u);
    deliver("\rok\r");
    runFrames(400 - held);
    EXPECT_FALSE(board.host(0).heldByXoff());
    EXPECT_EQ(fromController[0], "\x13\x11");
    EXPECT_EQ(readyLines(), (std::vector<std::string>{std::string(400 - held, 'y') + "\r", "ok\r"}));
}

// Whatever empties the ring while the host is held also lets it go on: XON follows at the next
// look, with no line needed.
TEST_F(LineInputTest, AResetRingReleasesAHeldHost) {
    std::string lines; // more than the stop level in short lines
    for (int i = 0; i < 134; ++i)
        lines += "su\r";
    struct Case {
        const char* what;
        std::string sent;
        std::function<void()> reset;
    } cases[] = {
        {"*rst", lines, [] { EXPECT_EQ(CmdRxReset(nullptr), 1u); }},
        {"a line refused as too long", std::string(200, 'l') + "\r" + lines,
         [this] {
             ASSERT_EQ(isLineAvail(), 1u);
             EXPECT_EQ(readLine(), "*SERR");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZQ_COM_Init0();
        fromController[0].clear();
        const std::string tail = "end\r";
        board.host(0).send(reinterpret_cast<const uint8_t*>(c.sent.data()), c.sent.size());
        board.host(0).send(reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
        runFrames(c.sent.size() + 10);
        ASSERT_TRUE(board.host(0).heldByXoff());
        c.reset();
        EXPECT_EQ(rxCount, 0u);
        EXPECT_EQ(isLineAvail(), 0u);
        runFrames(c.sent.size() + 10);
        EXPECT_FALSE(board.host(0).heldByXoff());
        EXPECT_EQ(fromController[0], "\x13\x11");
        std::vector<std::string> after = readyLines();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.back(), tail) << "the host's last line arrives";
    }
}

TEST_F(LineInputTest, FlowControlStopsAbove384AndResumesWithALineAndAt128) {
    std::string sent;
    for (char c = 'a'; c < 'a' + 10; ++c)
        sent += std::string(50, c) + "\r"; // 510 bytes
    board.host(0).send(reinterpret_cast<const uint8_t*>(sent.data()), sent.size());
    runFrames(600);
    EXPECT_EQ(fromController[0], "\x13");
    EXPECT_TRUE(board.host(0).heldByXoff());
    EXPECT_GT(rxCount, 385u);
    EXPECT_LT(rxCount, 400u);

    std::vector<std::string> lines;
    bool resumed = false;
    for (int pass = 0; pass < 40 && lines.size() < 10; ++pass) {
        uint32_t before = rxCount;
        bool lineThere = rxGotLine > 0;
        unsigned ready = isLineAvail();
        bool xonNow = rxStopped == 0;
        if (!resumed) {
            EXPECT_EQ(xonNow, lineThere && before <= 128) << "pass " << pass << ", " << before << " buffered";
            resumed = xonNow;
        }
        if (ready == 1)
            lines.push_back(readLine());
        else
            runFrames(60);
    }
    EXPECT_TRUE(resumed);
    runFrames(2);
    EXPECT_EQ(fromController[0], "\x13\x11") << "one XOFF, one XON";
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], sent.substr(51 * i, 51));
}

TEST_F(LineInputTest, FlowControlThresholds) {
    board.host(0).setFlow(false);
    struct Stop {
        size_t bytes;
        bool xoffSent;
    } stops[] = {{385, false}, {386, true}}; // XOFF from the byte that arrives at 385 buffered
    for (const Stop& c : stops) {
        SCOPED_TRACE(c.bytes);
        ZQ_COM_Init0();
        fromController[0].clear();
        deliver(std::string(c.bytes, 's'));
        runFrames(2);
        EXPECT_EQ(fromController[0], c.xoffSent ? "\x13" : "");
        EXPECT_EQ(rxStopped, c.xoffSent ? 1 : 0);
    }

    // With nothing complete buffered, a run is discarded once it holds more than 384 bytes.
    struct Discard {
        size_t bytes;
        unsigned answer;
    } discards[] = {{384, 0}, {385, 2}};
    for (const Discard& c : discards) {
        SCOPED_TRACE(c.bytes);
        ZQ_COM_Init0();
        deliver(std::string(c.bytes, 'd'));
        EXPECT_EQ(isLineAvail(), c.answer);
        EXPECT_EQ(rxCount, c.answer == 2 ? 0u : c.bytes);
    }

    struct Resume {
        size_t buffered; // with one complete line at its start
        bool xonSent;
    } resumes[] = {{128, true}, {129, false}};
    for (const Resume& c : resumes) {
        SCOPED_TRACE(c.buffered);
        ZQ_COM_Init0();
        fromController[0].clear();
        deliver("line\r" + std::string(c.buffered - 5, 'r'));
        rxStopped = 1;
        EXPECT_EQ(isLineAvail(), 1u);
        runFrames(2);
        EXPECT_EQ(fromController[0], c.xonSent ? "\x11" : "");
        EXPECT_EQ(rxStopped, c.xonSent ? 0 : 1);
    }
}

TEST_F(LineInputTest, BinaryCommandWithMoreThanTwoBytesOutstandingIsThrownAway) {
    struct Case {
        std::string sent;
        unsigned result;
        uint32_t left; // bytes buffered afterwards
    } cases[] = {
        {"\x85pq", 3, 0},   // 3 outstanding
        {"\x85pqr", 0, 4},  // 2 outstanding: it may still arrive
        {"\x85pqrs", 0, 5}, // 1 outstanding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.size());
        ZQ_COM_Init0();
        deliver(c.sent);
        EXPECT_EQ(isLineAvail(), c.result);
        EXPECT_EQ(rxCount, c.left);
        EXPECT_EQ(binaryMode, c.result == 3 ? 0u : 6 - c.left);
    }
    deliver("d"); // completes the last case
    EXPECT_EQ(readyLines(), std::vector<std::string>{"\x85pqrsd"});
}

TEST_F(LineInputTest, CheckEscapeFindsEscCrAnywhereWithoutConsuming) {
    struct Case {
        std::string sent;
        int found;
        uint32_t at = 0; // ring offset the bytes start at
    } cases[] = {
        {"abc\r", 0},  {"ab\x1b\r", 1}, {"x\rzz\x1b\rq", 1}, {"\x1bx\r", 0},
        {"\r\x1b", 0}, {"\x1b", 0},     {"\x1b\r", 1, 511}, // the pair straddles the ring's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        ZQ_COM_Init0();
        advanceRingTo(c.at);
        deliver(c.sent);
        uint32_t before = rxCount;
        EXPECT_EQ(checkEscape(), c.found);
        EXPECT_EQ(rxCount, before);
    }
}

TEST_F(LineInputTest, WaitCharWaitsForAByteAndTakesCarriageReturnsAsWell) {
    board.scheduler().after(5 * sim::NS_PER_MS,
                            [this] { board.host(0).send(reinterpret_cast<const uint8_t*>("a\r"), 2); });
    EXPECT_EQ(peekChar(), 0);
    EXPECT_EQ(waitChar(), 'a');
    EXPECT_GT(board.now(), 5 * sim::NS_PER_MS);
    runFrames(3);
    EXPECT_EQ(peekChar(), '\r');
    EXPECT_EQ(rxCount, 1u);
    EXPECT_EQ(waitChar(), '\r');
    EXPECT_EQ(isLineAvail(), 0u) << "no line is left counted once its CR is taken";
}

// Port 0 only: with no line counted, a byte right behind a stored CR is kept as NUL and not
// read as flow control. The CR sits at the ring's last position, so finding it takes the
// wrap-around.
TEST_F(LineInputTest, Port0StoresNulRightAfterAnUncountedCarriageReturn) {
    const std::string sent = "\x84\r\x13YZW"; // header at 510, CR at 511
    advanceRingTo(510);
    deliver(sent);
    EXPECT_EQ(xoff, 0);
    EXPECT_EQ(readyLines(), std::vector<std::string>{"\x84\r\0\0Z"s});
    EXPECT_EQ(rxCount, 1u) << "W follows the completed command";

    makeUart1Main();
    advanceRingTo(510); // now through port 1
    deliver(sent, 1);
    EXPECT_EQ(xoff, 1) << "port 1 reads the XOFF as flow control";
    EXPECT_EQ(readyLines(), std::vector<std::string>{"\x84\rYZW"});
    makeUart0Main();
}

} // namespace
