// Runs a parsed scenario against the board, in virtual time and as fast as the host allows.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "firmware/board/hal.h"
#include "parser.h"
#include "sim/board/devices/beeper.h"
#include "sim/host/board_leds.h"
#include "sim/host/board_link.h"

namespace sim::scenario {

class Runner {
  public:
    // `file` names the script in messages; failures are printed to `out`.
    Runner(BoardLink& link, std::string file, std::FILE* out = stderr);
    ~Runner() { link_.onEvent = previous_; }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Results of run: every expectation held; one did not; the board crashed; a command could
    // not be carried out (a file not written, a device the board has no model of). The first
    // problem is printed. The board is left as the script left it, for a last screenshot.
    static constexpr int PASSED = 0, FAILED = 1, CRASHED = 3, ERROR = 4;
    int run(const std::vector<Command>& commands);

    // How long a "send" waits while XOFF holds the host.
    static constexpr Time XOFF_PATIENCE = 60 * NS_PER_S;

  private:
    bool execute(const Command& c);
    bool send(const Command& c);
    bool drag(const Command& c);
    bool expect(const Command& c);
    bool expectSilence(const Command& c);
    bool expectPixel(const Command& c);
    bool expectLed(const Command& c);
    bool expectBeep(const Command& c);
    bool expectNoBeep(const Command& c);
    // The tones from the first one no expect-beep has matched yet, for messages.
    std::string tonesSinceMatch() const;
    bool screenshot(const Command& c);
    void powerOn();
    // A failed expectation: the line, then what went wrong.
    bool fail(const Command& c, const std::string& detail);
    // A command that could not be carried out: one line.
    bool note(const Command& c, const std::string& problem, int result = ERROR);
    std::string portName() const { return "port " + std::to_string(port_); }

    BoardLink& link_;
    std::string file_;
    std::FILE* out_;
    std::function<void(const Event&)> previous_;
    unsigned port_ = 0;
    int result_ = PASSED;                  // of the command that stopped the run
    std::array<std::string, 2> unmatched_; // what the controller sent since the previous match
    BoardLeds leds_;
    ToneTimeline tones_;       // what the board sounded, from the events
    size_t unmatchedTone_ = 0; // the first tone an expect-beep may still take
};

// A TEXT for a message: quoted, and only its last part when it is long.
std::string shown(const std::string& bytes);

} // namespace sim::scenario
