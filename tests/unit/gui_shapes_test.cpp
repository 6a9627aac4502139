// Shapes of the graphics library on the frame buffer: geometry, pens, line styles, XOR, clipping
// and coordinates far outside the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/gui/circle_rows.h"
#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"
#include "firmware/gui/wide_math.h"
#include "tests/unit/screen_compare.h"

namespace {

constexpr int W = LCD_WIDTH;
constexpr int H = LCD_HEIGHT;
// Adding 240, as the huge circles do, still fits an int, but doubling or squaring this does not,
// so arithmetic kept in int would overflow.
constexpr int BIG = 2000000000;

using test_screen::at;
using test_screen::Px;
using Screen = test_screen::Picture;

// Pixels that differ from `background`, in row order.
std::vector<Px> lit(uint16_t background = 0) {
    // Callers depend on the order: has() and connected8() search by halves, the set operations in
    // the arc test need sorted input, and several tests look at the first and last pixel.
    return test_screen::pixelsNot(background);
}

bool has(const std::vector<Px>& pixels, Px p) {
    // Binary search, so the list must be sorted as lit() returns it; other orders give wrong
    // answers without any error.
    return std::binary_search(pixels.begin(), pixels.end(), p);
}

// One 8-connected piece.
bool connected8(const std::vector<Px>& pixels) {
    // An empty list counts as connected, so a test that needs something drawn has to check that
    // separately.
    if (pixels.empty()) return true;
    std::vector<bool> seen(pixels.size());
    std::queue<size_t> todo;
    todo.push(0);
    seen[0] = true;
    size_t reached = 1;
    while (!todo.empty()) {
        Px p = pixels[todo.front()];
        todo.pop();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // lower_bound gives the first pixel not before the wanted one, which may be a
                // later pixel or the end; hence the comparison that follows. The step (0, 0) finds
                // the pixel itself, already seen, and does nothing.
                auto it = std::lower_bound(pixels.begin(), pixels.end(), Px{p.x + dx, p.y + dy});
                if (it == pixels.end() || !(*it == Px{p.x + dx, p.y + dy})) continue;
                size_t i = static_cast<size_t>(it - pixels.begin());
                if (!seen[i]) {
                    // A pixel is marked when it is queued, not when it is taken out, so it enters
                    // the queue once and is counted once.
                    seen[i] = true;
                    ++reached;
                    todo.push(i);
                }
            }
    }
    // The flood began at one pixel; if it reached fewer than all, there is a second piece.
    return reached == pixels.size();
}

// Whether a 4-connected walk over unset pixels from (x, y) stays away from the screen's edge:
// the figure drawn around it is closed.
bool enclosed(int x, int y) {
    std::vector<bool> seen(LCD_PIXELS);
    std::queue<Px> todo;
    todo.push({x, y});
    // The start is marked without looking at its colour and must be on the screen, since it is
    // used as an index at once.
    seen[y * W + x] = true;
    while (!todo.empty()) {
        Px p = todo.front();
        todo.pop();
        // Reaching the border means the figure has a gap. Leaving here also keeps the four
        // neighbours below on the screen, so they need no range check of their own.
        if (p.x == 0 || p.y == 0 || p.x == W - 1 || p.y == H - 1) return false;
        // Only sideways and up-down steps: a ring whose pixels touch just at their corners stops
        // this walk, while a diagonal step would slip through it.
        const Px next[] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
        for (Px n : next)
            if (!seen[n.y * W + n.x] && at(n.x, n.y) == 0) {
                seen[n.y * W + n.x] = true;
                todo.push(n);
            }
    }
    return true;
}

double distanceToSegment(double px, double py, double x0, double y0, double x1, double y1) {
    double dx = x1 - x0, dy = y1 - y0;
    double length2 = dx * dx + dy * dy;
    // The nearest point is the projection onto the line, held between the end points. For the
    // segment (0, 0)-(10, 0), point (5, 3) has t = 0.5 and distance 3, while (13, 4) has t held at
    // 1 and distance 5. A segment of length zero takes t = 0, which avoids dividing by zero.
    double t = length2 == 0 ? 0 : std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0);
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// The library at its power-on context (each test runs in a process of its own) on a black screen.
class GuiShapes : public ::testing::Test {
  protected:
    // Only pixels are cleared. Pen, line style, draw mode and clip stay as they were, so tests
    // that need the defaults back call guiResetContext() as well.
    static void blank() { test_screen::fill(0); }
    // A background where every pixel differs from its neighbours.
    static void pattern() { test_screen::pattern(7); }
};

// ---------------------------------------------------------------- one-pixel lines

// Every pixel within half a pixel of the line across its main axis, one per step, none missing
// where the line is on screen, each step at most one pixel across from the previous.
void expectThinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const std::vector<Px>& got) {
    // The main axis is the one with the larger extent, and a 45 degree line counts as flat. From
    // here on a runs along the main axis and b across it, so one set of checks serves both kinds.
    const bool steep = std::llabs(y1 - y0) > std::llabs(x1 - x0);
    const long double a0 = steep ? y0 : x0, b0 = steep ? x0 : y0;
    const long double a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
    const int aMax = steep ? H - 1 : W - 1, bMax = steep ? W - 1 : H - 1;
    // The exact position across the line at step a. For (10, 10)-(300, 50), a = 155 gives 10 + 145
    // * 40 / 290 = 30. With end points at both limits of int the product comes near 2^64, too much
    // for int64_t. A single point has no slope and returns b0.
    auto ideal = [&](long double a) { return a0 == a1 ? b0 : b0 + (a - a0) * (b1 - b0) / (a1 - a0); };
    // INT_MIN marks a step without a pixel; no pixel on the screen can have that value.
    std::vector<int> minorAt(aMax + 1, INT_MIN);
    for (Px p : got) {
        int a = steep ? p.y : p.x, b = steep ? p.x : p.y;
        ASSERT_GE(a, std::min(a0, a1));
        ASSERT_LE(a, std::max(a0, a1));
        // The small extra allows for rounding error where the line passes exactly halfway between
        // two pixels and either one is within the limit.
        ASSERT_LE(std::fabs(static_cast<double>(b - ideal(a))), 0.5 + 1e-9) << a << "," << b;
        ASSERT_EQ(minorAt[a], INT_MIN) << "two pixels at step " << a;
        minorAt[a] = b;
    }
    // The range is cut to the screen before it is turned into int and used as an index. For (1000,
    // 0)-(2000, 400) it becomes 1000 to 799 and the loop does not run.
    const long double from = std::max<long double>(std::min(a0, a1), 0);
    const long double to = std::min<long double>(std::max(a0, a1), aMax);
    for (int a = static_cast<int>(from); a <= to; ++a) {
        long double b = ideal(a);
        // A gap is reported only where the ideal line keeps more than half a pixel from the first
        // and last position across, so the check does not depend on how values at the border
        // round.
        if (b > 0.5L && b < bMax - 0.5L) {
            ASSERT_NE(minorAt[a], INT_MIN) << "gap at step " << a;
        }
        // The first step has no predecessor within the range; skipping it also keeps a - 1 from
        // going below 0.
        if (a > from && minorAt[a] != INT_MIN && minorAt[a - 1] != INT_MIN) {
            ASSERT_LE(std::abs(minorAt[a] - minorAt[a - 1]), 1);
        }
    }
}

