// Line assembly from the main receive ring, as the main loop sees it: bytes from the host go
// through the simulated UART and the receive interrupt, the test plays the main loop.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "firmware/config/port_role_commands.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/serial/transmit.h"
#include "tests/unit/firmware_rig.h"

namespace {

using namespace std::string_literals;

constexpr size_t LINE_CAPACITY = 129; // the main loop's line buffer

// The controller brought up as far as its open ports, on the default settings of a blank
// EEPROM; what each host receives is collected.
class LineInputTest : public ::testing::Test {
  protected:
    std::string fromController[2]; // what each host has received
    test_rig::FirmwareRig rig{{.through = StartupStep::Ports, .alsoSee = [this](const sim::Event& e) {
                                   if (e.kind == sim::EventKind::HostReceived)
                                       fromController[e.port] += char(e.value);
                               }}};
    sim::Board& board = rig.board();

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

// The same controller, for a table whose every row starts on one just brought up.
template <class Row> class LineInputRows : public LineInputTest, public ::testing::WithParamInterface<Row> {};

// A row's name, for the test's name: its letters and digits.
template <class Row> std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

struct Assembly {
    const char* name;
    const char* what;
    std::string sent;
    std::vector<std::string> lines;
    bool binaryOff = false;
};
using LineAssembly = LineInputRows<Assembly>;

TEST_P(LineAssembly, AsTheMainLoopExpects) {
    const Assembly& c = GetParam();
    SCOPED_TRACE(c.what);
    binaryEnable = c.binaryOff ? 0 : 1;
    deliver(c.sent);
    EXPECT_EQ(readyLines(), c.lines);
}

const std::string long127(127, 'a');
INSTANTIATE_TEST_SUITE_P(
    Lines, LineAssembly,
    ::testing::Values(
        Assembly{"CrLf",
                 "CR LF: the LF is dropped at the start of the next line",
                 "abc\r\nxyz\r\n",
                 {"abc\r", "xyz\r"}},
        Assembly{"LineFeedInside", "a line feed inside a line is kept", "a\nb\r", {"a\nb\r"}},
        Assembly{"Backspace", "backspace removes the last character", "ab\bc\r", {"ac\r"}},
        Assembly{"BackspaceFirst", "backspace as first character is ignored", "\bxy\r", {"xy\r"}},
        Assembly{"Fits127", "127 characters fit", long127 + "\r", {long127 + "\r"}},
        Assembly{"TooLong128",
                 "128 characters do not; the ring behind is discarded",
                 long127 + "a\rz\r",
                 {"*SERR"}},
        Assembly{
            "BackspaceFrees", "backspace frees a character", long127 + "\b\r", {long127.substr(1) + "\r"}},
        Assembly{"BackspaceNoCapacity", "but gives no capacity back", long127 + "\bb\r", {"*SERR"}},
        Assembly{"HostFlowControl", "host XON and XOFF are never stored", "g\x11h\x13i\r", {"ghi\r"}},
        Assembly{"BinaryAtStart", "binary command at the start of a command", "\x82M\x05", {"\x82M\x05"}},
        Assembly{"BinaryAfterLine", "binary command after a line", "z\r\x82M\x05", {"z\r", "\x82M\x05"}},
        Assembly{"HeaderInText", "header byte inside text is text", "ab\x82M\x05\r", {"ab\x82M\x05\r"}},
        Assembly{"X80NeverHeader", "0x80 is never a header", "\x80z\r", {"\x80z\r"}},
        Assembly{"XonInPayload", "XON inside a payload is flow control", "\x83Q\x11RS", {"\x83QRS"}},
        Assembly{"BinaryOff", "binary commands switched off", "\x82M\x05\r", {"\x82M\x05\r"}, true}),
    rowName<Assembly>);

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
const std::string longRun(400, 'y');

TEST_F(LineInputTest, ARunWithoutCarriageReturnIsDiscardedBeforeTheHostIsStopped) {
    // The main loop looks after every byte, as it does when idle: the run is thrown away at 385
    // bytes, before the host was ever stopped.
    board.host(0).send(reinterpret_cast<const uint8_t*>(longRun.data()), longRun.size());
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
}

TEST_F(LineInputTest, ARunWithoutCarriageReturnReleasesTheStoppedHostWhenDiscarded) {
    // The main loop is busy while the run arrives: the host is stopped, then released by the
    // discard, and its last bytes follow.
    deliver(longRun);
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
struct RingEmptied {
    const char* name;
    std::string before; // sent ahead of the short lines
    bool byCommand;     // "*rst"; otherwise the long line is refused
};
using HeldHost = LineInputRows<RingEmptied>;

TEST_P(HeldHost, IsReleasedByAResetRing) {
    const RingEmptied& c = GetParam();
    std::string sent = c.before; // and more than the stop level in short lines
    for (int i = 0; i < 134; ++i)
        sent += "su\r";
    const std::string tail = "end\r";
    board.host(0).send(reinterpret_cast<const uint8_t*>(sent.data()), sent.size());
    board.host(0).send(reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
    runFrames(sent.size() + 10);
    ASSERT_TRUE(board.host(0).heldByXoff());
    if (c.byCommand) {
        EXPECT_EQ(CmdRxReset(nullptr), 1u);
    } else {
        ASSERT_EQ(isLineAvail(), 1u);
        EXPECT_EQ(readLine(), "*SERR");
    }
    EXPECT_EQ(rxCount, 0u);
    EXPECT_EQ(isLineAvail(), 0u);
    runFrames(sent.size() + 10);
    EXPECT_FALSE(board.host(0).heldByXoff());
    EXPECT_EQ(fromController[0], "\x13\x11");
    std::vector<std::string> after = readyLines();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), tail) << "the host's last line arrives";
}

INSTANTIATE_TEST_SUITE_P(Ring, HeldHost,
                         ::testing::Values(RingEmptied{"StarRst", "", true},
                                           RingEmptied{"LineRefusedAsTooLong", std::string(200, 'l') + "\r",
                                                       false}),
                         rowName<RingEmptied>);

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

// The flow-control levels, with a host that ignores XOFF.
struct Threshold {
    const char* name;
    size_t bytes;
    bool crossed;
};
using XoffLevel = LineInputRows<Threshold>;
using DiscardLevel = LineInputRows<Threshold>;
using XonLevel = LineInputRows<Threshold>;

TEST_P(XoffLevel, XoffFromTheByteThatArrivesAt385Buffered) {
    const Threshold& c = GetParam();
    board.host(0).setFlow(false);
    deliver(std::string(c.bytes, 's'));
    runFrames(2);
    EXPECT_EQ(fromController[0], c.crossed ? "\x13" : "");
    EXPECT_EQ(rxStopped, c.crossed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(FlowControl, XoffLevel,
                         ::testing::Values(Threshold{"Bytes385", 385, false},
                                           Threshold{"Bytes386", 386, true}),
                         rowName<Threshold>);

// With nothing complete buffered, a run is discarded once it holds more than 384 bytes.
TEST_P(DiscardLevel, ARunIsDiscardedAbove384Bytes) {
    const Threshold& c = GetParam();
    board.host(0).setFlow(false);
    deliver(std::string(c.bytes, 'd'));
    EXPECT_EQ(isLineAvail(), c.crossed ? 2u : 0u);
    EXPECT_EQ(rxCount, c.crossed ? 0u : c.bytes);
}

INSTANTIATE_TEST_SUITE_P(FlowControl, DiscardLevel,
                         ::testing::Values(Threshold{"Bytes384", 384, false},
                                           Threshold{"Bytes385", 385, true}),
                         rowName<Threshold>);

// A stopped host is released once a line is complete and at most 128 bytes are buffered; here
// `bytes` are buffered with one complete line at their start, and `crossed` is the release.
TEST_P(XonLevel, XonWithALineAndAtMost128Buffered) {
    const Threshold& c = GetParam();
    board.host(0).setFlow(false);
    deliver("line\r" + std::string(c.bytes - 5, 'r'));
    rxStopped = 1;
    EXPECT_EQ(isLineAvail(), 1u);
    runFrames(2);
    EXPECT_EQ(fromController[0], c.crossed ? "\x11" : "");
    EXPECT_EQ(rxStopped, c.crossed ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(FlowControl, XonLevel,
                         ::testing::Values(Threshold{"Bytes128", 128, true},
                                           Threshold{"Bytes129", 129, false}),
                         rowName<Threshold>);

struct Outstanding {
    const char* name;
    std::string sent;
    unsigned result;
    uint32_t left; // bytes buffered afterwards
};
using SlowBinary = LineInputRows<Outstanding>;

TEST_P(SlowBinary, CommandWithMoreThanTwoBytesOutstandingIsThrownAway) {
    const Outstanding& c = GetParam();
    deliver(c.sent);
    EXPECT_EQ(isLineAvail(), c.result);
    EXPECT_EQ(rxCount, c.left);
    EXPECT_EQ(binaryMode, c.result == 3 ? 0u : 6 - c.left);
    if (c.result == 3) return;
    deliver(std::string("ds", 6 - c.left)); // what may still arrive completes it
    EXPECT_EQ(readyLines(), std::vector<std::string>{c.sent + std::string("ds", 6 - c.left)});
}

INSTANTIATE_TEST_SUITE_P(Binary, SlowBinary,
                         ::testing::Values(Outstanding{"Three", "\x85pq", 3, 0},
                                           Outstanding{"Two", "\x85pqr", 0, 4},
                                           Outstanding{"One", "\x85pqrs", 0, 5}),
                         rowName<Outstanding>);

struct Escape {
    const char* name;
    std::string sent;
    int found;
    uint32_t at = 0; // ring offset the bytes start at
};
using CheckEscape = LineInputRows<Escape>;

TEST_P(CheckEscape, FindsEscCrAnywhereWithoutConsuming) {
    const Escape& c = GetParam();
    advanceRingTo(c.at);
    deliver(c.sent);
    uint32_t before = rxCount;
    EXPECT_EQ(checkEscape(), c.found);
    EXPECT_EQ(rxCount, before);
}

INSTANTIATE_TEST_SUITE_P(Ring, CheckEscape,
                         ::testing::Values(Escape{"NoEscape", "abc\r", 0},
                                           Escape{"EscCrAtTheEnd", "ab\x1b\r", 1},
                                           Escape{"EscCrAfterALine", "x\rzz\x1b\rq", 1},
                                           Escape{"EscNotBeforeCr", "\x1bx\r", 0},
                                           Escape{"CrThenEsc", "\r\x1b", 0}, Escape{"EscAlone", "\x1b", 0},
                                           // the pair straddles the ring's end
                                           Escape{"AcrossTheRingsEnd", "\x1b\r", 1, 511}),
                         rowName<Escape>);

TEST_F(LineInputTest, WaitCharWaitsForAByteAndTakesCarriageReturnsAsWell) {
    const sim::Time start = board.now();
    board.scheduler().after(5 * sim::NS_PER_MS,
                            [this] { board.host(0).send(reinterpret_cast<const uint8_t*>("a\r"), 2); });
    EXPECT_EQ(peekChar(), 0);
    EXPECT_EQ(waitChar(), 'a');
    EXPECT_GT(board.now(), start + 5 * sim::NS_PER_MS);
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
