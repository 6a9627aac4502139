// Something that takes part in an interactive run beside the serial ports: the browser view.
// The run loop calls it between two runs of the board, never while the board runs.
#pragma once

#include <poll.h>
#include <vector>

#include "board_link.h"

namespace sim {

// What a companion may ask of the run before the next slice.
struct RunControl {
    unsigned speed = 1;   // virtual seconds per wall second, 0 for as fast as possible
    bool restart = false; // power the board off and on
};

class RunCompanion {
  public:
    virtual ~RunCompanion() = default;
    // Descriptors whose input should wake the run loop.
    virtual void addPollFds(std::vector<pollfd>& fds) const = 0;
    // Before the next slice: the companion's wishes, and what it does to the board's surroundings
    // (the finger).
    virtual void beforeRun(BoardLink& link, RunControl& control) = 0;
    // Everything the board did (link.onEvent), as it comes.
    virtual void observe(const Event& e) = 0;
    // After the slice.
    virtual void afterRun(BoardLink& link) = 0;
};

} // namespace sim
