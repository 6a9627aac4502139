// The adjustment screens as the controller sees them: keys from the host, the timing the LCD
// controller runs on, the settings left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/config/settings.h"
#include "firmware/gui/gui.h"
#include "firmware/services/panel_adjust.h"
#include "firmware/storage/i2c_eeprom.h"
#include "tests/unit/firmware_rig.h"

namespace {

std::vector<int> asList(const HalLcdTiming& t) {
    return {t.hfp, t.hpw, t.hbp, t.vfp, t.vpw, t.vbp};
}

// The controller brought up to its graphics library (which starts the LCD controller on the
// built-in timing); settings at their defaults.
class PanelAdjustTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.through = StartupStep::Library}};
    sim::Board& board = rig.board();

    // The host types `keys`, then the handler runs until it ends.
    unsigned run(unsigned (*handler)(char*), const std::string& keys) {
        board.host(0).send(reinterpret_cast<const uint8_t*>(keys.data()), keys.size());
        char line[] = "*paneladj";
        return handler(line);
    }
    std::vector<int> settings() {
        const EepromRecord& s = eepromData;
        return {s.hfp, s.hpw, s.hbp, s.vfp, s.vpw, s.vbp};
    }
    uint32_t writes() { return board.eeprom().writeCycles(); }
};

TEST_F(PanelAdjustTest, EveryKeyAppliesTheTimingAndAReturnLeavesItUnsaved) {
    uint32_t before = writes();
    EXPECT_EQ(run(CmdPanelAdjust, "66f4w2\r"), 1u);
    std::vector<int> adjusted{31, 2, 34, 8, 3, 20};
    EXPECT_EQ(settings(), adjusted);
    EXPECT_EQ(asList(board.lcd().timing()), adjusted) << "the controller runs on the new values";
    EXPECT_EQ(writes(), before) << "nothing saved";
}

TEST_F(PanelAdjustTest, TheScreenWithoutAdjustmentsReappliesTheTimingUnchanged) {
    // A value the controller does not run on yet: any key puts it in place, none changes it.
    eepromData.hbp = 50;
    uint32_t before = writes();
    EXPECT_EQ(run(CmdTouchAdjust, "6w2\x1b"), 1u);
    std::vector<int> kept{32, 2, 50, 8, 2, 20};
    EXPECT_EQ(settings(), kept);
    EXPECT_EQ(asList(board.lcd().timing()), kept);
    EXPECT_EQ(writes(), before);
}

TEST_F(PanelAdjustTest, TheFigureUsesPenOneAndLeavesThePenAsItWas) {
    GUI_SetPenSize(7);
    run(CmdPanelAdjust, "\r");
    EXPECT_EQ(GUI_GetPenSize(), 7);
}

} // namespace
