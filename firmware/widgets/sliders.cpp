#include "sliders.h"

#include "circular_sliders.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/board/row_wait.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/gui/gui.h"
#include "firmware/macros/macro_links.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/resources/image_format.h"
#include "firmware/serial/transmit.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_sensing.h"
#include "firmware/touch/widget_links.h"
#include "slider_reference.h"

LinearSlider sliders[SLIDER_COUNT];

namespace {

bool isSlot(int slot) {
    return slot >= 0 && slot < SLIDER_COUNT;
}

bool used(const LinearSlider& s) {
    return s.spot != SLIDER_FREE;
}

// A picture of the slider read out of the image, when it still has the size the definition was
// checked with (a new image may have put another picture under the number).
bool pictureView(int32_t n, int32_t width, int32_t height, ExtBitmapView& view) {
    return extBitmapView(ZQ_GetExtBitmap(static_cast<int>(n)), view) && view.xSize == width &&
           view.ySize == height;
}

struct Area {
    int32_t x0, y0, x1, y1; // inclusive
};

// The track picture at (left, top) redrawn only inside `area`, as the full draw would have put it.
void restoreTrack(const ExtBitmapView& track, int32_t left, int32_t top, Area area) {
    if (area.x0 > area.x1 || area.y0 > area.y1) return;
    const int l = static_cast<int>(left), t = static_cast<int>(top);
    const int x0 = static_cast<int>(area.x0), y0 = static_cast<int>(area.y0);
    const int x1 = static_cast<int>(area.x1), y1 = static_cast<int>(area.y1);
    switch (track.type) {
    case image_format::RECORD_BITMAP:
        drawBitmapViewCutOff(track, x0, y0, x0 - l, y0 - t, x1 - l + 1, y1 - t + 1);
        break;
    case image_format::RECORD_TRANSPARENT_BITMAP:
        drawBitmapViewTrClipAbs(track, l, t, x0, y0, x1, y1, track.key);
        break;
    default: {
        // The run-length form is decoded whole; the library's clip keeps it to the area.
        const GUI_RECT old = GUI_GetClipRect();
        const GUI_RECT clip{old.x0 > x0 ? old.x0 : x0, old.y0 > y0 ? old.y0 : y0, old.x1 < x1 ? old.x1 : x1,
                            old.y1 < y1 ? old.y1 : y1};
        GUI_SetClipRect(&clip);
        drawBitmapView(track, l, t);
        GUI_SetClipRect(&old);
        break;
    }
    }
}

// Along the track (a) and across it (c): the thumb's extent on each axis.
struct Axes {
    int32_t thumbAlong, thumbAcross;
};

Axes axesOf(const LinearSlider& s) {
    return s.scale.horizontal ? Axes{s.thumbWidth, s.thumbHeight} : Axes{s.thumbHeight, s.thumbWidth};
}

// The screen rectangle of a thumb whose leading edge lies at `along`.
Area thumbArea(const LinearSlider& s, const HotSpot& spot, int32_t along) {
    const Axes a = axesOf(s);
    if (s.scale.horizontal) {
        const int32_t top = spot.top + s.offset;
        return {along, top, along + a.thumbAlong - 1, top + a.thumbAcross - 1};
    }
    const int32_t left = spot.left + s.offset;
    return {left, along, left + a.thumbAcross - 1, along + a.thumbAlong - 1};
}

// The part of the old thumb that the new one does not cover: the two share their place across
// the track, so it is one strip along it.
Area uncovered(const LinearSlider& s, Area old, int32_t oldAlong, int32_t newAlong) {
    const int32_t length = axesOf(s).thumbAlong;
    int32_t from = oldAlong, to = oldAlong + length - 1;
    if (newAlong > oldAlong) {
        if (newAlong <= to) to = newAlong - 1;
    } else if (newAlong + length > from) {
        from = newAlong + length;
    }
    if (s.scale.horizontal) return {from, old.y0, to, old.y1};
    return {old.x0, from, old.x1, to};
}

// The slider's two pictures, looked up again only when the image has changed since.
const LinearSlider::Pictures& picturesOf(LinearSlider& s) {
    LinearSlider::Pictures& p = s.pictures;
    const unsigned generation = extFixupGeneration();
    if (s.picturesRead && p.generation == generation) return p;
    p.hasTrack = pictureView(s.background, s.backgroundWidth, s.backgroundHeight, p.track);
    p.hasThumb = pictureView(s.thumb, s.thumbWidth, s.thumbHeight, p.thumb);
    p.generation = generation;
    s.picturesRead = true;
    return p;
}

// Moves the drawn thumb from lastPos to p (both thumb centres on the track).
void redrawThumb(LinearSlider& s, int32_t p, int32_t half) {
    const HotSpot& spot = TouchHotSpots[s.spot];
    const LinearSlider::Pictures& pictures = picturesOf(s);
    const ExtBitmapView &track = pictures.track, &thumb = pictures.thumb;
    const bool hasTrack = pictures.hasTrack, hasThumb = pictures.hasThumb;
    if (s.lastPos >= 0) {
        const int32_t row = s.scale.horizontal ? spot.top + s.offset + s.thumbHeight / 2 : s.lastPos;
        wvr(static_cast<int>(row));
        const Area old = thumbArea(s, spot, s.lastPos - half);
        // A thumb with see-through pixels shows what lies under it, so the whole old place goes
        // back; an opaque one covers its new place itself.
        const bool opaque = hasThumb && thumb.type != image_format::RECORD_TRANSPARENT_BITMAP;
        if (hasTrack)
            restoreTrack(track, spot.left, spot.top,
                         opaque ? uncovered(s, old, s.lastPos - half, p - half) : old);
    }
    if (!hasThumb) return;
    const Area now = thumbArea(s, spot, p - half);
    drawBitmapView(thumb, static_cast<int>(now.x0), static_cast<int>(now.y0));
}

bool fail(const char* message) {
    txString(message);
    return false;
}

int32_t heldValue(int slot) {
    return isSlot(slot) && used(sliders[slot]) ? sliders[slot].value : 0;
}

void freeAll() {
    for (LinearSlider& s : sliders)
        s.spot = SLIDER_FREE;
}

} // namespace

