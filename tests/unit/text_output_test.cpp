// Text output to the host and to the device on the auxiliary port, the auxiliary port's
// settings, and the forwarding of what that device sends.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "firmware/common/settings_record.h"
#include "firmware/core/main_loop.h"
#include "firmware/macros/macro_variables.h"
#include "firmware/serial/aux_forwarding.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/services/text_output_commands.h"
#include "tests/unit/firmware_rig.h"

namespace {

// Offsets into the stored record, so tests can read the saved byte itself and not only the copy in
// eepromData.
constexpr size_t AUX_IO_OFFSET = offsetof(EepromRecord, auxIO);
constexpr size_t AUX_ESC_OFFSET = offsetof(EepromRecord, auxEsc);

// The whole controller after start-up, port 0 main; what each host end receives is recorded.
class TextOutputTest : public ::testing::Test {
  protected:
    // Declared ahead of rig: members are constructed in order and destroyed in reverse, so the
    // strings exist whenever the rig's callback appends to them.
    std::string fromController[2];
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff, .alsoSee = [this](const sim::Event& e) {
                                   if (e.kind == sim::EventKind::HostReceived)
                                       fromController[e.port] += char(e.value);
                               }}};
    sim::Board& board = rig.board();

    // Discards what port 0 got during start-up, so the first expectation of a test sees only its
    // own output.
    void SetUp() override { received(0); }

    // Lets board time pass for that many characters at the port's current baud rate. The main loop
    // is not called here, so arriving bytes stay where the controller put them.
    void runFrames(size_t frames, unsigned port) {
        board.runUntil(board.now() + frames * sim::frameTime(board.host(port).baud()));
    }
    // What a host end has received since the last call.
    std::string received(unsigned port) {
        // Four character times let the last characters on the line arrive before the buffer is
        // taken.
        runFrames(4, port);
        std::string all;
        all.swap(fromController[port]);
        return all;
    }
    void hostSends(unsigned port, const std::string& bytes) {
        board.host(port).send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // A command line from the host, through the main loop: what the host gets back.
    std::string command(const std::string& line) {
        hostSends(0, line + "\r");
        // The line, its carriage return and two spare character times: the whole command has to be
        // in before the single pass below, which must report that it did something.
        runFrames(line.size() + 3, 0);
        EXPECT_TRUE(mainLoopPass()) << line;
        return received(0);
    }
    // The main loop, as the board runs it, until the device at port 1 has sent everything and
    // the auxiliary ring is empty.
    void mainLoopUntilAuxDrained() {
        // The guard bounds the wait, so a stream that never drains ends in the two expectations
        // below and not in a hang.
        for (int guard = 0; guard < 1000000 && (!board.host(1).idle() || aRxCount > 0); ++guard)
            if (!mainLoopPass()) hal_idle();
        EXPECT_TRUE(board.host(1).idle());
        EXPECT_EQ(aRxCount, 0u);
    }
};

// ---------------------------------------------------------------- text output

TEST_F(TextOutputTest, OutDecodesEscapesAndReferencesAndAddsNoLineEnd) {
    iMem[0] = 25;
    EXPECT_EQ(command("out \"T=`i0`\\r\""), "T=25\r>\r");
    EXPECT_EQ(command("out \"a\\x41\\n\""), "aA\n>\r") << "no carriage return is added";
    // Without a closing quote the text runs to the end of the line.
    EXPECT_EQ(command("out \"unclosed"), "unclosed>\r");
    EXPECT_EQ(received(1), "") << "nothing on the auxiliary port";
}

TEST_F(TextOutputTest, RawVariantSendsTheTextBetweenTheFirstTwoQuotesAndNoReply) {
    iMem[0] = 25;
    // Backquotes and the backslash pair arrive as typed, the second quote ends the text, and no
    // prompt follows.
    EXPECT_EQ(command("outs \"T=`i0`\\r\" tail \"more\""), "T=`i0`\\r");
    EXPECT_EQ(command("outs\"x\""), "x");
}

