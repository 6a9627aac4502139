// The macro engine: which lines of a macro run (sections, labels, repeats), what each line
// becomes (arguments), results and messages, nesting, the pending macro, the names, the stored
// touch-area arguments, and the scheduled macro in the main loop with its notifications.
// Most tests run the lines through a recording interpreter in place of the real one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "firmware/common/settings_record.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/macros/macro_arguments.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/macros/macro_links.h"
#include "firmware/macros/macro_names.h"
#include "firmware/macros/macro_variables.h"
#include "firmware/serial/binary_mode.h"
#include "firmware/serial/line_input.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/macro_image.h"

namespace {

using Lines = std::vector<std::string>;

// What the interpreter was handed, with the depth it was handed at; a line "fail" fails, a line
// "five" gives result 5, any other line 1. `onLine` runs after each line is recorded.
struct Recorder {
    // One entry per line handed over, with its depth at the same index in `depths`; a test that
    // clears only `lines` gives up that pairing.
    Lines lines;
    std::vector<unsigned> depths;
    std::function<void(const std::string&)> onLine;
};
Recorder recorder;

// The line and its depth are stored before the hook runs, so a hook that counts `lines` includes
// the current one, and lines of a macro it starts land behind it. The result depends on the line's
// text alone: whatever a nested macro returns inside the hook is dropped.
unsigned recordLine(char* line) {
    recorder.lines.emplace_back(line);
    recorder.depths.push_back(macroDepth);
    if (recorder.onLine) recorder.onLine(line);
    if (std::strcmp(line, "fail") == 0) return 0;
    if (std::strcmp(line, "five") == 0) return 5;
    return 1;
}

// googletest builds a new fixture for each test, so each starts on a newly constructed rig. Tests
// that need real commands link `parse_command` over the recorder that SetUp installs.
class MacroEngineTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    void SetUp() override {
        // received() hands over the output since the previous call, so calling it here drops
        // start-up output that would otherwise show up in a test's first comparison.
        rig.received();
        linkLineInterpreter(recordLine);
    }
    // The host sends ESC and a carriage return, and it is in the receive ring.
    void hostEscapes() {
        const uint8_t escape[] = {0x1B, '\r'};
        rig.board().host(0).send(escape, sizeof escape);
        // The bytes need time to arrive; without this wait the caller could go on before the
        // escape can be seen.
        rig.idleFor(5);
    }
};

TEST_F(MacroEngineTest, SectionsRunThePrologueAndTheirOwnLines) {
    // "first" stands before any label and so forms the prologue. Asking for ":y" runs "first",
    // passes over "second" and runs "third".
    macro_image::load({{"first", ":x", "second", ":y", "third"}});
    struct Case {
        const char* label;
        Lines ran;
        const char* message;
    } cases[] = {
        {nullptr, {"first"}, ""},
        {":x", {"first", "second"}, ""},
        {":y", {"first", "third"}, ""},
        {":z", {"first"}, ":label not found\r"},
        {"", {"first"}, ""}, // an empty label is no label
    };
    for (const Case& c : cases) {
        recorder.lines.clear();
        // Even the unknown label ":z" gives 1: the prologue has run by the time the label is
        // missed, and its last command's result stands.
        EXPECT_EQ(processMacro(1, nullptr, c.label), 1u) << (c.label ? c.label : "(none)");
        EXPECT_EQ(recorder.lines, c.ran) << (c.label ? c.label : "(none)");
        EXPECT_EQ(rig.received(), c.message);
    }
}

