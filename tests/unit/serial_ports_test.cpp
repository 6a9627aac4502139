// The two serial ports as the hosts see them: transmission, flow control from the host, port 1's
// driver-enable line, the rates and their commands, the roles and the auxiliary port.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/config/baud_commands.h"
#include "firmware/config/port_role_commands.h"
#include "firmware/config/settings.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/serial/transmit.h"
#include "tests/unit/firmware_rig.h"

namespace {

using Kind = sim::EventKind;

// The controller brought up as far as its open ports, on the default settings of a blank
// EEPROM; what each host receives and port 1's driver-enable line are recorded.
class SerialPortsTest : public ::testing::Test {
  protected:
    std::string fromController[2];
    std::vector<sim::Event> events;
    test_rig::FirmwareRig rig{{.through = StartupStep::Ports, .alsoSee = [this](const sim::Event& e) {
                                   if (e.kind == Kind::HostReceived) fromController[e.port] += char(e.value);
                                   if (e.kind == Kind::HostReceived || e.kind == Kind::Rts)
                                       events.push_back(e);
                               }}};
    sim::Board& board = rig.board();

    void hostSends(unsigned port, const std::string& bytes) {
        board.host(port).send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    void runFrames(size_t frames, unsigned port = 0) {
        board.runUntil(board.now() + frames * sim::frameTime(board.host(port).baud()));
    }
    void deliver(unsigned port, const std::string& bytes) {
        hostSends(port, bytes);
        runFrames(bytes.size() + 3, port);
    }
    // What the host has received once the last byte handed over has arrived.
    std::string received(unsigned port) {
        runFrames(3, port);
        return fromController[port];
    }
    std::vector<int> rtsLevels() const {
        std::vector<int> levels;
        for (const auto& e : events)
            if (e.kind == Kind::Rts) levels.push_back(e.value);
        return levels;
    }
    // RTS must fall only after the host has received the last byte on port 1.
    bool rtsDropsAfterLastByte() const {
        int lastByte = -1, lastDrop = -1;
        for (int i = 0; i < int(events.size()); ++i) {
            if (events[i].kind == Kind::HostReceived && events[i].port == 1) lastByte = i;
            if (events[i].kind == Kind::Rts && events[i].value == 0) lastDrop = i;
        }
        return lastByte >= 0 && lastDrop > lastByte;
    }
};

// The same controller, for a table whose every row starts on one just brought up.
template <class Row>
class SerialPortsRows : public SerialPortsTest, public ::testing::WithParamInterface<Row> {};

// A row's name, for the test's name: its letters and digits.
std::string nameOf(const std::string& text) {
    std::string name;
    for (char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// ---------------------------------------------------------------- transmission

TEST_F(SerialPortsTest, TransmitOperationsSendTheirTextAndCountCompletedTransmissions) {
    txString("abc\r");
    EXPECT_EQ(stringSent, 1);
    txNotify("x130\r");
    pout("v%d:%s\r", 7, "ok");
    perr("%s", "err\r");
    EXPECT_EQ(stringSent, 4);
    txChar('>');
    EXPECT_EQ(stringSent, 4) << "txChar is not a counted transmission";
    txSavedBuf();
    EXPECT_EQ(stringSent, 4) << "an empty txBuf sends nothing";
    std::strcpy(txBuf, "queued\r");
    txSavedBuf();
    EXPECT_EQ(stringSent, 5);
    EXPECT_EQ(txBuf[0], 0);
    EXPECT_EQ(received(0), "abc\rx130\rv7:ok\rerr\r>queued\r");
    EXPECT_TRUE(rtsLevels().empty()) << "port 0 has no driver-enable line";
}

TEST_F(SerialPortsTest, LongTextsAreCut) {
    const std::string text(200, 'q');
    txString(text.c_str());
    EXPECT_EQ(received(0), text.substr(0, 128));
    fromController[0].clear();
    pout("%s", text.c_str());
    EXPECT_EQ(received(0), text.substr(0, 126));
    fromController[0].clear();
    perr("%s", text.c_str());
    EXPECT_EQ(received(0), text.substr(0, 126));
}

TEST_F(SerialPortsTest, TxBinarySendsRawBytesAndRefusesLongRecords) {
    const uint8_t record[] = {'X', 0x82, 0x00, 0x0D, 0x13, 0xFF};
    txBinary(record, sizeof record);
    EXPECT_EQ(stringSent, 1);
    EXPECT_EQ(received(0), std::string(reinterpret_cast<const char*>(record), sizeof record));

    fromController[0].clear();
    uint8_t big[130] = {};
    txBinary(big, 129);
    EXPECT_EQ(received(0), std::string(129, '\0'));
    fromController[0].clear();
    txBinary(big, 130);
    EXPECT_EQ(received(0), ":internal error txBinary()\r");
}

TEST_F(SerialPortsTest, HostXoffHoldsTransmissionUntilXonOrAtMost100ms) {
    // XON after 20 ms: the text follows it.
    deliver(0, "\x13");
    ASSERT_EQ(xoff, 1);
    sim::Time start = board.now();
    sim::Time xonAt = start + 20 * sim::NS_PER_MS;
    board.scheduler().at(xonAt, [this] { hostSends(0, "\x11"); });
    txString("go\r");
    EXPECT_GE(board.now(), xonAt);
    EXPECT_LT(board.now(), start + 100 * sim::NS_PER_MS);
    EXPECT_EQ(received(0), "go\r");

    // No XON at all: after 100 ms the text goes anyway and the host's XOFF is forgotten.
    fromController[0].clear();
    deliver(0, "\x13");
    start = board.now();
    txString("late\r");
    EXPECT_GE(board.now(), start + 100 * sim::NS_PER_MS);
    EXPECT_EQ(xoff, 0);
    EXPECT_EQ(received(0), "late\r");
    start = board.now();
    txString("now\r");
    EXPECT_LT(board.now(), start + 10 * sim::NS_PER_MS);
}

TEST_F(SerialPortsTest, Port1DriverEnableIsUpForEveryTransmissionUntilTheLastBitHasLeft) {
    makeUart1Main();
    txString("one\r");
    EXPECT_EQ(received(1), "one\r");
    EXPECT_EQ(rtsLevels(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(rtsDropsAfterLastByte());

    const uint8_t record[] = {'R', 5};
    txBinary(record, 2);
    txChar('>');
    EXPECT_EQ(received(1), "one\rR\x05>");
    EXPECT_EQ(rtsLevels(), (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_TRUE(rtsDropsAfterLastByte());
    EXPECT_EQ(board.uart(1).undrivenFrames(), 0u);
    EXPECT_EQ(fromController[0], "");
    makeUart0Main();
}

// The XOFF that the receive interrupt writes straight to the transmitter is a byte on port 1
// like any other: a half-duplex host only sees it with the driver enabled.
TEST_F(SerialPortsTest, Port1XoffGoesOutWithTheDriverEnabled) {
    makeUart1Main();
    std::string lines;
    for (int i = 0; i < 140; ++i)
        lines += "su\r";
    deliver(1, lines);
    EXPECT_EQ(received(1), "\x13");
    EXPECT_TRUE(board.host(1).heldByXoff());
    EXPECT_EQ(rtsLevels(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(rtsDropsAfterLastByte());
    EXPECT_EQ(board.uart(1).undrivenFrames(), 0u);
    makeUart0Main();
}

// The XOFF may fall into the start of a transmission of the main loop, which has the driver
// about to go up or up already; it must not drop the line under the bytes that follow. The
// byte that makes the ring pass the stop level arrives at every instant around the start of a
// reply, in steps finer than one hardware call: the row is the wait before the reply, as
// nanoseconds off the frame time of that byte.
using XoffAtAReply = SerialPortsRows<int64_t>;
constexpr uint32_t FAST_RATE = 460800;

TEST_P(XoffAtAReply, LeavesTheDriverToTheReply) {
    const sim::Time delay = sim::Time(int64_t(sim::frameTime(FAST_RATE)) + GetParam());
    board.host(1).setFlow(false);
    board.host(1).setBaud(FAST_RATE);
    ZQ_AUX_BaudRate(FAST_RATE);
    makeUart1Main();
    deliver(1, std::string(RX_STOP_LEVEL + 1, 'a'));
    ASSERT_EQ(rxStopped, 0);
    events.clear();
    fromController[1].clear();
    hostSends(1, "b");
    board.runUntil(board.now() + delay);
    txString("r\r");
    EXPECT_EQ(received(1).find('\x13') != std::string::npos, true);
    EXPECT_EQ(board.uart(1).undrivenFrames(), 0u);
    std::vector<int> levels = rtsLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back(), 0);
    EXPECT_TRUE(rtsDropsAfterLastByte());
    makeUart0Main();
}

INSTANTIATE_TEST_SUITE_P(Port1, XoffAtAReply,
                         ::testing::Range(int64_t(-3 * int64_t(sim::NS_PER_US)), int64_t(2 * sim::NS_PER_US),
                                          int64_t(100)),
                         [](const auto& info) {
                             const int64_t ns = info.param;
                             return (ns < 0 ? "Minus" + std::to_string(-ns) : "Plus" + std::to_string(ns)) +
                                    "ns";
                         });

TEST_F(SerialPortsTest, AuxiliaryTextGoesToTheOtherPort) {
    const char text[] = "to the device\r";
    aTxString(text);
    EXPECT_EQ(received(1), text);
    EXPECT_EQ(fromController[0], "");
    EXPECT_EQ(rtsLevels(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(rtsDropsAfterLastByte());
}

// ---------------------------------------------------------------- rates

// The rates the ports open on at start-up, from a stored record.
struct StartupRates {
    const char* name;
    bool valid; // the record's signature
    uint8_t baud0, baud1;
    uint32_t rate0, rate1;
};

class StartupRatesTest : public ::testing::TestWithParam<StartupRates> {
  protected:
    test_rig::FirmwareRig rig{{.through = StartupStep::Ports,
                               .settings =
                                   [](EepromRecord& r) {
                                       r.baud0 = GetParam().baud0;
                                       r.baud1 = GetParam().baud1;
                                   },
                               .eeprom =
                                   [](uint8_t* eeprom) {
                                       if (!GetParam().valid) eeprom[0] = eeprom[1] = 0xFF;
                                   }}};
};

TEST_P(StartupRatesTest, ComeFromTheSettingsWhenTheyAreValid) {
    const StartupRates& c = GetParam();
    EXPECT_EQ(ZQ_EEPROMvalid(), c.valid);
    EXPECT_EQ(baudrate0, c.rate0);
    EXPECT_EQ(baudrate1, c.rate1);
    EXPECT_EQ(rig.board().uart(0).baud(), c.rate0);
    EXPECT_EQ(rig.board().uart(1).baud(), c.rate1);
}

INSTANTIATE_TEST_SUITE_P(Ports, StartupRatesTest,
                         ::testing::Values(StartupRates{"Stored", true, 3, 9, 9600, 460800},
                                           // a code outside the table gives the default
                                           StartupRates{"CodeOutsideTheTable", true, 1, 0xFF, 1200, 115200},
                                           StartupRates{"NoValidRecord", false, 3, 3, 115200, 115200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialPortsTest, RateSettersTakeSupportedRatesAndGiveTheDefaultForOthers) {
    EXPECT_EQ(ZQ_COM_BaudRate(1000), 115200u);
    EXPECT_EQ(ZQ_AUX_BaudRate(230400), 230400u);
    EXPECT_EQ(board.uart(0).baud(), 115200u);
    EXPECT_EQ(board.uart(1).baud(), 230400u);
}

struct BaudLine {
    const char* line;
    bool port1Main;
    unsigned result;
    uint32_t rate0, rate1;
};
using BaudCommand = SerialPortsRows<BaudLine>;

TEST_P(BaudCommand, ChangesTheNamedPortBeforeOrAfterTheReply) {
    const BaudLine& c = GetParam();
    if (c.port1Main) makeUart1Main();
    const unsigned mainPort = c.port1Main ? 1 : 0;
    fromController[mainPort].clear();

    const bool afterReply = std::strncmp(c.line, "baudp", 5) == 0;
    unsigned result = rig.run(afterReply ? CmdBaudAfterReply : CmdBaudNow, c.line);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(baudrate0, c.rate0);
    EXPECT_EQ(baudrate1, c.rate1);
    EXPECT_EQ(board.uart(0).baud(), c.rate0);
    EXPECT_EQ(board.uart(1).baud(), c.rate1);

    // The reply as the host sees it: "baudp" has sent it itself, at the old rate; for "baud"
    // the main loop sends it, and it comes at the new rate.
    if (result == 3) {
        EXPECT_EQ(received(mainPort), ">\r");
    } else {
        EXPECT_EQ(received(mainPort), "");
        board.host(mainPort).setBaud(mainPort == 0 ? c.rate0 : c.rate1);
        txString(result == 1 ? ">\r" : "!\r");
        EXPECT_EQ(received(mainPort), result == 1 ? ">\r" : "!\r");
    }
    makeUart0Main();
}

INSTANTIATE_TEST_SUITE_P(
    Rates, BaudCommand,
    ::testing::Values(
        BaudLine{"baud 9600", false, 1, 9600, 115200}, BaudLine{"baud0 4800", false, 1, 4800, 115200},
        BaudLine{"baud1 19200", false, 1, 115200, 19200}, BaudLine{"baud 57600", true, 1, 115200, 57600},
        BaudLine{"baud0 1200", true, 1, 1200, 115200}, BaudLine{"baud 1000", false, 0, 115200, 115200},
        BaudLine{"baud1 0", false, 0, 115200, 115200},
        BaudLine{"baud 4294976896", false, 0, 115200, 115200}, // 9600 + 2^32
        BaudLine{"baud x", false, 0, 115200, 115200}, BaudLine{"baud", false, 0, 115200, 115200},
        BaudLine{"baudp 9600", false, 3, 9600, 115200}, BaudLine{"baudp1 230400", false, 3, 115200, 230400},
        BaudLine{"baudp 38400", true, 3, 115200, 38400}, BaudLine{"baudp0 460800", true, 3, 460800, 115200},
        BaudLine{"baudp 1000", false, 0, 115200, 115200}, BaudLine{"baudp", false, 0, 115200, 115200}),
    [](const auto& info) {
        return nameOf(std::string(info.param.line) + (info.param.port1Main ? " port1" : ""));
    });

// ---------------------------------------------------------------- roles

TEST_F(SerialPortsTest, RoleCommandsMoveTheMainPortAndKeepBufferedBytes) {
    deliver(0, "ab");
    EXPECT_EQ(CmdCom1Main(nullptr), 1u);
    EXPECT_EQ(mainIsUart0, 0);
    EXPECT_EQ(prevMain, 0);
    EXPECT_EQ(eepromData.mainPort, 1);
    txString(">\r");
    EXPECT_EQ(received(1), ">\r");
    EXPECT_EQ(fromController[0], "");

    deliver(1, "c\r");
    deliver(0, "ignored\r"); // now the auxiliary port
    ASSERT_EQ(isLineAvail(), 1u);
    char line[129];
    rxString(line, sizeof line);
    EXPECT_STREQ(line, "abc\r");
    char aux[129];
    EXPECT_EQ(getAuxRx(aux, sizeof aux), 8u);
    EXPECT_STREQ(aux, "ignored\r");

    EXPECT_EQ(CmdCom0Main(nullptr), 1u);
    EXPECT_EQ(mainIsUart0, 1);
    EXPECT_EQ(prevMain, 1);
    EXPECT_EQ(eepromData.mainPort, 0);

    deliver(0, "xyz");
    EXPECT_EQ(CmdRxReset(nullptr), 1u);
    EXPECT_EQ(rxCount, 0u);
}

TEST_F(SerialPortsTest, PrevConsGoesBackToThePreviousMainPortWithoutReply) {
    struct Case {
        bool port1Main;   // the role now
        uint8_t prevMain; // where the last change came from
        uint8_t rs485Addr;
        uint8_t mainAfter; // mainIsUart0 afterwards
    } cases[] = {
        {true, 0, 0xFF, 1},
        {false, 1, 0xFF, 0},
        {false, 1, 0x3A, 0}, // RS-485 mode is not started; port 1 becomes main all the same
    };
    for (const Case& c : cases) {
        if (c.port1Main)
            makeUart1Main();
        else
            makeUart0Main();
        prevMain = c.prevMain;
        eepromData.rs485Addr = c.rs485Addr;
        EXPECT_EQ(CmdPrevCons(nullptr), 3u);
        EXPECT_EQ(mainIsUart0, c.mainAfter);
        EXPECT_EQ(eepromData.mainPort, 0) << "the settings are left alone";
        EXPECT_FALSE(rs485ModeOn());
    }
    makeUart0Main();
}

struct Escapes {
    const char* name;
    std::string sent;
    bool switched;
};
using AuxiliaryEscapes = SerialPortsRows<Escapes>;

TEST_P(AuxiliaryEscapes, ThreeOnTheAuxiliaryPortMakeItMain) {
    const Escapes& c = GetParam();
    deliver(1, c.sent);
    isLineAvail();
    EXPECT_EQ(mainIsUart0, c.switched ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, AuxiliaryEscapes,
    ::testing::Values(Escapes{"Three", "\r\r\r", true}, Escapes{"AfterText", "ab\r\r\r", true},
                      Escapes{"TwoThenText", "\r\rA", false}, Escapes{"Two", "\r\r", false},
                      // exactly three when the main loop looks
                      Escapes{"Four", "\r\r\r\r", false}, Escapes{"Interrupted", "\r\rx\r", false}),
    [](const auto& info) { return std::string(info.param.name); });

// And back from port 1: this also ends RS-485 mode in RAM.
TEST_F(SerialPortsTest, ThreeEscapesOnPort0MakeItMainAgainAndEndRs485Mode) {
    makeUart1Main();
    eepromData.rs485Mode = MARKER_ON_SERIAL;
    eepromData.auxEsc = 0x1B;
    deliver(0, "\x1b\x1b\x1b");
    isLineAvail();
    EXPECT_EQ(mainIsUart0, 1);
    EXPECT_EQ(prevMain, 1);
    EXPECT_FALSE(rs485ModeOn());
    EXPECT_EQ(auxEscCnt, 0);
}

TEST_F(SerialPortsTest, AuxiliaryRingDropsBytesWhenFull) {
    std::string sent;
    for (int i = 0; i < 140; ++i)
        sent += char('0' + i % 64);
    deliver(1, sent);
    EXPECT_EQ(aRxCount, 129u);
    char buffer[128];
    EXPECT_EQ(getAuxRx(buffer, sizeof buffer), 127u);
    EXPECT_EQ(std::string(buffer), sent.substr(0, 127));
    EXPECT_EQ(getAuxRx(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer), sent.substr(127, 2));
    EXPECT_EQ(getAuxRx(buffer, sizeof buffer), 0u);

    // Room again: the ring goes on across its end.
    deliver(1, "wrap");
    EXPECT_EQ(getAuxRx(buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "wrap");
    EXPECT_EQ(rxCount, 0u) << "nothing of it reached the main ring";
}

} // namespace