TEST_F(TextOutputTest, TextCommandsWithoutQuoteFail) {
    // A failure is answered with "!" even for outs, which stays silent when it succeeds.
    for (const char* line : {"out", "out T=1", "outs", "outs T=1", "aout", "aout x", "aouts", "aouts x"})
        EXPECT_EQ(command(line), "!\r") << line;
    EXPECT_EQ(received(1), "");
}

TEST_F(TextOutputTest, AoutGoesToTheAuxiliaryPortAndIsAnsweredOnTheMainPort) {
    iMem[3] = -7;
    EXPECT_EQ(command("aout \"v=`i3`\\r\""), ">\r");
    EXPECT_EQ(received(1), "v=-7\r");
    EXPECT_EQ(command("aouts \"v=`i3`\\r\""), ">\r") << "the raw variant answers too";
    EXPECT_EQ(received(1), "v=`i3`\\r");
}

TEST_F(TextOutputTest, AoutFollowsTheRolesWhenPort1IsMain) {
    // The roles change before the reply goes out: the prompt for this command already appears on
    // port 1.
    EXPECT_EQ(command("*com1main"), "");
    EXPECT_EQ(received(1), ">\r");
    // command() talks to port 0 only, so the line is sent by hand: 12 characters, with 20
    // character times to arrive.
    hostSends(1, "aout \"to 0\"\r");
    runFrames(20, 1);
    EXPECT_TRUE(mainLoopPass());
    EXPECT_EQ(received(1), ">\r");
    EXPECT_EQ(received(0), "to 0");
}

// ---------------------------------------------------------------- settings

TEST_F(TextOutputTest, AuxIOSwitchesForwardingAndSavesIt) {
    uint8_t* eeprom = rig.storage().eeprom;
    EXPECT_EQ(command("auxIO"), "0\r>\r") << "off on a new board";
    EXPECT_EQ(command("auxIO 1"), ">\r");
    EXPECT_EQ(eepromData.auxIO, MARKER_ON_SERIAL);
    EXPECT_EQ(eeprom[AUX_IO_OFFSET], MARKER_ON_SERIAL);
    EXPECT_EQ(command("auxIO"), "1\r>\r");
    EXPECT_EQ(command("auxIO 0"), ">\r");
    // Off is stored as 0xFF, not as 0.
    EXPECT_EQ(eeprom[AUX_IO_OFFSET], 0xFF);
    EXPECT_EQ(command("auxIO"), "0\r>\r");
    EXPECT_EQ(command("auxIO -3"), ">\r") << "any value but 0 is on";
    EXPECT_EQ(command("auxIOx"), "1\r>\r") << "a prefix: anything but a number queries";
}

TEST_F(TextOutputTest, AuxEscKeepsSevenBitsSavesAndReports) {
    uint8_t* eeprom = rig.storage().eeprom;
    EXPECT_EQ(command("*auxEsc"), "0x0d\r>\r") << "carriage return by default";
    // The argument is hexadecimal and loses its top bit: 9B becomes 1B. Setting the character also
    // reports it, unlike auxIO, which answers with the prompt alone.
    EXPECT_EQ(command("*auxEsc 9B"), "0x1b\r>\r");
    EXPECT_EQ(eepromData.auxEsc, 0x1B);
    EXPECT_EQ(eeprom[AUX_ESC_OFFSET], 0x1B);
    EXPECT_EQ(command("*auxEsc"), "0x1b\r>\r");
    EXPECT_EQ(command("*auxEsc zz"), "0x1b\r>\r") << "no number: a query, nothing changes";
}

TEST_F(TextOutputTest, ChangedEscapeCharacterTakesOverTheLine) {
    EXPECT_EQ(command("*auxEsc 7e"), "0x7e\r>\r");
    hostSends(1, "\r\r\r");
    runFrames(4, 1);
    mainLoopPass();
    EXPECT_EQ(mainUart(), 0u) << "carriage returns are no longer the escape";
    // Three of the new character, 0x7E, in a row make port 1 the main port.
    hostSends(1, "~~~");
    runFrames(4, 1);
    mainLoopPass();
    EXPECT_EQ(mainUart(), 1u);
}

// ---------------------------------------------------------------- forwarding

