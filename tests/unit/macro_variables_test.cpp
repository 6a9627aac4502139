// The substitution of macro variables, touch positions, slider values and the port rate into a
// line, reference kind by reference kind, with what happens to references that do not fit, are
// not closed or are not references at all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "firmware/macros/macro_links.h"
#include "firmware/macros/macro_variables.h"
#include "tests/unit/firmware_rig.h"

namespace {

int32_t fakeTouch(char axis, bool relative) {
    return (axis == 'X' ? 11 : 22) * (relative ? 1 : 10);
}

// Slider 1 exists with value 50; no other does.
size_t fakeSliders(int n, char* out, size_t room) {
    if (n != 1) return 0;
    std::snprintf(out, room, "50");
    return 2;
}

class MacroVariablesTest : public ::testing::Test {
  protected:
    // The ports open (port 0 at its default rate); the rest of the controller is not needed.
    test_rig::FirmwareRig rig{{.through = StartupStep::Ports}};

    void SetUp() override {
        linkTouchCoordinate(fakeTouch);
        linkSliderValueText(fakeSliders);
        iMem[3] = 42;
        iMem[0] = -7;
        std::strcpy(mString[2], "abc");
        std::strcpy(memoryString, "MEM");
    }

    static std::string subst(const std::string& text, size_t size = 129) {
        char out[200];
        std::memset(out, '#', sizeof out);
        substString(out, size, text.c_str());
        EXPECT_EQ(out[size], '#') << "wrote past the buffer for " << text;
        return out;
    }
};

TEST_F(MacroVariablesTest, EveryReferenceKind) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain text", "plain text"},
        {"a``b", "a`b"},
        {"v=`i3`!", "v=42!"},
        {"`i0`", "-7"},
        {"`i3 anything up to the backquote`.", "42."},
        {"`s2`x", "abcx"},
        {"`s5`x", "x"}, // an empty variable
        {"<`M`>", "<MEM>"},
        {"`Xr` `Xa` `Yr` `Ya`", "11 110 22 220"},
        {"`L1`", "50"},
        {"`L2`x", "x"},   // no such slider
        {"`L`x", "x"},    // no number after the L
        {"`R5:5`", "5"},  // a range of one
        {"`R5:4`y", "y"}, // hi below lo: the range holds no number
        {"`Rx`y", "y"},   // R that does not scan
        {"`s`x", "x"},    // s without a digit
        {"`ix`y", "y"},   // i without a digit
        {"`$BAUD0`", "115,200"},
        // Not a reference: the backquote and the character after it go, copying goes on.
        {"`Xq`z", "q"},
        {"`Yb1", "b1"},
        {"`qrs", "rs"},
        {"`$BAUD1`", "BAUD1"},
        // No closing backquote: the rest of the text goes with the reference.
        {"ab`i3 and more", "ab42"},
        {"ab`M", "abMEM"},
        {"x`", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subst(c.in), c.out) << c.in;
}

TEST_F(MacroVariablesTest, RandomNumbersStayInTheirRange) {
    bool seen[3] = {};
    for (int i = 0; i < 200; ++i) {
        const std::string drawn = subst("`R-1:1`");
        ASSERT_TRUE(drawn == "-1" || drawn == "0" || drawn == "1") << drawn;
        seen[std::stoi(drawn) + 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    int32_t value = 0;
    EXPECT_TRUE(macroRandom(INT32_MIN, INT32_MAX, value));
    EXPECT_FALSE(macroRandom(1, 0, value));
}

TEST_F(MacroVariablesTest, AReplacementThatDoesNotFitIsLeftOutWhole) {
    std::memset(mString[3], 'v', 80);
    mString[3][80] = 0;
    const std::string hundred(100, 'a');
    // 100 + 80 characters do not fit in 128: the variable goes, the text after it stays.
    EXPECT_EQ(subst(hundred + "`s3`tail"), hundred + "tail");
    EXPECT_EQ(subst(std::string(48, 'a') + "`s3`"), std::string(48, 'a') + std::string(80, 'v'));
    EXPECT_EQ(subst(std::string(49, 'a') + "`s3`"), std::string(49, 'a'));
}

TEST_F(MacroVariablesTest, TheBufferSizeIsKeptToTheByte) {
    EXPECT_EQ(subst("abcdef", 4), "abc");
    EXPECT_EQ(subst("ab`M`", 6), "abMEM");  // fills the buffer exactly
    EXPECT_EQ(subst("ab`M`cd", 5), "abcd"); // one short: left out
    EXPECT_EQ(subst("abc", 1), "");
    char untouched = '#';
    substString(&untouched, 0, "abc");
    EXPECT_EQ(untouched, '#');
    // A text far longer than the buffer.
    EXPECT_EQ(subst(std::string(300, 'z')), std::string(128, 'z'));
}

} // namespace
