/*
 * Models the flash and its bus controller as two coupled state machines driven by the scheduler. A
 * byte given to write() shifts for BYTE_TIME, then shiftDone() passes it through exchange(), which
 * decodes it by its position since chip select fell and yields the reply for read(). Raising chip
 * select runs execute(), which starts a timed cycle for program and erase; step() then changes
 * memory_ piece by piece until finishBusy(). Callers must wait for idle() before raising chip
 * select, or bytes still shifting miss the command.
 */
#include "spi_flash.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

constexpr uint8_t READ_ID = 0x9F;
constexpr uint8_t READ_STATUS = 0x05;
constexpr uint8_t WRITE_ENABLE = 0x06;
constexpr uint8_t WRITE_DISABLE = 0x04;
constexpr uint8_t PAGE_PROGRAM = 0x02;
constexpr uint8_t FAST_READ = 0x0B;
constexpr uint8_t SECTOR_ERASE = 0xD8;
constexpr uint8_t BULK_ERASE = 0xC7;

constexpr uint8_t RELEASED = 0xFF; // nothing drives the data-out line: the pull-up reads
constexpr uint8_t ERASED = 0xFF;
constexpr uint32_t ADDRESS_BYTES = 3;

constexpr size_t KIB = 1024;
constexpr size_t MIB = 1024 * KIB;

// The 25-series geometry: the smallest parts erase 32 KiB sectors, the 128 Mbit part 256 KiB
// ones, everything between 64 KiB.
size_t sectorSizeFor(size_t deviceBytes) {
    if (deviceBytes <= 128 * KIB) return 32 * KIB;
    if (deviceBytes >= 16 * MIB) return 256 * KIB;
    return 64 * KIB;
}

// Typical times of the M25P family.
constexpr Time PAGE_PROGRAM_SETUP = 400 * NS_PER_US; // + 1 ms per 256 bytes: 1.4 ms a page
constexpr Time SECTOR_ERASE_PER_64K = 600 * NS_PER_MS;
constexpr Time BULK_ERASE_PER_4M = 20 * NS_PER_S;

} // namespace

SpiFlash::SpiFlash(Scheduler& scheduler, const BoardStorage& storage)
    : scheduler_(scheduler), memory_(storage.flash), size_(storage.flashSize), id_(storage.flashId),
      sectorSize_(sectorSizeFor(storage.flashSize)) {}

Time SpiFlash::pageProgramTime(size_t bytes) const {
    return PAGE_PROGRAM_SETUP + std::min(bytes, PAGE_SIZE) * NS_PER_MS / PAGE_SIZE;
}
Time SpiFlash::sectorEraseTime() const {
    // Scales with the sector: 32 KiB takes 300 ms, 256 KiB takes 2.4 s.
    return SECTOR_ERASE_PER_64K * sectorSize_ / (64 * KIB);
}
Time SpiFlash::bulkEraseTime() const {
    return BULK_ERASE_PER_4M * size_ / (4 * MIB);
}

bool SpiFlash::busy() const {
    return busy_;
}

uint8_t SpiFlash::status() const {
    return (busy_ ? STATUS_WIP : 0) | (wel_ ? STATUS_WEL : 0);
}

// ---------------------------------------------------------------- the device

void SpiFlash::chipSelect(bool high) {
    if (!high) {
        if (selected_) return;
        selected_ = true;
        clocked_ = 0;
        ignoring_ = false;
        address_ = 0;
        return;
    }
    if (!selected_) return;
    selected_ = false;
    execute();
}

uint8_t SpiFlash::exchange(uint8_t out) {
    if (!selected_) return RELEASED;
    uint32_t n = clocked_++;
    if (n == 0) {
        opcode_ = out;
        // Decided once, at the opcode: a command begun while busy stays ignored even if the cycle
        // ends before chip select rises.
        ignoring_ = busy_ && out != READ_STATUS;
        // A refused program must leave page_ alone, because the running cycle still reads its
        // bytes from there.
        if (!ignoring_ && opcode_ == PAGE_PROGRAM) page_.fill(ERASED);
        return RELEASED;
    }
    if (ignoring_) return RELEASED;
    bool addressByte = n <= ADDRESS_BYTES;
    if (addressByte && (opcode_ == FAST_READ || opcode_ == PAGE_PROGRAM || opcode_ == SECTOR_ERASE)) {
        // The mask needs a power-of-two size. With 1 MiB, the bytes 0x12, 0x34, 0x56 give 0x23456.
        address_ = ((address_ << 8) | out) & uint32_t(size_ - 1); // upper address bits are ignored
        return RELEASED;
    }
    switch (opcode_) {
    // Shifts of 16, 8 and 0 send the top byte first.
    case READ_ID: return n <= 3 ? uint8_t(id_ >> (8 * (3 - n))) : 0x00;
    case READ_STATUS: return status();
    case FAST_READ: {
        if (n == ADDRESS_BYTES + 1) return RELEASED; // the dummy byte
        uint8_t b = memory_[address_];
        address_ = (address_ + 1) & uint32_t(size_ - 1);
        return b;
    }
    case PAGE_PROGRAM: {
        // The column wraps inside the page; with more than a page only the last 256 bytes count.
        size_t column = (address_ + (n - ADDRESS_BYTES - 1)) % PAGE_SIZE;
        page_[column] = out;
        return RELEASED;
    }
    default: return RELEASED;
    }
}

