/*
 * Keeps a table of knobs tied to hot spots, draws them and turns a finger's drag into a value.
 * Setup checks everything, claims the hot spot, stores the record and draws it through
 * CircSetVarsAndDraw. A drag step is worked out in the extra record at the end of the table and
 * copied back only when the thumb has turned, so a rejected touch leaves the knob as it was.
 * ZQ_CircSlider_Init must run before the rest, because a zeroed table does not read as free.
 */
#include "circular_sliders.h"

#include <cmath>
#include <cstdint>

#include "clipped_bitmap.h"
#include "firmware/board/row_wait.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_sensing.h"
#include "firmware/touch/widget_links.h"
#include "knob_angles.h"

CircSlider circSliders[CIRC_SLIDER_COUNT + 1];
float prev_angle = 0;
float angleDif = 0;
float newRadTotal = 0;

namespace {

constexpr int SCRATCH = CIRC_SLIDER_COUNT;
// Farther from the screen than this a knob is never placed, so its sums stay in range.
constexpr int32_t POSITION_LIMIT = 0x7FFF;
// The finger grabs the thumb within its size divided by this of its centre.
constexpr double GRAB_DIVISOR = 1.75;

CircSlider freeRecord() {
    CircSlider k{};
    k.spot = NO_SPOT;
    return k;
}

bool inTurn(int32_t degrees) {
    return degrees >= 0 && degrees <= 360;
}
bool withinLimit(int32_t v) {
    return v >= -POSITION_LIMIT && v <= POSITION_LIMIT;
}

// Where a knob is drawn: the hot spot's top-left corner and the sizes of its two pictures.
struct KnobFrame {
    const ExtDirEntry* background;
    const ExtDirEntry* thumb;
    int32_t left, top, width, height, thumbWidth, thumbHeight;
    int32_t centreX() const { return left + width / 2; }
    int32_t centreY() const { return top + height / 2; }
};

// False when the hot spot has been freed or a picture is no longer in the image.
bool knobFrame(const CircSlider& k, KnobFrame& f) {
    if (!isSpotIndex(k.spot) || TouchHotSpots[k.spot].type == SPOT_FREE) return false;
    const HotSpot& spot = TouchHotSpots[k.spot];
    if (!withinLimit(spot.left) || !withinLimit(spot.top)) return false;
    f.background = ZQ_GetExtBitmap(static_cast<int>(k.background));
    f.thumb = ZQ_GetExtBitmap(static_cast<int>(k.thumb));
    if (!f.background || !f.thumb) return false;
    f.left = spot.left;
    f.top = spot.top;
    f.width = ZQ_BitmapWidth(f.background);
    f.height = ZQ_BitmapHeight(f.background);
    f.thumbWidth = ZQ_BitmapWidth(f.thumb);
    f.thumbHeight = ZQ_BitmapHeight(f.thumb);
    return true;
}

// A screen point inside the background (edges included) relative to its centre, y upwards.
bool screenToImage(const KnobFrame& f, int32_t x, int32_t y, int32_t& rx, int32_t& ry) {
    if (f.left < 0 || f.top < 0 || f.width == 0 || f.height == 0) return false;
    const int64_t px = x;
    const int64_t py = y;
    if (px < f.left || px > int64_t(f.left) + f.width || py < f.top || py > int64_t(f.top) + f.height)
        return false;
    rx = x - f.centreX();
    // Screen rows grow downwards, hence the swapped subtraction: with the centre on row 90, a
    // touch on row 60 gives ry = 30.
    ry = f.centreY() - y;
    return true;
}

// The thumb at `angle` on the drawing circle, in image and screen coordinates.
void placeThumb(CircSlider& k, const KnobFrame& f, float angle) {
    k.thumbAngle = angle;
    k.thumbRadius = static_cast<float>(k.drawRadius);
    toRectangular(k.thumbAngle, k.thumbRadius, k.thumbRelX, k.thumbRelY);
    k.thumbX = f.centreX() + k.thumbRelX;
    k.thumbY = f.centreY() - k.thumbRelY;
}

int thumbLeft(const CircSlider& k, const KnobFrame& f) {
    return static_cast<int>(k.thumbX - f.thumbWidth / 2);
}
int thumbTop(const CircSlider& k, const KnobFrame& f) {
    return static_cast<int>(k.thumbY - f.thumbHeight / 2);
}

void drawThumb(const CircSlider& k, const KnobFrame& f) {
    ZQ_DrawBitmap(f.thumb, thumbLeft(k, f), thumbTop(k, f));
}

// The background put back where the thumb was.
void restoreUnderThumb(const CircSlider& k, const KnobFrame& f) {
    const int x0 = thumbLeft(k, f);
    const int y0 = thumbTop(k, f);
    drawBitmapWithin(f.background, static_cast<int>(f.left), static_cast<int>(f.top), x0, y0,
                     x0 + static_cast<int>(f.thumbWidth) - 1, y0 + static_cast<int>(f.thumbHeight) - 1);
}

// Increasing values turn clockwise, so the travel is subtracted. Kind 1 reads radTotal, which the
// caller must have set first. Kind 2 works from the value itself and keeps only the fraction of a
// turn: with startDeg 90, perTurn 100 and value 125 the turns are 1.25, the fraction takes off 90
// degrees and the thumb points right, at 0.
float thumbAngleFor(const CircSlider& k, int32_t v) {
    if (k.kind == CIRC_KIND_ARC) return Deg2atan2(k.minAngle - knobDegrees(k.radTotal));
    const double turns = static_cast<double>(v) / k.perTurn;
    return Deg2atan2(k.startDeg - 360 * (turns - std::trunc(turns)));
}

// Tests a box around the thumb's centre, not its pixels: a thumb 35 wide is grabbed up to 20
// pixels to either side.
bool grabsThumb(const CircSlider& k, const KnobFrame& f, int32_t x, int32_t y) {
    const int64_t reachX = static_cast<int64_t>(f.thumbWidth / GRAB_DIVISOR);
    const int64_t reachY = static_cast<int64_t>(f.thumbHeight / GRAB_DIVISOR);
    const int64_t dx = int64_t(x) - k.thumbX;
    const int64_t dy = int64_t(y) - k.thumbY;
    return dx >= -reachX && dx <= reachX && dy >= -reachY && dy <= reachY;
}

// The travel after a turn of `turn` radians, held at the ends or wrapped across a kind 1 gap;
// the thumb is moved onto the end it stops at.
float limitTravel(CircSlider& k, const KnobFrame& f, float travel) {
    if (travel < 0) {
        if (k.kind != CIRC_KIND_ARC) return 0;
        // Take an arc of 270 degrees. A travel of -100 becomes 260, which lies on the arc, so the
        // knob jumps the gap to near its maximum; -30 becomes 330, which lies in the gap, so it
        // stops at the minimum.
        if (travel + KNOB_TWO_PI < k.arc) return static_cast<float>(travel + KNOB_TWO_PI);
        placeThumb(k, f, Deg2atan2(k.minAngle));
        return 0;
    }
    if (travel > k.arc) {
        if (k.kind != CIRC_KIND_ARC) return k.arc;
        // On the same arc a travel of 300 degrees is still in the gap and holds at the maximum,
        // while 365 has crossed it and becomes 5.
        if (travel - KNOB_TWO_PI > 0) return static_cast<float>(travel - KNOB_TWO_PI);
        placeThumb(k, f, Deg2atan2(k.maxAngle));
        return k.arc;
    }
    return travel;
}

int32_t valueAt(const CircSlider& k, float travel) {
    // Cuts to whole steps and clamps while still a double, so the cast cannot overflow. At 2.7
    // degrees per value a travel of 100 degrees is 37.04 steps, giving vmin + 37.
    const double steps = std::trunc(static_cast<double>(travel / k.radPerValue));
    const double v = static_cast<double>(k.vmin) + steps;
    if (v <= k.vmin) return k.vmin;
    if (v >= k.vmax) return k.vmax;
    return static_cast<int32_t>(v);
}

// A redefined knob keeps its slot, so a hot spot does not end up with two records.
int slotFor(int32_t index) {
    const int found = CircSliderFind(static_cast<int>(index));
    if (found >= 0) return found;
    for (int slot = 0; slot < CIRC_SLIDER_COUNT; ++slot)
        if (circSliders[slot].spot == NO_SPOT) return slot;
    return -1;
}

// The first failing test decides which message the host sees. A perTurn below 1 shares the
// startDeg result; it must be refused because arcOf and thumbAngleFor divide by it.
CircSetupResult checkNumbers(const CircSliderDefinition& d) {
    if (d.index < FIRST_PLAIN_SPOT || d.index > LAST_SPOT) return CircSetupResult::IndexOutOfRange;
    if (d.kind == CIRC_KIND_ARC) {
        if (!inTurn(d.minAngle) || !inTurn(d.maxAngle)) return CircSetupResult::AnglesOutOfRange;
    } else if (d.kind == CIRC_KIND_TURNS) {
        if (d.perTurn < 1 || !inTurn(d.startDeg)) return CircSetupResult::StartDegOutOfRange;
    } else {
        return CircSetupResult::KindInvalid;
    }
    // With max below min no start value passes, so the next test only has equal limits left to
    // catch. Together they keep the range above zero, which radPerValue is divided by.
    if (d.start < d.min || d.start > d.max) return CircSetupResult::StartValueOutOfRange;
    if (d.max == d.min) return CircSetupResult::EmptyRange;
    if (!withinLimit(d.x) || !withinLimit(d.y)) return CircSetupResult::PositionOutOfRange;
    if (d.drawRadius <= 0 || d.maxRange < 0) return CircSetupResult::RadiusInvalid;
    return CircSetupResult::Ok;
}

float arcOf(const CircSliderDefinition& d) {
    if (d.kind == CIRC_KIND_ARC) {
        // Clockwise from minAngle to maxAngle: a whole turn less the gap counter-clockwise
        // between them. Equal ends (or ends a turn apart) leave no gap.
        const int32_t gap = ((d.maxAngle - d.minAngle) % 360 + 360) % 360;
        return static_cast<float>(KNOB_TWO_PI - std::fabs(knobRadians(gap)));
    }
    // Widened first, as max minus min can exceed 32 bits. A range of 500 at 100 per turn gives
    // five turns.
    const double range = static_cast<double>(int64_t(d.max) - d.min);
    return static_cast<float>(range * KNOB_TWO_PI / d.perTurn);
}

// The operations touch handling drives a knob through.
int32_t valueOfSlot(int slot) {
    return slot >= 0 && slot < CIRC_SLIDER_COUNT ? circSliders[slot].value : 0;
}

} // namespace

