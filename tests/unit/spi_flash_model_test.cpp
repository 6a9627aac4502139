// The Data Flash model on its own: what a driver on SPI bus B can observe of a 25-series part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/devices/spi_flash.h"
#include "sim/board/scheduler.h"
#include "sim/board/storage.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sim::SpiFlash;

// Drives the flash model as a driver would: select low, bytes out and in, select high, with
// simulated time moved on by the scheduler. transfer() does one such selection, and read(),
// program(), sectorErase() and status() are built on it. Program and erase take effect over a
// cycle that begins when select goes high, so a test has to let time pass before it sees the
// result. memory() looks at the cells directly, which lets a test prepare them or watch a cycle
// without any bus traffic.
constexpr uint8_t WIP = SpiFlash::STATUS_WIP;
constexpr uint8_t WEL = SpiFlash::STATUS_WEL;

class SpiFlashModel : public ::testing::Test {
  protected:
    sim::Scheduler scheduler;
    sim::BoardStorage storage{};
    // Built on the scheduler and the storage above, and replaced by open() whenever a test wants a
    // part of another capacity.
    std::unique_ptr<SpiFlash> flash;

    void SetUp() override { open(0x16); }
    void TearDown() override { sim::closeBoardStorage(storage); }

    // Gives the test a new device of the given capacity. The old model goes first, because it was
    // built on the storage that is closed next; setUp() comes last, as the controller sends
    // nothing before it.
    void open(uint8_t capacity) {
        flash.reset();
        sim::closeBoardStorage(storage);
        std::string error;
        ASSERT_TRUE(sim::openBoardStorage({"", true, capacity}, storage, error)) << error;
        flash = std::make_unique<SpiFlash>(scheduler, storage);
        flash->setUp();
    }

    // Runs what falls due within t, then puts the clock on the end itself. Without that last step
    // the time would stay at the last event, and later differences would come out short.
    void runFor(sim::Time t) {
        sim::Time end = scheduler.now() + t;
        while (scheduler.runNext(end)) {
        }
        scheduler.setNow(end);
    }
    void runUntilIdle() {
        // Has no time limit of its own: the assertion fails when the scheduler has nothing left to
        // run while the controller is still working.
        while (!flash->idle())
            ASSERT_TRUE(scheduler.runNext(sim::TIME_NEVER));
    }

    // One selection of the device: every byte out, and what came back with each.
    Bytes transfer(const Bytes& out) {
        Bytes in;
        flash->chipSelect(false);
        for (uint8_t b : out) {
            flash->write(b);
            // Waiting after each byte keeps the one-byte queue from filling up and each answer
            // from being overwritten by the next.
            runUntilIdle();
            // 0xEE marks a byte for which nothing came back. The answer thus stays as long as the
            // output, and callers can pick bytes by position.
            in.push_back(flash->rxReady() ? flash->read() : 0xEE);
        }
        flash->chipSelect(true);
        return in;
    }
    // The first answer is clocked in while the command itself goes out, so the register is in the
    // second.
    uint8_t status() { return transfer({0x05, 0x00})[1]; }
    void writeEnable() { transfer({0x06}); }
    Bytes read(uint32_t address, size_t count) {
        // Command, three address bytes with the highest first, and one dummy byte: five bytes that
        // bring back no data, which is why the result starts at position 5.
        Bytes out = {0x0B, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address), 0x00};
        out.resize(out.size() + count, 0x00);
        Bytes in = transfer(out);
        return Bytes(in.begin() + 5, in.end());
    }
    // Write enable, page program, and the whole program cycle.
    void program(uint32_t address, const Bytes& data) {
        // Needed before each program or erase, since the latch drops at the end of the cycle
        // before.
        writeEnable();
        Bytes out = {0x02, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
        out.insert(out.end(), data.begin(), data.end());
        transfer(out);
        runFor(flash->pageProgramTime(data.size()));
    }
    void sectorErase(uint32_t address) {
        writeEnable();
        transfer({0xD8, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)});
        runFor(flash->sectorEraseTime());
    }
    uint8_t* memory() { return storage.flash; }
};

TEST_F(SpiFlashModel, IdentificationAndGeometryFollowTheCapacityByte) {
    struct Case {
        uint8_t capacity;
        size_t size, sector;
    };
    // The size is two to the power of the capacity byte: 0x16 is 22, which gives 4 MiB, and 0x10
    // is 16, which gives 64 KiB. The sector size doesn't follow from it so simply and is listed
    // for each part.
    for (Case c : {Case{0x16, 4u << 20, 64u << 10}, Case{0x17, 8u << 20, 64u << 10},
                   Case{0x18, 16u << 20, 256u << 10}, Case{0x10, 64u << 10, 32u << 10}}) {
        SCOPED_TRACE(c.capacity);
        open(c.capacity);
        EXPECT_EQ(transfer({0x9F, 0, 0, 0}), (Bytes{0xFF, 0x20, 0x20, c.capacity}));
        EXPECT_EQ(flash->size(), c.size);
        EXPECT_EQ(flash->sectorSize(), c.sector);
    }
}

