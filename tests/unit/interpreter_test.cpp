/*
 * Pins down which command row takes a given line and, in a few cases, what running it returns.
 * Most tests feed lists of lines through matchCommand and compare row indexes, with 0 for a line
 * nothing takes; others go through parse_command and compare results. Rows overlap, so the lists
 * set near-identical lines side by side: one blank or one number more or less can move a line to
 * another row.
 */
#include "firmware/core/interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "firmware/board/leds.h"
#include "firmware/board/timer.h"
#include "firmware/common/settings_record.h"
#include "firmware/config/baud_commands.h"
#include "firmware/config/port_role_commands.h"
#include "firmware/config/settings_commands.h"
#include "firmware/core/command_matcher.h"
#include "firmware/core/system_commands.h"
#include "firmware/services/flash_commands.h"
#include "firmware/services/led_commands.h"
#include "firmware/services/wait_command.h"
#include "tests/unit/firmware_rig.h"

namespace {

// The controller after start-up on blank settings: RS-485 mode, which decides whether "Q" is a
// command, is off.
class Interpreter : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig;
};

// The row a line lands on, 0 when none takes it. The line sits in a buffer of exactly its size.
int rowOf(const std::string& line) {
    // A matcher that reads past the terminating zero leaves this allocation, which a memory
    // checker such as AddressSanitizer can report; spare room behind the text of a std::string
    // could hide it.
    std::unique_ptr<char[]> text(new char[line.size() + 1]);
    std::memcpy(text.get(), line.c_str(), line.size() + 1);
    const CommandRow* row = matchCommand(text.get());
    return row ? row->index : 0;
}

unsigned run(const std::string& line) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    return parse_command(text.data());
}

struct Landing {
    const char* line;
    int row;
};

void expectRows(std::initializer_list<Landing> cases) {
    for (const Landing& c : cases)
        EXPECT_EQ(rowOf(c.line), c.row) << "line \"" << c.line << "\"";
}

TEST_F(Interpreter, ExactKeywordsTakeNothingMore) {
    // One character decides here: "z" is row 73, while "z " and "zz" find nothing, so a trailing
    // blank is not trimmed before the match. "*tt" and "*ttt" both give row 125, and a fourth t
    // matches neither.
    expectRows({{"z", 73},
                {"z ", 0},
                {"zz", 0},
                {"S", 63},
                {"*ZQ", 107},
                {"*ZQ ", 0},
                {"*LOAD", 104},
                {"*LOADX", 0},
                {"*LOA", 0},
                {"*fwr", 142},
                {"*fwrx", 0},
                {"*tt", 125},
                {"*ttt", 125},
                {"*tttt", 0},
                {"*td2", 127}});
}

TEST_F(Interpreter, PrefixesTakeWhateverFollows) {
    // "tclr" is an exact keyword on row 3. With a blank behind it the line falls to row 93
    // instead, which also takes "tc" and "tcx". A keyword cut short, such as "ver" or "bau", gets
    // no row.
    expectRows({{"vers", 89},
                {"version please", 89},
                {"versx", 89},
                {"ver", 0},
                {"xset", 85},
                {"xset 130 +b", 85},
                {"xsetup 1 2 3 4 5", 85}, // decided by 85
                {"tc", 93},
                {"tcx", 93},
                {"tclr", 3},
                {"tclr ", 93},
                {"ls", 33},
                {"lsmac 3", 33},
                {"lsbmp 2", 33},
                {"lsanything", 33},
                {"*frd 0x10", 141},
                {"*frx", 141},
                {"*fse", 142},
                {"*fser 1", 142},
                {"baudp 9600", 26},
                {"bauds1 9600", 27},
                {"baud0 9600", 28},
                {"bau", 0}});
}

