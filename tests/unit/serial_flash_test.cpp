// The Data Flash driver and its maintenance commands against the flash model of the simulated
// board: sizing from the identification, read/program/erase round trips, the commands' replies,
// and a device that never finishes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/resources/ext_mem.h"
#include "firmware/services/flash_commands.h"
#include "firmware/storage/serial_flash.h"
#include "tests/unit/firmware_rig.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The controller brought up as far as the driver needs (the Data Flash identified, the ports
// open), on a Data Flash of the standard part unless another capacity code is given.
struct FlashBoard {
    // Must stay declared before `board`: members are initialised in declaration order, and `board`
    // takes its reference from this rig.
    test_rig::FirmwareRig rig;
    sim::Board& board = rig.board();

    explicit FlashBoard(uint8_t capacity = 0x16)
        : rig({.through = StartupStep::Ports, .flashCapacity = capacity}) {}

    // What the host has received since the last call, once the line has fallen quiet.
    std::string received() { return rig.received(); }
    // Picks the handler as the tests need it: the two prefixes first, because those lines may
    // carry an argument, then the keywords that must match in full. "*frd 0x10004" and "*fr
    // 0x3FFFFC" both reach CmdFlashRead, and "*fse 1" reaches CmdFlashSectorErase, so refusing a
    // malformed line is left to the handler. The result is whatever the handler returns.
    unsigned command(const char* text) {
        const std::string line = text;
        if (line.rfind("*fr", 0) == 0) return rig.run(CmdFlashRead, line);
        if (line.rfind("*fse", 0) == 0) return rig.run(CmdFlashSectorErase, line);
        static const struct {
            const char* keyword;
            unsigned (*handler)(char*);
        } exact[] = {{"*fhelp", CmdFlashHelp},      {"*fid", CmdFlashId},
                     {"*fcmpem", CmdFlashCompare},  {"*fwr", CmdFlashWrite},
                     {"*fer", CmdFlashErase},       {"*fst", CmdFlashStatus},
                     {"*fwe", CmdFlashWriteEnable}, {"*fwd", CmdFlashWriteDisable}};
        for (const auto& row : exact)
            if (line == row.keyword) return rig.run(row.handler, line);
        // ADD_FAILURE records the failure without leaving the function, so a value is still
        // needed; 99 equals neither of the results, 0 and 1, that the tests expect.
        ADD_FAILURE() << "no such command: " << text;
        return 99;
    }
    // Direct access to the stored bytes, past the driver: tests use it to set up contents without
    // a program or erase, and to check results without trusting a read.
    uint8_t* memory() { return rig.storage().flash; }
    // The buffer starts as zeros, so a byte the driver failed to fill shows as 0x00 and is not
    // mistaken for erased flash, which reads 0xFF.
    Bytes read(uint32_t address, uint32_t count) {
        Bytes bytes(count);
        ReadSerialFlash(address, count, bytes.data());
        return bytes;
    }
};

// GoogleTest builds a new fixture for each test, so each starts with its own board on the default
// capacity code 0x16. The methods only forward, to keep the test bodies short.
class SerialFlashTest : public ::testing::Test {
  protected:
    FlashBoard flash;

    std::string received() { return flash.received(); }
    unsigned command(const char* text) { return flash.command(text); }
    uint8_t* memory() { return flash.memory(); }
    Bytes read(uint32_t address, uint32_t count) { return flash.read(address, count); }
};

// ---------------------------------------------------------------- the driver

std::string capacityName(uint8_t capacity) {
    // Parameter names may hold only letters, digits and underscores, and must differ within a
    // suite. Code 0x16 gives "Capacity16", ten characters and the terminator, which fits.
    char name[16];
    std::snprintf(name, sizeof name, "Capacity%02X", capacity);
    return name;
}