TEST_F(SpiFlashModel, WriteEnableLatchIsSetClearedAndDroppedAtTheEndOfEveryCycle) {
    EXPECT_EQ(status(), 0);
    writeEnable();
    EXPECT_EQ(status(), WEL);
    transfer({0x04});
    EXPECT_EQ(status(), 0);

    // Status can be read continuously in one selection.
    writeEnable();
    EXPECT_EQ(transfer({0x05, 0, 0, 0}), (Bytes{0xFF, WEL, WEL, WEL}));

    // A latch command counts only when it is the whole selection.
    transfer({0x04, 0x00});
    // The 0x04 before it was followed by another byte in the same selection, so the latch must
    // still be set.
    EXPECT_EQ(status(), WEL);

    transfer({0x02, 0x00, 0x00, 0x00, 0x12});
    EXPECT_EQ(status(), WIP | WEL);
    // Stops just short of the end. The status read above has already used two byte times of the
    // cycle, and the microsecond held back has to cover them.
    runFor(flash->pageProgramTime(1) - sim::NS_PER_US);
    EXPECT_TRUE(flash->busy());
    runFor(2 * sim::NS_PER_US);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(memory()[0], 0x12);

    writeEnable();
    transfer({0xD8, 0x00, 0x00, 0x00});
    EXPECT_EQ(status(), WIP | WEL);
    runFor(flash->sectorEraseTime());
    EXPECT_EQ(status(), 0);
}

TEST_F(SpiFlashModel, ProgramAndEraseNeedTheWriteEnableLatch) {
    // Cleared beforehand so that an erase that wrongly ran would show as 0xFF. For the program it
    // is the other way round: the untouched cell reads 0xFF and a written one 0x00.
    memory()[0x20000] = 0x00;
    transfer({0x02, 0x00, 0x00, 0x10, 0x00});
    transfer({0xD8, 0x02, 0x00, 0x00});
    transfer({0xC7});
    EXPECT_FALSE(flash->busy());
    EXPECT_EQ(memory()[0x10], 0xFF);
    EXPECT_EQ(memory()[0x20000], 0x00);
}

TEST_F(SpiFlashModel, ProgramLatchesAtChipSelectHighAndChangesTheCellsAtTheEndOfTheCycle) {
    writeEnable();
    // Written out byte by byte, because transfer() would raise the select line and so start the
    // cycle.
    flash->chipSelect(false);
    for (uint8_t b : {0x02, 0x00, 0x01, 0x00, 0x5A}) {
        flash->write(b);
        runUntilIdle();
    }
    runFor(10 * sim::NS_PER_MS);
    EXPECT_FALSE(flash->busy()) << "nothing starts while the device is selected";
    flash->chipSelect(true);
    EXPECT_TRUE(flash->busy());
    EXPECT_EQ(memory()[0x100], 0xFF);
    runFor(flash->pageProgramTime(1));
    EXPECT_EQ(memory()[0x100], 0x5A);
}

TEST_F(SpiFlashModel, PageProgramWrapsInsideItsPage) {
    Bytes data(16);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(0xA0 + i);
    // The page ends at 0x1FF, so eight bytes fit from 0x1F8 and the other eight go round to 0x100
    // to 0x107.
    program(0x1F8, data);
    EXPECT_EQ(read(0x1F8, 8), Bytes(data.begin(), data.begin() + 8));
    EXPECT_EQ(read(0x100, 8), Bytes(data.begin() + 8, data.end()));
    EXPECT_EQ(read(0x108, 0xF0), Bytes(0xF0, 0xFF)) << "the rest of the page is untouched";
    EXPECT_EQ(read(0x200, 1), Bytes{0xFF}) << "the next page is untouched";

    // More than a page: the column goes round again and the later bytes win.
    Bytes overlong(300, 0x11);
    // The last 300 - 256 = 44 bytes fall on columns 0 to 43 again. They must replace the earlier
    // ones: 0x11 and 0x22 have no bit in common, so clearing bits with both would leave 0x00.
    std::fill(overlong.begin() + 256, overlong.end(), 0x22);
    program(0x400, overlong);
    Bytes expected(256, 0x11);
    std::fill(expected.begin(), expected.begin() + 44, 0x22);
    EXPECT_EQ(read(0x400, 256), expected);
}

