// The screen update message to the page: rectangles of a frame's 5-6-5 pixels, each deflated
// where that makes it smaller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/host/web/rect_diff.h"

namespace sim::web {

class ScreenEncoder {
  public:
    ScreenEncoder();
    ~ScreenEncoder();
    ScreenEncoder(const ScreenEncoder&) = delete;
    ScreenEncoder& operator=(const ScreenEncoder&) = delete;

    // The message for `rects` of `pixels` (the whole frame, width x height); `full` says that the
    // rectangles cover the whole panel. Each rectangle's data is a raw deflate stream when that is
    // smaller than its raw bytes, else raw.
    std::string encode(const uint16_t* pixels, unsigned width, unsigned height,
                       const std::vector<Rect>& rects, bool full);

  private:
    struct Deflater;
    std::unique_ptr<Deflater> deflater_; // one compressor, reset for each rectangle
};

} // namespace sim::web