void SpiFlash::execute() {
    // With no byte clocked, opcode_ still holds the previous command, which must not run again.
    if (ignoring_ || clocked_ == 0) return;
    switch (opcode_) {
    case WRITE_ENABLE:
        if (clocked_ == 1) wel_ = true;
        break;
    case WRITE_DISABLE:
        if (clocked_ == 1) wel_ = false;
        break;
    case PAGE_PROGRAM:
        if (wel_ && clocked_ > ADDRESS_BYTES + 1) {
            const uint32_t sent = clocked_ - ADDRESS_BYTES - 1;
            // Three bytes sent to 0x1FE give page 0x100, column 0xFE and 3 steps, which program
            // 0x1FE, 0x1FF and then 0x100.
            pendingAddress_ = address_ & ~uint32_t(PAGE_SIZE - 1);
            startColumn_ = address_ % PAGE_SIZE;
            steps_ = std::min<uint32_t>(sent, PAGE_SIZE);
            startBusy(Operation::PageProgram, pageProgramTime(sent));
        }
        break;
    case SECTOR_ERASE:
        if (wel_ && clocked_ == ADDRESS_BYTES + 1) {
            // Any address inside a sector selects the whole sector.
            pendingAddress_ = address_ & ~uint32_t(sectorSize_ - 1);
            steps_ = uint32_t(sectorSize_ / PAGE_SIZE);
            startBusy(Operation::SectorErase, sectorEraseTime());
        }
        break;
    case BULK_ERASE:
        if (wel_ && clocked_ == 1) {
            pendingAddress_ = 0;
            steps_ = uint32_t(size_ / PAGE_SIZE);
            startBusy(Operation::BulkErase, bulkEraseTime());
        }
        break;
    default: break;
    }
}

void SpiFlash::startBusy(Operation op, Time duration) {
    busy_ = true;
    pending_ = op;
    stepsDone_ = 0;
    // A page program spends its set-up time before the first byte.
    const Time setup = op == Operation::PageProgram ? PAGE_PROGRAM_SETUP : 0;
    stepsFrom_ = scheduler_.now() + setup;
    stepsSpan_ = duration - setup;
    // With the fault set no step is scheduled: memory stays unchanged and the device stays busy.
    // The flag is read only here, so a cycle already running still ends.
    if (!neverFinishes_) scheduleStep();
}

// Step k (from 1) is done at k / steps of the span, so the last ends the cycle on time.
void SpiFlash::scheduleStep() {
    // Computed from the fixed start rather than from the previous step, so rounding does not add
    // up over the cycle.
    const Time at = stepsFrom_ + stepsSpan_ * (stepsDone_ + 1) / steps_;
    scheduler_.at(at, [this] { step(); });
}

void SpiFlash::step() {
    if (pending_ == Operation::PageProgram) {
        const uint32_t column = (startColumn_ + stepsDone_) % PAGE_SIZE;
        memory_[pendingAddress_ + column] &= page_[column]; // programming only clears bits
    } else {
        std::memset(memory_ + pendingAddress_ + size_t(stepsDone_) * PAGE_SIZE, ERASED, PAGE_SIZE);
    }
    if (++stepsDone_ < steps_) {
        scheduleStep();
        return;
    }
    finishBusy();
}

void SpiFlash::finishBusy() {
    // The write enable is used up with the cycle, so the next program or erase needs a new one.
    busy_ = false;
    wel_ = false;
}

// ---------------------------------------------------------------- the bus controller

void SpiFlash::setUp() {
    // A byte already shifting is not stopped; it still completes and fills the receive register.
    setUp_ = true;
    txFull_ = false;
    rxFull_ = false;
}

bool SpiFlash::txRoom() const {
    return !txFull_;
}

void SpiFlash::write(uint8_t byte) {
    if (!setUp_ || txFull_) {
        ++txDropped_;
        return;
    }
    if (!shifting_) {
        startShift(byte);
        return;
    }
    txFull_ = true;
    txByte_ = byte;
}

bool SpiFlash::rxReady() const {
    return rxFull_;
}

uint8_t SpiFlash::read() {
    rxFull_ = false;
    return rxByte_;
}

bool SpiFlash::idle() const {
    return !shifting_ && !txFull_;
}

void SpiFlash::startShift(uint8_t byte) {
    shifting_ = true;
    shiftByte_ = byte;
    scheduler_.after(BYTE_TIME, [this] { shiftDone(); });
}

void SpiFlash::shiftDone() {
    uint8_t in = exchange(shiftByte_);
    // The newer byte wins, so a caller that wants every reply must read each one before the next
    // byte finishes shifting.
    if (rxFull_) ++rxOverruns_;
    rxFull_ = true;
    rxByte_ = in;
    shifting_ = false;
    if (txFull_) {
        txFull_ = false;
        startShift(txByte_);
    }
}

} // namespace sim