// Splits what the host received into forwarded pieces; fails on anything else.
std::vector<std::string> forwardedPieces(const std::string& stream) {
    // Each piece is framed as "a ", the bytes, "\r": "a xy\ra z\r" gives "xy" and "z". A carriage
    // return ends a piece, so this suits only device data that contains none.
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < stream.size()) {
        EXPECT_EQ(stream.compare(at, 2, "a "), 0) << "at " << at << " of " << stream;
        size_t end = stream.find('\r', at + 2);
        if (end == std::string::npos) {
            ADD_FAILURE() << "an unfinished piece at " << at;
            // Going on would wrap npos + 1 to 0 and scan the stream from its start forever.
            break;
        }
        pieces.push_back(stream.substr(at + 2, end - at - 2));
        at = end + 1;
    }
    return pieces;
}

TEST_F(TextOutputTest, StreamFromTheDeviceArrivesWholeInFramedPiecesOfAtMost127Bytes) {
    ASSERT_EQ(command("auxIO 1"), ">\r");
    std::string device;
    for (int i = 0; i < 300; ++i)
        device += char('!' + i % 90); // no carriage returns: three in a row would change roles
    hostSends(1, device);
    // Passes run while bytes are still arriving, so where the pieces split depends on timing; the
    // test checks only their size limit and the joined text.
    mainLoopUntilAuxDrained();
    std::string joined;
    for (const std::string& piece : forwardedPieces(received(0))) {
        EXPECT_FALSE(piece.empty());
        EXPECT_LE(piece.size(), 127u);
        joined += piece;
    }
    EXPECT_EQ(joined, device);
}

TEST_F(TextOutputTest, FullRingGivesA127BytePieceThenTheRestAndDropsTheOverflow) {
    ASSERT_EQ(command("auxIO 1"), ">\r");
    std::string device;
    for (int i = 0; i < 200; ++i)
        device += char('A' + i % 26);
    hostSends(1, device);
    runFrames(210, 1); // the main loop does not pass meanwhile
    // Of the 200 bytes the ring keeps the first 129; they leave as 127 and then 2, and the last 71
    // are lost.
    EXPECT_EQ(aRxCount, 129u);
    EXPECT_TRUE(forwardAuxInput());
    EXPECT_EQ(received(0), "a " + device.substr(0, 127) + "\r");
    EXPECT_TRUE(forwardAuxInput());
    EXPECT_EQ(received(0), "a " + device.substr(127, 2) + "\r");
    EXPECT_FALSE(forwardAuxInput());
    EXPECT_EQ(received(0), "");
}

TEST_F(TextOutputTest, DeviceBytesAreNotInterpretedButNulBytesAreLeftOut) {
    ASSERT_EQ(command("auxIO 1"), ">\r");
    // The explicit length keeps the bytes after the NUL, where a plain literal would end.
    hostSends(1, std::string("x\r\ny\0z\x13", 7));
    runFrames(10, 1);
    EXPECT_TRUE(forwardAuxInput());
    EXPECT_EQ(received(0), std::string("a x\r\nyz\x13\r"));
    hostSends(1, std::string("\0\0", 2));
    runFrames(4, 1);
    EXPECT_TRUE(forwardAuxInput()) << "the bytes were taken";
    EXPECT_EQ(aRxCount, 0u);
    EXPECT_EQ(received(0), "") << "an empty piece is not sent";
}

TEST_F(TextOutputTest, NothingIsForwardedWhileOffAndWhatCameMeanwhileIsDroppedWhenSwitchedOn) {
    hostSends(1, "early");
    runFrames(8, 1);
    EXPECT_FALSE(forwardAuxInput());
    EXPECT_EQ(aRxCount, 5u) << "kept in the ring while off";
    EXPECT_EQ(received(0), "");
    // Switching on empties the ring; otherwise "early" would come out in front of "late" below.
    ASSERT_EQ(command("auxIO 1"), ">\r");
    EXPECT_EQ(aRxCount, 0u);
    hostSends(1, "late");
    runFrames(8, 1);
    EXPECT_TRUE(forwardAuxInput());
    EXPECT_EQ(received(0), "a late\r");
}

} // namespace
