// The macro commands as the host uses them: the forms of the run-macro line, the variables and
// the memory string, the trace and notification switches, the power-on and demo macros.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/common/settings_record.h"
#include "firmware/macros/macro_commands.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/macros/macro_links.h"
#include "firmware/macros/macro_variables.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/macro_image.h"

namespace {

using Lines = std::vector<std::string>;
// At namespace scope because the interpreter hook takes a plain function, which can't reach the
// fixture. The fixture doesn't empty it, so a test clears it before each line it runs.
Lines ran;

// Stands in for the line interpreter: each line a macro produces, its arguments already
// substituted, is copied here instead of being carried out. The 1 reports the line as handled.
unsigned recordLine(char* line) {
    ran.emplace_back(line);
    return 1;
}

const std::string LONG_LABEL = ":" + std::string(31, 'k'); // 32 characters with its colon

// Macro 5 shows its two first arguments, before and in its section ":lab" and the long one.
std::vector<uint8_t> imageOfFive() {
    // A macro's number is its place in the list, counted from 1, so "five" and 5 name the same
    // one. An argument the host leaves out is replaced by nothing: plain "m5" yields "pre |".
    return macro_image::build({{"one"},
                               {"two"},
                               {"three"},
                               {"four"},
                               {"pre `0`|`1`", ":lab", "in `0`|`1`", LONG_LABEL, "long `0`"}},
                              {"one", "two", "three", "four", "five"});
}

class MacroCommandsTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};
    // Reading what was received also empties it. Dropping the start-up output here lets each test
    // compare just the text its own commands cause.
    void SetUp() override { rig.received(); }
    std::string reply(unsigned (*handler)(char*), const std::string& line) {
        return rig.reply(handler, line);
    }
    // One byte of the simulated EEPROM, at an offset within EepromRecord. It shows that a setting
    // was really written, which the copy in eepromData alone would not.
    uint8_t stored(size_t offset) { return rig.storage().eeprom[offset]; }
};

// The lines ahead of the first label run in every accepted form; a label then adds its own
// section. In "m5:lab x" that gives "pre x|" and "in x|". An unknown label is noticed only after
// those first lines, so the result is still 1 although a message is sent.
TEST_F(MacroCommandsTest, TheRunMacroLineDecidesItsForm) {
    macro_image::load(imageOfFive());
    linkLineInterpreter(recordLine);
    struct Case {
        std::string line;
        unsigned result;
        Lines lines;
        const char* message;
    } cases[] = {
        {"m5", 1, {"pre |"}, ""},
        {"m 5", 1, {"pre |"}, ""},
        {"m5 a b", 1, {"pre a|b"}, ""},
        {"m 5 a  b", 1, {"pre a|b"}, ""},
        {"m5:lab x", 1, {"pre x|", "in x|"}, ""},
        {"m5 :lab x", 1, {"pre :lab|x"}, ""}, // a blank first: the label is an argument
        {"m5:lab" + std::string(40, 'z'), 1, {"pre |"}, ":label not found\r"},
        {"m5" + LONG_LABEL + "extra y", 1, {"pre y|", "long y"}, ""}, // cut to 32
        {"m5:9 x", 0, {}, ":label cannot begin with a digit\r"},
        {"m  5 a", 1, {"pre a|"}, ""}, // two blanks: the name form, a number as name
        {"m five a", 1, {"pre a|"}, ""},
        {"m five:lab x", 1, {"pre x|", "in x|"}, ""},
        {"m five x:y", 0, {}, ":Macro name not found\r"}, // the name runs to the colon
        {"m nope", 0, {}, ":Macro name not found\r"},
        {"m -5", 0, {}, ":Macro name has improper form\r"},
        {"m /", 0, {}, ""}, // no macro
        {"m-5", 0, {}, ""}, // numeric, no such macro
        {"m6", 0, {}, ""},
        {"m 6", 0, {}, ""},
        {"m", 0, {}, ""},
        {"mx", 0, {}, ""},
        {"m ", 0, {}, ""},
        {"\x82M\x05", 1, {"pre |"}, ""},
        {"\x82M", 0, {}, ""}, // macro 0
        {"\x82X\x05", 0, {}, ""},
    };
    for (const Case& c : cases) {
        ran.clear();
        EXPECT_EQ(rig.run(CmdRunMacro, c.line), c.result) << c.line;
        EXPECT_EQ(ran, c.lines) << c.line;
        // Checked even where no message is expected: this empties the output, so one row's text
        // can't be taken for the next row's.
        EXPECT_EQ(rig.received(), c.message) << c.line;
    }
}