TEST_F(GuiShapes, ThinLinesFollowTheSegmentBothWays) {
    struct Case {
        int64_t x0, y0, x1, y1;
    };
    // The coordinates are 64 bits wide so that the checker can subtract them: INT_MAX - INT_MIN is
    // 4294967295, which overflows an int. They are narrowed only for the library call.
    const Case cases[] = {
        {10, 10, 300, 50},
        {10, 10, 50, 300},
        {700, 400, 20, 33},
        {5, 470, 790, 3},
        {100, 100, 200, 200},
        {200, 100, 100, 200},
        {0, 0, 799, 0},
        {3, 0, 3, 479},
        {400, 240, 400, 240},
        {-300, -100, 900, 700},
        {-50, 20, 850, 30},
        {400, -1000, 410, 1000},
        {INT_MIN, 17, INT_MAX, 400},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {-BIG, BIG, BIG, -BIG + 7},
        {INT_MIN, INT_MAX, INT_MIN + 5, INT_MIN},
        {1000, 0, 2000, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        blank();
        GUI_DrawLine(static_cast<int>(c.x0), static_cast<int>(c.y0), static_cast<int>(c.x1),
                     static_cast<int>(c.y1));
        std::vector<Px> forward = lit();
        expectThinLine(c.x0, c.y0, c.x1, c.y1, forward);
        // The checker tolerates rounding and gaps at the border, so end points that are on the
        // screen are asked for explicitly.
        for (Px end : {Px{static_cast<int>(c.x0), static_cast<int>(c.y0)},
                       Px{static_cast<int>(c.x1), static_cast<int>(c.y1)}})
            if (end.x >= 0 && end.x < W && end.y >= 0 && end.y < H) {
                EXPECT_TRUE(has(forward, end));
            }
        blank();
        GUI_DrawLine(static_cast<int>(c.x1), static_cast<int>(c.y1), static_cast<int>(c.x0),
                     static_cast<int>(c.y0));
        // Drawn from the other end, the line must light the same pixels, so halfway cases may not
        // be rounded according to the direction of travel.
        EXPECT_EQ(lit(), forward);
    }
}

TEST_F(GuiShapes, DiagonalAcrossTheWholeIntRangeIsExact) {
    GUI_DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    std::vector<Px> got = lit();
    ASSERT_EQ(got.size(), 480u);
    // Both extents are 4294967295, so the slope is exactly 1 and the visible part is (0, 0) to
    // (479, 479). In row order, entry i is therefore pixel (i, i).
    for (int i = 0; i < H; ++i)
        EXPECT_EQ(got[i], (Px{i, i}));
}

TEST_F(GuiShapes, LinesOutsideTheScreenDrawNothing) {
    GUI_DrawLine(-10, -10, -1000, 300);
    GUI_DrawLine(800, 0, INT_MAX, 479);
    // Row 480 is the first one below the screen; a limit that is off by one would draw or write
    // past the buffer here.
    GUI_DrawLine(INT_MIN, 480, INT_MAX, 480);
    GUI_DrawLine(-1, -BIG, -1, BIG);
    GUI_SetPenSize(9);
    // A pen of 9 reaches four columns to each side, -9 to -1, so its edge stops right beside the
    // screen.
    GUI_DrawLine(-5, -100, -5, 600); // 4 pixels short of column 0
    EXPECT_TRUE(lit().empty());
}

// ---------------------------------------------------------------- pen sizes

TEST_F(GuiShapes, PenCoversExactlyItsWidthAcrossStraightLines) {
    for (int pen = 1; pen <= 12; ++pen) {
        SCOPED_TRACE(pen);
        blank();
        GUI_SetPenSize(static_cast<uint8_t>(pen));
        GUI_DrawLine(100, 100, 300, 100);
        GUI_DrawLine(500, 50, 500, 400);
        // Column 200 meets only the level line and row 200 only the upright one, so each count is
        // the thickness of one line. Even pens must be exact too: 2 may not become 3, although
        // they have no middle pixel.
        int across = 0, down = 0;
        for (int y = 0; y < H; ++y)
            across += at(200, y) != 0;
        for (int x = 0; x < W; ++x)
            down += at(x, 200) != 0;
        EXPECT_EQ(across, pen);
        EXPECT_EQ(down, pen);
    }
}

TEST_F(GuiShapes, WideLinesAreTheSegmentGrownByHalfThePen) {
    struct Case {
        int x0, y0, x1, y1, pen;
    };
    // The third case has equal end points: its distance to the segment is the distance to a point,
    // so a disc is expected. The fourth starts and ends outside the screen.
    const Case cases[] = {{100, 100, 400, 300, 9},
                          {600, 50, 550, 420, 14},
                          {300, 240, 300, 240, 20},
                          {-200, 500, 900, -100, 25},
                          {50, 400, 700, 380, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pen);
        blank();
        GUI_SetPenSize(static_cast<uint8_t>(c.pen));
        GUI_DrawLine(c.x0, c.y0, c.x1, c.y1);
        std::vector<Px> got = lit();
        // Pixels beyond r + 0.75 must be dark and those within r - 0.75 must be lit; the band
        // between is left to rounding. For pen 9, r is 4.5 and the limits are 5.25 and 3.75.
        const double r = c.pen / 2.0;
        for (Px p : got)
            ASSERT_LE(distanceToSegment(p.x, p.y, c.x0, c.y0, c.x1, c.y1), r + 0.75) << p.x << "," << p.y;
        EXPECT_TRUE(test_screen::matches([&](int x, int y) -> uint16_t {
            bool core = distanceToSegment(x, y, c.x0, c.y0, c.x1, c.y1) <= r - 0.75;
            // Outside the core the wanted value is the pixel's own value, which always matches.
            // The loop above has already checked the outer limit.
            return core ? 0xFFFF : at(x, y);
        }));
        EXPECT_TRUE(connected8(got));
    }
}

TEST_F(GuiShapes, DrawPixelIgnoresThePenSoTheDottedRectangleIsExact) {
    GUI_SetPenSize(5);
    const int x0 = 0, y0 = 0, x1 = 4, y1 = 2;
    // The loops stop before x1 and y1, so the corner (4, 2) is not drawn, while (0, 0) is drawn
    // twice. With the pen of 5 applied, each dot would be a blob and the list below would not
    // match.
    for (int x = x0; x < x1; x += 2) {
        GUI_DrawPixel(x, y0);
        GUI_DrawPixel(x, y1);
    }
    for (int y = y0; y < y1; y += 2) {
        GUI_DrawPixel(x0, y);
        GUI_DrawPixel(x1, y);
    }
    EXPECT_EQ(lit(), (std::vector<Px>{{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}}));
}

// ---------------------------------------------------------------- line styles

// On and off runs along row 50 from x = 10 to 209.
std::vector<int> runsOfRow(int y, int from, int to) {
    std::vector<int> runs;
    // Starting with "on" fixes the meaning of the positions: even entries are lit runs, odd ones
    // gaps. Pixels lit, lit, dark, lit give {2, 1, 1}; a dark first pixel gives a leading 0.
    bool on = true;
    int length = 0;
    for (int x = from; x <= to; ++x) {
        if ((at(x, y) != 0) == on) {
            ++length;
        } else {
            runs.push_back(length);
            on = !on;
            length = 1;
        }
    }
    // The last run ends with the range, not with a change of colour, so it may be shorter than the
    // pattern's own run.
    runs.push_back(length);
    return runs;
}

TEST_F(GuiShapes, LineStylesHaveTheirShape) {
    auto draw = [](int style) {
        blank();
        GUI_SetLineStyle(style);
        GUI_DrawLine(10, 50, 209, 50);
        return runsOfRow(50, 10, 209); // on, off, on, off, ...
    };
    EXPECT_EQ(draw(GUI_LS_SOLID), std::vector<int>{200});
    EXPECT_EQ(draw(99), std::vector<int>{200}) << "unknown styles are solid";

    std::vector<int> dash = draw(GUI_LS_DASH);
    ASSERT_GT(dash.size(), 10u);
    // The bound leaves out a lit run in last place, which the end of the line may have cut short.
    for (size_t i = 0; i + 1 < dash.size(); i += 2)
        EXPECT_EQ(dash[i], dash[0]);
    EXPECT_GT(dash[0], 2);

    std::vector<int> dot = draw(GUI_LS_DOT);
    ASSERT_GT(dot.size(), 10u);
    // Here the last run is compared too: a dot of one pixel cannot be cut shorter.
    for (size_t i = 0; i < dot.size(); i += 2)
        EXPECT_EQ(dot[i], 1);

    std::vector<int> dashDot = draw(GUI_LS_DASHDOT);
    ASSERT_GT(dashDot.size(), 8u);
    // One period is four runs: dash, gap, dot, gap. The bound keeps to periods that are followed
    // by another run, so no cut dash is compared.
    for (size_t i = 0; i + 4 < dashDot.size(); i += 4) {
        EXPECT_EQ(dashDot[i], dash[0]);
        EXPECT_EQ(dashDot[i + 2], 1);
    }

    std::vector<int> dashDotDot = draw(GUI_LS_DASHDOTDOT);
    ASSERT_GT(dashDotDot.size(), 12u);
    // The period is six runs here, with two dots after each dash.
    for (size_t i = 0; i + 6 < dashDotDot.size(); i += 6) {
        EXPECT_EQ(dashDotDot[i], dash[0]);
        EXPECT_EQ(dashDotDot[i + 2], 1);
        EXPECT_EQ(dashDotDot[i + 4], 1);
    }
}

TEST_F(GuiShapes, PatternRunsAlongTheMainAxisFromTheFirstPoint) {
    for (int style : {GUI_LS_DASH, GUI_LS_DOT, GUI_LS_DASHDOT, GUI_LS_DASHDOTDOT}) {
        SCOPED_TRACE(style);
        GUI_SetLineStyle(style);
        blank();
        GUI_DrawLine(10, 50, 209, 50);
        // This level line of 200 pixels is the reference for the other three directions, which
        // therefore have 200 steps as well.
        std::vector<bool> along;
        for (int x = 10; x <= 209; ++x)
            along.push_back(at(x, 50) != 0);
        // Steep and diagonal lines step the pattern per row.
        blank();
        GUI_DrawLine(600, 10, 640, 209);
        std::vector<bool> steep;
        // The steep line moves 40 columns in 199 rows, so its column has to be worked out per row:
        // at y = 109, 99 * 40 / 199 = 19.9 rounds to 20 and pixel (620, 109) is read.
        for (int y = 10; y <= 209; ++y)
            steep.push_back(at(600 + static_cast<int>(std::floor((y - 10) * 40.0 / 199 + 0.5)), y) != 0);
        EXPECT_EQ(steep, along);
        // Drawn the other way round, the pattern starts at the other end.
        blank();
        GUI_DrawLine(209, 50, 10, 50);
        std::vector<bool> reversed;
        // Read from right to left, so that entry 0 is again the first point of the line.
        for (int x = 209; x >= 10; --x)
            reversed.push_back(at(x, 50) != 0);
        EXPECT_EQ(reversed, along);
        // A line starting left of the screen keeps the phase of its true start.
        blank();
        // From -37 to 162 there are 200 pixels again. The one at column 0 is 37 steps along, so it
        // must equal entry 37; a pattern restarted at the screen's edge would not.
        GUI_DrawLine(-37, 60, 162, 60);
        for (int x = 0; x <= 162; ++x)
            ASSERT_EQ(at(x, 60) != 0, along[x + 37]) << x;
    }
}

TEST_F(GuiShapes, WidePatternedLinesScaleThePatternWithThePen) {
    GUI_SetLineStyle(GUI_LS_DASH);
    GUI_DrawLine(10, 50, 209, 50);
    // Dash and gap lengths are measured at pen 1, so this test fixes only the ratio between pens
    // and not the lengths themselves.
    const int thinDash = runsOfRow(50, 10, 209)[0];
    const int thinGap = runsOfRow(50, 10, 209)[1];
    blank();
    GUI_SetPenSize(3);
    GUI_DrawLine(10, 100, 400, 100);
    std::vector<int> wide = runsOfRow(100, 10, 400);
    ASSERT_GE(wide.size(), 4u);
    EXPECT_EQ(wide[0], 3 * thinDash);
    EXPECT_EQ(wide[1], 3 * thinGap);
    // Pen 3 covers rows 99 to 101. Equal runs in all three mean square dash ends; round ones would
    // be shorter in the outer rows.
    for (int y : {99, 101}) // the dashes are pen-wide bars
        EXPECT_EQ(runsOfRow(y, 10, 400), wide);
    EXPECT_EQ(at(20, 98), 0);
    EXPECT_EQ(at(20, 102), 0);
}

// ---------------------------------------------------------------- a table of shapes for the general rules

struct Shape {
    std::string name;
    std::function<void()> draw;
};

// Points are relative to the origin given in the draw call. The order skips a corner each time, so
// the edges cross and the middle is wound round twice.
GUI_POINT STAR[] = {{0, -120}, {70, 97}, {-114, -37}, {114, -37}, {-70, 97}}; // self-crossing
GUI_POINT ARROW[] = {{0, 0}, {160, 0}, {160, -40}, {240, 40}, {160, 120}, {160, 80}, {0, 80}, {40, 40}};
GUI_POINT SPIKE[] = {{0, 0}, {300, 10}, {0, 20}, {150, 10}}; // sharp corners, overlapping wide edges
// The edges are longer than an int can express, which makes the polygon code work with wide
// differences and products.
GUI_POINT HUGE_TRIANGLE[] = {{INT_MIN, INT_MIN}, {INT_MAX, -300}, {100, INT_MAX}};

std::vector<Shape> shapeTable() {
    // Size and style are set together, so no style is left over from an earlier shape. Entries
    // that do not call this draw with whatever pen the context holds, so callers reset the context
    // first. The others capture it by copy, because they run after this function has returned.
    auto pen = [](int size, int style = GUI_LS_SOLID) {
        GUI_SetPenSize(static_cast<uint8_t>(size));
        GUI_SetLineStyle(style);
    };
    return {
        {"pixel", [] { GUI_DrawPixel(150, 90); }},
        {"thin line",
         [=] {
             pen(1);
             GUI_DrawLine(20, 30, 700, 420);
         }},
        {"dashed thin line",
         [=] {
             pen(1, GUI_LS_DASHDOT);
             GUI_DrawLine(700, 20, 30, 400);
         }},
        {"odd wide line",
         [=] {
             pen(7);
             GUI_DrawLine(50, 400, 650, 80);
         }},
        {"even wide line",
         [=] {
             pen(10);
             GUI_DrawLine(90, 20, 350, 470);
         }},
        {"dashed wide line",
         [=] {
             pen(6, GUI_LS_DASH);
             GUI_DrawLine(30, 300, 760, 150);
         }},
        {"dotted wide line",
         [=] {
             pen(4, GUI_LS_DOT);
             GUI_DrawLine(100, 40, 140, 460);
         }},
        {"huge wide line",
         [=] {
             pen(255);
             GUI_DrawLine(INT_MIN, INT_MIN + 10, INT_MAX, INT_MAX);
         }},
        {"h line", [] { GUI_DrawHLine(200, 790, 10); }},
        {"v line", [] { GUI_DrawVLine(400, INT_MIN, INT_MAX); }},
        {"filled rectangle", [] { GUI_FillRect(300, 200, 120, 50); }},
        {"rectangle outline", [] { GUI_DrawRect(130, 70, 420, 300); }},
        {"screen-sized rectangle", [] { GUI_FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }},
        {"filled circle", [] { GUI_FillCircle(300, 200, 150); }},
        {"circle",
         [=] {
             pen(1);
             GUI_DrawCircle(400, 240, 230);
         }},
        {"wide circle",
         [=] {
             pen(9);
             GUI_DrawCircle(250, 250, 100);
         }},
        {"circle wider than itself",
         [=] {
             pen(30);
             GUI_DrawCircle(500, 100, 6);
         }},
        {"huge circle",
         [=] {
             pen(3);
             GUI_DrawCircle(400, 240 + BIG, BIG);
         }},
        {"arc, quarter",
         [=] {
             pen(1);
             GL_DrawArc(400, 240, 200, 0, 0, 90);
         }},
        {"arc, wide pen, most of a turn",
         [=] {
             pen(12);
             GL_DrawArc(300, 260, 120, 0, -200, 70);
         }},
        {"arc, meter band",
         [=] {
             pen(20);
             GL_DrawArc(400, 300, 150, 0, -45, 45);
         }},
        {"polygon outline",
         [=] {
             pen(1);
             GUI_DrawPolygon(ARROW, 8, 200, 150);
         }},
        {"star outline",
         [=] {
             pen(1);
             GUI_DrawPolygon(STAR, 5, 400, 240);
         }},
        {"wide polygon outline",
         [=] {
             pen(11);
             GUI_DrawPolygon(SPIKE, 4, 100, 200);
         }},
        {"wide star outline",
         [=] {
             pen(6);
             GUI_DrawPolygon(STAR, 5, 400, 240);
         }},
        {"dashed wide polygon",
         [=] {
             pen(5, GUI_LS_DASHDOTDOT);
             GUI_DrawPolygon(ARROW, 8, 300, 100);
         }},
        {"filled star", [] { GUI_FillPolygon(STAR, 5, 400, 240); }},
        {"filled arrow", [] { GUI_FillPolygon(ARROW, 8, 100, 100); }},
        {"filled huge triangle", [] { GUI_FillPolygon(HUGE_TRIANGLE, 3, 0, 0); }},
    };
}

TEST_F(GuiShapes, XorInvertsEveryPixelOfTheShapeOnceAndTwiceRestores) {
    for (const Shape& shape : shapeTable()) {
        SCOPED_TRACE(shape.name);
        // The previous shape leaves its pen and style behind, and the XOR mode is still on from
        // the previous round.
        guiResetContext();
        blank();
        shape.draw();
        const std::vector<Px> drawn = lit();
        ASSERT_FALSE(drawn.empty());

        guiResetContext();
        GUI_SetColor(0x000000); // XOR does not depend on the colour
        GUI_SetDrawMode(GUI_DRAWMODE_XOR);
        blank();
        shape.draw();
        EXPECT_EQ(lit(), drawn);
        // lit(0xFFFF) lists the pixels that are not white, so this count says that each pixel of
        // the shape went from 0 to exactly 0xFFFF. One inverted twice would be 0 again and also
        // missing from the comparison above.
        EXPECT_EQ(lit(0xFFFF).size(), LCD_PIXELS - drawn.size()) << "a pixel inverted twice";

        // On a black screen only one starting value is tried. Over the pattern, two passes must
        // give back many different ones.
        pattern();
        const Screen before = test_screen::snapshot();
        GUI_SetDrawMode(GUI_DRAWMODE_XOR);
        shape.draw();
        GUI_SetDrawMode(GUI_DRAWMODE_XOR);
        shape.draw();
        EXPECT_TRUE(test_screen::matches(before));
    }
}

TEST_F(GuiShapes, ClippedShapesAreTheWholeShapeCutToTheRectangle) {
    // The second and third rectangles reach past the screen, and the last is a single column.
    const GUI_RECT clips[] = {
        {100, 60, 300, 200}, {-50, -70, 120, 90}, {700, 400, 2000, 3000}, {401, 0, 401, 479}};
    for (const Shape& shape : shapeTable()) {
        SCOPED_TRACE(shape.name);
        guiResetContext();
        blank();
        shape.draw();
        // The unclipped drawing is the reference. Patterns and rounding must follow the true end
        // points: a line recomputed from the clip's edge could shift by a pixel and differ.
        const Screen whole = test_screen::snapshot();
        for (const GUI_RECT& clip : clips) {
            SCOPED_TRACE(testing::Message() << "clip " << clip.x0 << "," << clip.y0);
            // The reset also removes the last clip, so it has to come before the new one is set.
            guiResetContext();
            blank();
            GUI_SetClipRect(&clip);
            shape.draw();
            EXPECT_TRUE(test_screen::matches([&](int x, int y) -> uint16_t {
                bool inside = x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1;
                return inside ? whole[y * W + x] : 0;
            }));
        }
        guiResetContext();
        // The right side is left of the left side, so this rectangle holds no column. For a clip
        // that means empty; the corners are not swapped as GUI_FillRect does with its own.
        const GUI_RECT empty{300, 100, 299, 200};
        GUI_SetClipRect(&empty);
        blank();
        shape.draw();
        EXPECT_TRUE(lit().empty());
    }
}

// ---------------------------------------------------------------- rectangles and clearing

TEST_F(GuiShapes, RectanglesAreInclusiveInEitherCornerOrder) {
    GUI_FillRect(30, 20, 10, 5);
    std::vector<Px> filled = lit();
    // Both corners belong to the rectangle: 30 - 10 + 1 = 21 columns and 20 - 5 + 1 = 16 rows, the
    // same as if the corners were given the other way round.
    ASSERT_EQ(filled.size(), 21u * 16u);
    EXPECT_EQ(filled.front(), (Px{10, 5}));
    EXPECT_EQ(filled.back(), (Px{30, 20}));

    blank();
    GUI_DrawRect(10, 5, 30, 20);
    std::vector<Px> outline = lit();
    // Two full rows of 21, and two sides of 14 because the corner pixels already belong to the
    // rows: 70 in all.
    EXPECT_EQ(outline.size(), 2u * 21 + 2u * 14);
    for (Px p : outline)
        EXPECT_TRUE(p.x == 10 || p.x == 30 || p.y == 5 || p.y == 20);
    // A pen-1 polygon through the corners is the same outline.
    blank();
    const GUI_POINT corners[] = {{10, 5}, {30, 5}, {30, 20}, {10, 20}};
    GUI_DrawPolygon(corners, 4, 0, 0);
    EXPECT_EQ(lit(), outline);
}

TEST_F(GuiShapes, ClearFillsWithTheBackgroundAndHomesTheCursor) {
    pattern();
    GUI_SetBkColor(0x123456);
    GUI_SetDrawMode(GUI_DRAWMODE_XOR); // clearing writes, it never inverts
    GUI_GotoXY(50, 60);
    GUI_Clear();
    const uint16_t bk = LCD_L0_Color2Index(0x123456);
    EXPECT_TRUE(lit(bk).empty());
    EXPECT_EQ(GUI_GetDispPosX(), 0);
    EXPECT_EQ(GUI_GetDispPosY(), 0);

    GUI_SetBkColor(0xFFFFFF);
    GUI_ClearRect(INT_MAX, 10, 790, 12);
    // The corners are put in order and cut to the screen, leaving columns 790 to 799 in rows 10 to
    // 12: 30 pixels. They are found as the ones that no longer have the first background colour.
    std::vector<Px> cleared = lit(bk);
    ASSERT_EQ(cleared.size(), 30u);
    EXPECT_EQ(cleared.front(), (Px{790, 10}));
    EXPECT_EQ(at(799, 12), 0xFFFF);
}

// Row fills are made of stores that may overlap, chosen by the run's length and alignment: every
// length up to past the library's fill, at both pixel alignments, over one, two and three rows.
TEST_F(GuiShapes, FilledRunsCoverExactlyTheirPixelsAtEveryLengthAndAlignment) {
    pattern();
    const Screen background = test_screen::snapshot();
    // The index is 0x92C7: red 18, green 22, blue 7. With two different bytes, a store that swaps
    // or repeats a byte does not go unnoticed.
    GUI_SetColor(0x3C5A96); // index bytes differ
    const uint16_t index = GUI_GetColorIndex();
    for (int width = 1; width <= 300; ++width)
        for (int left : {7, 8}) // odd and even pixel: half and whole words
            for (int rows = 1; rows <= 3; ++rows) {
                const int top = 10 + rows;
                GUI_FillRect(left, top, left + width - 1, top + rows - 1);
                // The loops take in a frame one pixel wide around the rectangle, where a store
                // that is too long or starts too early would land.
                for (int y = top - 1; y <= top + rows; ++y)
                    for (int x = left - 1; x <= left + width; ++x) {
                        const bool inside = x >= left && x < left + width && y >= top && y < top + rows;
                        ASSERT_EQ(at(x, y), inside ? index : background[y * W + x])
                            << "width " << width << " left " << left << " rows " << rows << " at " << x << ","
                            << y;
                        // Each pixel is put back as soon as it is checked, so the next fill starts
                        // on the pattern again without repainting the screen 1800 times.
                        vram[y * W + x] = background[y * W + x];
                    }
            }
}

// ---------------------------------------------------------------- circles and arcs

TEST_F(GuiShapes, FilledCirclesAreRoundAndCentred) {
    for (int r : {0, 1, 2, 3, 7, 40, 239}) {
        SCOPED_TRACE(r);
        blank();
        GUI_FillCircle(400, 240, r);
        std::vector<Px> got = lit();
        for (Px p : got)
            ASSERT_LE(std::hypot(p.x - 400, p.y - 240), r + 0.5);
        // Together with the loop above this leaves only the ring between r - 0.5 and r + 0.5 open;
        // the next test fixes it exactly.
        EXPECT_TRUE(test_screen::matches([r](int x, int y) -> uint16_t {
            return std::hypot(x - 400, y - 240) <= r - 0.5 ? 0xFFFF : at(x, y);
        }));
        for (Px p : got) { // the eight symmetries of the circle
            // Mirroring at column 400, at row 240 and at the diagonal yields all eight images.
            // Pixel (410, 243) asks for (390, 243), (410, 237) and (403, 250).
            ASSERT_TRUE(has(got, {800 - p.x, p.y}));
            ASSERT_TRUE(has(got, {p.x, 480 - p.y}));
            ASSERT_TRUE(has(got, {400 + (p.y - 240), 240 + (p.x - 400)}));
        }
    }
    blank();
    // A negative radius is an empty figure, unlike radius 0, which is one pixel.
    GUI_FillCircle(400, 240, -1);
    GUI_DrawCircle(400, 240, -5);
    EXPECT_TRUE(lit().empty());
}

// Exactly the pixels with dx² + dy² <= r² + r, over a pattern that shows any store beside a row:
// centres on even and odd columns (rows start on either half of a word), radii either side of
// each choice of stores a row makes and of the size where small discs are stored directly, discs
// that touch the screen's or the clip rectangle's sides and discs cut off at the top or bottom.
TEST_F(GuiShapes, FilledCirclesHoldExactlyTheirPixels) {
    struct Case {
        int x, y, r;
        GUI_RECT clip;
    };
    const GUI_RECT all{0, 0, 799, 479};
    std::vector<Case> cases;
    for (int r : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 20, 33, 126, 127, 128, 200}) {
        for (int x : {400, 401})
            cases.push_back({x, 240, r, all});
        cases.push_back({r, 240, r, all});                            // touches the left edge
        cases.push_back({799 - r, 240, r, all});                      // touches the right edge
        cases.push_back({r - 1, 240, r, all});                        // just over the left edge
        cases.push_back({300, 3, r, all});                            // cut off at the top
        cases.push_back({301, 478, r, all});                          // and at the bottom
        cases.push_back({500, 240, r, {500 - r, 0, 500 + r, 479}});   // fits the clip exactly
        cases.push_back({500, 240, r, {501 - r, 100, 500 + r, 300}}); // a column past the clip
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.x << "," << c.y << " r " << c.r << " clip x "
                                        << c.clip.x0 << "-" << c.clip.x1);
        pattern();
        const test_screen::Picture before = test_screen::snapshot();
        // The reset removes the clip of the previous case and restores the normal draw mode before
        // the new clip is set.
        guiResetContext();
        GUI_SetClipRect(&c.clip);
        GUI_SetColor(0x3C5A96);
        GUI_FillCircle(c.x, c.y, c.r);
        const uint16_t ink = LCD_L0_Color2Index(0x3C5A96);
        // The limit is (r + 1/2)² without its quarter, so for whole offsets it means nearer than r
        // + 1/2. For r = 2 it is 6: offset (2, 1) with 5 is in, (2, 2) with 8 is out.
        const int64_t limit = int64_t{c.r} * c.r + c.r;
        ASSERT_TRUE(test_screen::matches([&](int x, int y) -> uint16_t {
            const int64_t dx = x - c.x, dy = y - c.y;
            const bool inside = x >= c.clip.x0 && x <= c.clip.x1 && y >= c.clip.y0 && y <= c.clip.y1;
            return inside && dx * dx + dy * dy <= limit ? ink
                                                        : before[static_cast<size_t>(y * LCD_WIDTH + x)];
        }));
    }
    guiResetContext();
}

