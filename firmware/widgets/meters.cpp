#include "meters.h"

#include <cstdint>

#include "clipped_bitmap.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/board/row_wait.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/resources/ext_mem.h"

Meter meters[METER_COUNT];
uint8_t angleSense = 1;

namespace {

constexpr double ANGLE_FACTOR = 0.01745277777777778;
constexpr int32_t BOX_START_MIN = 1023;
constexpr int32_t BOX_START_MAX = 0;

int32_t saturate32(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
int16_t saturate16(int64_t v) {
    return v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : static_cast<int16_t>(v);
}
int32_t larger(int32_t a, int32_t b) {
    return a > b ? a : b;
}
int32_t smaller(int32_t a, int32_t b) {
    return a < b ? a : b;
}

GUI_RECT intersect(const GUI_RECT& a, const GUI_RECT& b) {
    return GUI_RECT{larger(a.x0, b.x0), larger(a.y0, b.y0), smaller(a.x1, b.x1), smaller(a.y1, b.y1)};
}

// The background's rectangle, cut to the screen: nothing a meter draws leaves it.
GUI_RECT backgroundRect(const Meter& m, const ExtDirEntry* entry) {
    const GUI_RECT screen{0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1};
    const GUI_RECT picture{m.meterX, m.meterY, saturate32(int64_t{m.meterX} + ZQ_BitmapWidth(entry) - 1),
                           saturate32(int64_t{m.meterY} + ZQ_BitmapHeight(entry) - 1)};
    return intersect(screen, picture);
}

// Where v lies in the range, 0 at the minimum and 1 at the maximum; 0 throughout an empty range.
float rangeFraction(const Meter& m, int32_t v) {
    const int64_t range = int64_t{m.meterMax} - m.meterMin;
    if (range == 0) return 0.0f;
    return static_cast<float>(int64_t{v} - m.meterMin) / static_cast<float>(range);
}

// The needle's rotation at v, in degrees.
float angleAt(const Meter& m, int32_t v) {
    const float span = static_cast<float>(meterSpan(m.angleMin, m.angleMax));
    return static_cast<float>(m.angleMin) - rangeFraction(m, v) * span;
}

// A meter angle in the arc routine's degrees, 0..359: the needle at rotation 0 points down.
uint32_t arcDegrees(int64_t meterDegrees) {
    return static_cast<uint32_t>((((meterDegrees + 270) % 360) + 360) % 360);
}

void drawBand(const Meter& m) {
    const int64_t start = m.bandAngle1 < m.bandAngle2 ? int64_t{m.bandAngle2} - 360 : int64_t{m.bandAngle2};
    GL_DrawArc(m.pivotX, m.pivotY, m.bandRadius, 0, static_cast<int>(start), static_cast<int>(m.bandAngle1));
}

void setPenForBand(const Meter& m) {
    GUI_SetPenSize(static_cast<uint16_t>(m.bandPen & 0xFF));
    GUI_SetColor(m.bandColor);
}

// Fills the needle, already turned, in the current colour, inside `within` and the clip.
void fillNeedle(const Meter& m, const GUI_POINT* points, const GUI_RECT& within) {
    const GUI_RECT clip = GUI_GetClipRect();
    const GUI_RECT inside = intersect(clip, within);
    GUI_SetClipRect(&inside);
    GUI_FillPolygon(points, m.needlePoints, m.pivotX, m.pivotY);
    GUI_SetClipRect(&clip);
}

// Paints the background again over `box` (inside the picture, `background`), and the band where
// it crosses it.
void repaint(const Meter& m, const ExtDirEntry* entry, const GUI_RECT& background, const MeterBox& box) {
    const GUI_RECT area = intersect(background, GUI_RECT{box.x0, box.y0, box.x1, box.y1});
    if (area.x0 > area.x1 || area.y0 > area.y1) return;
    drawBitmapWithin(entry, m.meterX, m.meterY, area.x0, area.y0, area.x1, area.y1);
    if (!m.bandShown) return;
    const GUI_RECT clip = GUI_SetClipRect(&area);
    const uint16_t pen = GUI_GetPenSize();
    const GUI_COLOR color = GUI_GetColor();
    setPenForBand(m);
    drawBand(m);
    GUI_SetPenSize(pen);
    GUI_SetColor(color);
    GUI_SetClipRect(&clip);
}

void freeMeters() {
    for (Meter& m : meters) {
        m = Meter{};
        m.meterBitmap = -1;
        m.bandColor = METER_NO_BAND;
    }
}

} // namespace

int64_t meterSpan(int32_t angleMin, int32_t angleMax) {
    const int64_t span = (int64_t{angleMin} - angleMax + 360) % 360;
    return span == 0 ? 360 : span;
}

MeterBox meterNeedleBox(const GUI_POINT* points, int count, int32_t pivotX, int32_t pivotY) {
    MeterBox box{BOX_START_MIN, BOX_START_MIN, BOX_START_MAX, BOX_START_MAX};
    for (int i = 0; i < count; ++i) {
        const int32_t x = saturate32(int64_t{points[i].x} + pivotX);
        const int32_t y = saturate32(int64_t{points[i].y} + pivotY);
        box = MeterBox{smaller(box.x0, x), smaller(box.y0, y), larger(box.x1, x), larger(box.y1, y)};
    }
    return box;
}

MeterDefined meterDefine(const MeterDefinition& definition) {
    if (definition.index < 0 || definition.index >= METER_COUNT) return MeterDefined::BadIndex;
    if (definition.points < METER_MIN_POINTS || definition.points > METER_MAX_POINTS)
        return MeterDefined::BadPoints;
    const ExtDirEntry* entry = ZQ_GetExtBitmap(definition.bitmap);
    if (!entry) return MeterDefined::BadBitmap;
    if (definition.initial < definition.min || definition.initial > definition.max)
        return MeterDefined::BadInitial;

    Meter& m = meters[definition.index];
    m = Meter{};
    m.meterX = definition.x;
    m.meterY = definition.y;
    m.meterBitmap = definition.bitmap;
    m.needleColor = GUI_GetColor();
    m.angleMin = angleSense ? saturate32(360 - int64_t{definition.angle1}) : definition.angle1;
    m.angleMax = angleSense ? saturate32(360 - int64_t{definition.angle2}) : definition.angle2;
    m.meterMin = definition.min;
    m.meterMax = definition.max;
    m.refValue = definition.initial;
    m.lastValue = definition.initial;
    m.bandColor = METER_NO_BAND;
    if (definition.band) {
        m.bandFrom = definition.bandFrom;
        m.bandTo = definition.bandTo;
        m.bandRadius = definition.bandRadius;
        m.bandPen = definition.bandPen;
        m.bandColor = definition.bandColor;
        m.bandColor2 = definition.bandColor2;
    }
    m.pivotX = saturate16(int64_t{definition.x} + definition.pivotDx);
    m.pivotY = saturate16(int64_t{definition.y} + definition.pivotDy);
    m.needlePoints = static_cast<uint8_t>(definition.points);
    for (int i = 0; i < definition.points; ++i)
        m.needle[i] = GUI_POINT{saturate16(definition.needle[i].x), saturate16(definition.needle[i].y)};
    // The stored needle stands for refValue whether or not it gets drawn below.
    GUI_RotatePolygon(m.needle, m.needle, m.needlePoints,
                      angleAt(m, definition.initial) * METER_ANGLE_FACTOR);
    m.lastBox = meterNeedleBox(nullptr, 0, 0, 0);

    ZQ_DrawBitmap(entry, m.meterX, m.meterY);
    const GUI_RECT within = backgroundRect(m, entry);
    if (definition.band) {
        const auto pen = static_cast<uint32_t>(m.bandPen);
        if (pen == 0 || pen > static_cast<uint32_t>(LCD_GetXSize()) ||
            pen > static_cast<uint32_t>(LCD_GetYSize()))
            return MeterDefined::BadPen;
        m.bandAngle1 = arcDegrees(static_cast<int64_t>(angleAt(m, m.bandFrom)));
        m.bandAngle2 = arcDegrees(static_cast<int64_t>(angleAt(m, m.bandTo)));
        const GUI_COLOR color = GUI_GetColor();
        const GUI_RECT clip = GUI_GetClipRect();
        const GUI_RECT inside = intersect(clip, within);
        GUI_SetClipRect(&inside);
        setPenForBand(m);
        drawBand(m);
        GUI_SetClipRect(&clip);
        GUI_SetColor(color);
        m.bandShown = true;
    }
    fillNeedle(m, m.needle, within);
    m.lastBox = meterNeedleBox(m.needle, m.needlePoints, m.pivotX, m.pivotY);
    m.needleShown = true;
    return MeterDefined::Done;
}

namespace {

// Meter n's background when v may be shown on it, else nullptr.
const ExtDirEntry* movable(int n, int32_t v) {
    if (n < 0 || n >= METER_COUNT) return nullptr;
    const Meter& m = meters[n];
    if (v < m.meterMin || v > m.meterMax) return nullptr;
    return ZQ_GetExtBitmap(m.meterBitmap);
}

// Erases the needle and fills it turned to v.
void moveNeedle(Meter& m, const ExtDirEntry* entry, int32_t v) {
    const int64_t range = int64_t{m.meterMax} - m.meterMin;
    const double turn = range == 0 ? 0.0
                                   : static_cast<double>(meterSpan(m.angleMin, m.angleMax)) /
                                         static_cast<double>(range) *
                                         static_cast<double>(int64_t{m.refValue} - v) * ANGLE_FACTOR;
    GUI_POINT turned[METER_MAX_POINTS];
    GUI_RotatePolygon(turned, m.needle, m.needlePoints, static_cast<float>(turn));

    const GUI_COLOR color = GUI_SetColor(m.needleColor);
    const GUI_RECT background = backgroundRect(m, entry);
    repaint(m, entry, background, m.lastBox);
    fillNeedle(m, turned, background);
    GUI_SetColor(color);
    m.lastBox = meterNeedleBox(turned, m.needlePoints, m.pivotX, m.pivotY);
    m.lastValue = v;
    m.needleShown = true;
}

} // namespace

bool meterValue(int n, int32_t v) {
    const ExtDirEntry* entry = movable(n, v);
    if (!entry) return false;
    Meter& m = meters[n];
    if (v == m.lastValue && m.needleShown) return true;
    wvr(saturate32(int64_t{m.lastBox.y0} + 40)); // the old needle's top, a little ahead of the scan
    moveNeedle(m, entry, v);
    return true;
}

bool meterMoveNeedle(int n, int32_t v) {
    const ExtDirEntry* entry = movable(n, v);
    if (!entry) return false;
    moveNeedle(meters[n], entry, v);
    return true;
}

void ZQ_Meter_Init() {
    freeMeters();
    linkScreenClearReset(freeMeters);
}