TEST_F(SpiFlashModel, ProgrammingOnlyClearsBits) {
    program(0x40, {0x3C, 0xFF});
    program(0x40, {0xF0, 0x0F});
    // New cells are the old ones and the data combined bit by bit: 0x3C with 0xF0 leaves 0x30, and
    // 0xFF with 0x0F leaves 0x0F.
    EXPECT_EQ(read(0x40, 2), (Bytes{0x30, 0x0F}));
    program(0x40, {0xFF, 0xFF});
    EXPECT_EQ(read(0x40, 2), (Bytes{0x30, 0x0F})) << "ones cannot be programmed back";
}

TEST_F(SpiFlashModel, FastReadSkipsTheDummyByteAndWrapsAtTheEndOfTheDevice) {
    size_t size = flash->size();
    memory()[size - 2] = 0x01;
    memory()[size - 1] = 0x02;
    memory()[0] = 0x03;
    memory()[1] = 0x04;
    // Two bytes come from the end of the device and two from its start.
    EXPECT_EQ(read(uint32_t(size - 2), 4), (Bytes{0x01, 0x02, 0x03, 0x04}));
    // Address bits above the device are ignored.
    EXPECT_EQ(read(uint32_t(size), 2), (Bytes{0x03, 0x04}));
}

TEST_F(SpiFlashModel, SectorEraseClearsExactlyTheSectorHoldingTheAddress) {
    for (uint8_t capacity : {0x16, 0x18}) {
        SCOPED_TRACE(capacity);
        open(capacity);
        size_t sector = flash->sectorSize();
        std::memset(memory(), 0x00, 3 * sector);
        // An address in the middle of the second sector, and odd as well, must still erase from
        // the sector's first byte to its last. The two capacities differ in sector size, 64 KiB
        // and 256 KiB.
        sectorErase(uint32_t(sector + sector / 2 + 1));
        EXPECT_EQ(memory()[sector - 1], 0x00);
        EXPECT_EQ(memory()[sector], 0xFF);
        EXPECT_EQ(memory()[2 * sector - 1], 0xFF);
        EXPECT_EQ(memory()[2 * sector], 0x00);
        EXPECT_EQ(status(), 0);
    }
}

TEST_F(SpiFlashModel, BulkEraseClearsTheWholeDeviceInItsTime) {
    std::memset(memory(), 0x00, flash->size());
    writeEnable();
    transfer({0xC7});
    // One millisecond before the end the first cell is already erased while the last still holds
    // its old zero.
    runFor(flash->bulkEraseTime() - sim::NS_PER_MS);
    EXPECT_EQ(status(), WIP | WEL);
    EXPECT_EQ(memory()[0], 0xFF) << "the erase runs from the start of the device";
    EXPECT_EQ(memory()[flash->size() - 1], 0x00);
    runFor(sim::NS_PER_MS);
    EXPECT_EQ(status(), 0);
    for (size_t a : {size_t(0), flash->size() / 2, flash->size() - 1})
        EXPECT_EQ(memory()[a], 0xFF) << a;
    EXPECT_EQ(flash->bulkEraseTime(), 20 * sim::NS_PER_S) << "the standard part: about 20 s";
}