TEST_F(GuiShapes, CircleIsAClosedThinRingOnTheFilledCirclesEdge) {
    for (int r : {2, 3, 10, 57, 200}) {
        SCOPED_TRACE(r);
        blank();
        GUI_FillCircle(400, 240, r);
        const std::vector<Px> disc = lit();
        blank();
        GUI_DrawCircle(400, 240, r);
        const std::vector<Px> ring = lit();
        EXPECT_TRUE(connected8(ring));
        // One piece alone could still be an open curve; only the walk from the centre shows that
        // the ring closes.
        EXPECT_TRUE(enclosed(400, 240));
        for (Px p : ring) {
            // The outline may not leave the disc of the same radius, so a disc and its outline fit
            // without a rim showing outside.
            ASSERT_TRUE(has(disc, p));
            ASSERT_NEAR(std::hypot(p.x - 400, p.y - 240), r, 0.75);
        }
        // A thin ring: about the circumference, not a band.
        EXPECT_LT(ring.size(), 2 * M_PI * r * 1.2);
    }
}

TEST_F(GuiShapes, WideCirclesHaveThePenAsTheirThickness) {
    for (int pen : {2, 3, 8, 15}) {
        SCOPED_TRACE(pen);
        blank();
        GUI_SetPenSize(static_cast<uint8_t>(pen));
        GUI_DrawCircle(400, 240, 100);
        // Counting starts at the centre, so the row crosses only the right wall of the ring,
        // around column 500.
        int across = 0;
        for (int x = 400; x < W; ++x)
            across += at(x, 240) != 0;
        EXPECT_EQ(across, pen);
        for (Px p : lit())
            ASSERT_NEAR(std::hypot(p.x - 400, p.y - 240), 100, pen / 2.0 + 0.75);
        EXPECT_TRUE(enclosed(400, 240));
    }
}

