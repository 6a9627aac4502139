// The frame buffer as the tests look at it: pixels, rectangles of it, and comparisons that say
// how many pixels differ and where the first few are.
//
//     EXPECT_TRUE(test_screen::holds({10, 20, 13, 21}, RED));             // every pixel red
//     EXPECT_TRUE(test_screen::matches(before));                           // the whole screen as it was
//     EXPECT_TRUE(test_screen::matches([](int x, int y) { return ...; }, area));
//     EXPECT_EQ(test_screen::pixelsNot(GROUND), (std::vector<Px>{{0, 0}, {2, 0}}));
//     EXPECT_EQ(test_screen::inkBox(GROUND), (Rect{0, 0, 4, 2}));
//
// Rectangles are inclusive, (x0, y0) to (x1, y1), and are cut to the screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/board/lcd_driver.h"

namespace test_screen {

struct Px {
    int x, y;
    bool operator==(const Px&) const = default;
    bool operator<(const Px& o) const { return y != o.y ? y < o.y : x < o.x; } // row order
};
inline std::ostream& operator<<(std::ostream& out, const Px& p) {
    return out << "(" << p.x << "," << p.y << ")";
}

struct Rect {
    int x0, y0, x1, y1;
    bool operator==(const Rect&) const = default;
    bool empty() const { return x1 < x0 || y1 < y0; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    if (r.empty()) return out << "(nothing)";
    return out << "(" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ")";
}

constexpr Rect SCREEN{0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1};
constexpr Rect NOTHING{LCD_WIDTH, LCD_HEIGHT, -1, -1};

using Picture = std::vector<uint16_t>; // a whole screen, row after row

inline uint16_t at(int x, int y) {
    return vram[y * LCD_WIDTH + x];
}
inline Picture snapshot() {
    return Picture(vram, vram + LCD_PIXELS);
}
inline void fill(uint16_t index) {
    std::fill(vram, vram + LCD_PIXELS, index);
}
// A background where neighbouring pixels differ; `shift` picks one of several.
inline void pattern(unsigned shift = 9) {
    for (int i = 0; i < LCD_PIXELS; ++i)
        vram[i] = static_cast<uint16_t>(static_cast<uint32_t>(i) * 2654435761u >> shift);
}

inline Rect onScreen(Rect r) {
    return Rect{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, LCD_WIDTH - 1),
                std::min(r.y1, LCD_HEIGHT - 1)};
}

using Expected = std::function<uint16_t(int x, int y)>;
using Predicate = std::function<bool(uint16_t index)>;

using Rows = std::vector<std::vector<uint16_t>>; // a picture, top row first

// What a picture drawn at (x, y) leaves on a screen of `ground`: its pixels where it lies inside
// `clip`, `ground` everywhere else.
inline Expected placed(const Rows& picture, int x, int y, uint16_t ground, Rect clip = SCREEN) {
    return [&picture, x, y, ground, clip](int sx, int sy) -> uint16_t {
        const int px = sx - x, py = sy - y;
        const bool inside = py >= 0 && py < static_cast<int>(picture.size()) && px >= 0 &&
                            px < static_cast<int>(picture[0].size()) && sx >= clip.x0 && sx <= clip.x1 &&
                            sy >= clip.y0 && sy <= clip.y1;
        return inside ? picture[py][px] : ground;
    };
}

// Whether every pixel of `area` holds what `expected` gives for it; when not, the count of
// differing pixels and the first few (in row order) with what they hold and should.
inline ::testing::AssertionResult matches(const Expected& expected, Rect area = SCREEN) {
    constexpr int SHOWN = 5;
    area = onScreen(area);
    long differing = 0;
    std::string first;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x) {
            const uint16_t want = expected(x, y);
            if (at(x, y) == want) continue;
            if (++differing <= SHOWN) {
                char text[64];
                std::snprintf(text, sizeof text, "\n  (%d,%d) holds %04X, expected %04X", x, y, at(x, y),
                              want);
                first += text;
            }
        }
    if (differing == 0) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << differing << " of " << long(area.width()) * area.height() << " pixels of " << area << " differ"
        << (differing > SHOWN ? ", the first:" : ":") << first;
    return ::testing::AssertionFailure() << out.str();
}
// Against a whole-screen picture.
inline ::testing::AssertionResult matches(const Picture& expected, Rect area = SCREEN) {
    return matches([&](int x, int y) { return expected[y * LCD_WIDTH + x]; }, area);
}
// Every pixel of `area` holds `index`.
inline ::testing::AssertionResult holds(Rect area, uint16_t index) {
    return matches([index](int, int) { return index; }, area);
}
// A picture of width × height pixels, row after row, placed with its top left at (x, y).
inline ::testing::AssertionResult showsAt(int x, int y, int width, const std::vector<uint16_t>& picture) {
    const int height = static_cast<int>(picture.size()) / width;
    return matches([&](int px, int py) { return picture[(py - y) * width + (px - x)]; },
                   Rect{x, y, x + width - 1, y + height - 1});
}

// The pixels of `area` whose index passes `test`, in row order.
inline std::vector<Px> pixelsWhere(const Predicate& test, Rect area = SCREEN) {
    area = onScreen(area);
    std::vector<Px> result;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x)
            if (test(at(x, y))) result.push_back({x, y});
    return result;
}
inline std::vector<Px> pixelsNot(uint16_t background, Rect area = SCREEN) {
    return pixelsWhere([background](uint16_t v) { return v != background; }, area);
}

inline size_t count(const Predicate& test, Rect area = SCREEN) {
    area = onScreen(area);
    size_t n = 0;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x)
            n += test(at(x, y)) ? 1 : 0;
    return n;
}
inline size_t count(uint16_t index, Rect area = SCREEN) {
    return count([index](uint16_t v) { return v == index; }, area);
}

// The bounding box of the pixels that pass `test`; NOTHING when none does.
inline Rect boxWhere(const Predicate& test, Rect area = SCREEN) {
    area = onScreen(area);
    Rect box = NOTHING;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x)
            if (test(at(x, y))) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}
// The bounding box of what differs from `background`.
inline Rect inkBox(uint16_t background, Rect area = SCREEN) {
    return boxWhere([background](uint16_t v) { return v != background; }, area);
}

} // namespace test_screen