void CircSliderInit() {
    for (int slot = 0; slot <= SCRATCH; ++slot)
        circSliders[slot] = freeRecord();
}

void CircSliderUnset(int slot) {
    if (slot >= 0 && slot < CIRC_SLIDER_COUNT) circSliders[slot] = freeRecord();
}

int CircSliderFind(int index) {
    // The range test also keeps -1, the free mark, from matching an empty slot.
    if (index < FIRST_PLAIN_SPOT || index > LAST_SPOT) return -1;
    for (int slot = 0; slot < CIRC_SLIDER_COUNT; ++slot)
        if (circSliders[slot].spot == index) return slot;
    return -1;
}

CircSetupResult CircSliderSetup(const CircSliderDefinition& d) {
    const CircSetupResult checked = checkNumbers(d);
    if (checked != CircSetupResult::Ok) return checked;
    const int slot = slotFor(d.index);
    if (slot < 0) return CircSetupResult::TableFull;
    const ExtDirEntry* background = ZQ_GetExtBitmap(static_cast<int>(d.background));
    if (!background) return CircSetupResult::BadBackground;
    const ExtDirEntry* thumb = ZQ_GetExtBitmap(static_cast<int>(d.thumb));
    if (!thumb) return CircSetupResult::BadThumb;
    const int32_t width = ZQ_BitmapWidth(background);
    const int32_t height = ZQ_BitmapHeight(background);
    // The thumb must stay inside the background, or restoreUnderThumb could not put back what it
    // covers. With a background of 200 pixels and a thumb of 40 the largest drawRadius is 80.
    if (d.drawRadius > width / 2 - ZQ_BitmapWidth(thumb) / 2 ||
        d.drawRadius > height / 2 - ZQ_BitmapHeight(thumb) / 2)
        return CircSetupResult::RadiusTooLarge;

    // The last refusal is above this line. The hot spot is cleared before the record is stored, so
    // a release of the old knob through the linked CircSliderUnset cannot wipe the new one.
    ZQ_Touch_HotSpot_Unset(static_cast<int>(d.index));
    HotSpot& spot = TouchHotSpots[d.index];
    spot.type = SPOT_PLAIN;
    spot.options |= OPT_NOTIFY;
    spot.left = d.x;
    spot.top = d.y;
    spot.right = d.x + width;
    spot.bottom = d.y + height;

    CircSlider k = freeRecord();
    k.spot = d.index;
    k.drawRadius = d.drawRadius;
    k.maxRange = d.maxRange;
    k.vmax = d.max;
    k.vmin = d.min;
    k.minAngle = d.minAngle;
    k.maxAngle = d.maxAngle;
    k.perTurn = d.perTurn;
    k.kind = d.kind;
    k.startDeg = d.startDeg;
    k.background = d.background;
    k.thumb = d.thumb;
    k.arc = arcOf(d);
    k.radPerValue =
        static_cast<float>(static_cast<double>(k.arc) / static_cast<double>(int64_t(d.max) - d.min));
    circSliders[slot] = k;
    CircSetVarsAndDraw(static_cast<int>(d.index), d.start);
    return CircSetupResult::Ok;
}

