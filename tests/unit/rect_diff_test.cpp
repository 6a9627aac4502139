/*
 * Checks changedRects(), which compares two frames of 16-bit pixels and returns the rectangles
 * that hold the differences. The tests build a FramePair of two equal frames, alter pixels of the
 * second and ask for the rectangles. Where one answer is right it is compared exactly; for
 * scattered and random changes expectSound() checks the properties an answer must have, next to a
 * limit of 32 rectangles.
 */
#include "sim/host/web/rect_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace sim::web {
namespace {

// Both buffers hold their rows one after another without padding, so pixel (x, y) is at y * width
// + x; in a frame 37 wide, (36, 22) is at 850.
struct FramePair {
    unsigned width, height;
    std::vector<uint16_t> before, after;

    FramePair(unsigned w, unsigned h) : width(w), height(h), before(size_t{w} * h), after(size_t{w} * h) {
        for (size_t i = 0; i < before.size(); ++i)
            before[i] = after[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    }
    // XOR gives a different value whatever the pixel held, but a second change of the same pixel
    // restores it. That is why differs() compares the buffers instead of relying on which pixels
    // were touched.
    void change(unsigned x, unsigned y) { after[size_t{y} * width + x] ^= 0x0821; }
    void changeBlock(unsigned x, unsigned y, unsigned w, unsigned h) {
        for (unsigned row = y; row < y + h; ++row)
            for (unsigned column = x; column < x + w; ++column)
                change(column, row);
    }
    bool differs(unsigned x, unsigned y) const {
        return before[size_t{y} * width + x] != after[size_t{y} * width + x];
    }
    std::vector<Rect> rects() const { return changedRects(before.data(), after.data(), width, height); }
};

bool inside(const Rect& r, unsigned x, unsigned y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// What every answer must be: rectangles inside the frame that do not overlap, cover every
// changed pixel, and have a changed pixel on each of their four edges.
void expectSound(const FramePair& frames, const std::vector<Rect>& rects) {
    for (const Rect& r : rects) {
        // Size and bounds come first and are fatal: with a height of 0, r.y + r.h - 1 below would
        // name a row outside the rectangle, and a rectangle past the frame would index outside the
        // buffers.
        ASSERT_GT(r.w, 0u);
        ASSERT_GT(r.h, 0u);
        ASSERT_LE(r.x + r.w, frames.width);
        ASSERT_LE(r.y + r.h, frames.height);
        bool top = false, bottom = false, left = false, right = false;
        for (unsigned x = r.x; x < r.x + r.w; ++x)
            top |= frames.differs(x, r.y), bottom |= frames.differs(x, r.y + r.h - 1);
        for (unsigned y = r.y; y < r.y + r.h; ++y)
            left |= frames.differs(r.x, y), right |= frames.differs(r.x + r.w - 1, y);
        EXPECT_TRUE(top && bottom && left && right) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const Rect &a = rects[i], &b = rects[j];
            // Touching is allowed: rectangles at x 0 and x 16, both 16 wide, fail 16 < 16 and so
            // do not overlap.
            EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                << "rectangles " << i << " and " << j << " overlap";
        }
    for (unsigned y = 0; y < frames.height; ++y)
        for (unsigned x = 0; x < frames.width; ++x) {
            if (!frames.differs(x, y)) continue;
            ASSERT_TRUE(
                std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return inside(r, x, y); }))
                << "pixel " << x << "," << y << " not covered";
        }
}

TEST(RectDiff, NothingChangedGivesNoRectangles) {
    for (auto [w, h] : {std::pair{800u, 480u}, {37u, 23u}, {1u, 1u}})
        EXPECT_TRUE(FramePair(w, h).rects().empty()) << w << "x" << h;
    EXPECT_TRUE(changedRects(nullptr, nullptr, 0, 0).empty());
}

TEST(RectDiff, OnePixelGivesItsOwnRectangle) {
    struct Case {
        unsigned width, height, x, y;
    };
    // Corners of the panel, both sides of a 16-pixel tile boundary, and frames whose last tiles
    // are cut short: 37 leaves 5 columns after two whole tiles, 23 leaves 7 rows after one.
    const Case cases[] = {
        {800, 480, 0, 0},   {800, 480, 799, 0}, {800, 480, 0, 479},   {800, 480, 799, 479},
        {800, 480, 15, 16}, {800, 480, 16, 15}, {800, 480, 400, 240}, {37, 23, 36, 22},
        {37, 23, 32, 16},   {37, 23, 0, 22},    {1, 1, 0, 0},         {17, 1, 16, 0},
        {1, 33, 0, 32},
    };
    for (const Case& c : cases) {
        FramePair frames(c.width, c.height);
        frames.change(c.x, c.y);
        EXPECT_EQ(frames.rects(), (std::vector<Rect>{{c.x, c.y, 1, 1}}))
            << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
}

TEST(RectDiff, FarApartChangesGiveTwoSmallRectangles) {
    FramePair frames(800, 480);
    frames.changeBlock(10, 12, 3, 2);
    frames.changeBlock(700, 400, 40, 20);
    std::vector<Rect> rects = frames.rects();
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
    EXPECT_EQ(rects, (std::vector<Rect>{{10, 12, 3, 2}, {700, 400, 40, 20}}));
}

TEST(RectDiff, ChangesOverMostOfThePanelGiveTheWholePanel) {
    FramePair everything(800, 480);
    everything.changeBlock(0, 0, 800, 480);
    EXPECT_EQ(everything.rects(), (std::vector<Rect>{{0, 0, 800, 480}}));

    // Four blocks that do not overlap leave only a 100x100 square at (300, 200) unchanged, 10000
    // of 384000 pixels; the answer must still be one rectangle, not pieces around the hole.
    FramePair allButAHole(800, 480);
    allButAHole.changeBlock(0, 0, 800, 200);
    allButAHole.changeBlock(0, 200, 300, 100);
    allButAHole.changeBlock(400, 200, 400, 100);
    allButAHole.changeBlock(0, 300, 800, 180);
    EXPECT_EQ(allButAHole.rects(), (std::vector<Rect>{{0, 0, 800, 480}}));
}

TEST(RectDiff, ScatteredChangesGiveFewRectangles) {
    // 25 columns by 15 rows make 375 separate pixels here, and the tall frame has 69, so one
    // rectangle for each would break the limit of 32; some must be merged across unchanged pixels.
    FramePair wide(800, 480);
    for (unsigned y = 5; y < 480; y += 32)
        for (unsigned x = 3; x < 800; x += 32)
            wide.change(x, y); // one pixel in every other tile of every other tile row
    FramePair tall(64, 1100);
    for (unsigned y = 0; y < 1100; y += 16)
        tall.change(y % 32 ? 63 : 0, y); // one pixel in every tile row, alternately at either edge
    for (const FramePair* frames : {&wide, &tall}) {
        SCOPED_TRACE(testing::Message() << frames->width << "x" << frames->height);
        const std::vector<Rect> rects = frames->rects();
        EXPECT_LE(rects.size(), 32u);
        expectSound(*frames, rects);
    }
}

TEST(RectDiff, RandomChangesAreCoveredSoundly) {
    std::mt19937 random(20240611);
    // n must be at least 1, as n - 1 would wrap at 0. The fixed seed repeats the same rounds only
    // within one toolchain, since the standard leaves the distribution's algorithm open.
    auto below = [&](unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random); };
    for (int round = 0; round < 300; ++round) {
        FramePair frames(1 + below(120), 1 + below(90));
        const unsigned blocks = below(12), pixels = below(40);
        for (unsigned i = 0; i < blocks; ++i) {
            // The size is drawn from what is left beyond the corner, which keeps the block in the
            // frame: width 50 and x 47 give a block 1 to 3 wide.
            const unsigned x = below(frames.width), y = below(frames.height);
            frames.changeBlock(x, y, 1 + below(frames.width - x),
                               1 + below(std::min(frames.height - y, 30u)));
        }
        for (unsigned i = 0; i < pixels; ++i)
            frames.change(below(frames.width), below(frames.height));
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << frames.width << "x" << frames.height);
        const std::vector<Rect> rects = frames.rects();
        EXPECT_LE(rects.size(), 32u);
        expectSound(frames, rects);
        // An ASSERT in expectSound() returns only from that function, so the loop has to stop
        // itself.
        if (HasFatalFailure()) return;
    }
}

} // namespace
} // namespace sim::web
