// The calibration's arithmetic and acceptance rules, its loaders and built-in points, and the
// calibration settings commands, on the running controller. The interactive procedure with a
// finger on the panel is in calibration_screen_test and the calibration scenario.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "firmware/common/settings_record.h"
#include "firmware/core/interpreter.h"
#include "firmware/touch/calibration_commands.h"
#include "firmware/touch/touch_calibration.h"
#include "firmware/touch/touch_sensing.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/mirrored_calibration.h"

namespace {

// Exercises the four raw readings in xyPhysMinMax that stand for the left, right, top and bottom
// edges of the screen. The tests change them through setExtents, a calibration routine, a command
// line or a start-up, then compare a snapshot from extents() with the values worked out by hand.
// The stored points live twice, in eepromData and in the simulated EEPROM, and several tests check
// which of the two a call reads or changes. Fixture tests get a new rig each; the start-up tests
// build their own, since their settings must be there before the controller starts.
struct Extents {
    uint16_t x0, x1, y0, y1;
    // EXPECT_EQ on two Extents needs this; being defaulted, it compares the four members in turn.
    bool operator==(const Extents&) const = default;
};

// GoogleTest finds this operator through the namespace of Extents, so the two have to stay
// together; without it a failed comparison prints only raw bytes.
std::ostream& operator<<(std::ostream& out, const Extents& e) {
    return out << "{" << e.x0 << ", " << e.x1 << ", " << e.y0 << ", " << e.y1 << "}";
}

// Returns a copy, so a snapshot does not follow later changes to the live array.
Extents extents() {
    return {xyPhysMinMax[0], xyPhysMinMax[1], xyPhysMinMax[2], xyPhysMinMax[3]};
}

// Writes the live array directly, past the checks that ZQ_Touch_Calibrate makes.
void setExtents(const Extents& e) {
    xyPhysMinMax[0] = e.x0;
    xyPhysMinMax[1] = e.x1;
    xyPhysMinMax[2] = e.y0;
    xyPhysMinMax[3] = e.y1;
}

// These follow from the points (15, 20)-(304, 235) across and (224, 235)-(15, 20) down, drawn out
// to 0, 799 and 479; the first rows of the line test below trace them.
constexpr Extents DEFAULT_EXTENTS{9, 603, 5, 497};
// Four different values, so a comparison shows exactly which slots a calibration wrote.
constexpr Extents UNTOUCHED{1111, 2222, 3333, 4444};

class TouchCalibrationTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    // parse_command takes a writable char pointer, so the text is copied into a local buffer
    // first; snprintf cuts it at 127 characters.
    unsigned command(const std::string& text) {
        char line[128];
        std::snprintf(line, sizeof line, "%s", text.c_str());
        return parse_command(line);
    }
    // Reads the simulated EEPROM and not the RAM copy in eepromData, which lets a test tell a
    // saved setting from one that is merely set.
    uint8_t stored(size_t offset) { return rig.storage().eeprom[offset]; }
};

TEST_F(TouchCalibrationTest, Log2PhysIsTheLineThroughTwoPoints) {
    struct Case {
        int32_t l, l0, l1, p0, p1, p;
    };
    // The last two rows need more than a signed 64-bit product: (2^31 + 799) * (2^32 - 1) is
    // already just above 2^63.
    const Case cases[] = {
        {0, 15, 304, 20, 235, 9},     // 20 + 215 * -15 / 289: -11.2 truncates to -11
        {799, 15, 304, 20, 235, 603}, // 20 + 583.3
        {0, 224, 15, 235, 20, 5},     // a downward axis: 235 - 230.4
        {479, 224, 15, 235, 20, 497}, //
        {15, 15, 304, 20, 235, 20},   // the points themselves
        {304, 15, 304, 20, 235, 235}, //
        {-1, 0, 3, 0, 1, 0},          // -1/3 truncates toward zero, not down to -1
        {50, 50, 50, 77, 900, 77},    // two points at one place fix no line: the first point's value
        {INT32_MAX, -INT32_MAX, INT32_MAX, 0, 2, 2},            // products beyond 32 bits
        {INT32_MAX, 0, 1, 0, INT32_MAX, INT32_MAX},             // held at the top
        {INT32_MIN, 0, 1, 0, INT32_MAX, INT32_MIN},             // and at the bottom
        {INT32_MAX, 0, 1, INT32_MAX, INT32_MIN, INT32_MIN},     // far below, held
        {799, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 799}, // a product beyond 64 bits, exact
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQ_Touch_Log2Phys(c.l, c.l0, c.l1, c.p0, c.p1), c.p)
            << c.l << " on (" << c.l0 << ", " << c.p0 << ")-(" << c.l1 << ", " << c.p1 << ")";
}

