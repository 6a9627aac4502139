// Reads a scenario script into commands. The whole file is read before anything runs, so a
// bad line stops the script before it has touched the board.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim::scenario {

enum class Op {
    Port,          // number
    Baud,          // number
    Flow,          // on
    Send,          // text
    Expect,        // text, ms
    ExpectSilence, // ms
    Wait,          // ms
    Touch,         // x, y, number: the finger's pressure value
    Release,
    Drag,       // x, y to x2, y2 over ms, number: pressure
    TouchMount, // number: the mounting (TouchMount), dx, dy: offsets
    TouchNoise, // number: raw units, seed
    CardInsert, // text: the image, empty for the --card one
    CardRemove,
    Restart,
    Screenshot,   // text: the file
    ExpectPixel,  // x, y, rgb
    ExpectLed,    // text: "user" or "sd", on
    ExpectBeep,   // number: Hz, ms: its length, x: the time it may take to start, in ms
    ExpectNoBeep, // ms
};

struct Command {
    Op op = Op::Wait;
    unsigned line = 0;  // 1-based
    std::string source; // the line as written, for messages
    std::string text;
    uint64_t ms = 0;
    uint32_t number = 0;
    bool on = false;
    unsigned x = 0, y = 0;
    unsigned x2 = 0, y2 = 0;
    int32_t dx = 0, dy = 0;
    uint32_t seed = 1;
    uint32_t rgb = 0;
};

constexpr uint64_t DEFAULT_EXPECT_MS = 5000;

// Rates the host end can be set to: those of a PC's serial port.
bool hostBaudSupported(uint32_t baud);

enum class LineKind { Command, Nothing, Bad };

// One line (without its line break). Comment and blank lines are Nothing; Bad sets `problem`.
LineKind parseLine(std::string_view line, Command& out, std::string& problem);

struct ParseError {
    unsigned line = 0;
    std::string problem;
};

// All lines of a script; false at the first bad one.
bool parseScript(std::string_view text, std::vector<Command>& out, ParseError& error);

} // namespace sim::scenario
