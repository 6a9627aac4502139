#include "firmware/core/command_matcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/command_lines.h"
#include "firmware/common/settings_record.h"

namespace {

// The queue request is a row only on the RS-485 bus; these tests want every row reachable.
class Matcher : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = eepromData.rs485Mode;
        eepromData.rs485Mode = MARKER_ON_SERIAL;
    }
    void TearDown() override { eepromData.rs485Mode = saved; }
    uint8_t saved = 0;
};

// Lines built from the table's own openings and a mix of numbers, words and blanks; the same
// lines on every run.
std::vector<std::string> probeLines() {
    const char* pieces[] = {" ", "  ",  "\t",   "1",  "-2", "+",          "-",  "ff", "0x1f",
                            "x", "abc", "12ab", "\"", "%",  "?",          " 7", "\v", "longerthanninechars",
                            "q", "SB",  ".5",   "0x", "0X", "99999999999"};
    std::vector<std::string> lines;
    std::mt19937 random(5);
    for (const CommandRow* row = commandTableBegin(); row != commandTableEnd(); ++row) {
        std::string opening = row->text;
        if (row->kind == TestKind::Scan) opening = opening.substr(0, opening.find_first_of(" %"));
        for (int n = 0; n < 40; ++n) {
            std::string line = opening;
            for (int k = std::uniform_int_distribution<int>(0, 17)(random); k > 0; --k)
                line += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
            lines.push_back(line);
        }
    }
    return lines;
}

// The same row as trying every row's test in table order, as the interpreter's order demands.
TEST_F(Matcher, TheIndexSkipsOnlyRowsThatCouldNotAccept) {
    std::vector<std::string> lines = probeLines();
    lines.insert(lines.end(), {"", " ", "\x82M\x01", "\xffz", "Q", "s", "*", "x", "\x7f"});
    for (const CommandRow* row = commandTableBegin(); row != commandTableEnd(); ++row)
        lines.push_back(command_lines::lineFor(*row));
    for (const std::string& line : lines) {
        const CommandRow* expected = nullptr;
        for (const CommandRow* row = commandTableBegin(); row != commandTableEnd() && !expected; ++row)
            if (rowMatches(*row, line.c_str())) expected = row;
        EXPECT_EQ(matchCommand(line.c_str()), expected) << "\"" << line << "\"";
    }
}

// A scan row takes a line exactly when plain sscanf with its format converts its count of fields.
TEST_F(Matcher, ScanRowsDecideAsSscanfDoes) {
    size_t accepted = 0;
    for (const std::string& line : probeLines()) {
        for (const CommandRow* row = commandTableBegin(); row != commandTableEnd(); ++row) {
            if (row->kind != TestKind::Scan) continue;
            bool converts = row->scanFields(line.c_str()) == row->count;
            accepted += converts;
            EXPECT_EQ(rowMatches(*row, line.c_str()), converts) << row->text << " on \"" << line << "\"";
        }
    }
    EXPECT_GT(accepted, 500u) << "the probes must reach the scans";
}

// Also what the dispatch benchmark measures: no row is hidden behind an earlier one.
TEST_F(Matcher, EveryRowTakesItsGeneratedLine) {
    for (const CommandRow* row = commandTableBegin(); row != commandTableEnd(); ++row) {
        std::string line = command_lines::lineFor(*row);
        EXPECT_LE(line.size(), command_lines::LONGEST_LINE);
        EXPECT_EQ(matchCommand(line.c_str()), row) << "row " << int(row->index) << " \"" << line << "\"";
    }
}

} // namespace