TEST_F(MacroEngineTest, LabelsDirectlyAfterTheFoundOneAreSkippedAndLabelsCompareOn32Characters) {
    const std::string longLabel = ":" + std::string(40, 'k');
    // Asking for ":x" in macro 1 passes the second label and both empty lines, runs "b" and stops
    // at ":y". In macro 2 the label is 41 characters long, the colon and 40 letters.
    macro_image::load({{"a", ":x", ":x2 with words", "", "\r", "b", ":y", "c"}, {longLabel, "d", ":e", "f"}});
    EXPECT_EQ(processMacro(1, nullptr, ":x"), 1u);
    EXPECT_EQ(recorder.lines, (Lines{"a", "b"})); // the empty lines are ignored
    recorder.lines.clear();
    // The first 32 characters are enough to find the 41-character label. The temporary string
    // lives until the call returns, so the pointer stays valid throughout.
    EXPECT_EQ(processMacro(2, nullptr, longLabel.substr(0, 32).c_str()), 1u);
    EXPECT_EQ(recorder.lines, (Lines{"d"}));
    recorder.lines.clear();
    EXPECT_EQ(processMacro(1, nullptr, ":x2"), 1u); // a label is its first word
    EXPECT_EQ(recorder.lines, (Lines{"a", "b"}));
    EXPECT_EQ(rig.received(), "");
}

TEST_F(MacroEngineTest, RefusalsBeforeAnyLineRuns) {
    macro_image::load({{"a"}, {"b"}});
    // The label's form is checked before the prologue runs, unlike a label that is merely not
    // found.
    EXPECT_EQ(processMacro(1, nullptr, ":5x"), 0u);
    EXPECT_EQ(rig.received(), ":label cannot begin with a digit\r");
    // With two macros loaded, 3 is the first number past the end, and 256 would turn into 0 if it
    // were cut to a byte. These refusals are silent.
    for (int number : {0, -1, 3, 256})
        EXPECT_EQ(processMacro(number, "x", nullptr), 0u) << number;
    EXPECT_EQ(rig.received(), "");
    EXPECT_TRUE(recorder.lines.empty());
    // A refused call must leave the depth at 0, or later macros would start deeper and reach the
    // limit early.
    EXPECT_EQ(macroDepth, 0);
}

TEST_F(MacroEngineTest, ArgumentsAreSplitCutAndReplaced) {
    macro_image::load({{"`0`|`1`|`2`|`3`|`4`|`5`|`9`"}});
    // Leading blanks are skipped, quotes hold words together and each argument is cut to 8
    // characters: "two three" has 9 and loses its last. A backslash keeps the quote after it from
    // closing the argument, and both characters stay in the text.
    EXPECT_EQ(processMacro(1, "  one \"two three\" \"q\\\"x\" twelvecharsss", nullptr), 1u);
    // The placeholder of an argument not given goes.
    EXPECT_EQ(recorder.lines[0], "one|two thre|q\\\"x|twelvech|||");
    recorder.lines.clear();
    EXPECT_EQ(processMacro(1, "a b c d e f g h i j k", nullptr), 1u);
    // Placeholders count from 0, so `5` is the sixth argument, "f", and `9` the tenth, "j". The
    // eleventh, "k", is dropped.
    EXPECT_EQ(recorder.lines[0], "a|b|c|d|e|f|j"); // ten arguments at most
    recorder.lines.clear();
    EXPECT_EQ(processMacro(1, "\"open quote runs on", nullptr), 1u);
    // A quote that is never closed takes the rest of the text as one argument, which is then cut
    // to 8 characters like any other.
    EXPECT_EQ(recorder.lines[0], "open quo||||||");
}

TEST_F(MacroEngineTest, ArgumentReplacementKeepsTo128Characters) {
    MacroArguments args;
    splitMacroArgs("12345678 x", args);
    // Room for 128 characters and the terminating zero.
    char out[129];
    std::string line(121, 'a');
    prepareMacroCommand(out, sizeof out, (line + "`0`b`1`").c_str(), args);
    EXPECT_EQ(std::string(out), line + "bx"); // 121 + 8 do not fit, the "b" and the "x" do
    // Plain text is cut at the limit, whereas an argument goes in whole or not at all: 121 + 1
    // leaves room for 6 of the 20 letters.
    prepareMacroCommand(out, sizeof out, (line + "`1`" + std::string(20, 'c')).c_str(), args);
    EXPECT_EQ(std::string(out), line + "x" + std::string(6, 'c'));
}

