// Instructions the interpreter spends deciding which row takes a line (`matchCommand`), for a
// generated line of every row of the dispatch table, counted by callgrind. Started on its own,
// the program runs itself under valgrind, reads the counts back and prints them with the worst
// line; it fails when any row costs more than the budget below. For scan rows the cost of one
// plain sscanf with the row's format on the same line is shown beside it, as a reference.
#include <valgrind/callgrind.h>
#include <valgrind/valgrind.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/command_lines.h"
#include "firmware/common/settings_record.h"
#include "firmware/core/command_matcher.h"

namespace {

constexpr long BUDGET = 2000; // instructions for the worst line, the decision included

// Lines no row accepts; shown for comparison, outside the budget.
constexpr const char* UNRECOGNISED[] = {
    "qq 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", "slc 1 2 3 4 5 6 7 8 9 10 11 12 13 -1234567890",
    "*zz 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21",
    "*eew 0xg", // the one reading C libraries differ on: handed to sscanf
};

struct Measured {
    std::string line;
    const CommandRow* row = nullptr; // nullptr for the unrecognised lines
};

std::vector<Measured> measuredLines() {
    std::vector<Measured> lines;
    for (const CommandRow* row = commandTableBegin(); row != commandTableEnd(); ++row)
        lines.push_back({command_lines::lineFor(*row), row});
    for (const char* line : UNRECOGNISED)
        lines.push_back({line, nullptr});
    return lines;
}

// The queue request is a command only on the RS-485 bus.
void enableEveryRow() {
    eepromData.rs485Mode = MARKER_ON_SERIAL;
}

// Under callgrind: one dump per measured call, labelled with what was measured.
void measure(const std::vector<Measured>& lines) {
    enableEveryRow();
    char buffer[command_lines::LONGEST_LINE + 1];
    for (size_t i = 0; i < lines.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%s", lines[i].line.c_str());
        const CommandRow* volatile sink = matchCommand(buffer); // warm: lazy binding, first touches
        char label[32];
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        sink = matchCommand(buffer);
        CALLGRIND_TOGGLE_COLLECT;
        std::snprintf(label, sizeof label, "match %zu", i);
        CALLGRIND_DUMP_STATS_AT(label);
        if (lines[i].row && lines[i].row->kind == TestKind::Scan) {
            volatile int fields = lines[i].row->scanFields(buffer);
            CALLGRIND_ZERO_STATS;
            CALLGRIND_TOGGLE_COLLECT;
            fields = lines[i].row->scanFields(buffer);
            CALLGRIND_TOGGLE_COLLECT;
            std::snprintf(label, sizeof label, "sscanf %zu", i);
            CALLGRIND_DUMP_STATS_AT(label);
            (void)fields;
        }
        (void)sink;
    }
}

// "match 12" -> instructions, from the parts of one combined callgrind output file.
std::map<std::string, long> readCounts(const std::filesystem::path& file) {
    std::map<std::string, long> counts;
    std::ifstream in(file);
    std::string text, label;
    const std::string trigger = "desc: Trigger: Client Request: ";
    while (std::getline(in, text)) {
        if (text.rfind(trigger, 0) == 0)
            label = text.substr(trigger.size());
        else if (text.rfind("summary: ", 0) == 0 && !label.empty()) {
            counts[label] = std::atol(text.c_str() + 9);
            label.clear();
        }
    }
    return counts;
}

std::string printable(const std::string& line) {
    std::string out;
    for (unsigned char c : line) {
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

int runUnderCallgrind(const char* self) {
    char folder[] = "/tmp/veka5-dispatch-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 2;
    }
    std::filesystem::path output = std::filesystem::path(folder) / "callgrind.out";
    std::string outputOption = "--callgrind-out-file=" + output.string();
    pid_t child = fork();
    if (child == 0) {
        execlp("valgrind", "valgrind", "-q", "--tool=callgrind", "--collect-atstart=no",
               "--combine-dumps=yes", outputOption.c_str(), self, static_cast<char*>(nullptr));
        std::perror("valgrind");
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::map<std::string, long> counts = readCounts(output);
    std::filesystem::remove_all(folder);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || counts.empty()) {
        std::fprintf(stderr, "bench_dispatch_instructions: the run under callgrind failed\n");
        return 2;
    }

    std::vector<Measured> lines = measuredLines();
    enableEveryRow();
    long worst = -1, worstSscanf = -1;
    size_t worstAt = 0, wrongRows = 0;
    std::printf("%-4s %-40s %7s %7s  %s\n", "row", "test", "match", "sscanf", "line");
    for (size_t i = 0; i < lines.size(); ++i) {
        const Measured& m = lines[i];
        long match = counts.count("match " + std::to_string(i)) ? counts["match " + std::to_string(i)] : -1;
        std::string key = "sscanf " + std::to_string(i);
        std::string reference = counts.count(key) ? std::to_string(counts[key]) : "-";
        if (m.row) {
            if (matchCommand(m.line.c_str()) != m.row) {
                std::printf("row %d: the generated line \"%s\" lands elsewhere\n", m.row->index,
                            printable(m.line).c_str());
                ++wrongRows;
            }
            if (match > worst) {
                worst = match;
                worstAt = i;
            }
            if (counts.count(key)) worstSscanf = std::max(worstSscanf, counts[key]);
        }
        std::printf("%-4s %-40.40s %7ld %7s  %s\n", m.row ? std::to_string(m.row->index).c_str() : "-",
                    m.row ? printable(m.row->text).c_str() : "(not recognised)", match, reference.c_str(),
                    printable(m.line).c_str());
    }
    std::printf("worst accepted line: %ld instructions (row %d, \"%s\"); budget %ld\n", worst,
                lines[worstAt].row->index, printable(lines[worstAt].line).c_str(), BUDGET);
    std::printf("one plain sscanf on a scan row's line, worst: %ld instructions\n", worstSscanf);
    bool pass = worst >= 0 && worst <= BUDGET && wrongRows == 0;
    std::printf("dispatch instructions: %s\n", pass ? "within budget" : "FAIL");
    return pass ? 0 : 1;
}

} // namespace

int main(int, char** argv) {
    if (RUNNING_ON_VALGRIND) {
        measure(measuredLines());
        return 0;
    }
    return runUnderCallgrind(argv[0]);
}