TEST_F(GuiShapes, ArcsSweepCounterClockwiseFromZeroOnTheRight) {
    GL_DrawArc(400, 240, 100, 0, 0, 90);
    std::vector<Px> quarter = lit();
    // Angle 0 is the rightmost point and 90 the topmost one; rows grow downwards, so up is row 240
    // - 100 = 140.
    EXPECT_TRUE(has(quarter, {500, 240}));
    EXPECT_TRUE(has(quarter, {400, 140}));
    for (Px p : quarter) {
        ASSERT_GE(p.x, 400);
        ASSERT_LE(p.y, 240);
        ASSERT_NEAR(std::hypot(p.x - 400, p.y - 240), 100, 0.75);
    }
    EXPECT_TRUE(connected8(quarter));

    // The two arcs between the same angles make the whole circle, sharing only their ends.
    for (int pen : {1, 6}) {
        SCOPED_TRACE(pen);
        guiResetContext();
        GUI_SetPenSize(static_cast<uint8_t>(pen));
        blank();
        GUI_DrawCircle(400, 240, 150);
        const std::vector<Px> circle = lit();
        blank();
        // 30 to 250 is 220 degrees and 250 to 390 the remaining 140, so no part of the turn is
        // left out or covered twice apart from the ends.
        GL_DrawArc(400, 240, 150, 0, 30, 250);
        const std::vector<Px> first = lit();
        blank();
        GL_DrawArc(400, 240, 150, 0, 250, 30); // below a0: taken as 250..390
        const std::vector<Px> second = lit();
        blank();
        GL_DrawArc(400, 240, 150, 0, 250, 390);
        EXPECT_EQ(lit(), second);
        std::vector<Px> both;
        std::set_union(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(both));
        EXPECT_EQ(both, circle);
        std::vector<Px> shared;
        std::set_intersection(first.begin(), first.end(), second.begin(), second.end(),
                              std::back_inserter(shared));
        // There are two seams, at 30 and at 250 degrees. Each may share a pixel or two across the
        // width of the pen, but not a longer stretch.
        EXPECT_LT(shared.size(), 4u * pen);
        blank();
        // This is two full turns. It must not be reduced to a sweep of zero, although both ends
        // point the same way.
        GL_DrawArc(400, 240, 150, 0, -720, 0);
        EXPECT_EQ(lit(), circle) << "a sweep of a full turn or more is the ring";
    }
}