TEST_F(MacroEngineTest, TheResultIsTheLastCommandsAndAFailureEndsTheMacro) {
    macro_image::load({{"a", "five"}, {"a", "fail", "after"}, {"fail", "after"}, {":a", ":b"}, {}});
    EXPECT_EQ(processMacro(1, nullptr, nullptr), 5u);
    // Macro 2 fails without a message because "a" had already succeeded; macro 3 fails on its
    // first line and therefore reports that no line was processed.
    EXPECT_EQ(processMacro(2, nullptr, nullptr), 0u);
    EXPECT_EQ(rig.received(), "");
    EXPECT_EQ(processMacro(3, nullptr, nullptr), 0u);
    EXPECT_EQ(rig.received(), ":no command lines processed\r");
    EXPECT_EQ(processMacro(4, nullptr, nullptr), 0u); // every line a label
    EXPECT_EQ(rig.received(), ":no command lines processed\r");
    EXPECT_EQ(processMacro(5, nullptr, nullptr), 0u); // no lines at all
    EXPECT_EQ(rig.received(), ":no command lines processed\r");
    // The list runs over all five calls. "after" is missing from it, so nothing ran behind a
    // failed line in macro 2 or 3.
    EXPECT_EQ(recorder.lines, (Lines{"a", "five", "a", "fail", "fail"}));
}

TEST_F(MacroEngineTest, TheTraceShowsTheMacroItsArgumentsAndEachLine) {
    // The second name is empty, so the trace of macro 2 shows no parentheses after the number. The
    // argument list is likewise left out when no arguments are passed.
    macro_image::load({{"x `0`", "y"}, {"z"}}, {"first", ""});
    macroVerbose = 2;
    EXPECT_EQ(processMacro(1, "a \"b c\"", nullptr), 1u);
    EXPECT_EQ(rig.received(), "\r:Running Macro 1 (first)... ( Args: \"a\" \"b c\" )\rx a\ry\r");
    EXPECT_EQ(processMacro(2, nullptr, nullptr), 1u);
    EXPECT_EQ(rig.received(), "\r:Running Macro 2... \rz\r");
}

// Five macros calling each other, through the real interpreter.
TEST_F(MacroEngineTest, AChainOfFiveStopsAtTheDepthLimit) {
    linkLineInterpreter(parse_command);
    macro_image::load({{"m2"}, {"m3"}, {"m4"}, {"m5"}, {"set i0 5"}});
    // A value other than the 5 that macro 5 would set, so that an unchanged 1 proves its line
    // never ran.
    iMem[0] = 1;
    macroVerbose = 1;
    // Macros 1 to 4 take up the four levels and the call of macro 5 is refused. That failure is
    // the first and only line of macro 4, then in turn of 3, 2 and 1, so each of the four adds its
    // own message on the way out.
    EXPECT_EQ(processMacro(1, nullptr, nullptr), 0u);
    EXPECT_EQ(iMem[0], 1);
    const std::string none = ":no command lines processed\r";
    EXPECT_EQ(rig.received(), "\r:Running Macro 1... \rm2\r\r:Running Macro 2... \rm3\r"
                              "\r:Running Macro 3... \rm4\r\r:Running Macro 4... \rm5\r"
                              ":maximum macro depth of 4 exceeded\r" +
                                  none + none + none + none);
    EXPECT_EQ(macroDepth, 0);
    // Any other trace value leaves the depth message out.
    macroVerbose = 0;
    EXPECT_EQ(processMacro(1, nullptr, nullptr), 0u);
    EXPECT_EQ(rig.received(), none + none + none + none);
    // Four deep is allowed.
    EXPECT_EQ(processMacro(2, nullptr, nullptr), 1u);
    EXPECT_EQ(iMem[0], 5);
}

