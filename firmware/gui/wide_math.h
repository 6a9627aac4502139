// Exact integer helpers for geometry on coordinates far outside the screen.
#pragma once

#include <cstdint>

struct FloorQuotient {
    int64_t quot; // floor((a * b + c) / d)
    int64_t rem;  // 0 <= rem < d
};

// Exact even when a * b needs more than 64 bits; d must be positive and the quotient must fit.
FloorQuotient floorMulAddDiv(int64_t a, int64_t b, int64_t c, int64_t d);

// The largest s with s * s <= n.
uint64_t isqrt64(uint64_t n);
