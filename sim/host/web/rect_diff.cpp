#include "sim/host/web/rect_diff.h"

#include <algorithm>
#include <cstring>

namespace sim::web {
namespace {

// Frames are compared in tiles of TILE x TILE pixels: a row that did not change costs one memcmp,
// a changed one a memcmp per tile of its band not yet known to differ.
constexpr unsigned TILE = 16;
// Beyond this many rectangles each one's header and drawing cost more than the unchanged pixels
// that coarser rectangles take in.
constexpr size_t MAX_RECTS = 32;

class Frames {
  public:
    Frames(const uint16_t* before, const uint16_t* after, unsigned width)
        : before_(before), after_(after), width_(width) {}

    bool rowDiffers(unsigned y, unsigned x, unsigned w) const {
        const size_t at = size_t{y} * width_ + x;
        return std::memcmp(before_ + at, after_ + at, size_t{w} * sizeof(uint16_t)) != 0;
    }
    bool pixelDiffers(unsigned x, unsigned y) const {
        const size_t at = size_t{y} * width_ + x;
        return before_[at] != after_[at];
    }

  private:
    const uint16_t* before_;
    const uint16_t* after_;
    unsigned width_;
};

// One bool per tile, row after row of tiles.
struct TileGrid {
    unsigned columns, rows;
    std::vector<uint8_t> dirty;
    bool at(unsigned column, unsigned row) const { return dirty[size_t{row} * columns + column] != 0; }
};

TileGrid dirtyTiles(const Frames& frames, unsigned width, unsigned height) {
    TileGrid grid{(width + TILE - 1) / TILE, (height + TILE - 1) / TILE, {}};
    grid.dirty.assign(size_t{grid.columns} * grid.rows, 0);
    for (unsigned row = 0; row < grid.rows; ++row) {
        const unsigned top = row * TILE, bottom = std::min(height, top + TILE);
        uint8_t* flags = &grid.dirty[size_t{row} * grid.columns];
        unsigned found = 0;
        for (unsigned y = top; y < bottom && found < grid.columns; ++y) {
            if (!frames.rowDiffers(y, 0, width)) continue;
            for (unsigned column = 0; column < grid.columns; ++column) {
                if (flags[column]) continue;
                const unsigned x = column * TILE;
                if (frames.rowDiffers(y, x, std::min(TILE, width - x))) {
                    flags[column] = 1;
                    ++found;
                }
            }
        }
    }
    return grid;
}

// Runs of dirty tiles in each tile row, in tile units; a run the row below repeats exactly grows
// the rectangle downwards. `coarse` takes one run per tile row, from its first dirty tile to its
// last.
std::vector<Rect> tileRects(const TileGrid& grid, bool coarse) {
    std::vector<Rect> done, open; // open: the rectangles that reach the previous tile row
    for (unsigned row = 0; row < grid.rows; ++row) {
        std::vector<Rect> next;
        auto addRun = [&](unsigned begin, unsigned end) {
            auto same = std::find_if(open.begin(), open.end(),
                                     [&](const Rect& r) { return r.x == begin && r.w == end - begin; });
            if (same != open.end()) {
                ++same->h;
                next.push_back(*same);
                open.erase(same);
            } else {
                next.push_back({begin, row, end - begin, 1});
            }
        };
        if (coarse) {
            unsigned first = grid.columns, last = 0;
            for (unsigned column = 0; column < grid.columns; ++column)
                if (grid.at(column, row)) first = std::min(first, column), last = column;
            if (first < grid.columns) addRun(first, last + 1);
        } else {
            for (unsigned column = 0; column < grid.columns;) {
                if (!grid.at(column, row)) {
                    ++column;
                    continue;
                }
                const unsigned begin = column;
                while (column < grid.columns && grid.at(column, row))
                    ++column;
                addRun(begin, column);
            }
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

Rect toPixels(const Rect& tiles, unsigned width, unsigned height) {
    const unsigned x = tiles.x * TILE, y = tiles.y * TILE;
    return {x, y, std::min(width, (tiles.x + tiles.w) * TILE) - x,
            std::min(height, (tiles.y + tiles.h) * TILE) - y};
}

Rect boundingBox(const std::vector<Rect>& rects) {
    unsigned left = ~0u, top = ~0u, right = 0, bottom = 0;
    for (const Rect& r : rects) {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.w);
        bottom = std::max(bottom, r.y + r.h);
    }
    return {left, top, right - left, bottom - top};
}

uint64_t area(const Rect& r) {
    return uint64_t{r.w} * r.h;
}

// `r` (which holds at least one changed pixel) cut down to the box around its changed pixels.
Rect shrinkToChanges(const Frames& frames, Rect r) {
    unsigned top = r.y, bottom = r.y + r.h - 1;
    while (!frames.rowDiffers(top, r.x, r.w))
        ++top;
    while (!frames.rowDiffers(bottom, r.x, r.w))
        --bottom;
    // Each row only looks left of the leftmost change found so far and right of the rightmost one.
    unsigned left = r.x + r.w - 1, right = r.x;
    for (unsigned y = top; y <= bottom; ++y) {
        for (unsigned x = r.x; x < left; ++x)
            if (frames.pixelDiffers(x, y)) {
                left = x;
                break;
            }
        for (unsigned x = r.x + r.w - 1; x > right; --x)
            if (frames.pixelDiffers(x, y)) {
                right = x;
                break;
            }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

std::vector<Rect> changedRects(const uint16_t* before, const uint16_t* after, unsigned width,
                               unsigned height) {
    if (width == 0 || height == 0) return {};
    const Frames frames(before, after, width);
    const TileGrid grid = dirtyTiles(frames, width, height);
    std::vector<Rect> rects = tileRects(grid, false);
    if (rects.size() > MAX_RECTS) rects = tileRects(grid, true);
    if (rects.empty()) return {};
    for (Rect& r : rects)
        r = toPixels(r, width, height);

    if (rects.size() > MAX_RECTS) rects = {boundingBox(rects)};

    uint64_t covered = 0;
    for (const Rect& r : rects)
        covered += area(r);
    // When the rectangles fill most of the panel, the whole panel is the cheaper message; when they
    // fill most of the box around them, that box is.
    const Rect whole{0, 0, width, height}, box = boundingBox(rects);
    if (covered * 4 > area(whole) * 3)
        rects = {whole};
    else if (rects.size() > 1 && covered * 4 > area(box) * 3)
        rects = {box};
    for (Rect& r : rects)
        r = shrinkToChanges(frames, r);
    return rects;
}

} // namespace sim::web