// ---------------------------------------------------------------- polygons

bool insideOrOn(const std::vector<std::pair<__int128, __int128>>& poly, __int128 px, __int128 py) {
    int winding = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        auto [ax, ay] = poly[i];
        auto [bx, by] = poly[(i + 1) % poly.size()];
        // The sign tells on which side of the edge the point lies, and zero means on its line.
        // Differences near 2^32 give products near 2^64, hence the 128-bit type.
        __int128 cross = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
        // A zero cross product holds for the whole endless line, so the edge's own box has to
        // contain the point too. For a level or repeated pair of points this is the only test that
        // counts.
        if (cross == 0 && px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by) &&
            py <= std::max(ay, by))
            return true;
        // Counts edges that cross the point's row to its right, +1 downwards and -1 upwards. The
        // upper end belongs to an edge and the lower one does not, so a corner on that row is not
        // counted for both its edges, and level edges are not counted.
        if (ay <= py) {
            if (by > py && cross > 0) ++winding;
        } else if (by <= py && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

TEST_F(GuiShapes, FilledPolygonsCoverTheirInsideAndBoundaryByNonZeroWinding) {
    struct Case {
        const char* name;
        std::vector<GUI_POINT> points;
        int x, y;
    };
    // Two cases worth tracing: the far offset moves its triangle to (0, 0), (1000, 0), (500, 400),
    // so the offset must be added before clipping. For two points only whole pixels exactly on the
    // segment count: (33, 44), (42, 46), (51, 48) and (60, 50).
    const Case cases[] = {
        {"triangle", {{10, 10}, {300, 50}, {120, 400}}, 0, 0},
        {"slim triangle", {{5, 5}, {795, 8}, {6, 9}}, 0, 0},
        {"arrow", std::vector<GUI_POINT>(std::begin(ARROW), std::end(ARROW)), 100, 100},
        {"star", std::vector<GUI_POINT>(std::begin(STAR), std::end(STAR)), 400, 240},
        {"level edges and a notch",
         {{100, 100}, {300, 100}, {300, 300}, {200, 300}, {200, 200}, {150, 200}, {150, 300}, {100, 300}},
         0,
         0},
        {"collinear and repeated points",
         {{50, 50}, {100, 50}, {100, 50}, {150, 50}, {150, 150}, {50, 150}},
         10,
         10},
        {"off the left and bottom", {{-100, 100}, {300, 500}, {-20, 700}}, 0, 0},
        {"far offset", {{-2000000, -2000000}, {-1999000, -2000000}, {-1999500, -1999600}}, 2000000, 2000000},
        {"huge", std::vector<GUI_POINT>(std::begin(HUGE_TRIANGLE), std::end(HUGE_TRIANGLE)), 0, 0},
        {"single point", {{33, 44}}, 0, 0},
        {"two points", {{33, 44}, {60, 50}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blank();
        GUI_FillPolygon(c.points.data(), static_cast<int>(c.points.size()), c.x, c.y);
        // The offset is added in 128 bits, so the reference cannot overflow where the coordinates
        // are near the limits of int.
        std::vector<std::pair<__int128, __int128>> poly;
        for (GUI_POINT p : c.points)
            poly.push_back({static_cast<__int128>(p.x) + c.x, static_cast<__int128>(p.y) + c.y});
        EXPECT_TRUE(test_screen::matches(
            [&](int x, int y) -> uint16_t { return insideOrOn(poly, x, y) ? 0xFFFF : 0; }));
        // If the reference were empty as well, the comparison above would pass without showing
        // anything.
        EXPECT_FALSE(lit().empty());
    }
}

TEST_F(GuiShapes, StarIsFilledInTheMiddleWhereEvenOddWouldLeaveAHole) {
    // To the right of the centre two edges cross its row, both downwards, so the winding is 2: not
    // zero, but even.
    GUI_FillPolygon(STAR, 5, 400, 240);
    EXPECT_NE(at(400, 240), 0);
}

TEST_F(GuiShapes, PolygonsBeyondTheLimitAreNotFilledButOutlined) {
    std::vector<GUI_POINT> many;
    // The bound is inclusive, so the circle gets one point more than the limit.
    for (int i = 0; i <= GUI_MAX_POLYGON_POINTS; ++i) {
        double a = 2 * M_PI * i / (GUI_MAX_POLYGON_POINTS + 1);
        many.push_back({static_cast<int32_t>(std::lround(100 * std::cos(a))),
                        static_cast<int32_t>(std::lround(100 * std::sin(a)))});
    }
    GUI_FillPolygon(many.data(), static_cast<int>(many.size()), 400, 240);
    // Too many points mean no fill at all, not a fill of the first ones.
    EXPECT_TRUE(lit().empty());
    GUI_SetPenSize(3);
    GUI_DrawPolygon(many.data(), static_cast<int>(many.size()), 400, 240);
    EXPECT_TRUE(enclosed(400, 240));
}

TEST_F(GuiShapes, PolygonOutlinesAreClosedAndOnTheEdges) {
    for (int pen : {1, 4, 9}) {
        SCOPED_TRACE(pen);
        blank();
        GUI_SetPenSize(static_cast<uint8_t>(pen));
        GUI_DrawPolygon(ARROW, 8, 200, 150);
        const std::vector<Px> got = lit();
        // (300, 190) is (100, 40) in the arrow's own coordinates, well inside it even with the pen
        // of 9.
        EXPECT_TRUE(enclosed(300, 190));
        EXPECT_TRUE(connected8(got));
        for (GUI_POINT p : ARROW)
            EXPECT_TRUE(has(got, {p.x + 200, p.y + 150}));
        for (Px p : got) {
            double nearest = 1e9;
            for (int i = 0; i < 8; ++i) {
                // The remainder leads from the last corner back to the first, the closing edge
                // that the point list does not spell out.
                GUI_POINT a = ARROW[i], b = ARROW[(i + 1) % 8];
                nearest = std::min(nearest,
                                   distanceToSegment(p.x, p.y, a.x + 200, a.y + 150, b.x + 200, b.y + 150));
            }
            // The thin limit is just above half a pixel's diagonal, 0.707; wide pens get the same
            // 0.75 margin as single wide lines.
            ASSERT_LE(nearest, pen == 1 ? 0.72 : pen / 2.0 + 0.75);
        }
    }
}

TEST_F(GuiShapes, RotationIsCounterClockwiseOnScreenAndAgreesWithArcAngles) {
    GUI_POINT points[] = {{10, 0}, {0, 10}, {3, -4}};
    GUI_POINT turned[3];
    // A quarter turn takes (x, y) to (y, -x), so (3, -4) becomes (-4, -3). The angle as a float is
    // not exactly a quarter, so the results have to be rounded: cutting could leave a 10 at 9.
    GUI_RotatePolygon(turned, points, 3, static_cast<float>(M_PI / 2));
    EXPECT_EQ(turned[0].x, 0);
    EXPECT_EQ(turned[0].y, -10); // right turns to up
    EXPECT_EQ(turned[1].x, 10);
    EXPECT_EQ(turned[1].y, 0); // down turns to right
    EXPECT_EQ(turned[2].x, -4);
    EXPECT_EQ(turned[2].y, -3);

    // Source and destination are the same array, so both coordinates of a point must be read
    // before either is written.
    GUI_RotatePolygon(points, points, 3, static_cast<float>(2 * M_PI)); // in place, a full turn
    EXPECT_EQ(points[2].x, 3);
    EXPECT_EQ(points[2].y, -4);

    // A needle pointing down, turned by a, points where the arc routine's angle a + 270 is.
    for (int a : {0, 30, 135, 200, 315}) {
        // The length of 1000 keeps rounding to whole pixels well below the tolerance: half a pixel
        // at that distance is about 0.03 degrees.
        GUI_POINT needle[] = {{0, 1000}};
        GUI_RotatePolygon(needle, needle, 1, static_cast<float>(a * M_PI / 180));
        double angle = std::atan2(-needle[0].y, needle[0].x) * 180 / M_PI;
        // Adding 900 keeps the value positive and puts a perfect match at 180, far from where the
        // remainder wraps. For a = 0 the angle is -90: -90 - 270 + 900 = 540, which leaves 180,
        // and minus 180 is 0.
        EXPECT_NEAR(std::fmod(angle - (a + 270) + 900, 360.0) - 180, 0, 0.1) << a;
    }
}

// ---------------------------------------------------------------- coordinates and radii far off the screen

TEST_F(GuiShapes, HugeRadiiFinishAndDrawTheVisiblePart) {
    GUI_FillCircle(400, 240, BIG);
    EXPECT_TRUE(lit(0xFFFF).empty()) << "the screen lies inside";

    blank();
    GUI_DrawCircle(400, 240, BIG);
    GUI_DrawCircle(INT_MIN, INT_MIN, INT_MAX);
    GL_DrawArc(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MAX);
    EXPECT_TRUE(lit().empty()) << "the rings pass far outside";

    // The top of a huge circle touches row 240: the filled one covers rows 240 and below.
    blank();
    GUI_FillCircle(400, 240 + BIG, BIG);
    for (int y : {0, 239, 240, 479}) {
        int count = 0;
        for (int x = 0; x < W; ++x)
            count += at(x, y) != 0;
        // Even the topmost row is full: there dx² may be up to r, so the half width is about 44721
        // pixels, far more than the screen needs.
        EXPECT_EQ(count, y >= 240 ? W : 0) << y;
    }
    blank();
    GUI_DrawCircle(400, 240 + BIG, BIG);
    std::vector<Px> rim = lit();
    // Over 400 columns the circle drops by 400² / (2 * BIG), about 0.00004 of a pixel, so the
    // visible rim is one straight row.
    EXPECT_EQ(rim.size(), static_cast<size_t>(W));
    for (Px p : rim)
        EXPECT_EQ(p.y, 240);

    blank();
    GUI_SetPenSize(200);
    GL_DrawArc(400, 240 + BIG, BIG, 0, 90, 180); // the upper left quarter
    std::vector<Px> band = lit();
    // Columns 0 to 400, the centre's own included, each hold the full pen of 200 rows; the other
    // half of the ring is not part of this arc.
    EXPECT_EQ(band.size(), 401u * 200u);
    for (Px p : band) // rows 140..339 straight above the centre, bending down by far less than a pixel
        ASSERT_TRUE(p.y >= 140 && p.y <= 340 && p.x <= 400) << p.x << "," << p.y;
}

TEST_F(GuiShapes, ExtremeCoordinatesNeverWriteOutsideTheVisibleBox) {
    // Once against the screen's edges (the sanitizer build traps any store past the frame
    // buffer), once against a clip rectangle, outside which nothing may change.
    const int e[] = {INT_MIN, INT_MIN + 1, -BIG, -801, -1, 0, 479, 480, 799, 800, BIG, INT_MAX - 1, INT_MAX};
    const GUI_RECT inner{100, 50, 699, 429};
    GUI_POINT poly[3];
    // Each value serves in turn as coordinate, radius and angle. Pen 2 takes a broken line style,
    // so the pattern's phase is also worked out from starting points far away.
    auto drawEverything = [&](int pen, int a, int b) {
        GUI_SetPenSize(static_cast<uint8_t>(pen));
        GUI_SetLineStyle(pen == 2 ? GUI_LS_DASHDOT : GUI_LS_SOLID);
        GUI_DrawLine(a, b, b, a);
        GUI_DrawLine(a, a, b, 240);
        GUI_DrawPixel(a, b);
        GUI_FillRect(a, b, 400, 240);
        GUI_DrawRect(a, b, b, a);
        // A negative radius would draw nothing, so it is replaced by the largest one.
        GUI_DrawCircle(a, b, b < 0 ? INT_MAX : b);
        GUI_FillCircle(b, a, INT_MAX);
        GL_DrawArc(a, b, INT_MAX, 0, a, b);
        poly[0] = {a, b};
        poly[1] = {b, 300};
        poly[2] = {400, a};
        GUI_DrawPolygon(poly, 3, b, a);
        GUI_FillPolygon(poly, 3, a, b);
    };
    // The cast gives both entries one type, which the braced list needs. The inner clip comes last
    // because the check below looks at what that pass leaves.
    for (const GUI_RECT* clip : {static_cast<const GUI_RECT*>(nullptr), &inner}) {
        blank();
        GUI_SetClipRect(clip);
        for (int pen : {1, 2, 255})
            for (int a : e)
                for (int b : e)
                    drawEverything(pen, a, b);
    }
    EXPECT_TRUE(test_screen::matches([](int x, int y) -> uint16_t {
        bool inside = x >= 100 && x <= 699 && y >= 50 && y <= 429;
        // Inside the clip anything is accepted, as the pixel is compared with itself; outside it
        // must still be black from the blank() at the start of the pass.
        return inside ? at(x, y) : 0;
    }));
    EXPECT_FALSE(lit().empty());
}

// ---------------------------------------------------------------- exact helpers

TEST(GuiWideMath, FloorOfWideProductsMatchesA128BitReference) {
    const int64_t values[] = {0,
                              1,
                              -1,
                              7,
                              -7,
                              3000000000LL,
                              -3000000000LL,
                              8589934591LL,
                              -8589934592LL,
                              INT64_MAX / 3,
                              INT64_MIN / 3,
                              1LL << 40,
                              -(1LL << 40) + 1};
    // All divisors are positive, so the remainder is expected in 0 to d - 1.
    const int64_t divisors[] = {1, 2, 3, 7, 4294967295LL, 8589934590LL, 1LL << 62};
    for (int64_t a : values)
        for (int64_t b : values)
            for (int64_t c : {int64_t{0}, int64_t{5}, int64_t{-4294967296LL}})
                for (int64_t d : divisors) {
                    __int128 n = static_cast<__int128>(a) * b + c;
                    __int128 q = n / d, r = n % d;
                    // C++ division rounds towards zero, so a negative remainder means the quotient
                    // is one too high: -7 / 2 gives -3 and -1, corrected to -4 and 1.
                    if (r < 0) {
                        r += d;
                        q -= 1;
                    }
                    // The full products can exceed 64 bits even after division, such as INT64_MAX
                    // / 3 squared over 1; such a quotient has no int64_t form to compare.
                    if (q > INT64_MAX || q < INT64_MIN) continue; // outside the promise
                    FloorQuotient f = floorMulAddDiv(a, b, c, d);
                    ASSERT_EQ(f.quot, static_cast<int64_t>(q)) << a << " " << b << " " << c << " " << d;
                    ASSERT_EQ(f.rem, static_cast<int64_t>(r));
                }
}

// Disc rows are stepped from one to the next instead of taking a square root each: they must
// agree with the square root on every row, above, through and below the disc, for small discs
// (steps of a pixel or two) and for large ones (jumps worked out afresh).
TEST(GuiCircleRows, SteppedHalfWidthsMatchTheSquareRoot) {
    std::vector<int64_t> limits;
    // Both odd and even diameters: a disc of whole radius r has diameter 2r + 1, as in the loop
    // below, and even ones have no middle pixel.
    for (int64_t diameter = 0; diameter <= 140; ++diameter)
        limits.push_back(discLimit(diameter));
    for (int64_t r : {1000ll, 65535ll, 2000000000ll, 2147483647ll})
        limits.push_back(discLimit(2 * r + 1));
    // A negative limit admits no pixel in any row, not even dx = 0.
    limits.push_back(-1);
    for (int64_t limit : limits) {
        SCOPED_TRACE(limit);
        // The furthest row that still holds a pixel. A negative limit must not reach the root,
        // where it would turn into a huge unsigned number.
        const int64_t reach = limit < 0 ? 0 : static_cast<int64_t>(isqrt64(static_cast<uint64_t>(limit)));
        // Small discs whole; large ones near their top, through their middle and at their bottom.
        std::vector<int64_t> starts = {-reach - 3};
        // Walking every row of a disc with radius 2147483647 would take far too long, so four
        // stretches of 301 rows stand for it. They also start the stepping in mid-disc, where the
        // first width cannot come from a row before.
        if (reach > 200) starts = {-reach - 3, -reach / 2, -100, reach - 100};
        for (int64_t start : starts) {
            DiscRows rows(limit, start);
            // next() runs together with dy, so half() describes row dy at each comparison; one
            // missed step would shift all the rows after it.
            for (int64_t dy = start; dy <= (reach > 200 ? start + 300 : reach + 3); ++dy, rows.next())
                ASSERT_EQ(rows.half(), discHalfWidth(limit, dy)) << "dy " << dy;
        }
    }
}

TEST(GuiWideMath, IntegerSquareRoot) {
    for (uint64_t s :
         {0ull, 1ull, 2ull, 3ull, 1000ull, 65535ull, 65536ull, 2147483647ull, 3037000499ull, 4294967295ull}) {
        // The list goes up to 4294967295, whose square is near the top of 64 bits. A double holds
        // only 53 of them, so a plain floating-point root cannot tell such a square from its
        // neighbours.
        EXPECT_EQ(isqrt64(s * s), s);
        if (s) {
            // One below a square must give the next smaller root. Zero is left out, as 0 - 1 would
            // wrap to the largest value.
            EXPECT_EQ(isqrt64(s * s - 1), s - 1);
        }
        if (s < 4294967295ull) {
            EXPECT_EQ(isqrt64(s * s + 2 * s), s) << s; // just below (s + 1)²
        }
    }
    // This equals s * s + 2 * s for s = 4294967295, the largest input and the largest root there
    // is.
    EXPECT_EQ(isqrt64(UINT64_MAX), 4294967295ull);
}

} // namespace