void ZQ_Slider_Init() {
    freeAll();
    static constexpr SliderOperations operations{ZQ_Slider_Find, ZQ_Slider_Touched, heldValue,
                                                 ZQ_Slider_Unset};
    linkLinearSliders(operations);
    linkScreenClearReset(freeAll);
    linkSliderHitTest(isXYinSlider);
    linkSliderValueText(sliderReferenceText);
}

void ZQ_Slider_Unset(int slot) {
    if (isSlot(slot)) sliders[slot].spot = SLIDER_FREE;
}

int ZQ_Slider_Find(int index) {
    if (index < 0 || index > LAST_SPOT) return -1; // -1 would find a free slot
    for (int slot = 0; slot < SLIDER_COUNT; ++slot)
        if (sliders[slot].spot == index) return slot;
    return -1;
}

int ZQ_Slider_Setup(int32_t index, int32_t background, int32_t x, int32_t y, int32_t thumb, int32_t offset,
                    int32_t horizontal, int32_t flip, int32_t repeat, int32_t max, int32_t min) {
    if (index < FIRST_PLAIN_SPOT || index > LAST_SPOT) return 0;
    int slot = -1;
    for (int i = 0; i < SLIDER_COUNT && slot < 0; ++i)
        if (!used(sliders[i]) || sliders[i].spot == index) slot = i;
    if (slot < 0) return fail("max sliders\r");
    if (offset < 0) return fail("offset must be >= 0\r");
    const ExtDirEntry* track = ZQ_GetExtBitmap(static_cast<int>(background));
    if (!track) return fail("bad background bitmap\r");
    const int32_t width = ZQ_BitmapWidth(track), height = ZQ_BitmapHeight(track);
    if (x < 0 || y < 0 || int64_t{x} + width > LCD_WIDTH || int64_t{y} + height > LCD_HEIGHT)
        return fail("bad background bitmap size or location\r");
    const ExtDirEntry* knob = ZQ_GetExtBitmap(static_cast<int>(thumb));
    if (!knob) return fail("bad slider bitmap\r");
    const int32_t thumbWidth = ZQ_BitmapWidth(knob), thumbHeight = ZQ_BitmapHeight(knob);
    if (horizontal != 0 && horizontal != 1) return fail("Err: horizontal must be 0 or 1\r");
    const bool fits = horizontal ? thumbWidth < width && int64_t{offset} + thumbHeight <= height
                                 : thumbHeight < height && int64_t{offset} + thumbWidth <= width;
    if (!fits) return fail("bad slider size or offset\r");
    ChartScale scale{};
    const int32_t right = x + width - 1, bottom = y + height - 1;
    ZQ_Chart_Common(scale, x + thumbWidth / 2, y + thumbHeight / 2, right - thumbWidth / 2,
                    bottom - thumbHeight / 2, horizontal, flip, max, min, 0);

    ZQ_Touch_HotSpot_Unset(static_cast<int>(index));
    HotSpot& spot = TouchHotSpots[index];
    spot.type = SPOT_PLAIN;
    spot.left = x;
    spot.top = y;
    spot.right = right;
    spot.bottom = bottom;
    spot.options |= OPT_NOTIFY;
    if (repeat) spot.status |= STATUS_TYPEMATIC;

    LinearSlider& s = sliders[slot];
    s = LinearSlider{index,      scale, offset, -1,         background, thumb,
                     scale.vmin, width, height, thumbWidth, thumbHeight};
    ZQ_DrawBitmap(track, static_cast<int>(x), static_cast<int>(y));
    const bool flipped = scaleFlipped(scale);
    const int32_t startX = horizontal && flipped ? scale.sx1 : scale.sx0;
    const int32_t startY = !horizontal && flipped ? scale.sy1 : scale.sy0;
    ZQ_Slider_Touched(slot, startX, startY);
    return 1;
}