TEST_F(MacroCommandsTest, IntegerAndStringVariables) {
    EXPECT_EQ(rig.run(CmdSetInteger, "set i3 -5"), 1u);
    EXPECT_EQ(iMem[3], -5);
    for (const char* refused : {"set i10 1", "set i-1 1"})
        EXPECT_EQ(rig.run(CmdSetInteger, refused), 0u) << refused;

    // The rows build on each other: `value` is the variable after the row, so a refused row
    // repeats the value before it. Text beyond 80 characters is cut, not refused.
    struct Case {
        std::string line;
        unsigned result;
        std::string value;
    } cases[] = {
        {"set s2 \"hello\" tail", 1, "hello"},
        {"set s2 \"\"", 0, "hello"}, // refused: the variable keeps its text
        {"set s2", 0, "hello"},
        {"set s2 \"a\\\"b\"", 1, "a\\"}, // no escapes: the second quote ends it
        {"set s2 \"runs to the end", 1, "runs to the end"},
        {"set s2 \"" + std::string(100, 'v') + "\"", 1, std::string(80, 'v')},
        {"set s10 \"x\"", 0, std::string(80, 'v')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rig.run(CmdSetString, c.line), c.result) << c.line;
        EXPECT_EQ(mString[2], c.value) << c.line;
    }
    EXPECT_EQ(rig.run(CmdSetString, "set s-1 \"x\""), 0u);
    // Covers the whole test: refused indexes and missing text are reported by the result alone.
    EXPECT_EQ(rig.received(), "");
}

TEST_F(MacroCommandsTest, PushAppendsBelowItsLimit) {
    // The rows share one memory string, which starts empty. A push happens only if the resulting
    // length is below the limit: 4 + 2 = 6 passes a limit of 7, 6 + 1 = 7 does not. Missing the
    // limit still returns 1; only a malformed line returns 0.
    struct Case {
        const char* line;
        unsigned result;
        const char* memory;
    } cases[] = {
        {"mpush \"ab\\x41\\\"\"", 1, "abA\""}, // escapes decoded
        {"mpush \"cd\" 7", 1, "abA\"cd"},      // 6 < 7
        {"mpush \"e\" 7", 1, "abA\"cd"},       // 7 is not below 7
        {"mpush \"e\" junk", 1, "abA\"cd"},    // not a number: nothing
        {"mpush \"e\" 500", 1, "abA\"cde"},    // the limit is at most 81
        {"mpush e", 0, "abA\"cde"},            // no quote
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rig.run(CmdPush, c.line), c.result) << c.line;
        EXPECT_STREQ(memoryString, c.memory) << c.line;
    }
    std::memset(memoryString, 'm', 75);
    // memset writes no terminator, and the push measures the string up to its NUL.
    memoryString[75] = 0;
    // Without a limit given, 81 applies: 75 + 10 = 85 adds nothing at all, not even the part that
    // would fit, while 75 + 5 = 80 is taken.
    EXPECT_EQ(rig.run(CmdPush, "mpush \"0123456789\""), 1u);
    EXPECT_EQ(std::strlen(memoryString), 75u);
    EXPECT_EQ(rig.run(CmdPush, "mpush \"01234\""), 1u);
    EXPECT_EQ(std::strlen(memoryString), 80u);

    // A number ahead of the quote selects a string variable instead of the memory string; a limit
    // may still follow the text.
    EXPECT_EQ(rig.run(CmdPush, "mpush 4 \"q\""), 1u);
    EXPECT_EQ(rig.run(CmdPush, "mpush 4 \"r\" 3"), 1u);
    EXPECT_STREQ(mString[4], "qr");
    EXPECT_EQ(rig.run(CmdPush, "mpush 12 \"q\""), 0u);
    EXPECT_EQ(rig.run(CmdPush, "mpush 4"), 0u);
}

// One number is a count for the memory string; with two, the first selects the variable and the
// second is the count. A count that is negative or at least the length empties the string.
TEST_F(MacroCommandsTest, PopCutsTheEndOrEmpties) {
    struct Case {
        const char* line;
        unsigned result;
        const char* memory;
        const char* variable;
    } cases[] = {
        {"mpop 2", 1, "abcd", "xyz"},    {"mpop 0", 1, "abcdef", "xyz"}, {"mpop 6", 1, "", "xyz"},
        {"mpop 2 1", 1, "abcdef", "xy"}, {"mpop 2 99", 1, "abcdef", ""}, {"mpop 2 -1", 1, "abcdef", ""},
        {"mpop 99", 1, "", "xyz"},       {"mpop -1", 1, "", "xyz"},      {"mpop 10 1", 0, "abcdef", "xyz"},
        {"mpop", 0, "abcdef", "xyz"},
    };
    for (const Case& c : cases) {
        // Both strings are set afresh for each row, so the rows are independent and a pop that
        // touches the wrong string shows.
        std::strcpy(memoryString, "abcdef");
        std::strcpy(mString[2], "xyz");
        EXPECT_EQ(rig.run(CmdPop, c.line), c.result) << c.line;
        EXPECT_STREQ(memoryString, c.memory) << c.line;
        EXPECT_STREQ(mString[2], c.variable) << c.line;
    }
}