TEST_F(Interpreter, ScanRowsNeedTheirFieldCount) {
    // For row 77 the count is a minimum: "c 1 2 3" and "c 1 2 3 4" both reach it, "c 1 2" does
    // not. A line short of fields may still suit another row, so "rb 1 2" is row 60 and "rb 1" row
    // 75. Values are not judged by the match: "w -5" still lands on row 88.
    expectRows({{"c 1 2 3", 77},
                {"c 1 2 3 4", 77},
                {"c 1 2", 0},
                {"c1 2 3", 77},
                {"mv 1 2", 2},
                {"mv 1", 40}, // too few: on to the run-macro family
                {"xs 1 2 3 4 5", 82},
                {"xs 1 2 3 4", 0},
                {"xsnb 1 2 3 4 5", 80},
                {"rb 1 2 3", 60},
                {"rb 1 2", 60},
                {"rb 1", 75}, // the rectangle family
                {"S 1 2", 64},
                {"S red blue", 64},
                {"S 1", 0},
                {"SB abc", 24},
                {"SB ab", 64}, // "B" reads as a hexadecimal colour
                {"w 100", 88},
                {"w", 0},
                {"w -5", 88},
                {"set i1 2", 36},
                {"set  i 1 2", 36},
                {"set s1 text", 37},
                {"set x1", 0},
                {"sdload demo", 144},
                {"sdload", 0}});
}

TEST_F(Interpreter, TheExactFontListComesBeforeTheFontName) {
    // "f?" must be the whole line to reach row 78; "f? " with its trailing blank goes to row 79,
    // as a font name does.
    expectRows({{"f", 78}, {"f?", 78}, {"f ?", 79}, {"f 24", 79}, {"f? ", 79}});
}

TEST_F(Interpreter, QueueRequestOnlyOnTheBus) {
    EXPECT_EQ(rowOf("Q"), 0);
    // The setting is changed in place and the next match already follows it, with no restart
    // between.
    eepromData.rs485Mode = MARKER_ON_SERIAL;
    EXPECT_EQ(rowOf("Q"), 6);
    EXPECT_EQ(rowOf("Q "), 0);
    eepromData.rs485Mode = MARKER_ON; // the serial modes have their own marker
    EXPECT_EQ(rowOf("Q"), 0);
}

TEST_F(Interpreter, BlankAndCommentLines) {
    // Leading blanks are not skipped, so " z" misses the row that "z" has.
    expectRows({{"", 0}, {" ", 0}, {"     ", 0}, {"\t", 0}, {" z", 0}, {"//x", 139}, {"//", 139}, {"/x", 0}});
    EXPECT_EQ(run(""), 0u);
    EXPECT_EQ(run("   "), 0u);
    // A comment line counts as a command that succeeds: it has row 139 and returns 1, whereas a
    // blank line has no row and returns 0.
    EXPECT_EQ(run("// a note"), 1u);
}

TEST_F(Interpreter, BinaryRunMacroCommand) {
    // In "\x82M" the escape ends before M, which is no hexadecimal digit, so the line starts with
    // the bytes 0x82 and 'M'. The number may follow as a raw byte, here 5, or be absent.
    expectRows({{"\x82M\x05", 40}, {"\x82M", 40}, {"m5", 40}, {"m demo", 40}, {"M5", 0}, {"\x83M\x05", 0}});
}

// Lines where an earlier row takes what a later one would also accept.
TEST_F(Interpreter, TheOrderDecides) {
    // Row 40 takes lines such as "m demo", so "mpop 1 2" has to meet row 39 first. Falling through
    // has limits: "xit 1 2 3 ff" is row 42, but without its last field the line gets no row, not
    // even 41, which takes "xi 1 2 3".
    expectRows({{"md 0 1 2", 1},
                {"mpush x", 38},
                {"mpop 1 2", 39}, // before "m"
                {"tfd 1 2", 11},
                {"tfd 1", 18},
                {"tf 1 500 \"x\"", 17},
                {"tf?", 18},
                {"anix 2", 12},
                {"anix", 18},
                {"ani 1 z", 16},
                {"ani+ 1 z", 16},
                {"pr 1 2", 4},
                {"pw 1 2 ff", 5},
                {"p 3", 22},
                {"p x", 0},
                {"ts \"a\"", 20},
                {"tr 1 2 3 4 5 6", 76},
                {"tm", 65},
                {"tu x", 19},
                {"*debug 1", 25},
                {"*debugTouch 1", 112},
                {"beep 100", 55},
                {"beepw 100", 55},
                {"bb 5", 59},
                {"bd 1 2 3 4", 92},
                {"bdld 1 2 3 4", 52},
                {"bc 1", 92},
                {"bv 3", 57},
                {"xmp 0 10 5", 47},
                {"xmpmax", 48},
                {"xmp", 51},
                {"xma", 45},
                {"xit 1 2 3 ff", 42},
                {"xit 1 2 3", 0},
                {"xi 1 2 3", 41},
                {"sl 1 2 3 4 5 6 7 8 9 10 11", 94},
                {"slc 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", 95},
                {"sv 1 2", 94},
                {"svc 1 2", 95},
                {"s 1 2", 62},
                {"sc 1 2", 66},
                {"ssb 1 0", 91},
                {"ss", 8},
                {"sb 1", 24},
                {"o 1 2", 70},
                {"out hi", 67},
                {"o", 70},
                {"wrf 1 2", 121},
                {"wr 1 2 3", 120},
                {"ws 1 2 3 4 5", 120},
                {"lv 1 2", 119},
                {"ld 1 2", 119},
                {"l 1 2 3 4", 74},
                {"led on", 87},
                {"cv 1 2", 118},
                {"cd 1", 117},
                {"xc all", 84},
                {"xc 5", 84},
                {"*RESET", 103},
                {"*R 10", 128},
                {"*W 10 5", 128},
                {"*rs485 off", 7},
                {"*STATEF", 86},
                {"*touchSwap 1", 124},
                {"*touchParm 1 2", 31},
                {"*touchMode P", 134},
                {"*touchadj", 126},
                {"*tsamp 5", 131},
                {"*tspan", 131},
                {"*hbp 3", 137},
                {"*paneladj", 138},
                {"*panel", 122},
                {"*panelx", 0},
                {"*CSUM", 106},
                {"*CSUMB", 106},
                {"*CEXT 1", 106},
                {"*CRC", 106},
                {"*SPL 3", 102},
                {"*SPLASH", 102},
                {"utf8 on", 113}});
}