int32_t ZQ_Slider_Touched(int slot, int32_t x, int32_t y) {
    if (!isSlot(slot) || !used(sliders[slot])) return 0;
    LinearSlider& s = sliders[slot];
    const int32_t touch = s.scale.horizontal ? x : y;
    int32_t p = s.lastPos;
    if (touch != s.lastPos) {
        const int32_t start = s.scale.horizontal ? s.scale.sx0 : s.scale.sy0;
        const int32_t end = s.scale.horizontal ? s.scale.sx1 : s.scale.sy1;
        p = touch < start ? start : touch > end ? end : touch;
        const int32_t half = ((s.scale.horizontal ? s.thumbWidth : s.thumbHeight) - 1) / 2;
        if (p - half < 0) return s.value;
        if (p != s.lastPos) redrawThumb(s, p, half);
    }
    s.value = ZQ_Chart_pixel_to_value(s.scale, p);
    s.lastPos = p;
    return s.value;
}

int ZQ_Slider_Value(int32_t index, int32_t v) {
    const int slot = ZQ_Slider_Find(index);
    if (slot < 0) return 0;
    LinearSlider& s = sliders[slot];
    const int32_t d = ZQ_Chart_value_to_pixel(s.scale, v);
    if (d < 0) return 0;
    s.value = v;
    const bool flipped = scaleFlipped(s.scale);
    int32_t x = s.scale.sx0, y = s.scale.sy0;
    if (s.scale.horizontal)
        x = flipped ? s.scale.sx1 - d : s.scale.sx0 + d;
    else
        y = flipped ? s.scale.sy1 - d : s.scale.sy0 + d;
    ZQ_Slider_Touched(slot, x, y);
    return 1;
}

bool isXYinSlider(int32_t x, int32_t y) {
    for (const LinearSlider& s : sliders) {
        if (!used(s)) continue;
        const HotSpot& spot = TouchHotSpots[s.spot];
        if (x >= spot.left && x <= spot.right && y >= spot.top && y <= spot.bottom) return true;
    }
    return isXYinCircSlider(x, y);
}

bool linearSliderValue(int n, int32_t& value) {
    const int slot = ZQ_Slider_Find(n);
    if (slot < 0) return false;
    value = sliders[slot].value;
    return true;
}
