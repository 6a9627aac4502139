// Runs a parsed scenario against the board, in virtual time and as fast as the host allows.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/host/board_link.h"
#include "firmware/board/hal.h"
#include "parser.h"

namespace sim::scenario {

class Runner {
  public:
    // `file` names the script in messages; failures are printed to `out`.
    Runner(BoardLink& link, std::string file, std::FILE* out = stderr);
    ~Runner() { link_.onEvent = previous_; }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // 0 when every expectation held; 1 after printing the first that did not. The board is
    // left as the script left it, for a last screenshot.
    int run(const std::vector<Command>& commands);

    // How long a "send" waits while XOFF holds the host.
    static constexpr Time XOFF_PATIENCE = 60 * NS_PER_S;

  private:
    bool execute(const Command& c);
    bool send(const Command& c);
    bool expect(const Command& c);
    bool expectSilence(const Command& c);
    bool expectPixel(const Command& c);
    bool expectLed(const Command& c);
    bool screenshot(const Command& c);
    void powerOn();
    // A failed expectation: the line, then what went wrong.
    bool fail(const Command& c, const std::string& detail);
    // A command that could not be carried out: one line.
    bool note(const Command& c, const std::string& problem);
    std::string portName() const { return "port " + std::to_string(port_); }

    BoardLink& link_;
    std::string file_;
    std::FILE* out_;
    std::function<void(const Event&)> previous_;
    unsigned port_ = 0;
    std::array<std::string, 2> unmatched_; // what the controller sent since the previous match
    std::array<bool, static_cast<size_t>(HalPin::Count)> pinHigh_;   // output levels, from the events
};

// A TEXT for a message: quoted, and only its last part when it is long.
std::string shown(const std::string& bytes);

} // namespace sim::scenario
