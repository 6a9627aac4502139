// The LCD controller: scans a frame buffer out continuously and raises its start-of-frame
// flag at the beginning of every frame.
#pragma once

#include <cstdint>

#include "../scheduler.h"
#include "firmware/board/hal.h"

namespace sim {

class Lcd {
  public:
    static constexpr uint64_t PIXEL_CLOCK_HZ = 16384000;

    explicit Lcd(Scheduler& scheduler) : scheduler_(scheduler) {}

    void start(const uint16_t* frame, const HalLcdTiming& timing, bool fallingEdge);
    void setTiming(const HalLcdTiming& timing) { timing_ = timing; }
    bool takeFrameStart() {
        bool flag = frameStart_;
        frameStart_ = false;
        return flag;
    }

    bool running() const { return frame_ != nullptr; }
    const uint16_t* frame() const { return frame_; }
    const HalLcdTiming& timing() const { return timing_; }
    Time frameTime() const;

  private:
    void nextFrame();

    Scheduler& scheduler_;
    const uint16_t* frame_ = nullptr;
    HalLcdTiming timing_{};
    bool fallingEdge_ = false;
    bool frameStart_ = false;
    Scheduler::EventId event_ = 0;
};

} // namespace sim