int CircSetVarsAndDraw(int index, int32_t v) {
    const int slot = CircSliderFind(index);
    if (slot < 0) return 0;
    CircSlider& k = circSliders[slot];
    KnobFrame f;
    if (v < k.vmin || v > k.vmax || !knobFrame(k, f)) return 0;
    k.value = v;
    // radTotal has to be set before thumbAngleFor, which reads it for kind 1. The whole background
    // is then redrawn, which also wipes the old thumb, so its former position is not needed.
    k.radTotal =
        static_cast<float>(static_cast<double>(int64_t(v) - k.vmin) * static_cast<double>(k.radPerValue));
    placeThumb(k, f, thumbAngleFor(k, v));
    ZQ_DrawBitmap(f.background, static_cast<int>(f.left), static_cast<int>(f.top));
    drawThumb(k, f);
    return 1;
}

// One drag step. The touch must grab the thumb, have a direction from the centre and lie within
// maxRange of the thumb; the thumb then goes to the finger's angle on its own circle. The turn
// since the last step is added to radTotal and the value is read from that sum, which is how kind
// 2 counts several turns. Each early return draws nothing.
int32_t CircSliderTouched(int slot, int32_t x, int32_t y) {
    if (slot < 0 || slot >= CIRC_SLIDER_COUNT || circSliders[slot].spot == NO_SPOT) return 0;
    CircSlider& k = circSliders[slot];
    KnobFrame f;
    if (!knobFrame(k, f) || !grabsThumb(k, f, x, y)) return k.value;
    prev_angle = k.thumbAngle;
    CircSlider& s = circSliders[SCRATCH];
    s = k;
    s.touchX = x;
    s.touchY = y;
    PolarPoint touch;
    if (!screenToImage(f, x, y, s.relX, s.relY) || !toPolar(s.relX, s.relY, touch) || touch.radius == 0)
        return k.value;
    s.touchAngle = touch.angle;
    s.touchRadius = touch.radius;
    const double dx = double(s.relX) - s.thumbRelX;
    const double dy = double(s.relY) - s.thumbRelY;
    if (std::sqrt(dx * dx + dy * dy) > s.maxRange) return k.value;
    placeThumb(s, f, s.touchAngle);

    // Clockwise is positive: going from 90 degrees to 80 adds 10 degrees of travel. Zero also
    // stands for a jump between opposite quadrants, which is ignored.
    angleDif = angleDiff(prev_angle, s.thumbAngle);
    if (angleDif == 0) return k.value;
    newRadTotal = s.radTotal + angleDif;
    s.radTotal = limitTravel(s, f, newRadTotal);
    s.value = valueAt(s, s.radTotal);

    wvr(static_cast<int>(k.thumbY + f.thumbHeight / 2));
    // The order matters: k still holds the old thumb position, which restoreUnderThumb needs, and
    // only then does the new record replace it for drawThumb.
    restoreUnderThumb(k, f);
    k = s;
    drawThumb(k, f);
    return k.value;
}

bool isXYinCircSlider(int32_t x, int32_t y) {
    for (int slot = 0; slot < CIRC_SLIDER_COUNT; ++slot) {
        const int32_t n = circSliders[slot].spot;
        if (!isSpotIndex(n) || TouchHotSpots[n].type == SPOT_FREE) continue;
        const HotSpot& spot = TouchHotSpots[n];
        if (x >= spot.left && x <= spot.right && y >= spot.top && y <= spot.bottom) return true;
    }
    return false;
}

bool circSliderValue(int n, int32_t& value) {
    const int slot = CircSliderFind(n);
    if (slot < 0) return false;
    value = circSliders[slot].value;
    return true;
}

void ZQ_CircSlider_Init() {
    CircSliderInit();
    // Clearing the screen frees the knobs too, so they have to be defined again afterwards.
    linkCircularSliders({CircSliderFind, CircSliderTouched, valueOfSlot, CircSliderUnset});
    linkScreenClearReset(CircSliderInit);
}