// The parts the board may carry: what the identification makes of each.
struct Part {
    // The low byte of the identification: 0x16 makes 0x202016.
    uint8_t capacity;
    // What the driver is expected to work with, listed separately because one does not always
    // follow from the other. For 0x16, 64 sectors of 0x10000 make 0x400000, but for 0x18, 64 of
    // 0x40000 would make 0x1000000 while the expected size is 0xB00000.
    uint32_t size, sectorSize;
};

class IdentifiedPart : public ::testing::TestWithParam<Part> {
  protected:
    FlashBoard flash{GetParam().capacity};
};

TEST_P(IdentifiedPart, IdentificationSizesTheStorage) {
    const Part& c = GetParam();
    // Bringing the board up has already identified the part and set these globals; clearing them
    // makes sure the values checked below come from the call under test.
    Flash1Size = Flash1SectorSize = Flash1NumSectors = 0;
    EXPECT_EQ(ZQ_SerialFlash_Identify(), 0x202000u | c.capacity);
    EXPECT_EQ(Flash1Size, c.size);
    EXPECT_EQ(Flash1SectorSize, c.sectorSize);
    EXPECT_EQ(Flash1NumSectors, 64u);
    EXPECT_EQ(ReadSerialFlashID(), 0x202000u | c.capacity);
    EXPECT_EQ(ExtMemSize, 0xB00000u);
}

// The 0x14 row expects the same sizes as 0x16, and so pins down how a code outside 0x16 to 0x18 is
// treated.
INSTANTIATE_TEST_SUITE_P(DataFlash, IdentifiedPart,
                         ::testing::Values(Part{0x16, 0x400000, 0x10000}, Part{0x17, 0x800000, 0x20000},
                                           Part{0x18, 0xB00000, 0x40000}, Part{0x14, 0x400000, 0x10000}),
                         [](const auto& info) { return capacityName(info.param.capacity); });

TEST_F(SerialFlashTest, WriteEnableAndDisableShowInTheStatusAndEveryProgramEndsDisabled) {
    // The whole register is compared, so a busy or protection bit left set would fail here as well
    // as the latch.
    EXPECT_EQ(SerialFlashStatus(), 0);
    SetWriteEnable();
    EXPECT_EQ(SerialFlashStatus(), FLASH_STATUS_WEL);
    ClearWriteEnable();
    EXPECT_EQ(SerialFlashStatus(), 0);

    // A program the device does not take (no data byte) still ends with the latch cleared.
    EXPECT_EQ(WriteSerialFlash(0x100, 0, nullptr), FLASH_OK);
    EXPECT_EQ(SerialFlashStatus(), 0);
}

TEST_F(SerialFlashTest, WritesReadBackAndEraseRestoresOnes) {
    // The factor 7 is odd, so the 256 values are all different and a shifted or wrapped byte
    // cannot go unnoticed. Address 0x123400 is a multiple of 256, so the data fills exactly one
    // page.
    Bytes page(256);
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = uint8_t(i * 7 + 1);
    EXPECT_EQ(WriteSerialFlash(0x123400, 256, page.data()), FLASH_OK);
    EXPECT_EQ(SerialFlashStatus(), 0) << "finished, and the latch cleared";
    EXPECT_EQ(read(0x123400, 256), page);
    EXPECT_EQ(0, std::memcmp(memory() + 0x123400, page.data(), page.size()))
        << "it is in the board's storage";

    // A write runs past the end of its page only by wrapping; callers split at page boundaries.
    const Bytes tail = {1, 2, 3, 4};
    // The page is 0x200 to 0x2FF: 1 and 2 land on 0x2FE and 0x2FF, then 3 and 4 wrap to 0x200 and
    // 0x201.
    EXPECT_EQ(WriteSerialFlash(0x2FE, 4, tail.data()), FLASH_OK);
    EXPECT_EQ(read(0x2FE, 2), (Bytes{1, 2}));
    EXPECT_EQ(read(0x200, 2), (Bytes{3, 4}));

    // A read has no size limit and wraps at the end of the device.
    memory()[0x3FFFFF] = 0x5A;
    // 0x3FFFFF is the last byte of the 0x400000 device, so the other two bytes come from addresses
    // 0 and 1, which are still erased.
    EXPECT_EQ(read(0x3FFFFF, 3), (Bytes{0x5A, 0xFF, 0xFF}));

    // The argument is a sector number, not an address: 0x12 times 0x10000 is 0x120000, the sector
    // that holds 0x123400. The bytes at 0x2FE are in sector 0.
    EXPECT_EQ(SectorEraseSerialFlash(0x12), FLASH_OK);
    EXPECT_EQ(read(0x123400, 256), Bytes(256, 0xFF));
    EXPECT_EQ(read(0x2FE, 2), (Bytes{1, 2})) << "other sectors keep their data";
    EXPECT_EQ(SerialFlashStatus(), 0);
}