// A refused axis returns 0 and leaves the extents alone; an accepted one returns 1 and writes only
// its own pair, as read at 0 and 799 or at 0 and 479.
TEST_F(TouchCalibrationTest, AnAxisNeedsPointsTwentyApartOnBothScales) {
    struct Case {
        TouchAxis axis;
        int32_t l0, l1, p0, p1;
        int result;
        Extents after;
    };
    // The row with screen points 20 and 40 rises 5 raw units a pixel, so 0 gives 100 - 100 = 0 and
    // 479 gives 100 + 2295 = 2395. In the last row -70000 is kept as 61072 and 70000 as 4464, both
    // modulo 65536.
    const Case cases[] = {
        {TouchAxis::X, 0, 799, 100, 100, 0, UNTOUCHED},              // equal readings
        {TouchAxis::X, 0, 799, 100, 119, 0, UNTOUCHED},              // 19 apart
        {TouchAxis::X, 0, 799, 100, 120, 1, {100, 120, 3333, 4444}}, // 20 apart is enough
        {TouchAxis::X, 0, 799, 120, 100, 1, {120, 100, 3333, 4444}}, // either way round
        {TouchAxis::Y, 300, 300, 100, 900, 0, UNTOUCHED},            // equal screen points
        {TouchAxis::Y, 300, 319, 100, 900, 0, UNTOUCHED},            // 19 apart
        {TouchAxis::Y, 319, 300, 100, 900, 0, UNTOUCHED},            //
        {TouchAxis::Y, 0, 479, 900, 50, 1, {1111, 2222, 900, 50}},
        {TouchAxis::Y, 20, 40, 100, 200, 1, {1111, 2222, 0, 2395}}, // extrapolated to the edges
        {TouchAxis::X, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 1, {0, 799, 3333, 4444}}, // no overflow
        {TouchAxis::X,
         0,
         799,
         -70000,
         70000,
         1,
         {static_cast<uint16_t>(-70000), static_cast<uint16_t>(70000), 3333, 4444}}, // kept in 16 bits
    };
    for (const Case& c : cases) {
        // Every row starts from the marker values; otherwise a refused row would show what an
        // earlier accepted row had left.
        setExtents(UNTOUCHED);
        EXPECT_EQ(ZQ_Touch_Calibrate(c.axis, c.l0, c.l1, c.p0, c.p1), c.result)
            << c.l0 << " " << c.l1 << " " << c.p0 << " " << c.p1;
        EXPECT_EQ(extents(), c.after) << c.l0 << " " << c.l1 << " " << c.p0 << " " << c.p1;
    }
    EXPECT_EQ(rig.received(), ""); // quiet without the touch diagnostics
}

TEST_F(TouchCalibrationTest, TheDiagnosticsTellWhyAnAxisIsRefusedAndWhatItGot) {
    debug_touch = 1;
    // The screen points are 799 apart, so only the equal readings can cause this refusal; the next
    // call turns that round.
    EXPECT_EQ(ZQ_Touch_Calibrate(TouchAxis::X, 0, 799, 5, 5), 0);
    EXPECT_EQ(rig.received(), "Physical diff < 20!\r");
    EXPECT_EQ(ZQ_Touch_Calibrate(TouchAxis::Y, 5, 5, 0, 100), 0);
    EXPECT_EQ(rig.received(), "Logical diff < 20!\r");
    // The first screen point lies below the second, and the axis is still accepted, since the
    // distance counts and not the direction.
    EXPECT_EQ(ZQ_Touch_Calibrate(TouchAxis::Y, 224, 15, 235, 20), 1);
    EXPECT_EQ(rig.received(), "Y min: 5 max: 497\r");
}

TEST_F(TouchCalibrationTest, TheBuiltInPointsGiveTheDefaultExtentsAndStoreNothing) {
    setExtents(UNTOUCHED);
    // Were the built-in points taken from the running settings, 700 in place of 20 would shift
    // both X extents.
    eepromData.XPHY0 = 700; // the running settings are not the defaults' source
    EXPECT_EQ(ZQ_Touch_Calibrate_Default(), 1);
    EXPECT_EQ(extents(), DEFAULT_EXTENTS);
    EXPECT_EQ(eepromData.XPHY0, 700);
}

TEST_F(TouchCalibrationTest, TheStoredPointsLoadXFirstAndYOnlyAfterAnAcceptedX) {
    // Equal readings are 0 apart, under the 20 that an axis needs.
    eepromData.XPHY1 = eepromData.XPHY0; // X refused
    setExtents(UNTOUCHED);
    EXPECT_EQ(ZQ_Touch_Calibrate_from_EEPROM(), 0);
    EXPECT_EQ(extents(), UNTOUCHED); // Y is not even tried

    // Puts back the reading that belongs to the default X points, so this time X passes and the
    // refusal comes from Y.
    eepromData.XPHY1 = 235;
    eepromData.YLOG1 = eepromData.YLOG0; // Y refused
    EXPECT_EQ(ZQ_Touch_Calibrate_from_EEPROM(), 0);
    // A refused Y does not undo the X written just before it, so a failed load can leave the new X
    // extents beside the old Y ones.
    EXPECT_EQ(extents(), (Extents{9, 603, 3333, 4444}));
}

