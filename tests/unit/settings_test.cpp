// The settings record in the EEPROM: the driver's reads and writes, start-up loading and
// defaults, saving only what differs, clearing, the baud codes, the commands on it, and a
// board whose EEPROM does not answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "firmware/config/baud_commands.h"
#include "firmware/config/port_role_commands.h"
#include "firmware/config/settings.h"
#include "firmware/config/settings_commands.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/storage/i2c_eeprom.h"
#include "tests/unit/firmware_rig.h"

namespace {

constexpr sim::Time MS = sim::NS_PER_MS;

// The controller brought up as start-up does it, up to the open serial ports: the settings
// loaded from the EEPROM (blank unless the test stores a record), the defaults where there is no
// valid record.
struct Rig {
    // The rig must stand before board: members are initialised in the order of their declaration,
    // and board binds to the object inside firmware.
    test_rig::FirmwareRig firmware;
    sim::Board& board = firmware.board();

    explicit Rig(test_rig::RigOptions options = {}) : firmware(upToThePorts(std::move(options))) {}
    uint8_t* eeprom() { return firmware.storage().eeprom; }
    uint32_t writes() { return board.eeprom().writeCycles(); }
    // The tests rely on this giving only what arrived since the call before, so a message already
    // read does not turn up again and an empty string proves that nothing more was sent.
    std::string received() { return firmware.received(); }
    // Calls the handler directly, without the main loop. Result 1 or 0 leaves the ">" or "!" reply
    // to the main loop, so it does not show up in received(); with 3 no further reply is due.
    unsigned command(unsigned (*handler)(char*), const char* text) { return firmware.run(handler, text); }

