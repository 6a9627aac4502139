// The millisecond tick and the busy-wait delays, against the simulated timer.
#include <gtest/gtest.h>

#include "firmware/board/timer.h"
#include "tests/unit/firmware_rig.h"

namespace {

// The board brought up (its millisecond timer running), nothing of the system started.
class TimerTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.through = StartupStep::Board}};
    sim::Board& board = rig.board();

    // Virtual microseconds that a delay of `us` takes when it starts `offset` into a period.
    double delayTaken(unsigned us, sim::Time offset) {
        board.runUntil(board.now() - board.now() % sim::NS_PER_MS + sim::NS_PER_MS + offset);
        sim::Time start = board.now();
        ZQ_Delay_uSec(us);
        return double(board.now() - start) / sim::NS_PER_US;
    }
};

TEST(DelayArithmetic, ElapsedCountsAllowOneWrap) {
    EXPECT_EQ(timerElapsed(100, 300), 200u);
    EXPECT_EQ(timerElapsed(16380, 4), 8u);
    EXPECT_EQ(timerElapsed(0, 0), 0u);
    EXPECT_EQ(delayRemainderCounts(511), 8373u);
    EXPECT_EQ(delayRemainderCounts(1), 17u);
}

TEST_F(TimerTest, DelaysLastAtLeastTheirTimeAndNotMuchMore) {
    struct Case {
        unsigned us;
        sim::Time offset; // where in the counter period the delay starts
        double atLeast;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 17 / 16.384},
        {511, 0, 8373 / 16.384},
        {512, 0, 8389 / 16.384},
        {1000, 0, 1000},
        {100, 999 * sim::NS_PER_US, 100}, // starts just below the wrap of the counter
        {2500, 700 * sim::NS_PER_US, 2500},
    };
    for (const Case& c : cases) {
        double taken = delayTaken(c.us, c.offset);
        EXPECT_GE(taken, c.atLeast) << c.us << " us";
        EXPECT_LE(taken, c.atLeast + 4 + c.us / 100.0) << c.us << " us";
    }
}

TEST_F(TimerTest, ZeroDelayReturnsAtOnce) {
    sim::Time start = board.now();
    ZQ_Delay(0);
    ZQ_Delay_uSec(0);
    EXPECT_EQ(board.now(), start);
}

TEST_F(TimerTest, TickCountsDownAndKeepsAnimationIdle) {
    gpTimer = 5;
    typematicTimer = 2;
    board.runUntil(board.now() + 3 * sim::NS_PER_MS + sim::NS_PER_MS / 2);
    EXPECT_EQ(gpTimer, 2u);
    EXPECT_EQ(typematicTimer, 0u);
    EXPECT_EQ(animateTimer, -1);
    EXPECT_EQ(frameTimer, 3u); // no LCD frames yet: it only counts up
    animateTimer = 2;
    board.runUntil(board.now() + 5 * sim::NS_PER_MS);
    EXPECT_EQ(animateTimer, 0);
    EXPECT_EQ(gpTimer, 0u);
}

TEST_F(TimerTest, FrameTimerRestartsAtEachFrame) {
    static uint16_t frame[HAL_LCD_WIDTH * HAL_LCD_HEIGHT];
    HalLcdTiming timing{32, 2, 32, 8, 2, 20};
    hal_lcd_start(frame, timing, false);
    uint32_t highest = 0;
    for (int ms = 0; ms < 200; ++ms) {
        board.runUntil(board.now() + sim::NS_PER_MS);
        if (frameTimer > highest) highest = frameTimer;
    }
    // 866 x 510 pixels at 16.384 MHz is just under 27 ms a frame.
    EXPECT_GE(highest, 25u);
    EXPECT_LE(highest, 27u);
}

TEST_F(TimerTest, DelaysWorkWithInterruptsHeldOff) {
    uint32_t saved = hal_irq_disable();
    gpTimer = 3;
    double taken = delayTaken(2000, 0);
    uint32_t heldOff = gpTimer;
    hal_irq_restore(saved);
    EXPECT_GE(taken, 2000);
    EXPECT_EQ(heldOff, 3u) << "no tick ran while interrupts were held off";
    EXPECT_EQ(gpTimer, 2u) << "the pending tick runs once interrupts are back on";
}

} // namespace
