// The host at the far end of port 0, for tests that drive command handlers in-process: what the
// controller sends is collected as it arrives, and a handler gets its line in a writable buffer
// as the interpreter would hand it over.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "sim/board/board.h"

namespace test_host {

class Port0Capture {
  public:
    // Takes the board's event hook; `alsoSee` is shown every event as well.
    explicit Port0Capture(sim::Board& board, std::function<void(const sim::BoardEvent&)> alsoSee = {})
        : board_(board) {
        board.onEvent = [this, alsoSee](const sim::BoardEvent& e) {
            if (e.kind == sim::BoardEvent::Kind::HostReceived && e.port == 0) sent_ += char(e.value);
            if (alsoSee) alsoSee(e);
        };
    }
    Port0Capture(const Port0Capture&) = delete;
    Port0Capture& operator=(const Port0Capture&) = delete;

    // What has arrived since the last call, once the last byte handed to the transmitter is through.
    std::string received() {
        board_.runUntil(board_.now() + 4 * sim::frameTime(board_.host(0).baud()));
        std::string all;
        all.swap(sent_);
        return all;
    }
    void forget() { sent_.clear(); }

  private:
    sim::Board& board_;
    std::string sent_;
};

inline unsigned runHandler(unsigned (*handler)(char*), const char* text) {
    char line[129];
    std::snprintf(line, sizeof line, "%s", text);
    return handler(line);
}

} // namespace test_host
