// Circular sliders (knobs): a background picture with a thumb picture that moves on a circle
// around the background's centre as the finger turns it. Kind 1 covers an arc between two end
// angles and can wrap across the gap between them; kind 2 turns many times, a fixed value change
// per turn, and stops at both ends. Each knob lives on a plain hot spot 128..255 that covers its
// background; increasing values move the thumb clockwise.
#pragma once

#include <cstdint>

constexpr int CIRC_SLIDER_COUNT = 8;
constexpr int32_t CIRC_KIND_ARC = 1;
constexpr int32_t CIRC_KIND_TURNS = 2;

struct CircSlider {
    int32_t spot; // -1: free
    int32_t drawRadius;
    int32_t maxRange; // farthest the finger may be from the thumb centre
    int32_t vmax, vmin;
    int32_t minAngle, maxAngle; // kind 1, degrees
    int32_t perTurn;            // kind 2
    int32_t kind;
    int32_t startDeg;   // kind 2: the thumb's angle at value 0
    int32_t background; // bitmap numbers, looked up on use
    int32_t thumb;
    float arc; // radians covered by the whole range
    float radPerValue;
    int32_t value;
    float radTotal; // radians travelled from the vmin end
    int32_t touchX, touchY;
    int32_t thumbX, thumbY; // screen centre of the drawn thumb
    int32_t relX, relY;     // the touch from the background centre, y upwards
    float touchAngle, touchRadius;
    int32_t thumbRelX, thumbRelY;
    float thumbAngle, thumbRadius;
};

// Eight knobs and the scratch record a drag step works on.
extern CircSlider circSliders[CIRC_SLIDER_COUNT + 1];
// The last drag step's working values, kept for diagnostics.
extern float prev_angle;
extern float angleDif;
extern float newRadTotal;

// The fifteen numbers of a definition; x and y already on the screen.
struct CircSliderDefinition {
    int32_t index, background, x, y, thumb, kind, max, min, start, perTurn, maxAngle, minAngle, startDeg,
        drawRadius, maxRange;
};

enum class CircSetupResult {
    Ok,
    IndexOutOfRange,
    AnglesOutOfRange,
    StartDegOutOfRange,
    KindInvalid,
    StartValueOutOfRange,
    EmptyRange, // max equal to min
    PositionOutOfRange,
    RadiusInvalid,
    TableFull,
    BadBackground,
    BadThumb,
    RadiusTooLarge,
};

// Every knob free: start-up and the screen clear.
void CircSliderInit();
// Frees one record and zeroes its geometry; slots outside 0..7 are ignored.
void CircSliderUnset(int slot);
// The slot of the knob on hot spot `index`, or -1.
int CircSliderFind(int index);
// Defines (or redefines) the knob, takes over its hot spot and draws it at the start value. A
// failure changes nothing.
CircSetupResult CircSliderSetup(const CircSliderDefinition& definition);
// A touch at (x, y) on the knob in `slot`: the thumb follows when the finger is on it. Returns
// the value afterwards (0 for a free slot).
int32_t CircSliderTouched(int slot, int32_t x, int32_t y);
// Sets the value of the knob on hot spot `index` and redraws it whole: 1, or 0 for no knob, a
// value outside its range or a knob whose hot spot has been freed.
int CircSetVarsAndDraw(int index, int32_t v);

// Whether (x, y) lies in the hot-spot rectangle of a knob.
bool isXYinCircSlider(int32_t x, int32_t y);
// The value of the knob on hot spot n; false when there is none.
bool circSliderValue(int n, int32_t& value);

// Start-up: every knob free, the knobs linked to touch handling and to the screen clear.
void ZQ_CircSlider_Init();
