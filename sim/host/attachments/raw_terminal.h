// Puts a terminal into raw mode for the life of the object and puts it back afterwards, also
// when the program dies of a fatal signal.
#pragma once

#include <termios.h>

namespace sim {

class RawTerminal {
  public:
    explicit RawTerminal(int fd); // throws std::runtime_error when fd is not a terminal
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

  private:
    int fd_;
    termios saved_{};
};

} // namespace sim
