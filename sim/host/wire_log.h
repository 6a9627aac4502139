// The wire log (--log FILE): one line per byte each way on each port, with its virtual time,
// plus RTS and LED changes, watchdog restarts and power on/off. Everything in it comes from
// virtual time, so the same scenario gives the same log bytes on every run.
#pragma once

#include <cstdio>
#include <string>

#include "sim/board/protocol.h"

namespace sim {

class WireLog {
  public:
    WireLog() = default;
    ~WireLog() { close(); }
    WireLog(const WireLog&) = delete;
    WireLog& operator=(const WireLog&) = delete;

    // False (with errno set) when the file cannot be written.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    void record(const Event& e);
    // The line for an event, without its line break; empty for events the log leaves out.
    static std::string line(const Event& e);

  private:
    std::FILE* file_ = nullptr;
};

} // namespace sim
