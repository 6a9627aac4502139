// The interactive run: the board's serial ports joined to their attachments, with virtual
// time paced to the wall clock (or N times faster, or as fast as possible).
#pragma once

#include <array>
#include <csignal>

#include "attachments/attachment.h"
#include "board_link.h"
#include "run_companion.h"

namespace sim {

// SIGINT, SIGTERM and SIGHUP set a flag instead of killing the program, for as long as the
// object lives, so that the run can end cleanly.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    const volatile std::sig_atomic_t& flag() const;
};

struct InteractiveOptions {
    unsigned speed = 1; // virtual seconds per wall second; 0 for as fast as possible
    // Once the input of a port has ended, its host end has sent all of it and the controller
    // has sent nothing on that port for this long, the controller is taken to have answered.
    Time quietTime = DEFAULT_QUIET_MS * NS_PER_MS;
    static constexpr unsigned DEFAULT_QUIET_MS = 1000;
};

// Powers the board on and runs it until an attachment asks to quit (a stdio port quits once
// its input has been served) or a stop signal comes. The host ends follow the line settings
// their attachments report; a companion (the browser view) takes part between the runs.
void runInteractive(BoardLink& link, const std::array<Attachment*, 2>& ports,
                    const InteractiveOptions& options, const volatile std::sig_atomic_t& stop,
                    RunCompanion* companion = nullptr);

} // namespace sim
