/*
 * Keeps three tables of function pointers that the link functions fill, and forwards touch
 * handling's calls through them. A slider is first looked up by its hot spot, which gives a kind
 * and a slot; that pair then selects the table for reading or moving it. Each pointer is tested
 * before the call, so an operation that is not linked yields 0, -1, nullptr or false, or does
 * nothing.
 */
#include "widget_links.h"

namespace {
SliderOperations linearSliders{};
SliderOperations circularSliders{};
ButtonOperations buttons{};

int slotOn(const SliderOperations& sliders, int spot) {
    return sliders.find ? sliders.find(spot) : -1;
}

const SliderOperations& operationsOf(SliderKind kind) {
    return kind == SliderKind::Linear ? linearSliders : circularSliders;
}
} // namespace

void linkLinearSliders(const SliderOperations& operations) {
    linearSliders = operations;
}
void linkCircularSliders(const SliderOperations& operations) {
    circularSliders = operations;
}
void linkButtons(const ButtonOperations& operations) {
    buttons = operations;
}

SliderOnSpot sliderOnSpot(int spot) {
    const int linear = slotOn(linearSliders, spot);
    if (linear >= 0) return {SliderKind::Linear, linear};
    // The slot may be -1 here while the kind still says Circular, so the slot alone tells whether
    // there is a slider.
    return {SliderKind::Circular, slotOn(circularSliders, spot)};
}

int32_t sliderValue(SliderOnSpot slider) {
    const SliderOperations& sliders = operationsOf(slider.kind);
    return slider.slot >= 0 && sliders.value ? sliders.value(slider.slot) : 0;
}

int32_t sliderTouched(SliderOnSpot slider, int32_t x, int32_t y) {
    const SliderOperations& sliders = operationsOf(slider.kind);
    return slider.slot >= 0 && sliders.touched ? sliders.touched(slider.slot, x, y) : 0;
}

void freeLinearSliderOn(int spot) {
    const int slot = slotOn(linearSliders, spot);
    if (slot >= 0 && linearSliders.unset) linearSliders.unset(slot);
}

uint8_t* buttonState(int spot) {
    return buttons.state ? buttons.state(spot) : nullptr;
}

bool buttonFace(int spot, uint8_t state, ButtonFace& out) {
    return buttons.face && buttons.face(spot, state, out);
}