TEST_F(SerialFlashTest, DeviceThatNeverFinishesIsGivenUpWithOneMessage) {
    flash.board.flash().setNeverFinishes(true);
    const uint8_t data[1] = {0};
    // Simulated time, so the bounds below do not depend on how fast the host runs the test.
    sim::Time start = flash.board.now();
    EXPECT_EQ(WriteSerialFlash(0, 1, data), FLASH_BUSY_TOO_LONG);
    sim::Time waited = flash.board.now() - start;
    EXPECT_GE(waited, 5 * sim::NS_PER_MS) << "at least the part's longest page program";
    EXPECT_LT(waited, 50 * sim::NS_PER_MS);
    EXPECT_EQ(received(), "") << "the driver only returns its code; the command reports it";

    // Still busy: the next command's program is ignored by the device, given up and reported.
    EXPECT_EQ(command("*fwr"), 0u);
    EXPECT_EQ(received(), ":Writing Serial Flash addr0x00000000/len=8:  C5 5C 11 22 33 44 55 66"
                          ":Data Flash busy too long\r");
    // Neither the 0x00 of the first write nor the 0xC5 of the command reached the storage. The
    // reply also stops after the first address, so the command did not go on to 0x00010000.
    EXPECT_EQ(memory()[0], 0xFF);
}

// ---------------------------------------------------------------- the commands

TEST_F(SerialFlashTest, TestWriteShowsWhatItWritesAndReadShowsIt) {
    EXPECT_EQ(command("*fwr"), 1u);
    EXPECT_EQ(received(), ":Writing Serial Flash addr0x00000000/len=8:  C5 5C 11 22 33 44 55 66   done!\r"
                          ":Writing Serial Flash addr0x00010000/len=8:  77 88 99 AA BB CC DD EE   done!\r");
    EXPECT_EQ(command("*frd"), 1u);
    EXPECT_EQ(received(),
              ":Data Flash 16 bytes at 0x00000000: C5 5C 11 22 33 44 55 66 FF FF FF FF FF FF FF FF\r");
    EXPECT_EQ(command("*frd 0x10004"), 1u);
    EXPECT_EQ(received(),
              ":Data Flash 16 bytes at 0x00010004: BB CC DD EE FF FF FF FF FF FF FF FF FF FF FF FF\r");
}