TEST_F(MacroEngineTest, EachLineRunsAtItsMacrosDepthAndTheDrawingStateUsesThatSlot) {
    macro_image::load({{"m2", "one"}, {"two"}});
    linkLineInterpreter(parse_command);
    recorder.onLine = nullptr;
    EXPECT_EQ(processMacro(2, nullptr, nullptr), 0u); // "two" is not a command
    // Discards whatever the unknown command reported, before the next image is loaded.
    rig.received();
    macro_image::load({{"ss"}});
    // Macro 1 is called from outside any macro and so runs at depth 1; "ss" must therefore fill
    // slot 1 and leave slot 2 alone.
    EXPECT_EQ(processMacro(1, nullptr, nullptr), 1u);
    EXPECT_TRUE(GDIState[1].saved);
    EXPECT_FALSE(GDIState[2].saved);
    linkLineInterpreter(recordLine);
    macro_image::load({{"a", "m2", "b"}, {"c"}});
    // The hook stands in for the interpreter's macro command, starting macro 2 while line "m2" of
    // macro 1 is still being handled.
    recorder.onLine = [](const std::string& line) {
        if (line == "m2") processMacro(2, nullptr, nullptr);
    };
    EXPECT_EQ(processMacro(1, nullptr, nullptr), 1u);
    EXPECT_EQ(recorder.lines, (Lines{"a", "m2", "c", "b"}));
    // "m2" is recorded at depth 1, before the nested macro starts. The final 1 for "b" shows that
    // the depth is restored when macro 2 returns.
    EXPECT_EQ(recorder.depths, (std::vector<unsigned>{1, 1, 2, 1}));
    EXPECT_EQ(currentMacroDepth(), 0u);
}

TEST_F(MacroEngineTest, RepeatLoopsTheSectionUntilTheHostSendsEscape) {
    macro_image::load({{"p", ":s", "a", ":repeat", ":t", "b"}});
    // The sixth line is the "a" of the third round. Comparing for equality sends the escape once,
    // even if further lines run before it is noticed.
    recorder.onLine = [this](const std::string&) {
        if (recorder.lines.size() == 6) hostEscapes();
    };
    EXPECT_EQ(processMacro(1, nullptr, ":s"), 1u);
    ASSERT_GE(recorder.lines.size(), 6u);
    // ":repeat" goes back to the start of the macro, so the prologue runs again in each round: "p"
    // at even places, "a" at odd ones. "b" lies behind the loop and never runs.
    for (size_t i = 0; i < recorder.lines.size(); ++i)
        EXPECT_EQ(recorder.lines[i], i % 2 ? "a" : "p") << i;
    // The macro only looks at the escape and leaves it in the input, so this check still finds it.
    EXPECT_EQ(checkEscape(), 1); // the ESC line stays for the main loop
    EXPECT_EQ(rig.received(), "");
}

TEST_F(MacroEngineTest, APendingMacroStopsARunningOneAtItsNextLine) {
    macro_image::load({{"a", "b", ":repeat"}});
    recorder.onLine = [](const std::string& line) {
        // Number 9 is accepted although the image holds one macro: scheduling does not look the
        // number up. The result of the stopped macro is still the 1 that "a" gave.
        if (line == "a" && pendingMacro() == 0) scheduleMacro(9, "x y");
    };
    EXPECT_EQ(processMacro(1, nullptr, nullptr), 1u);
    EXPECT_EQ(recorder.lines, (Lines{"a"}));
    EXPECT_EQ(pendingMacro(), 9);
    // And before the first line of a macro started while one is pending.
    EXPECT_EQ(processMacro(1, nullptr, nullptr), 0u);
    EXPECT_EQ(recorder.lines, (Lines{"a"}));
}

TEST_F(MacroEngineTest, InRs485ModeEscapeDoesNotStopARepeat) {
    eepromData.rs485Mode = MARKER_ON_SERIAL;
    // The escape is waiting before the macro starts, so only the mode keeps it from ending the
    // loop. The loop ends through the pending macro, scheduled during the third line.
    hostEscapes();
    macro_image::load({{"a", ":repeat"}});
    recorder.onLine = [](const std::string&) {
        if (recorder.lines.size() == 3) scheduleMacro(1, nullptr);
    };
    EXPECT_EQ(processMacro(1, nullptr, nullptr), 1u);
    EXPECT_EQ(recorder.lines.size(), 3u);
}

