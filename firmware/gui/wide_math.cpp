// 128-bit products and quotients from 32-bit pieces, so the board's compiler needs no wide type.
#include "firmware/gui/wide_math.h"

#include <cmath>

namespace {

struct U128 {
    uint64_t hi;
    uint64_t lo;
};

U128 multiply(uint64_t a, uint64_t b) {
    // Long multiplication with 32-bit halves: each partial product fits in 64 bits, and the two
    // mixed ones straddle the boundary between lo and hi.
    uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    uint64_t lolo = aLo * bLo;
    uint64_t lohi = aLo * bHi;
    uint64_t hilo = aHi * bLo;
    uint64_t hihi = aHi * bHi;
    // Three values below 2^32 cannot overflow here; what exceeds 32 bits is the carry into hi.
    uint64_t middle = (lolo >> 32) + (lohi & 0xFFFFFFFFu) + (hilo & 0xFFFFFFFFu);
    return U128{hihi + (lohi >> 32) + (hilo >> 32) + (middle >> 32), (middle << 32) | (lolo & 0xFFFFFFFFu)};
}

U128 negate(U128 v) {
    U128 result{~v.hi, ~v.lo};
    result.lo += 1;
    // Adding one carries into hi only when lo wraps to zero.
    if (result.lo == 0) result.hi += 1;
    return result;
}

U128 add(U128 v, int64_t c) {
    uint64_t addend = static_cast<uint64_t>(c);
    // A negative c is sign-extended with all ones in hi. For 5 + (-1), lo wraps to 4, and the
    // carry found below turns hi back to 0.
    U128 result{v.hi + (c < 0 ? ~uint64_t{0} : 0), v.lo + addend};
    if (result.lo < v.lo) result.hi += 1;
    return result;
}

// Bit by bit; only used when the numbers outgrow 64 bits, once per shape edge.
void divide(U128 n, uint64_t d, uint64_t& quot, uint64_t& rem) {
    uint64_t r = 0;
    uint64_t q = 0;
    for (int bit = 127; bit >= 0; --bit) {
        uint64_t next = bit >= 64 ? (n.hi >> (bit - 64)) & 1 : (n.lo >> bit) & 1;
        // The remainder stays below d, which is under 2^63, so the shift loses no bit.
        r = (r << 1) | next;
        q <<= 1;
        if (r >= d) {
            r -= d;
            q |= 1;
        }
    }
    quot = q;
    rem = r;
}

uint64_t magnitude(int64_t v) {
    // Negating as unsigned also works for INT64_MIN, whose magnitude 2^63 has no int64_t form.
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

} // namespace

FloorQuotient floorMulAddDiv(int64_t a, int64_t b, int64_t c, int64_t d) {
    int64_t product;
    int64_t sum;
    if (!__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &sum)) {
        // Division truncates towards zero, so a negative remainder is moved up: -7 / 2 gives -3
        // rest -1, corrected to -4 rest 1.
        int64_t q = sum / d;
        int64_t r = sum % d;
        if (r < 0) {
            r += d;
            q -= 1;
        }
        return FloorQuotient{q, r};
    }
    U128 n = multiply(magnitude(a), magnitude(b));
    if ((a < 0) != (b < 0)) n = negate(n);
    n = add(n, c);
    // The product is at most 2^126 in magnitude, so adding c cannot disturb the top bit as the
    // sign.
    bool negative = static_cast<int64_t>(n.hi) < 0;
    if (negative) n = negate(n);
    uint64_t q;
    uint64_t r;
    divide(n, static_cast<uint64_t>(d), q, r);
    if (!negative) return FloorQuotient{static_cast<int64_t>(q), static_cast<int64_t>(r)};
    if (r == 0) return FloorQuotient{-static_cast<int64_t>(q), 0};
    return FloorQuotient{-static_cast<int64_t>(q) - 1, d - static_cast<int64_t>(r)};
}

uint64_t isqrt64(uint64_t n) {
    // A double holds only 53 bits of n, so the root is an estimate that the loops below correct.
    // The cap keeps s * s within 64 bits.
    uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    if (s > 0xFFFFFFFFu) s = 0xFFFFFFFFu;
    while (s * s > n)
        --s;
    // Without the bound on s, (s + 1) squared could wrap to 0 and pass the test.
    while (s < 0xFFFFFFFFu && (s + 1) * (s + 1) <= n)
        ++s;
    return s;
}
