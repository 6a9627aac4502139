/*
 * Runs the simulated processor and its devices on one virtual clock. HAL operations advance that
 * clock through halCall and busy, or jump to the next event through idle; due events run on the
 * way, and pending interrupts are then offered to irqEntry_. When a step would pass limit_,
 * reachLimit stops there and hands control to yieldHook, which has to raise the limit before the
 * firmware goes on. Hardware calls find the board through g_current, so a Board must be
 * constructed before the first of them.
 */
#include "board.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {
Board* g_current = nullptr;

// A board built without storage (in-process tests) gets blank memory of its own.
BoardStorage withBlankStorage(BoardStorage storage, bool& owned) {
    std::string error;
    // Either memory missing makes the board open its own storage, which the destructor then has to
    // close.
    owned = !storage.eeprom || !storage.flash;
    if (owned) {
        if (!openBoardStorage(StorageOptions{}, storage, error)) {
            std::fprintf(stderr, "veka5: %s\n", error.c_str());
            std::abort();
        }
    }
    return storage;
}
} // namespace

Board& currentBoard() {
    if (!g_current) {
        std::fprintf(stderr, "veka5: hardware used with no board present\n");
        std::abort();
    }
    return *g_current;
}

// ownsStorage_ is declared before storage_, so its false initializer runs before withBlankStorage
// sets it. Declared after storage_, it would be reset to false and the storage never closed.
Board::Board(Options options)
    : scheduler_(options.start), timer_(scheduler_, intc_, HAL_IRQ_TIMER), lcd_(scheduler_),
      storage_(withBlankStorage(options.storage, ownsStorage_)), eeprom_(scheduler_, storage_),
      flash_(scheduler_, storage_), irqEntry_(std::move(options.irqEntry)) {
    const unsigned sources[PORTS] = {HAL_IRQ_UART0, HAL_IRQ_UART1};
    for (unsigned p = 0; p < PORTS; ++p) {
        uarts_[p] = new Uart(scheduler_, intc_, sources[p]);
        hosts_[p] = new HostPort(scheduler_);
        uarts_[p]->connectTx(&hosts_[p]->rxLine());
        hosts_[p]->connectTx(&uarts_[p]->rxLine());
        hosts_[p]->onSent = [this, p](uint8_t b) { emit(EventKind::HostSent, uint8_t(p), b); };
        hosts_[p]->onReceived = [this, p](uint8_t b) { emit(EventKind::HostReceived, uint8_t(p), b); };
    }
    gpio_.onChange = [this](HalPin pin, bool high) {
        if (pin == HalPin::FlashSelect) flash_.chipSelect(high);
        emit(EventKind::Pin, static_cast<uint8_t>(pin), high);
    };
    g_current = this;
}

Board::~Board() {
    if (g_current == this) g_current = nullptr;
    if (ownsStorage_) closeBoardStorage(storage_);
    for (unsigned p = 0; p < PORTS; ++p) {
        delete hosts_[p];
        delete uarts_[p];
    }
}

void Board::reachLimit() {
    scheduler_.setNow(limit_);
    // With no host side to raise the limit, it is lifted for good.
    if (!yieldHook) {
        limit_ = TIME_NEVER;
        return;
    }
    Time before = limit_;
    yieldHook();
    // A limit left in place would make advanceTo and idle call the hook again without end.
    if (limit_ <= before && limit_ <= now()) {
        std::fprintf(stderr, "veka5: the host side did not let the board run on\n");
        std::abort();
    }
}

void Board::advanceTo(Time target) {
    for (;;) {
        Time next = scheduler_.nextEventTime();
        Time step = std::min(target, next);
        // An event exactly at the limit still runs. With limit 100 and target 150, an event at 100
        // is run, while one at 101 makes the clock stop at 100 and yield. The loop then looks up
        // the next event afresh, because the hook may have added an earlier one.
        if (step > limit_) {
            reachLimit();
            continue;
        }
        if (next <= target) {
            scheduler_.runNext(target);
            deliverInterrupts();
            continue;
        }
        scheduler_.setNow(target);
        return;
    }
}

void Board::deliverInterrupts() {
    if (!irqEntry_) return;
    if (!allListening_) noteListening();
    // inHandler_ keeps the handler's own HAL calls from entering it again; whatever becomes
    // pending meanwhile is taken by the next pass.
    while (irqEnabled_ && !inHandler_ && intc_.pending() >= 0) {
        inHandler_ = true;
        irqEntry_();
        inHandler_ = false;
    }
}

// Looked at wherever interrupts may be taken, so the moment is the same on every run.
void Board::noteListening() {
    if (!irqEnabled_) return;
    bool all = true;
    for (unsigned p = 0; p < PORTS; ++p) {
        Uart& u = *uarts_[p];
        if (!listening_[p] && u.rxIrqEnabled() && intc_.enabled(u.irqSource())) {
            listening_[p] = true;
            if (onListening) onListening(p);
        }
        all = all && listening_[p];
    }
    allListening_ = all;
}

void Board::busy(Time duration) {
    advanceTo(now() + duration);
    deliverInterrupts();
}

void Board::halCall(Time cost) {
    advanceTo(now() + cost);
    deliverInterrupts();
}

// Returns after one event step even if no interrupt came of it, so firmware waits call it in a
// loop and test their condition each time.
void Board::idle() {
    for (;;) {
        Time next = scheduler_.nextEventTime();
        if (next == TIME_NEVER && limit_ == TIME_NEVER) {
            std::fprintf(stderr, "veka5: the firmware waits for an interrupt that can never come\n");
            std::abort();
        }
        if (next > limit_) {
            reachLimit();
            continue;
        }
        scheduler_.runNext(next);
        deliverInterrupts();
        return;
    }
}

uint32_t Board::irqDisable() {
    uint32_t previous = irqEnabled_ ? 1 : 0;
    irqEnabled_ = false;
    return previous;
}

void Board::irqRestore(uint32_t previous) {
    irqEnabled_ = previous != 0;
    deliverInterrupts();
}

void Board::irqEnable() {
    irqEnabled_ = true;
    deliverInterrupts();
}

void Board::watchdogRestart() {
    if (onWatchdog) onWatchdog();
    std::fprintf(stderr, "veka5: watchdog restart with nobody to power the board up again\n");
    std::abort();
}

void Board::runUntil(Time t) {
    advanceTo(std::max(t, now()));
    deliverInterrupts();
}

} // namespace sim
