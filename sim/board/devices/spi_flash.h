// The Data Flash on SPI bus B: a 25-series serial NOR flash (identification, status with
// write-in-progress and write-enable latch, page program that wraps inside its 256-byte page
// and only clears bits, sector and bulk erase to 0xFF, busy times in virtual time), and the
// bus controller in front of it (a transmit queue, received bytes, chip select on a pin).
//
// As on the real parts, a command is only decoded while the device is selected; write enable,
// write disable, program and erase take effect when chip select goes high again, and then only
// when exactly the bytes the command needs were clocked in (program: at least one data byte).
// While a program or erase runs, everything but read status is ignored.
//
// A program or erase changes the cells step by step across its busy time, as the real parts
// do, so that a board switched off during one keeps a deterministic part of it: a page program
// programs its latched bytes one after another from the first column sent (after the set-up
// time), an erase clears its range one 256-byte page after another from its start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "../scheduler.h"
#include "../storage.h"

namespace sim {

class SpiFlash {
  public:
    static constexpr size_t PAGE_SIZE = 256;
    static constexpr Time BYTE_TIME = 8 * NS_PER_S / 20000000; // 8 clocks at 20 MHz

    static constexpr uint8_t STATUS_WIP = 1u << 0;
    static constexpr uint8_t STATUS_WEL = 1u << 1;

    SpiFlash(Scheduler& scheduler, const BoardStorage& storage);

    // The chip-select pin: low selects the device and starts a command.
    void chipSelect(bool high);

    // The bus controller, as the HAL sees it. Until it is set up it sends nothing.
    void setUp();
    bool txRoom() const;
    void write(uint8_t byte);
    bool rxReady() const;
    uint8_t read();
    bool idle() const;

    bool busy() const; // a program or erase is in progress

    // --- for tests and the host side
    uint32_t id() const { return id_; }
    size_t size() const { return size_; }
    size_t sectorSize() const { return sectorSize_; }
    uint8_t status() const;
    // Fault: from now on a program or erase never finishes (the device stays busy).
    void setNeverFinishes(bool on) { neverFinishes_ = on; }
    // Busy times of this device, as it would take them.
    Time pageProgramTime(size_t bytes) const;
    Time sectorEraseTime() const;
    Time bulkEraseTime() const;
    uint32_t rxOverruns() const { return rxOverruns_; } // a received byte replaced unread
    uint32_t txDropped() const { return txDropped_; }   // a byte written with no room or before set-up

  private:
    enum class Operation : uint8_t { PageProgram, SectorErase, BulkErase };

    uint8_t exchange(uint8_t out); // one byte on the wires; returns what the device drives
    void startShift(uint8_t byte);
    void shiftDone();
    void execute(); // chip select went high: latch the command
    void startBusy(Operation op, Time duration);
    void step(); // the next byte programmed or page erased; the last one ends the cycle
    void scheduleStep();
    void finishBusy();

    Scheduler& scheduler_;
    uint8_t* memory_;
    size_t size_;
    uint32_t id_;
    size_t sectorSize_;

    // The device.
    bool selected_ = false;
    uint32_t clocked_ = 0; // bytes clocked in since chip select fell
    uint8_t opcode_ = 0;
    bool ignoring_ = false; // the command was refused (busy, unknown)
    uint32_t address_ = 0;
    std::array<uint8_t, PAGE_SIZE> page_{}; // what a page program has latched
    bool wel_ = false;
    bool busy_ = false;
    bool neverFinishes_ = false;
    Operation pending_ = Operation::PageProgram;
    uint32_t pendingAddress_ = 0; // page program: the page; erase: the first byte erased
    uint32_t startColumn_ = 0;    // page program: the column of the first byte latched
    uint32_t steps_ = 0;          // bytes to program or pages to erase
    uint32_t stepsDone_ = 0;
    Time stepsFrom_ = 0; // the steps are spread evenly from here
    Time stepsSpan_ = 0; //   over this much time

    // The bus controller.
    bool setUp_ = false;
    bool txFull_ = false;
    uint8_t txByte_ = 0;
    bool shifting_ = false;
    uint8_t shiftByte_ = 0;
    bool rxFull_ = false;
    uint8_t rxByte_ = 0xFF;
    uint32_t rxOverruns_ = 0;
    uint32_t txDropped_ = 0;
};

} // namespace sim
