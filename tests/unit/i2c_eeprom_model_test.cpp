// The settings EEPROM as the I2C master sees it: acknowledges, the write cycle, address
// wrapping, bus time, an absent device.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "firmware/board/hal.h"
#include "sim/board/board.h"
#include "sim/board/devices/i2c_eeprom.h"

namespace {

using sim::I2cEeprom;
using sim::Time;

class EepromModel : public ::testing::Test {
  protected:
    std::array<uint8_t, sim::EEPROM_SIZE> memory;
    sim::Scheduler scheduler;
    Time lastDuration = 0;

    EepromModel() { memory.fill(0xFF); }

    I2cEeprom device(bool present = true) {
        sim::BoardStorage storage;
        storage.eeprom = memory.data();
        storage.eepromPresent = present;
        return I2cEeprom(scheduler, storage);
    }
    uint32_t write(I2cEeprom& d, uint16_t word, std::vector<uint8_t> data) {
        std::vector<uint8_t> out = {uint8_t(word >> 8), uint8_t(word)};
        out.insert(out.end(), data.begin(), data.end());
        return d.transfer(I2cEeprom::ADDRESS, out.data(), unsigned(out.size()), nullptr, 0, lastDuration);
    }
    uint32_t read(I2cEeprom& d, uint16_t word, uint8_t* in, unsigned count) {
        uint8_t out[2] = {uint8_t(word >> 8), uint8_t(word)};
        return d.transfer(I2cEeprom::ADDRESS, out, 2, in, count, lastDuration);
    }
    uint32_t poll(I2cEeprom& d, uint8_t address7 = I2cEeprom::ADDRESS) {
        return d.transfer(address7, nullptr, 0, nullptr, 0, lastDuration);
    }
    // Lets `t` pass, with whatever the device had scheduled in it.
    void pass(Time t) {
        Time until = scheduler.now() + t;
        while (scheduler.runNext(until)) {
        }
        scheduler.setNow(until);
    }
};

TEST_F(EepromModel, WriteCycleRefusesTheAddressUntilItEnds) {
    I2cEeprom d = device();
    ASSERT_EQ(write(d, 0x0010, {0x5A}), 0u);
    Time cycleEnd = lastDuration + I2cEeprom::WRITE_CYCLE;
    EXPECT_TRUE(d.busy());
    EXPECT_EQ(d.writeCycles(), 1u);

    // polls and reads during the cycle are refused; a refused read gets the idle bus
    EXPECT_EQ(poll(d), HAL_I2C_NACK);
    uint8_t value = 0;
    EXPECT_EQ(read(d, 0x0010, &value, 1), HAL_I2C_NACK);
    EXPECT_EQ(value, I2cEeprom::IDLE_BUS);
    EXPECT_EQ(write(d, 0x0011, {0x11}), HAL_I2C_NACK);
    pass(cycleEnd - 1 - scheduler.now());
    EXPECT_EQ(poll(d), HAL_I2C_NACK);

    pass(1);
    EXPECT_FALSE(d.busy());
    EXPECT_EQ(poll(d), 0u);
    EXPECT_EQ(read(d, 0x0010, &value, 1), 0u);
    EXPECT_EQ(value, 0x5A);
    EXPECT_EQ(memory[0x11], 0xFF); // the refused write stored nothing
    EXPECT_EQ(d.writeCycles(), 1u);
    // setting the address alone, a poll and a read start no write cycle
    EXPECT_FALSE(d.busy());
}

TEST_F(EepromModel, TransfersTakeTheirTimeAtStandardMode) {
    I2cEeprom d = device();
    constexpr Time CLOCK = 10 * sim::NS_PER_US; // 100 kHz
    uint8_t in[2];
    EXPECT_EQ(poll(d), 0u);
    EXPECT_EQ(lastDuration, 11 * CLOCK); // START, address, STOP
    EXPECT_EQ(read(d, 0x0020, in, 1), 0u);
    EXPECT_EQ(lastDuration, 48 * CLOCK); // START, 3 bytes, repeated START, 2 bytes, STOP
    EXPECT_EQ(read(d, 0x0020, in, 2), 0u);
    EXPECT_EQ(lastDuration, 57 * CLOCK);
    EXPECT_EQ(write(d, 0x0020, {1}), 0u);
    EXPECT_EQ(lastDuration, 38 * CLOCK); // START, 4 bytes, STOP
    EXPECT_EQ(poll(d), HAL_I2C_NACK);
    EXPECT_EQ(lastDuration, 11 * CLOCK); // a refused address ends the transfer
}

TEST_F(EepromModel, AddressesWrapInsideTheDevice) {
    for (unsigned i = 0; i < memory.size(); ++i)
        memory[i] = uint8_t(i);
    I2cEeprom d = device();
    struct Case {
        uint16_t word;
        std::vector<uint8_t> expected;
    } reads[] = {
        {0x00FE, {0xFE, 0xFF, 0x00, 0x01}}, // a read runs on past the last byte to the first
        {0x0105, {0x05}},                   // the upper address bits are not decoded
        {0xFF80, {0x80, 0x81}},
    };
    for (const Case& c : reads) {
        std::vector<uint8_t> in(c.expected.size());
        ASSERT_EQ(read(d, c.word, in.data(), unsigned(in.size())), 0u);
        EXPECT_EQ(in, c.expected) << std::hex << c.word;
    }
    // a read without a word address goes on where the last one stopped
    uint8_t next = 0;
    EXPECT_EQ(d.transfer(I2cEeprom::ADDRESS, nullptr, 0, &next, 1, lastDuration), 0u);
    EXPECT_EQ(next, 0x82);

    // a write of several bytes wraps inside its page
    ASSERT_EQ(write(d, 0x011E, {0xA1, 0xA2, 0xA3, 0xA4}), 0u);
    pass(lastDuration + I2cEeprom::WRITE_CYCLE);
    EXPECT_EQ(memory[0x1E], 0xA1);
    EXPECT_EQ(memory[0x1F], 0xA2);
    EXPECT_EQ(memory[0x10], 0xA3);
    EXPECT_EQ(memory[0x11], 0xA4);
    EXPECT_EQ(memory[0x20], 0x20);
    EXPECT_EQ(d.writeCycles(), 4u);
}

// Switched off during its write cycle, the device keeps the bytes that had reached the cells:
// they land one after another in the order they were sent, a byte sent twice for one address
// only once, with its last value.
TEST_F(EepromModel, BytesOfAWriteLandOneAfterAnotherAcrossTheCycle) {
    for (unsigned i = 0; i < memory.size(); ++i)
        memory[i] = uint8_t(i);
    I2cEeprom d = device();
    const Time start = scheduler.now();
    // 18 bytes into the page at 0x40 from column 14: columns 14, 15 and 0 get two values each
    std::vector<uint8_t> data;
    for (uint8_t v = 0; v < 18; ++v)
        data.push_back(uint8_t(0xC0 + v));
    ASSERT_EQ(write(d, 0x004E, data), 0u);
    const Time cycleStart = start + lastDuration;
    const unsigned order[16] = {0x4E, 0x4F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45,
                                0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D};
    auto value = [](unsigned k) { return uint8_t(k < 2 ? 0xC0 + 16 + k : k == 2 ? 0xC0 + 2 : 0xC0 + k); };
    for (unsigned landed = 0; landed <= 16; ++landed) {
        // just before byte `landed` (counting from 0) reaches its cell
        Time at = cycleStart + (landed + 1) * I2cEeprom::WRITE_CYCLE / 16 - 1;
        if (landed < 16)
            pass(at - scheduler.now());
        else
            pass(I2cEeprom::WRITE_CYCLE);
        for (unsigned k = 0; k < 16; ++k) {
            uint8_t expected = k < landed ? value(k) : uint8_t(order[k]);
            ASSERT_EQ(memory[order[k]], expected) << "byte " << k << " with " << landed << " landed";
        }
    }
    EXPECT_EQ(memory[0x50], 0x50);
    EXPECT_EQ(memory[0x3F], 0x3F);
    EXPECT_FALSE(d.busy());
}

TEST_F(EepromModel, AbsentDeviceAcknowledgesNothing) {
    I2cEeprom d = device(false);
    EXPECT_EQ(poll(d), HAL_I2C_NACK);
    EXPECT_EQ(write(d, 0x0000, {0x00}), HAL_I2C_NACK);
    uint8_t in[2] = {0, 0};
    EXPECT_EQ(read(d, 0x0000, in, 2), HAL_I2C_NACK);
    EXPECT_EQ(in[0], 0xFF);
    EXPECT_EQ(in[1], 0xFF);
    EXPECT_EQ(memory[0], 0xFF);
    EXPECT_EQ(d.writeCycles(), 0u);

    // a present device answers its own address only
    I2cEeprom present = device();
    EXPECT_EQ(poll(present, 0x51), HAL_I2C_NACK);
    EXPECT_EQ(poll(present, I2cEeprom::ADDRESS), 0u);
}

TEST_F(EepromModel, WriteCycleThatNeverEndsIsAFaultThatCanBeInjected) {
    I2cEeprom d = device();
    d.setNeverFinishes(true);
    ASSERT_EQ(write(d, 0x0001, {0x01}), 0u);
    pass(sim::NS_PER_S);
    EXPECT_EQ(poll(d), HAL_I2C_NACK);
    EXPECT_EQ(memory[1], 0x01);
}

// The HAL keeps the processor for the bus time of the transfer, and what the firmware writes
// lands in the board's storage.
TEST(EepromHal, TransferKeepsTheProcessorAndReachesTheStorage) {
    sim::BoardStorage storage;
    std::string error;
    ASSERT_TRUE(sim::openBoardStorage(sim::StorageOptions{}, storage, error)) << error;
    {
        sim::Board board({0, nullptr, storage});
        hal_i2c_init();
        const uint8_t out[3] = {0x00, 0x40, 0x77};
        Time before = board.now();
        EXPECT_EQ(hal_i2c_transfer(0x50, out, 3, nullptr, 0), 0u);
        EXPECT_GE(board.now() - before, 38 * 10 * sim::NS_PER_US);
        EXPECT_TRUE(board.eeprom().busy());
        EXPECT_EQ(storage.eeprom[0x40], 0xFF); // not before the end of the write cycle
        board.runUntil(board.now() + I2cEeprom::WRITE_CYCLE);
        EXPECT_EQ(storage.eeprom[0x40], 0x77);
    }
    sim::closeBoardStorage(storage);
}

} // namespace
