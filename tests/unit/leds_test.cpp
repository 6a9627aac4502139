// LED flashing from the tick, against the simulated board's pins.
#include <gtest/gtest.h>

#include <vector>

#include "firmware/board/leds.h"
#include "firmware/services/led_commands.h"
#include "tests/unit/firmware_rig.h"

namespace {

// The controller after start-up, the LED left to the system.
class LedTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig;
    sim::Board& board = rig.board();

    bool lit() { return !board.gpio().read(HalPin::UserLed); }
    // The LED's state at each of the next `ms` ticks.
    std::vector<bool> trace(int ms) {
        std::vector<bool> states;
        for (int i = 0; i < ms; ++i) {
            board.runUntil(board.now() + sim::NS_PER_MS);
            states.push_back(lit());
        }
        return states;
    }
};

TEST_F(LedTest, FlashingTogglesEveryPeriodPlusOneMilliseconds) {
    board.runUntil(board.now() + sim::NS_PER_MS / 2); // between two ticks
    FlashLed(3);
    std::vector<bool> states = trace(16);
    // Counted down from 3 over three ticks, toggled on the fourth.
    std::vector<bool> expected = {false, false, false, true, true, true, true, false,
                                  false, false, false, true, true, true, true, false};
    EXPECT_EQ(states, expected);
}

TEST_F(LedTest, StoppingTheFlashLeavesTheLedDark) {
    FlashLed(1);
    trace(3);
    FlashLed(0);
    EXPECT_FALSE(lit());
    std::vector<bool> states = trace(10);
    EXPECT_EQ(states, std::vector<bool>(10, false));
}

TEST_F(LedTest, CommandOwnsTheLedOrGivesItBack) {
    char on[] = "led on", off[] = "led off", sys[] = "led sys", other[] = "led blink";
    EXPECT_EQ(CmdLed(on), 1u);
    EXPECT_TRUE(lit());
    EXPECT_EQ(userLedState, 1u);
    EXPECT_EQ(CmdLed(off), 1u);
    EXPECT_FALSE(lit());
    EXPECT_EQ(userLedState, 2u);
    EXPECT_EQ(CmdLed(sys), 1u);
    EXPECT_EQ(userLedState, 0u);
    EXPECT_EQ(CmdLed(other), 0u);
    EXPECT_EQ(userLedState, 0u);
}

TEST_F(LedTest, PanelPinsFollowTheirValues) {
    setOrient(2);
    EXPECT_FALSE(board.gpio().read(HalPin::Orient0));
    EXPECT_TRUE(board.gpio().read(HalPin::Orient1));
    setVQpin(3);
    EXPECT_EQ(getVQpin(), 1u);
    setVQpin(0);
    EXPECT_EQ(getVQpin(), 0u);
    setSDled(true);
    EXPECT_TRUE(board.gpio().read(HalPin::SdLed));
}

} // namespace