TEST_F(MacroEngineTest, TheScheduledMacroIsReplacedTakenAndRunWithItsArguments) {
    macro_image::load({{"`0`-`1`"}, {"two `0`"}});
    // Number 0 means that nothing is pending, so scheduling it leaves the queue empty.
    scheduleMacro(0, "ignored");
    EXPECT_EQ(pendingMacro(), 0);
    scheduleMacro(1, "a b");
    scheduleMacro(2, "c");
    EXPECT_EQ(pendingMacro(), 2);
    // The pending number has to be cleared before the macro starts, since a macro stops ahead of
    // its first line while one is pending. Only "two c" runs: the second request replaced the
    // first together with its arguments.
    EXPECT_EQ(processScheduledMacro(), 1u);
    EXPECT_EQ(pendingMacro(), 0);
    EXPECT_EQ(recorder.lines, (Lines{"two c"}));
    const std::string longArgs(200, 'q');
    scheduleMacro(1, longArgs.c_str());
    EXPECT_EQ(std::strlen(macroQueuedArgs), 129u);
    // Null arguments empty the stored text, so those of an earlier request cannot reach this
    // macro.
    scheduleMacro(1, nullptr);
    EXPECT_STREQ(macroQueuedArgs, "");
}

TEST_F(MacroEngineTest, StartUpEmptiesTheStringsAndKeepsTheIntegers) {
    std::strcpy(memoryString, "m");
    std::strcpy(mString[9], "s");
    iMem[4] = 44;
    ZQ_Macros_Init();
    EXPECT_STREQ(memoryString, "");
    EXPECT_STREQ(mString[9], "");
    EXPECT_EQ(iMem[4], 44);
}

// The main loop's part: LED, notifications, the macro, the pass counted as work.
TEST_F(MacroEngineTest, TheMainLoopRunsTheScheduledMacroBetweenItsNotifications) {
    // The real interpreter is needed because "*macnote" writes the current notification setting,
    // which marks where the macro's own output falls between the two notifications.
    linkLineInterpreter(parse_command);
    macro_image::load({{"*macnote"}});
    struct Case {
        // The value counts as a whole, not bit by bit: 7 contains the bits of 3, yet neither
        // notification is sent.
        uint8_t notify;
        uint8_t binary;
        // The binary text is joined from pieces because a "b" directly after \x01 would be read as
        // another hexadecimal digit of the escape.
        std::string seen;
    } cases[] = {
        {0, 0, "off\r"},          {1, 0, "m1\rstart\r"}, {2, 0, "end\re1\r"},
        {3, 0, "m1\rboth\re1\r"}, {7, 0, "7\r"},         {3, 1, std::string("M\x01") + "both\r" + "E\x01"},
    };
    for (const Case& c : cases) {
        macroNotify = c.notify;
        binaryResponses = c.binary;
        scheduleMacro(1, nullptr);
        EXPECT_TRUE(mainLoopPass());
        EXPECT_EQ(rig.received(), c.seen) << int(c.notify) << " " << int(c.binary);
        EXPECT_EQ(pendingMacro(), 0);
    }
    // With nothing scheduled the pass finds no work, so the true results above came from the
    // macro.
    EXPECT_FALSE(mainLoopPass());
}