TEST_F(MacroCommandsTest, TraceAndNotificationSwitches) {
    EXPECT_EQ(reply(CmdMacroDebug, "*macdebug 7"), "");
    EXPECT_EQ(macroVerbose, 7);
    EXPECT_EQ(reply(CmdMacroNote, "*macnote"), "off\r");
    EXPECT_EQ(reply(CmdMacroNote, "*macnote 1"), "start\r");
    EXPECT_EQ(reply(CmdMacroNote, "*macnote 2"), "end\r");
    EXPECT_EQ(reply(CmdMacroNote, "*macnote 3"), "both\r");
    EXPECT_EQ(reply(CmdMacroNote, "*macnote"), "both\r");
    // A value without a word of its own is accepted, stored and answered as a number.
    EXPECT_EQ(reply(CmdMacroNote, "*macnote 9"), "9\r");
    EXPECT_EQ(macroNotify, 9);
}

TEST_F(MacroCommandsTest, TheDemoMacroIsStoredWhenItExists) {
    macro_image::load(imageOfFive());
    // Compared with the setting in memory, so the test doesn't depend on which demo macro is the
    // default.
    EXPECT_EQ(reply(CmdDemoMacro, "*DEMOMAC"), std::to_string(eepromData.demoMac) + "\r");
    EXPECT_EQ(reply(CmdDemoMacro, "*DEMOMAC three"), "");
    EXPECT_EQ(stored(offsetof(EepromRecord, demoMac)), 3);
    EXPECT_EQ(reply(CmdDemoMacro, "*DEMOMAC 4"), "");
    EXPECT_EQ(reply(CmdDemoMacro, "*DEMOMAC"), "4\r");
    // The image holds five macros, so 6 is refused, as is "/" for no macro. Both the working copy
    // and the EEPROM must keep 4.
    EXPECT_EQ(rig.run(CmdDemoMacro, "*DEMOMAC 6"), 0u);
    EXPECT_EQ(rig.run(CmdDemoMacro, "*DEMOMAC /"), 0u);
    EXPECT_EQ(eepromData.demoMac, 4);
    EXPECT_EQ(stored(offsetof(EepromRecord, demoMac)), 4);
}

TEST_F(MacroCommandsTest, ThePowerOnMacroWithItsBannerFlag) {
    macro_image::load(imageOfFive());
    const size_t ponmac = offsetof(EepromRecord, PONMAC), banner = offsetof(EepromRecord, bannerOff);
    EXPECT_EQ(reply(CmdPowerOnMacro, "*PONMAC"), "0\r");
    EXPECT_EQ(reply(CmdPowerOnMacro, "*PONMAC two"), "");
    EXPECT_EQ(stored(ponmac), 2);
    // With a second argument the command answers with the stored number; with a macro alone it is
    // silent. The rig started with the banner off, so the marker is already set.
    EXPECT_EQ(reply(CmdPowerOnMacro, "*PONMAC 3 0"), "3\r"); // the banner as it was
    EXPECT_EQ(stored(banner), MARKER_ON);
    EXPECT_EQ(reply(CmdPowerOnMacro, "*PONMAC 0"), ""); // cleared, banner back on
    EXPECT_EQ(stored(ponmac), 0);
    EXPECT_NE(stored(banner), MARKER_ON);
    EXPECT_EQ(reply(CmdPowerOnMacro, "*PONMAC 5 1"), "5\r");
    EXPECT_EQ(stored(banner), MARKER_ON);
    // 255 is stored as 0, meaning no power-on macro, and the banner marker goes as it did for 0.
    EXPECT_EQ(reply(CmdPowerOnMacro, "*PONMAC 255 2"), "0\r");
    EXPECT_EQ(stored(ponmac), 0);
    EXPECT_NE(stored(banner), MARKER_ON);
    EXPECT_EQ(rig.run(CmdPowerOnMacro, "*PONMAC 6"), 0u);
    EXPECT_EQ(rig.run(CmdPowerOnMacro, "*PONMAC nope"), 0u);
    // One message for two refusals: the unknown number 6 is refused silently, the unknown name is
    // not.
    EXPECT_EQ(rig.received(), ":Macro name not found\r");
    EXPECT_EQ(reply(CmdPowerOnMacro, "*PONMAC"), "0\r");
}

std::vector<uint8_t> powerOnImage() {
    return macro_image::build({{"*macnote 2"}});
}

class PowerOnMacroTest : public ::testing::Test {
  protected:
    // Setting and flash image must be in place before the controller starts; loading the macro
    // afterwards, as the other tests do, would miss the power-on run.
    test_rig::FirmwareRig rig{{.settings = [](EepromRecord& r) { r.PONMAC = 1; }, .flash = powerOnImage()}};
};

TEST_F(PowerOnMacroTest, RunsDuringStartUpBeforeThePrompt) {
    EXPECT_EQ(macroNotify, 2);
    const size_t note = rig.startup.find("end\r");
    // Stops the test here if the reply is absent, since substr would throw on npos.
    ASSERT_NE(note, std::string::npos) << rig.startup;
    // Compares everything from the reply to the end of the start-up output, so any text between
    // the macro's reply and the prompt, or after the prompt, fails.
    EXPECT_EQ(rig.startup.substr(note), "end\r>\r");
}

} // namespace
