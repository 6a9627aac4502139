// The widgets that touch handling drives sit above it: linear and circular sliders follow the
// finger on their hot spots and buttons are redrawn on press and release. Each links its
// operations in at start-up; until it has, touch handling sees no slider and no button on any
// spot, and a button kind draws nothing.
#pragma once

#include <cstdint>

#include "firmware/gui/gui.h"
#include "firmware/resources/ext_mem.h"

struct SliderOperations {
    int (*find)(int spot);                              // the slot on a hot spot, -1 for none
    int32_t (*touched)(int slot, int32_t x, int32_t y); // thumb moved and redrawn: the new value
    int32_t (*value)(int slot);                         // the value the slot holds
    void (*unset)(int slot);                            // frees the slot
};

// What a redraw of a button in one of its states shows.
struct ButtonFace {
    const ExtDirEntry* picture; // a bitmap of the resource image
    const char* label;
    int32_t labelX, labelY;
    const GUI_FONT* font;
    GUI_COLOR color;
    const GUI_BITMAP* builtInPicture; // drawn instead when there is no `picture`
};

struct ButtonOperations {
    uint8_t* (*state)(int spot);                            // the button's state byte, nullptr for none
    bool (*face)(int spot, uint8_t state, ButtonFace& out); // false: nothing to draw
};

void linkLinearSliders(const SliderOperations& operations);
void linkCircularSliders(const SliderOperations& operations);
void linkButtons(const ButtonOperations& operations);

// Slider kinds as touch handling asks for them.
enum class SliderKind : uint8_t { Linear, Circular };

struct SliderOnSpot {
    SliderKind kind;
    int slot; // -1: the spot carries no slider
};

// The linear slider on a spot, else the circular one, else none.
SliderOnSpot sliderOnSpot(int spot);
int32_t sliderValue(SliderOnSpot slider);
int32_t sliderTouched(SliderOnSpot slider, int32_t x, int32_t y);
// Frees the linear slider that uses a spot, if any.
void freeLinearSliderOn(int spot);

uint8_t* buttonState(int spot);
bool buttonFace(int spot, uint8_t state, ButtonFace& out);