TEST_F(MacroEngineTest, NamesAreLookedUpInTheListAfterTheTable) {
    struct Case {
        std::vector<uint8_t> image;
        const char* text;
        int ok;
        int number;
        const char* message;
    };
    const auto named = macro_image::build({{"a"}, {"b"}, {"c"}}, {"alpha", "beta", "_gamma"});
    std::vector<uint8_t> invalid = named;
    // Overwrites the low byte of the image's leading 0xFEEB, so the image is no longer recognised.
    invalid[0] = 0;
    const Case cases[] = {
        {invalid, "12", 1, 12, ""}, // a number needs no image
        {invalid, "alpha", 0, 0, ":Macro external memory record not found\r"},
        {macro_image::build({}, {}), "alpha", 0, 0, ":No macros loaded\r"},
        {macro_image::build({{"a"}}), "alpha", 0, 0, ""}, // no name list
        {named, "/", 1, 0, ""},
        {named, "beta", 1, 2, ""},
        {named, "_gamma", 1, 3, ""},
        {named, "bet", 0, 0, ":Macro name not found\r"},
        {named, "beta ", 0, 0, ":Macro name not found\r"},
        {named, "-beta", 0, 0, ":Macro name has improper form\r"},
        {named, "", 0, 0, ":Macro name has improper form\r"},
    };
    for (const Case& c : cases) {
        macro_image::load(c.image);
        // A value no case expects, so a successful lookup that failed to store its number would be
        // noticed.
        int number = -99;
        EXPECT_EQ(convertStringtoIndexMacro(c.text, &number), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(number, c.number) << c.text;
        }
        EXPECT_EQ(rig.received(), c.message) << c.text;
    }
    macro_image::load(named);
    EXPECT_STREQ(convertIndextoStringMacro(3), "_gamma");
    EXPECT_EQ(convertIndextoStringMacro(4), nullptr);
    // Lookups by index end their messages without the carriage return that lookups by name send.
    EXPECT_EQ(rig.received(), ":Macro index not found");
    macro_image::load(macro_image::build({}, {}));
    EXPECT_EQ(convertIndextoStringMacro(1), nullptr);
    EXPECT_EQ(rig.received(), ":No macros loaded");
}

TEST(MacroNames, ANameEndsAtTheFirstColonOrWithTheFirstWord) {
    struct Case {
        const char* text;
        const char* name;
        const char* rest;
        int atColon;
    } cases[] = {
        {"  beta x y", "beta", "x y", 0},
        {"beta:lab x", "beta", ":lab x", 1},
        {"beta x:y", "beta x", ":y", 1},
        {"beta", "beta", "", 0},
        {"", "", "", 0},
    };
    for (const Case& c : cases) {
        // The function moves this pointer to the rest of the text. A colon stays at the head of
        // the rest, while the blank after a first word is consumed. A colon further on wins over
        // the blank: "beta x:y" gives "beta x".
        const char* text = c.text;
        char name[129];
        EXPECT_EQ(formatMacroNameString(&text, name, sizeof name), c.atColon) << c.text;
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(text, c.rest);
    }
    const std::string longName(200, 'n');
    const char* text = longName.c_str();
    // Eight characters and the terminating zero; a longer name is cut to fit.
    char name[9];
    formatMacroNameString(&text, name, sizeof name);
    EXPECT_STREQ(name, "nnnnnnnn");
}

TEST(MacroArgumentStore, OneEntryPerAreaAndEventFiftyInAll) {
    EXPECT_EQ(getMacroArgs(5, true), nullptr);
    EXPECT_EQ(assignMacroArgs(5, true, "press"), 1);
    // Null is stored as an empty text and takes up an entry, which differs from no entry at all,
    // for which the lookup gives null.
    EXPECT_EQ(assignMacroArgs(5, false, nullptr), 1);
    EXPECT_STREQ(getMacroArgs(5, true), "press");
    EXPECT_STREQ(getMacroArgs(5, false), "");
    EXPECT_EQ(assignMacroArgs(5, true, std::string(200, 'a').c_str()), 1); // replaces, cut to 129
    EXPECT_EQ(std::strlen(getMacroArgs(5, true)), 129u);
    // Press and release of area 5 hold two entries, and these 48 areas bring the total to 50.
    for (unsigned area = 100; area < 148; ++area)
        EXPECT_EQ(assignMacroArgs(area, true, "x"), 1) << area;
    EXPECT_EQ(assignMacroArgs(200, true, "full"), 0);
    // Replacing an existing entry needs no free one, so it works in a full store; area 200 has to
    // wait until an entry is released.
    EXPECT_EQ(assignMacroArgs(5, true, "still room for its own"), 1);
    releaseMacroArgs(5, false);
    EXPECT_EQ(getMacroArgs(5, false), nullptr);
    EXPECT_EQ(assignMacroArgs(200, true, "now"), 1);
    EXPECT_STREQ(getMacroArgs(200, true), "now");
    EXPECT_EQ(assignMacroArgs(256, true, "no such area"), 0);
}

} // namespace
