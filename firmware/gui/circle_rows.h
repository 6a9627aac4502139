// Discs and rings row by row, in exact integer arithmetic for any radius an int can hold.
#pragma once

#include <cstdint>

// The disc of a diameter in pixels: offsets with dx² + dy² <= limit, where limit is the largest
// integer not above (diameter / 2)². -1 (nothing) for a negative diameter.
int64_t discLimit(int64_t diameter);
// The largest h with h² + dy² <= limit, or -1 when row dy misses the disc.
int64_t discHalfWidth(int64_t limit, int64_t dy);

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

// The runs of offsets dx in row dy: 0, 1 or 2, as inclusive pairs in increasing order.
int ringRowRuns(const Ring& ring, int64_t dy, int64_t runs[2][2]);