TEST(TouchCalibrationStartUp, TheStoredCalibrationIsInForceFromStartUp) {
    // Both axes run downward here. The left edge is 900 + 21 = 921, from 21.08, and the bottom
    // edge is 80 - 39 = 41, from 39.6.
    test_rig::FirmwareRig rig{{.settings = test_calibration::mirroredPoints}};
    // X: 900 - 800 * (l - 20) / 759; Y: 80 - 870 * (l - 459) / 439, each truncated toward zero.
    EXPECT_EQ(extents(), (Extents{921, 79, 989, 41}));
}

TEST(TouchCalibrationStartUp, DefaultPointsForAFreshBoard) {
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};
    EXPECT_EQ(extents(), DEFAULT_EXTENTS);
}

TEST(TouchCalibrationStartUp, BuiltInPointsUntilTheStoredOnesComeBack) {
    test_rig::FirmwareRig rig{{.settings = test_calibration::mirroredPoints}};
    uint8_t before[SETTINGS_SIZE];
    // Keeps the EEPROM as it was before the command, to prove below that not one byte of the
    // settings area changed.
    std::memcpy(before, rig.storage().eeprom, SETTINGS_SIZE);
    // An array and not a string literal, because parse_command takes a writable line.
    char line[] = "*ZQ";
    EXPECT_EQ(parse_command(line), 1u);
    EXPECT_EQ(extents(), DEFAULT_EXTENTS);
    EXPECT_EQ(eepromData.XPHY0, 900);
    EXPECT_EQ(std::memcmp(before, rig.storage().eeprom, SETTINGS_SIZE), 0);
    // The command replaced only the extents in force, so the stored points are still there to be
    // loaded again.
    EXPECT_EQ(ZQ_Touch_Calibrate_from_EEPROM(), 1);
    EXPECT_EQ(extents(), (Extents{921, 79, 989, 41}));
}

TEST_F(TouchCalibrationTest, AutoCalStoresItsMarkerAndReportsOnOrOff) {
    // The settings record starts at byte 0 of the EEPROM, so a member's offset is also its address
    // there.
    constexpr size_t AUTO_CAL = offsetof(EepromRecord, autoCal);
    EXPECT_EQ(command("*autoCal"), 1u);
    EXPECT_EQ(rig.received(), "0\r"); // a blank board: off
    // A nonzero argument is stored as the marker, not as the number 5 itself.
    EXPECT_EQ(command("*autoCal 5"), 1u);
    EXPECT_EQ(eepromData.autoCal, MARKER_ON);
    EXPECT_EQ(stored(AUTO_CAL), MARKER_ON);
    EXPECT_EQ(command("*autoCal"), 1u);
    EXPECT_EQ(rig.received(), "1\r");
    EXPECT_EQ(command("*autoCal 0"), 1u);
    EXPECT_EQ(stored(AUTO_CAL), 0xFF);
    EXPECT_EQ(command("*autoCal"), 1u);
    EXPECT_EQ(rig.received(), "0\r");
    // Changes only the RAM copy. The report compares with MARKER_ON, so another nonzero byte still
    // reads as off.
    eepromData.autoCal = 0x5A; // another marker is not this one's
    EXPECT_EQ(command("*autoCal"), 1u);
    EXPECT_EQ(rig.received(), "0\r");
}

TEST_F(TouchCalibrationTest, TcTimeoutKeepsTheLowByteAndSavesIt) {
    constexpr size_t TC_TIMEOUT = offsetof(EepromRecord, tcTimeout);
    EXPECT_EQ(command("*tcTimeout"), 1u);
    EXPECT_EQ(rig.received(), "10\r");
    EXPECT_EQ(command("*tcTimeout 3"), 1u);
    EXPECT_EQ(stored(TC_TIMEOUT), 3);
    // 300 is 256 + 44, so the single stored byte holds 44; in the same way -1 becomes 255 and is
    // shown unsigned.
    EXPECT_EQ(command("*tcTimeout 300"), 1u);
    EXPECT_EQ(stored(TC_TIMEOUT), 44);
    EXPECT_EQ(command("*tcTimeout -1"), 1u);
    EXPECT_EQ(stored(TC_TIMEOUT), 255);
    EXPECT_EQ(command("*tcTimeout"), 1u);
    // Holds everything sent since the last call of received(), so this also proves that the three
    // settings before it answered nothing.
    EXPECT_EQ(rig.received(), "255\r");
    EXPECT_EQ(rig.received(), "");
}

} // namespace