// Switched off during a program or erase, the device keeps a deterministic part of it: a page
// program's bytes are programmed one by one after its set-up time, in the order they were
// sent; an erase clears one page after another from the start of its sector.
TEST_F(SpiFlashModel, ProgramAndEraseChangeTheCellsStepByStep) {
    const sim::Time start = scheduler.now();
    writeEnable();
    const Bytes data = {0x01, 0x02, 0x03, 0x04};
    Bytes out = {0x02, 0x00, 0x05, 0xFE}; // from column 254: wraps to 0 and 1
    out.insert(out.end(), data.begin(), data.end());
    transfer(out);
    // Raising select takes no time, so the clock after transfer() is also the start of the cycle.
    const sim::Time programStart = scheduler.now();
    const sim::Time programTime = flash->pageProgramTime(4);
    // The cells in the order they are sent: the last two columns of the page, then its first two.
    const uint32_t columns[4] = {0x5FE, 0x5FF, 0x500, 0x501};
    // After a set-up time of 400 us the rest of the cycle is split evenly, so byte k is done at
    // the quarter k + 1. Each round stops one tick before that, checks that only the earlier bytes
    // have changed, then takes the tick. The round for k = 4 merely checks the finished state.
    for (unsigned k = 0; k <= 4; ++k) {
        // just before byte k is done, then the cells
        const sim::Time before =
            programStart + 400 * sim::NS_PER_US + (programTime - 400 * sim::NS_PER_US) * (k + 1) / 4;
        if (k < 4) runFor(before - 1 - scheduler.now());
        for (unsigned i = 0; i < 4; ++i)
            ASSERT_EQ(memory()[columns[i]], i < k ? data[i] : 0xFF) << "byte " << i << " before step " << k;
        EXPECT_EQ(flash->busy(), k < 4);
        if (k == 4) break;
        runFor(1);
    }
    ASSERT_LT(scheduler.now() - start, 2 * sim::NS_PER_MS);

    std::memset(memory(), 0x00, 2 * flash->sectorSize());
    writeEnable();
    transfer({0xD8, 0x00, 0x00, 0x00});
    const sim::Time eraseStart = scheduler.now();
    const size_t pages = flash->sectorSize() / 256;
    for (size_t k : {size_t(0), size_t(1), size_t(2), pages / 2, pages - 1}) {
        // Page k is done at the fraction (k + 1) / pages of the erase time. With 64 KiB sectors
        // that is 256 steps, and the last one ends together with the cycle.
        runFor(eraseStart + flash->sectorEraseTime() * (k + 1) / pages - 1 - scheduler.now());
        EXPECT_EQ(memory()[k * 256], 0x00) << "page " << k << " just before it is done";
        runFor(1);
        EXPECT_EQ(memory()[k * 256], 0xFF);
        EXPECT_EQ(memory()[k * 256 + 255], 0xFF);
        EXPECT_EQ(memory()[(k + 1) * 256], 0x00) << "the next page waits";
    }
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(memory()[flash->sectorSize()], 0x00) << "the next sector is untouched";
}

TEST_F(SpiFlashModel, WhileBusyOnlyReadStatusIsDecoded) {
    memory()[0x300] = 0x77;
    writeEnable();
    transfer({0xC7});
    ASSERT_TRUE(flash->busy());
    // An ignored command brings back 0xFF throughout. For the read that follows, the 0x77 put in
    // the cell would show if the command had been decoded.
    EXPECT_EQ(transfer({0x9F, 0, 0, 0}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(read(0x300, 2), (Bytes{0xFF, 0xFF}));
    transfer({0x04});
    EXPECT_EQ(status(), WIP | WEL) << "write disable is ignored too";
    transfer({0x02, 0x00, 0x03, 0x00, 0x00}); // a program is not queued for later
    runFor(flash->bulkEraseTime());
    EXPECT_EQ(status(), 0);
    // A program kept back until the erase was over would have left 0x00 here.
    EXPECT_EQ(read(0x300, 1), Bytes{0xFF});
}

TEST_F(SpiFlashModel, NeverFinishingDeviceStaysBusy) {
    flash->setNeverFinishes(true);
    program(0x00, {0x00});
    // Far longer than even a bulk erase, yet the cell keeps its old value and both status bits
    // stay set.
    runFor(100 * sim::NS_PER_S);
    EXPECT_EQ(status(), WIP | WEL);
    EXPECT_EQ(memory()[0], 0xFF);
}

TEST_F(SpiFlashModel, ControllerHasOneQueuedByteAndKeepsTheLastReceived) {
    flash->chipSelect(false);
    // Bytes are written without waiting in between, unlike in transfer(), to see the queue. The
    // first goes to the shifter, the second waits, and the third finds no room and is dropped and
    // counted.
    flash->write(0x9F);
    EXPECT_TRUE(flash->txRoom()) << "the first byte goes straight to the shifter";
    flash->write(0x00);
    EXPECT_FALSE(flash->txRoom());
    EXPECT_FALSE(flash->idle());
    flash->write(0x00);
    EXPECT_EQ(flash->txDropped(), 1u);
    runFor(SpiFlash::BYTE_TIME);
    EXPECT_TRUE(flash->rxReady());
    EXPECT_FALSE(flash->idle());
    runFor(SpiFlash::BYTE_TIME);
    EXPECT_TRUE(flash->idle());
    // The second answer arrived while the first was still unread. It takes its place, and the loss
    // is counted.
    EXPECT_EQ(flash->rxOverruns(), 1u);
    EXPECT_EQ(flash->read(), 0x20) << "the byte clocked in with the second exchange";
    EXPECT_FALSE(flash->rxReady());
    flash->chipSelect(true);

    // Before it is set up, the controller sends nothing.
    open(0x16);
    // Left without setUp() on purpose: the byte is dropped and the controller stays idle.
    SpiFlash fresh(scheduler, storage);
    fresh.write(0x9F);
    EXPECT_TRUE(fresh.idle());
    EXPECT_EQ(fresh.txDropped(), 1u);
}

} // namespace
