// Discs and rings row by row, in exact integer arithmetic for any radius an int can hold.
#pragma once

#include <cstdint>

// The disc of a diameter in pixels: offsets with dx² + dy² <= limit, where limit is the largest
// integer not above (diameter / 2)². -1 (nothing) for a negative diameter.
int64_t discLimit(int64_t diameter);
// The largest h with h² + dy² <= limit, or -1 when row dy misses the disc.
int64_t discHalfWidth(int64_t limit, int64_t dy);

// discHalfWidth of rows dy, dy + 1, dy + 2, ... Going from one row to the next moves the half
// width by a few steps of integer arithmetic, so a small disc costs no square root per row (the
// board has no floating-point unit); a jump of more than a few pixels, as near the top of a
// large disc, is worked out afresh.
class DiscRows {
  public:
    DiscRows(int64_t limit, int64_t dy) : limit_(limit), dy_(dy) { start(); }
    int64_t half() const { return half_; }
    void next() {
        // limit - (dy + 1)² = limit - dy² - (2 dy + 1); the half width then usually moves by a
        // pixel or two, or not at all.
        if (half_ >= 0) {
            rest_ -= 2 * dy_ + 1;
            ++dy_;
            if (rest_ > 2 * half_) {
                if (rest_ <= MAX_STEPS * (2 * half_ + 1)) {
                    do { // (h + 1)² = h² + 2 h + 1
                        rest_ -= 2 * half_ + 1;
                        ++half_;
                    } while (rest_ > 2 * half_);
                    return;
                }
            } else if (rest_ < 0) {
                if (-rest_ <= MAX_STEPS * 2 * half_) {
                    do {
                        --half_;
                        rest_ += 2 * half_ + 1;
                    } while (rest_ < 0 && half_ > 0);
                    if (rest_ >= 0) return;
                    // past half width 0: the row has left the disc
                }
            } else {
                return;
            }
        } else if (dy_++ >= 0) {
            return; // below the centre a row outside stays outside
        }
        start();
    }

  private:
    static constexpr int64_t MAX_STEPS = 8; // a bigger change is worked out afresh
    void start() {
        half_ = discHalfWidth(limit_, dy_);
        // In the disc |dy| <= half <= 2^32, so nothing overflows.
        if (half_ >= 0) rest_ = limit_ - dy_ * dy_ - half_ * half_;
    }
    int64_t limit_;
    int64_t dy_;
    int64_t half_ = -1;
    int64_t rest_ = 0; // limit - dy² - half², 0..2 half, while half >= 0
};

// The outline of a circle of radius r drawn with a pen: for pen 1 the edge pixels of the filled
// circle (GUI_FillCircle's pixels with a 4-neighbour outside it); wider pens cover the pixels
// with r - pen/2 < distance <= r + pen/2, the whole disc when r <= pen/2.
struct Ring {
    int64_t outer;
    int64_t inner; // -1: no hole
    bool edgeOnly;
    int64_t reach; // rows -reach..reach may hold pixels
};

Ring makeRing(int64_t r, int pen);

// The runs of offsets dx in rows dy, dy + 1, ...: 0, 1 or 2 a row, as inclusive pairs in
// increasing order.
class RingRows {
  public:
    RingRows(const Ring& ring, int64_t dy);
    int runs(int64_t out[2][2]) const; // of the current row
    void next();

  private:
    bool edgeOnly_;
    DiscRows outer_; // edge only: one row ahead, below the current one
    DiscRows inner_;
    int64_t above_ = -1, current_ = -1; // edge only: the outer half widths of this row and the one above
};
