// Linear sliders: a track picture with a thumb picture that follows the finger along one axis,
// its position mapped to a value. Each slider lives on a plain hot spot (128..255) that covers
// its track; freeing the spot frees the slider.
#pragma once

#include <cstdint>

#include "firmware/resources/ext_mem.h"
#include "firmware/widgets/chart_scale.h"

constexpr int SLIDER_COUNT = 8;
constexpr int32_t SLIDER_FREE = -1;

struct LinearSlider {
    int32_t spot;     // hot-spot index, SLIDER_FREE for a free slot
    ChartScale scale; // the thumb centre's travel and the value range
    int32_t offset;   // thumb across the track, from the track's left (vertical) or top edge
    int32_t lastPos;  // track coordinate of the thumb centre as drawn; -1 before the first draw
    int32_t background;
    int32_t thumb; // resource-image entries of the two pictures
    int32_t value;
    // The picture sizes the definition was checked with: a picture of another size (a new
    // image) is not drawn, so the slider never draws outside its track.
    int32_t backgroundWidth, backgroundHeight;
    int32_t thumbWidth, thumbHeight;
    // The two pictures as read out of the image for the last redraw, kept while the image stays
    // the one they were read from (its generation), so that a redraw need not look them up again.
    struct Pictures {
        ExtBitmapView track, thumb;
        bool hasTrack, hasThumb;
        unsigned generation;
    } pictures{};
    bool picturesRead = false;
};

extern LinearSlider sliders[SLIDER_COUNT];

// Frees every slot and links the sliders into touch handling and the screen clear.
void ZQ_Slider_Init();
// Defines slider `index` with its track at screen (x, y) and draws it with the thumb at vmin:
// 1, or 0 (with a message for every fault but a bad index).
int ZQ_Slider_Setup(int32_t index, int32_t background, int32_t x, int32_t y, int32_t thumb, int32_t offset,
                    int32_t horizontal, int32_t flip, int32_t repeat, int32_t max, int32_t min);
// Places the thumb for value v: 1, or 0 for no such slider or v outside vmin..vmax.
int ZQ_Slider_Value(int32_t index, int32_t v);
// The first slot on hot spot `index`, else -1.
int ZQ_Slider_Find(int index);
// Moves the thumb of `slot` to the touch at screen (x, y), redrawing what changed: the new
// value (0 for a free slot).
int32_t ZQ_Slider_Touched(int slot, int32_t x, int32_t y);
// Frees one slot; slots outside 0..7 are ignored.
void ZQ_Slider_Unset(int slot);

// Whether a screen point lies on the hot spot of any used slider, linear or circular.
bool isXYinSlider(int32_t x, int32_t y);
// The value of the linear slider on hot spot n, for the macros' slider reference.
bool linearSliderValue(int n, int32_t& value);