TEST_F(Interpreter, ResultsOfTheRowsOwnedHere) {
    // A result of 0 is ambiguous: "zz" has no row, while "lv 1 2" has row 119 and still returns 0.
    // The lines run one after another on the same controller.
    const std::pair<const char*, unsigned> cases[] = {
        {"*SERR", 0}, {"*IERR", 2}, {"sb 5", 1}, {"su", 1},     {"SB 1 2", 1}, {"SU", 1},
        {"//", 1},    {"su ", 0},   {"zz", 0},   {"lv 1 2", 0}, // a row not built yet holds its place with
                                                                // the error result
    };
    for (auto [line, result] : cases)
        EXPECT_EQ(run(line), result) << line;
}

TEST_F(Interpreter, RowsBuiltElsewhereReachTheirHandlers) {
    // The lines are matched but not run, since the list holds resets and erases. Handlers are
    // compared because one index can cover several: "*fwr" and "*fse" share 142, and "*R" and "*W"
    // share 128, yet each leads to its own handler.
    const std::pair<const char*, CommandHandler> cases[] = {
        {"baudp 9600", CmdBaudAfterReply},
        {"baud 9600", CmdBaudNow},
        {"bauds 9600", CmdBaudSave},
        {"*eer 5", CmdEepromRead},
        {"*eew 5 6", CmdEepromWrite},
        {"*eed", CmdEepromDump},
        {"*eec", CmdEepromClear},
        {"*ees", CmdEepromSave},
        {"*SPL 3", CmdSplash},
        {"led on", CmdLed},
        {"vers", CmdVersion},
        {"*MFGRESET", CmdFactoryReset},
        {"*RESET", CmdReset},
        {"*R 0", CmdRegisterRead},
        {"*W 0 1", CmdRegisterWrite},
        {"*firmware", CmdFirmwareTag},
        {"*sht", CmdSerialTrace},
        {"*fhelp", CmdFlashHelp},
        {"*fid", CmdFlashId},
        {"*fr 10", CmdFlashRead},
        {"*fcmpem", CmdFlashCompare},
        {"*fwr", CmdFlashWrite},
        {"*fer", CmdFlashErase},
        {"*fse 1", CmdFlashSectorErase},
        {"*fst", CmdFlashStatus},
        {"*fwe", CmdFlashWriteEnable},
        {"*fwd", CmdFlashWriteDisable},
        {"*prevCons", CmdPrevCons},
        {"*com1main", CmdCom1Main},
        {"*com0main", CmdCom0Main},
        {"*rst", CmdRxReset},
        {"w 10", CmdWait},
    };
    for (auto [line, handler] : cases) {
        const CommandRow* row = matchCommand(line);
        // ASSERT ends the test before a null row is dereferenced below, so the lines after a
        // missing one go unchecked.
        ASSERT_NE(row, nullptr) << line;
        EXPECT_EQ(row->handler, handler) << line;
    }
}

} // namespace
