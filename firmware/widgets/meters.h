// Needle meters: a background picture from the resource image with a filled polygon needle that
// turns about a pivot in proportion to a value, and an optional coloured arc band under it. The
// needle is moved by repainting the background inside the box the old needle covered, so every
// drawing of a meter stays inside its background's rectangle.
#pragma once

#include <cstdint>

#include "firmware/gui/gui.h"

constexpr int METER_COUNT = 8;
constexpr int METER_MIN_POINTS = 3;
constexpr int METER_MAX_POINTS = 10;
// Radians per degree the meters turn their needles by (3.1415 / 180).
constexpr float METER_ANGLE_FACTOR = 0.01745277777777778f;
// The band colour of a meter without band.
constexpr uint32_t METER_NO_BAND = 0xFFFFFFFFu;

// Inclusive box; an empty one (x0 > x1) covers nothing.
struct MeterBox {
    int32_t x0, y0, x1, y1;
};

struct Meter {
    int32_t meterX, meterY; // the background's top-left on the screen
    int32_t meterBitmap;    // resource-image entry of the background; -1: the meter is free
    int16_t pivotX, pivotY;
    GUI_POINT needle[METER_MAX_POINTS]; // relative to the pivot, turned to refValue
    uint8_t needlePoints;
    GUI_COLOR needleColor;
    int32_t refValue;  // the value `needle` was turned to
    int32_t lastValue; // the value shown
    int32_t angleMin, angleMax;
    int32_t meterMin, meterMax;
    MeterBox lastBox; // the box that held the needle when last drawn
    bool needleShown; // false until a needle has been drawn (a definition can stop before)
    int32_t bandFrom, bandTo;
    uint32_t bandAngle1, bandAngle2; // in the arc routine's degrees
    int32_t bandRadius, bandPen;
    uint32_t bandColor, bandColor2; // library colours; bandColor2 is kept but not drawn
    bool bandShown;
};

extern Meter meters[METER_COUNT];
// Non-zero: angle arguments a are taken as 360 - a.
extern uint8_t angleSense;

// What a definition asks for, its numbers as given (the position already offset by the origin).
struct MeterDefinition {
    int32_t index, bitmap;
    int32_t x, y;
    int32_t min, max, initial;
    int32_t angle1, angle2;
    int32_t pivotDx, pivotDy;
    int points;
    GUI_POINT needle[METER_MAX_POINTS];
    bool band;
    int32_t bandFrom, bandTo, bandRadius, bandPen;
    GUI_COLOR bandColor, bandColor2;
};

enum class MeterDefined { Done, BadIndex, BadBitmap, BadInitial, BadPen, BadPoints };

// Defines meter definition.index and draws it. Anything but Done and BadPen leaves the table as it
// was; BadPen keeps the meter, its background drawn, without band and without needle.
MeterDefined meterDefine(const MeterDefinition& definition);
// Moves meter n's needle to v; false for a bad index, a value outside the range or a background
// that no longer resolves.
bool meterValue(int n, int32_t v);
// The drawing of meterValue alone: no wait for the panel's scan, and drawn even when v is shown.
bool meterMoveNeedle(int n, int32_t v);

// The degrees the needle turns over the whole range: (angleMin - angleMax + 360) rem 360, 360
// for 0.
int64_t meterSpan(int32_t angleMin, int32_t angleMax);
// The box of the points moved by the pivot; (1023, 1023, 0, 0) widened by the points.
MeterBox meterNeedleBox(const GUI_POINT* points, int count, int32_t pivotX, int32_t pivotY);

// Frees every meter and links that reset into the screen clear.
void ZQ_Meter_Init();
