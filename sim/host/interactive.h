// The interactive run: the board's serial ports joined to their attachments, with virtual
// time paced to the wall clock (or N times faster, or as fast as possible).
#pragma once

#include <array>
#include <csignal>

#include "attachments/attachment.h"
#include "board_link.h"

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
    // After the input of a stdio port has ended and its host end has sent everything, the
    // board runs this long for its answer.
    Time answerTime = 200 * NS_PER_MS;
};

// Powers the board on and runs it until an attachment asks to quit, a stop signal comes, or
// the input of a stdio port has ended and the board has had time to answer.
void runInteractive(BoardLink& link, const std::array<Attachment*, 2>& ports,
                    const InteractiveOptions& options, const volatile std::sig_atomic_t& stop);

} // namespace sim