TEST_F(SerialFlashTest, ReadStopsAtTheEndOfTheDataFlash) {
    // Markers on the first and last of the final four bytes show both ends of a shortened read:
    // 4194300 is 0x3FFFFC, which leaves 4 of the usual 16 bytes.
    memory()[0x3FFFFC] = 0x01;
    memory()[0x3FFFFF] = 0x04;
    struct Case {
        const char* line;
        unsigned result;
        const char* reply;
    };
    // An address equal to the size is still accepted and reads 0 bytes; this reply starts one past
    // it, at 0x400001, and also answers a negative address.
    const char* tooLarge = ":Address to large.  Max size is 0x400000(4194304 decimal)\r";
    for (Case c : {
             Case{"*frd 4194300", 1, ":Data Flash 4 bytes at 0x003FFFFC: 01 FF FF 04\r"},
             Case{"*frd 0x3FFFFF", 1, ":Data Flash 1 bytes at 0x003FFFFF: 04\r"},
             Case{"*frd 0x400000", 1, ":Data Flash 0 bytes at 0x00400000:\r"},
             Case{"*frd 0x400001", 0, tooLarge}, Case{"*frd -1", 0, tooLarge},
             Case{"*fr 0x3FFFFC", 1,
                  ":Data Flash 16 bytes at 0x00000000: FF FF FF FF FF FF FF FF FF FF FF FF FF FF "
                  "FF FF\r"}, // any "*fr" line reads; only "*frd " carries an address
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(command(c.line), c.result);
        EXPECT_EQ(received(), c.reply);
    }
}

// The bytes "*fser 1" erases: the whole device sector that holds the 64 KiB unit.
struct UnitErase {
    uint8_t capacity;
    // `first` is included and `end` is not. Unit 1 starts at 0x10000: with 64 KiB sectors only
    // that unit goes, with 0x40000 sectors units 0 to 3 go together.
    uint32_t first, end;
};

class SectorErase : public ::testing::TestWithParam<UnitErase> {
  protected:
    FlashBoard flash{GetParam().capacity};
};

TEST_P(SectorErase, ErasesTheDeviceSectorHoldingItsUnit) {
    const UnitErase& c = GetParam();
    uint8_t* memory = flash.memory();
    // Erased bytes read 0xFF, so zeros make the erase visible. 0x50000 reaches beyond the larger
    // `end`, 0x40000, so the byte just after the sector is zero in both cases.
    std::memset(memory, 0x00, 0x50000);
    EXPECT_EQ(flash.command("*fser 1"), 1u);
    EXPECT_EQ(flash.received(), ":Erasing 64KByte sector 1 of serial flash...   done!\r");
    // A sector that starts at 0 has no byte before it to check.
    if (c.first > 0) {
        EXPECT_EQ(memory[c.first - 1], 0x00);
    }
    EXPECT_EQ(memory[c.first], 0xFF);
    EXPECT_EQ(memory[0x10000], 0xFF);
    EXPECT_EQ(memory[c.end - 1], 0xFF);
    EXPECT_EQ(memory[c.end], 0x00);
}

INSTANTIATE_TEST_SUITE_P(DataFlash, SectorErase,
                         ::testing::Values(UnitErase{0x16, 0x10000, 0x20000},
                                           UnitErase{0x18, 0x00000, 0x40000}),
                         [](const auto& info) { return capacityName(info.param.capacity); });

TEST_F(SerialFlashTest, SectorEraseWithoutAValidUnitErasesNothing) {
    std::memset(memory(), 0x00, Flash1Size);
    // No number, not a number, a keyword cut short, a negative unit, and 64, which is one past the
    // last unit because 64 times 0x10000 is the whole 0x400000.
    for (const char* line : {"*fser", "*fser x", "*fse 1", "*fser -1", "*fser 64"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(command(line), 0u);
        EXPECT_EQ(received(), "");
    }
    // A refused line must not leave the write latch set either.
    EXPECT_EQ(SerialFlashStatus(), 0);
    EXPECT_EQ(memory()[0], 0x00);
    EXPECT_EQ(memory()[Flash1Size - 1], 0x00);
    EXPECT_EQ(command("*fser 63"), 1u) << "the last unit of the standard part";
    EXPECT_EQ(memory()[Flash1Size - 1], 0xFF);
}

// On the smallest part, whose bulk erase is short; the driver sizes it as the standard one.
TEST(SmallestPart, BulkEraseReportsAndErasesTheWholeDevice) {
    FlashBoard flash(0x10);
    uint8_t* memory = flash.memory();
    // Taken from the device model, because Flash1Size holds the standard part's size here and
    // would put the middle and last bytes checked below in the wrong place.
    size_t size = flash.board.flash().size();
    std::memset(memory, 0x00, size);
    sim::Time start = flash.board.now();
    EXPECT_EQ(flash.command("*fer"), 1u);
    // "done!" may be reported only once the device has finished, so the command has to last at
    // least the full erase time.
    EXPECT_GE(flash.board.now() - start, flash.board.flash().bulkEraseTime());
    EXPECT_EQ(flash.received(), ":Erasing Serial Flash...  done!\r");
    for (size_t a : {size_t(0), size / 2, size - 1})
        EXPECT_EQ(memory[a], 0xFF) << a;
    EXPECT_EQ(SerialFlashStatus(), 0);
}

TEST_F(SerialFlashTest, IdStatusAndTheLatchCommands) {
    EXPECT_EQ(command("*fid"), 1u);
    EXPECT_EQ(received(), ":Serial Flash ID = 00202016\r");
    EXPECT_EQ(command("*fwe"), 1u);
    EXPECT_EQ(received(), "");
    EXPECT_EQ(command("*fst"), 1u);
    EXPECT_EQ(received(), ":Serial Flash Status = 0x02\r");
    // Its output is not read separately: the next received() would include it, so the single
    // status line expected there also shows that this command prints nothing.
    EXPECT_EQ(command("*fwd"), 1u);
    EXPECT_EQ(command("*fst"), 1u);
    EXPECT_EQ(received(), ":Serial Flash Status = 0x00\r");
}

TEST_F(SerialFlashTest, HelpListsTheCommands) {
    EXPECT_EQ(command("*fhelp"), 1u);
    EXPECT_EQ(received(), ":Serial Flash Commands: \r"
                          ":  *fid      Display Serial FLASH ID (m25p32=202016)\r"
                          ":  *fst      Display status (b0=WIP, b1=WEN, 2-4=BlkProt, 7=SWRP\r"
                          ":  *frd [#]  Read from 0x0 or optional address\r"
                          ":  *fwr      Write specific location\r"
                          ":  *fer      Block erase whole flash (~20 seconds)\r"
                          ":  *fser #   Erase sector # (64 sectors of 64K each in m25p32)\r"
                          ":  *fwe      Set write enable bit(WEN) in status register\r"
                          ":  *fwd      Clear write enable bit(WEN) in status register\r");
}

TEST_F(SerialFlashTest, CompareFindsTheFirstDifferenceAndRefusesWithoutAnImage) {
    // Twenty bytes are one full step of 16 and a short one of 4. The values count up from 0x30, so
    // index 17 holds 0x41, the value the mismatch reply names.
    Bytes image(20);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(0x30 + i);
    std::memcpy(memory(), image.data(), image.size());
    EXPECT_EQ(compareFlashWithImage(image.data(), uint32_t(image.size())), 1u);
    EXPECT_EQ(received(), ":Data Flash and ExtMemBuffer seem identical\r");

    memory()[17] = 0x00; // in the last, short step
    // A second difference, which must not appear in the reply because the comparison stops at the
    // first.
    memory()[19] = 0x00;
    EXPECT_EQ(compareFlashWithImage(image.data(), uint32_t(image.size())), 0u);
    EXPECT_EQ(received(), ":Data Flash[17] = 0x00, but ExtMemBuffer[17] = 0x41\r");

    // The buffer has only 20 bytes, so this length has to be refused before the image is read.
    EXPECT_EQ(compareFlashWithImage(image.data(), Flash1Size + 1), 0u) << "longer than the Data Flash";
    EXPECT_EQ(received(), "");

    EXPECT_EQ(command("*fcmpem"), 0u) << "there is no image in RAM to compare with";
    EXPECT_EQ(received(), "");
}

} // namespace