  private:
    // The start-up step is set last, so it overrides whatever step the caller's options name; the
    // other options pass through unchanged.
    static test_rig::RigOptions upToThePorts(test_rig::RigOptions options) {
        options.through = StartupStep::Ports;
        return options;
    }
};

// The record a first save stores on a blank EEPROM: the defaults, blank where there is none.
EepromRecord validRecord() {
    EepromRecord r;
    // The fill has to come before the defaults. fillSettingsDefaults() leaves some fields alone,
    // and those must hold 0xFF, as they would after loading a blank device, for a byte-by-byte
    // comparison to succeed.
    std::memset(&r, 0xFF, sizeof r);
    fillSettingsDefaults(r);
    r.magic = SETTINGS_MAGIC;
    return r;
}

// Each test gets a new fixture, so it starts on a blank EEPROM with no write cycles counted.
class SettingsTest : public ::testing::Test {
  protected:
    Rig rig;
};

// ---------------------------------------------------------------- driver

TEST_F(SettingsTest, WriteReturnsOnlyWhenStoredAndReadsBackAtOnce) {
    sim::Time before = rig.board.now();
    // 0x142 is 256 + 0x42, so cell 0x42 is written; the read from 0x342, which is 3 * 256 + 0x42,
    // reaches the same cell.
    EEpromWrite(0x142, 0x99);                                         // taken modulo 256
    EXPECT_GE(rig.board.now() - before, sim::I2cEeprom::WRITE_CYCLE); // it waited for the cycle
    EXPECT_FALSE(rig.board.eeprom().busy());
    EXPECT_EQ(rig.eeprom()[0x42], 0x99);
    EXPECT_EQ(EEpromRead(0x42), 0x99);
    EXPECT_EQ(EEpromRead(0x342), 0x99);
    EXPECT_EQ(rig.writes(), 1u);
    EXPECT_EQ(rig.received(), "");
}

TEST_F(SettingsTest, DeviceThatStopsAnsweringIsGivenUpAfterTheBoundAndReportedOnce) {
    rig.board.eeprom().setNeverFinishes(true);
    sim::Time before = rig.board.now();
    EXPECT_FALSE(EEpromWrite(1, 1));
    sim::Time waited = rig.board.now() - before;
    // The lower bound shows that the driver really waited for the device, the upper one that it
    // gave up instead of hanging.
    EXPECT_GE(waited, 20 * MS);
    EXPECT_LT(waited, 60 * MS);
    EXPECT_TRUE(EEpromSilent());
    EXPECT_EQ(rig.received(), "") << "the driver only returns its verdict";

    // the settings layer tells the host, once; a silent device is tried once per byte
    settingsEepromWrite(2, 2);
    EXPECT_EQ(rig.received(), ":EEPROM not answering\r");
    // The silence is remembered: a write and a read together now take under 2 ms, where the first
    // write waited at least 20 ms. The failed read gives 0xFF, which cannot be told from a blank
    // cell by its value.
    before = rig.board.now();
    settingsEepromWrite(3, 3);
    EXPECT_EQ(EEpromRead(1), 0xFF);
    EXPECT_LT(rig.board.now() - before, 2 * MS);
    EXPECT_EQ(rig.received(), "");
}

// ---------------------------------------------------------------- the record

TEST_F(SettingsTest, BlankDeviceStartsWithDefaultsAndWritesNothing) {
    EXPECT_FALSE(ZQ_EEPROMvalid());
    EXPECT_EQ(eepromData.tcTimeout, 10);
    EXPECT_EQ(eepromData.XLOG1, 304);
    EXPECT_EQ(eepromData.tphi, 700);
    EXPECT_EQ(eepromData.beepFreq, 2600u);
    EXPECT_EQ(eepromData.debounce, 100);
    EXPECT_EQ(eepromData.minBrite, 242);
    // Code 7 stands for 115200, the same rate that codes outside the table give.
    EXPECT_EQ(eepromData.baud0, 7);
    EXPECT_EQ(eepromData.mainPort, 0);
    EXPECT_EQ(eepromData.config[0], 0);
    // fields without a default keep the blank bytes: every marker reads off
    EXPECT_EQ(eepromData.splashOn, 0xFF);
    EXPECT_EQ(eepromData.autoCal, 0xFF);
    EXPECT_EQ(eepromData.SPL, 0xFF);
    EXPECT_EQ(eepromData.rs485Sof, 0xFF);
    EXPECT_EQ(eepromData.demoMac, 0xFF);
    EXPECT_FALSE(rs485ModeOn());
    EXPECT_FALSE(auxIOOn());
    EXPECT_EQ(rig.writes(), 0u);
    EXPECT_EQ(rig.received(), "");
}

TEST_F(SettingsTest, SaveWritesOnlyTheBytesThatDiffer) {
    // The signature is set just for the count, so that the count is taken on the record as Save
    // will store it.
    eepromData.magic = SETTINGS_MAGIC;
    // This points at the live record and is no copy, so the comparisons further down see the
    // signature set by Save and the fields changed later.
    const uint8_t* ram = reinterpret_cast<const uint8_t*>(&eepromData);
    uint32_t differing = 0;
    // The device is blank, so each byte other than 0xFF needs one write cycle; the comparison adds
    // 0 or 1.
    for (size_t i = 0; i < SETTINGS_SIZE; ++i)
        differing += ram[i] != 0xFF;
    ASSERT_GT(differing, 0u);
    eepromData.magic = 0; // Save validates it itself

    EXPECT_EQ(ZQ_EEPROM_Save(), 1);
    EXPECT_TRUE(ZQ_EEPROMvalid());
    EXPECT_EQ(rig.writes(), differing);
    EXPECT_EQ(std::memcmp(rig.eeprom(), ram, SETTINGS_SIZE), 0);
    for (size_t i = SETTINGS_SIZE; i < sim::EEPROM_SIZE; ++i)
        EXPECT_EQ(rig.eeprom()[i], 0xFF) << "byte " << i; // 254, the start marker, among them

    // With nothing changed, a save must not touch even the signature, so the count stays where it
    // was.
    ZQ_EEPROM_Save();
    EXPECT_EQ(rig.writes(), differing);

    eepromData.tsamp = 5;
    // 2600 is 0x0A28 and 2601 is 0x0A29, so only the low byte differs. With tsamp going from 8 to
    // 5 that makes two field bytes.
    eepromData.beepFreq = 2601; // one byte of the word changes
    ZQ_EEPROM_Save();
    // the two fields, and the signature's low byte spoilt before them and written after them
    EXPECT_EQ(rig.writes(), differing + 2 + 2);
    EXPECT_EQ(std::memcmp(rig.eeprom(), ram, SETTINGS_SIZE), 0);
}

TEST(StoredSettings, RecordIsLoadedAndKeptWithoutWrites) {
    // The same change goes into the stored record and into the expected copy r, so the two can be
    // compared byte by byte at the end.
    const auto change = [](EepromRecord& r) {
        r.tsamp = 5;
        r.baud0 = 3;
        r.splashOn = MARKER_ON;
        r.mainPort = 0xFF; // never set: taken as port 0
    };
    EepromRecord r = validRecord();
    change(r);
    Rig rig({.settings = change});

    EXPECT_TRUE(ZQ_EEPROMvalid());
    EXPECT_EQ(eepromData.tsamp, 5);
    EXPECT_EQ(eepromData.baud0, 3);
    EXPECT_EQ(eepromData.splashOn, MARKER_ON);
    EXPECT_EQ(eepromData.mainPort, 0);
    // Start-up corrects mainPort in RAM only; its cell, 67, keeps 0xFF.
    EXPECT_EQ(rig.eeprom()[67], 0xFF);
    EXPECT_EQ(rig.writes(), 0u);

    // A load reads the record exactly as stored.
    EXPECT_EQ(ZQ_EEPROM_Load(), 1);
    // r.mainPort is 0xFF, so this also shows that a plain load brings the 0xFF back into RAM:
    // turning it into port 0 is a step of start-up outside ZQ_EEPROM_Load().
    EXPECT_EQ(std::memcmp(&eepromData, &r, sizeof r), 0);
    EXPECT_EQ(rig.writes(), 0u);
}

TEST(StoredSettings, ClearInvalidatesTheStoredRecordAndKeepsTheRunningOne) {
    // The values are all non-zero and differ from the defaults, so the zeros and the default found
    // later can only come from the clearing and the new load.
    Rig rig({.settings = [](EepromRecord& r) {
        r.tsamp = 5;
        r.splashOn = MARKER_ON;
        r.autoCal = MARKER_ON;
        r.SPL = 4;
        r.rs485Sof = '@';
    }});

    EXPECT_EQ(ZQ_EEPROM_Clear(), 1);
    // Clearing writes zeros, not the 0xFF of a blank device, and stops at the end of the record.
    for (size_t i = 0; i < SETTINGS_SIZE; ++i)
        ASSERT_EQ(rig.eeprom()[i], 0) << "byte " << i;
    for (size_t i = SETTINGS_SIZE; i < sim::EEPROM_SIZE; ++i)
        ASSERT_EQ(rig.eeprom()[i], 0xFF) << "byte " << i;
    EXPECT_TRUE(ZQ_EEPROMvalid());
    EXPECT_EQ(eepromData.tsamp, 5);

    // the next start's load: defaults, and the fields without one hold the cleared bytes
    ZQ_EEPROM_Init();
    EXPECT_FALSE(ZQ_EEPROMvalid());
    EXPECT_EQ(eepromData.tsamp, 8);
    EXPECT_EQ(eepromData.splashOn, 0);
    EXPECT_EQ(eepromData.autoCal, 0);
    EXPECT_EQ(eepromData.SPL, 0);
    EXPECT_EQ(eepromData.rs485Sof, 0);
}

TEST(BaudCodes, ConvertBothWays) {
    const uint32_t rates[] = {1200, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};
    // Codes count from 1 and the array from 0: code 3 is rates[2], 9600.
    for (uint8_t code = 1; code <= 9; ++code) {
        EXPECT_EQ(ZQ_EEPROM_eeVal2Rate(code), rates[code - 1]);
        EXPECT_EQ(ZQ_EEPROM_Rate2eeVal(rates[code - 1]), code);
    }
    // 0xFF is the answer for a rate without a code. Turned back into a rate it gives the default
    // of 115200, as do 0 and 10, the values just outside the table.
    EXPECT_EQ(ZQ_EEPROM_Rate2eeVal(14400), 0xFF);
    EXPECT_EQ(ZQ_EEPROM_Rate2eeVal(0), 0xFF);
    EXPECT_EQ(ZQ_EEPROM_eeVal2Rate(0), 115200u);
    EXPECT_EQ(ZQ_EEPROM_eeVal2Rate(10), 115200u);
    EXPECT_EQ(ZQ_EEPROM_eeVal2Rate(0xFF), 115200u);
}

TEST_F(SettingsTest, BaudRateIsSavedForItsPort) {
    // The refused cases come first, while the device is still blank. A port other than 0 and 1 is
    // refused silently, even with a supported rate; an unsupported rate is reported to the host.
    struct Case {
        unsigned port;
        unsigned long rate;
        bool saved;
        const char* message;
    } cases[] = {
        {2, 9600, false, ""},
        {0, 14400, false, ":baud rate 14400 not supported, not saved\r"},
        {1, 0, false, ":baud rate 0 not supported, not saved\r"},
        {0, 9600, true, ""},
        {1, 460800, true, ""},
    };
    for (const Case& c : cases) {
        uint32_t writesBefore = rig.writes();
        EXPECT_EQ(ZQ_save_baudrate_eeprom(c.port, c.rate), c.saved) << c.port << " " << c.rate;
        EXPECT_EQ(rig.received(), c.message);
        if (!c.saved) {
            EXPECT_EQ(rig.writes(), writesBefore) << c.port << " " << c.rate;
        }
    }
    EXPECT_EQ(rig.eeprom()[128], 3); // baud0: 9600
    EXPECT_EQ(rig.eeprom()[129], 9); // baud1: 460800
    // The signature is stored low byte first. Saving a single rate on a blank device thus leaves a
    // complete, valid record behind.
    EXPECT_EQ(rig.eeprom()[0] | rig.eeprom()[1] << 8, SETTINGS_MAGIC);
}

// ---------------------------------------------------------------- commands

TEST_F(SettingsTest, ReadAndWriteCommandsTakeAddressesAndValuesModulo256) {
    // The rows build on each other: the reads expect what the first two rows wrote. Numbers are
    // hexadecimal and cut to their low byte, so 1c0 addresses cell C0 and 1a5 stores A5.
    struct Case {
        unsigned (*handler)(char*);
        const char* line;
        unsigned result;
        const char* reply;
    } cases[] = {
        {CmdEepromWrite, "*eew 1f 5a", 1, "1F = 5A\r"},
        {CmdEepromWrite, "*eew 1c0 1a5", 1, "C0 = A5\r"},
        {CmdEepromRead, "*eer 11f", 1, "1F = 5A\r"},
        {CmdEepromRead, "*eer c0", 1, "C0 = A5\r"},
        {CmdEepromRead, "*eer 2", 1, "02 = FF\r"},
        {CmdEepromRead, "*eer", 0, ""},
        {CmdEepromWrite, "*eew 5", 0, ""},
        {CmdEepromWrite, "*eew x 5", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rig.command(c.handler, c.line), c.result) << c.line;
        EXPECT_EQ(rig.received(), c.reply) << c.line;
    }
    EXPECT_EQ(rig.eeprom()[0x1F], 0x5A);
    EXPECT_EQ(rig.eeprom()[0xC0], 0xA5);
    // Only the two well-formed write lines reached the device.
    EXPECT_EQ(rig.writes(), 2u);
}

TEST_F(SettingsTest, DumpShowsTheRecordAndFourMoreBytesEightToALine) {
    // The bytes sit on the borders of the shown range: '!' (0x21) and 'y' (0x79) appear as
    // themselves, while the space (0x20) and 'z' (0x7A) turn into dots. The '%' must come through
    // as plain text and not be taken for a format.
    const uint8_t first[8] = {'A', 'z', 'y', '!', ' ', 0x7F, '%', '0'};
    std::memcpy(rig.eeprom(), first, sizeof first);
    // 17 lines of 8 bytes cover cells 0 to 135, so this is the last one shown.
    rig.eeprom()[135] = 'q';
    rig.eeprom()[136] = 'X'; // past the dump

    EXPECT_EQ(rig.command(CmdEepromDump, "*eed"), 1u);
    std::string dump = rig.received();
    std::vector<std::string> lines;
    // Each piece keeps its closing '\r'. Text after the last '\r' would not become a line, but the
    // check of the total size would catch it.
    for (size_t start = 0, end; (end = dump.find('\r', start)) != std::string::npos; start = end + 1)
        lines.push_back(dump.substr(start, end - start + 1));
    ASSERT_EQ(lines.size(), 17u);
    // A line has 3 characters of address, 8 times 3 for the bytes, a space, 8 characters of text
    // and the '\r', 37 in all.
    EXPECT_EQ(dump.size(), 17u * 37);
    // characters outside 0x21..0x79 show as dots
    EXPECT_EQ(lines[0], "00: 41 7A 79 21 20 7F 25 30 A.y!..%0\r");
    EXPECT_EQ(lines[1], "08: FF FF FF FF FF FF FF FF ........\r");
    EXPECT_EQ(lines[16], "80: FF FF FF FF FF FF FF 71 .......q\r");
    for (size_t i = 0; i < lines.size(); ++i) {
        // Room for two hexadecimal digits, the colon and the terminating zero; the highest address
        // is 80.
        char address[4];
        std::snprintf(address, sizeof address, "%02X:", unsigned(i * 8));
        EXPECT_EQ(lines[i].substr(0, 3), address);
    }
}

TEST_F(SettingsTest, ClearAndSaveCommands) {
    EXPECT_EQ(rig.command(CmdEepromSave, "*ees"), 1u);
    EXPECT_EQ(rig.eeprom()[0] | rig.eeprom()[1] << 8, SETTINGS_MAGIC);
    EXPECT_EQ(rig.eeprom()[41], 8); // tsamp
    EXPECT_EQ(rig.command(CmdEepromClear, "*eec"), 1u);
    EXPECT_EQ(rig.eeprom()[0], 0);
    EXPECT_EQ(rig.eeprom()[41], 0);
    // Clearing touches the device alone, so the running record still counts as valid.
    EXPECT_TRUE(ZQ_EEPROMvalid());
    EXPECT_EQ(rig.received(), "");
}

TEST_F(SettingsTest, SplashCommandReportsAndSetsTheSplashBitmap) {
    EXPECT_EQ(rig.command(CmdSplash, "*SPL"), 1u);
    EXPECT_EQ(rig.received(), "0\r"); // blank device: the marker is off
    eepromData.splashOn = MARKER_ON;
    eepromData.SPL = 7;
    EXPECT_EQ(rig.command(CmdSplash, "*SPLASH"), 1u); // the keyword is taken on four characters
    EXPECT_EQ(rig.received(), "7\r");

    // no resource image: no bitmap is found, and nothing changes
    for (const char* line : {"*SPL 3", "*SPL -1", "*SPL 300"}) {
        // The bitmap is looked up before anything is set, so a refused number leaves the old
        // choice in place and costs no write.
        EXPECT_EQ(rig.command(CmdSplash, line), 0u) << line;
        EXPECT_EQ(eepromData.SPL, 7) << line;
        EXPECT_EQ(eepromData.splashOn, MARKER_ON) << line;
    }
    EXPECT_EQ(rig.writes(), 0u);

    // Zero switches the splash off and needs no bitmap, so it works without a resource image.
    EXPECT_EQ(rig.command(CmdSplash, "*SPL 0"), 1u);
    EXPECT_EQ(eepromData.SPL, 0);
    EXPECT_EQ(eepromData.splashOn, 0);
    // These cells were 0xFF on the blank device, so the zeros show that the command saved the
    // record.
    EXPECT_EQ(rig.eeprom()[57], 0); // saved
    EXPECT_EQ(rig.eeprom()[58], 0);
    EXPECT_EQ(rig.received(), "");
}

TEST_F(SettingsTest, SavingRateCommandRepliesAtTheOldRateThenChangesAndStoresIt) {
    EXPECT_EQ(rig.command(CmdBaudSave, "bauds 9600"), 3u);
    // The host still listens at 115200, so it can read this only because the reply left before the
    // rate changed.
    EXPECT_EQ(rig.received(), ">\r");
    EXPECT_EQ(baudrate0, 9600u);
    EXPECT_EQ(rig.eeprom()[128], 3);
    EXPECT_EQ(rig.eeprom()[0] | rig.eeprom()[1] << 8, SETTINGS_MAGIC);

    // The host has to follow to 9600, as the next reply comes out on port 0 although that command
    // changes port 1.
    rig.board.host(0).setBaud(9600);
    EXPECT_EQ(rig.command(CmdBaudSave, "bauds1 4800"), 3u);
    EXPECT_EQ(rig.received(), ">\r");
    EXPECT_EQ(baudrate1, 4800u);
    EXPECT_EQ(rig.eeprom()[129], 2);

    uint32_t writes = rig.writes();
    EXPECT_EQ(rig.command(CmdBaudSave, "bauds0 14400"), 0u);
    EXPECT_EQ(rig.received(), ":baud rate 14400 not supported, not saved\r");
    // A line that cannot be parsed is refused without a message, unlike a number that is no
    // supported rate.
    EXPECT_EQ(rig.command(CmdBaudSave, "baudsx"), 0u);
    EXPECT_EQ(rig.received(), "");
    EXPECT_EQ(baudrate0, 9600u);
    EXPECT_EQ(rig.writes(), writes);
}

TEST_F(SettingsTest, MainPortCommandsSaveTheRole) {
    EXPECT_EQ(CmdCom1Main(nullptr), 1u);
    EXPECT_EQ(rig.eeprom()[67], 1);
    EXPECT_EQ(rig.eeprom()[0] | rig.eeprom()[1] << 8, SETTINGS_MAGIC);
    EXPECT_EQ(CmdCom0Main(nullptr), 1u);
    EXPECT_EQ(rig.eeprom()[67], 0);
}

// ---------------------------------------------------------------- no EEPROM on the board

TEST(SettingsWithoutEeprom, StartWithDefaultsReportOnceAndNeverHang) {
    Rig rig({.eepromPresent = false});
    EXPECT_FALSE(ZQ_EEPROMvalid());
    EXPECT_EQ(eepromData.tsamp, 8);
    EXPECT_EQ(eepromData.baud0, 7);
    // The report came while the controller was starting, so it is in the start-up text and not in
    // received().
    EXPECT_EQ(rig.firmware.startup, ":EEPROM not answering\r");

    ZQ_EEPROM_Save();
    ZQ_EEPROM_Clear();
    // The result tells that the port and the rate were accepted, not that the device stored them.
    EXPECT_TRUE(ZQ_save_baudrate_eeprom(0, 9600));
    EXPECT_EQ(rig.command(CmdEepromWrite, "*eew 10 20"), 1u);
    // The reply shows the cell as read back, FF from a silent device, and not the 20 that was
    // asked for. Nothing else was sent, so the failure was not reported a second time.
    EXPECT_EQ(rig.received(), "10 = FF\r");
    // one bounded wait for the whole lot from power-on, start-up's load among it, not one per byte
    EXPECT_LT(rig.board.now(), 200 * MS);
}

} // namespace
