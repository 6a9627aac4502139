/*
 * Turns the polled touch position into hot spot events and carries them out. handle_touch compares
 * the spot under the finger with `previousSpot` and passes on to changedSpot or heldSpot, which
 * call updateSpot; that draws the spot and leads to the reports and macros. Between polls the
 * state lives in `previousSpot`, the STATUS_PRESSED bit of each spot, `waitForRelease` and
 * `typematicTimer`. ZQ_HotSpot_Init has to run first, because it frees the spots and links the
 * poll for the macros.
 */
#include "touch_events.h"

#include <cstdio>

#include "firmware/board/beeper.h"
#include "firmware/board/row_wait.h"
#include "firmware/board/timer.h"
#include "firmware/common/settings_record.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/gui/gui.h"
#include "firmware/macros/macro_arguments.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/macros/macro_links.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_reports.h"
#include "firmware/touch/touch_sensing.h"
#include "firmware/touch/widget_links.h"

int32_t previousSpot = NO_SPOT;
int32_t currentSpot = NO_SPOT;
int32_t waitForRelease = 0;
int32_t lastHotAX = 0;
int32_t lastHotAY = 0;
int32_t lastHotRX = 0;
int32_t lastHotRY = 0;

namespace {

constexpr uint32_t TIMER_UNITS_MS = 10; // the auto-repeat settings count tens of milliseconds
constexpr int32_t CROSS_ARM = 5;

bool has(const HotSpot& spot, uint8_t option) {
    return (spot.options & option) != 0;
}

void startMacro(uint8_t macro, int n, bool press) {
    // Macro number 0 means that the spot has no macro for this event.
    if (macro) scheduleMacro(macro, getMacroArgs(static_cast<unsigned>(n), press));
}

// A touch event never changes the host's drawing state: what it draws with is put back after.
class KeptGraphicsState {
  public:
    // GUI_SetDrawMode returns the mode it replaces, so this one call both saves the host's mode
    // and starts the event in normal mode.
    KeptGraphicsState()
        : drawMode_(GUI_SetDrawMode(GUI_DRAWMODE_NORMAL)), x_(GUI_GetDispPosX()), y_(GUI_GetDispPosY()),
          color_(GUI_GetColor()), textMode_(GUI_GetTextMode()), textAlign_(GUI_GetTextAlign()),
          font_(GUI_GetFont()) {}
    ~KeptGraphicsState() {
        GUI_SetDrawMode(drawMode_);
        GUI_SetColor(color_);
        GUI_SetTextMode(textMode_);
        GUI_SetTextAlign(textAlign_);
        GUI_SetFont(font_);
        // The left border is not saved on entry; it is put back from `text_border`, which
        // drawButton leaves alone.
        GUI_SetLBorder(static_cast<int>(text_border));
        GUI_GotoXY(x_, y_);
    }
    // A copy would run the destructor a second time and restore the state at the wrong moment.
    KeptGraphicsState(const KeptGraphicsState&) = delete;
    KeptGraphicsState& operator=(const KeptGraphicsState&) = delete;

  private:
    int drawMode_;
    int x_, y_;
    GUI_COLOR color_;
    int textMode_;
    int textAlign_;
    const GUI_FONT* font_;
};

// The button's picture for `state` at its top-left corner and the label it shows in it.
void drawButton(int n, uint8_t state, bool immediate) {
    ButtonFace face{};
    // Without a face for this state nothing is drawn, yet the callers still report and run macros.
    if (!buttonFace(n, state, face)) return;
    const HotSpot& spot = TouchHotSpots[n];
    const int left = static_cast<int>(spot.left);
    const int top = static_cast<int>(spot.top);
    if (face.picture) {
        if (immediate)
            ZQ_DrawBitmap(face.picture, left, top);
        else
            ZQ_DrawBitmapW(face.picture, left, top);
    } else if (face.builtInPicture) {
        // wvr gets the row just below the picture: top 100 and YSize 40 give 140. The sum is made
        // in 64 bits and saturated, so a large `top` cannot overflow int.
        if (!immediate) wvr(saturateToInt(int64_t{top} + face.builtInPicture->YSize));
        GUI_DrawBitmap(face.builtInPicture, left, top);
    }
    if (!face.label) return;
    if (face.font) GUI_SetFont(face.font);
    GUI_SetColor(face.color);
    GUI_SetTextMode(GUI_TM_TRANS);
    GUI_SetTextAlign(GUI_TA_LEFT);
    // A label with a line break continues at this border, so its further lines start under the
    // first one.
    GUI_SetLBorder(static_cast<int>(face.labelX));
    GUI_DispStringAt(face.label, static_cast<int>(face.labelX), static_cast<int>(face.labelY));
}

void plainAreaEvent(int event, int n, bool notify, int32_t x, int32_t y, bool quiet) {
    const HotSpot& spot = TouchHotSpots[n];
    if (!notify) return;
    if (!has(spot, OPT_REPORT_XY)) return spotProcess(n, event, quiet);
    if (event != TOUCH_PRESS) return; // a coordinate spot has no release
    // Stored before the macro is scheduled, because macro lines read these values through
    // lastTouchCoordinate. With the spot's corner at 100,50, a touch at 130,60 is kept as 130,60
    // absolute and 30,10 relative.
    lastHotAX = x;
    lastHotAY = y;
    lastHotRX = x - spot.left;
    lastHotRY = y - spot.top;
    if (has(spot, OPT_NOTIFY)) reportCoordinates(n, lastHotRX, lastHotRY);
    if (!quiet) startMacro(spot.pressMacro, n, true);
}

void momentaryButtonEvent(int event, int n, bool notify, bool quiet) {
    const uint8_t state = event == TOUCH_PRESS ? 1 : 0;
    // buttonState may give null; the button is then drawn and reported without its state being
    // kept.
    if (uint8_t* held = buttonState(n)) *held = state;
    drawButton(n, state, quiet);
    if (notify) spotProcess(n, event, quiet);
}

void toggleButtonEvent(int event, int n, bool notify, bool quiet) {
    if (event != TOUCH_PRESS) return;
    const HotSpot& spot = TouchHotSpots[n];
    uint8_t* held = buttonState(n);
    const uint8_t old = held ? *held : 0;
    // 0 becomes 1 and 1 becomes 0; any larger held value falls back to 0. The new state picks the
    // macro below: press for 1, release for 0.
    const uint8_t state = old <= 1 ? static_cast<uint8_t>(1 - old) : 0;
    if (held) *held = state;
    drawButton(n, state, quiet);
    if (notify && has(spot, OPT_NOTIFY)) reportToggle(n, state);
    if (!quiet) startMacro(state == 1 ? spot.pressMacro : spot.releaseMacro, n, state == 1);
}

// Beeps on a press of a spot that carries no slider, once per held touch with `quietRepeat`.
void touchBeep(const HotSpot& spot) {
    if (beepMS == 0 || !has(spot, OPT_BEEP)) return;
    // heldSpot arms the timer before the next poll presses the spot again, so a repeated press
    // normally finds it running and makes no sound.
    if (has(spot, OPT_QUIET_REPEAT) && typematicTimer != 0) return;
    BeepImmediate(beepMS);
}

// The slider follows the finger; a changed value is reported and runs the press macro.
void sliderPress(int n, SliderOnSpot slider, int32_t x, int32_t y, bool quiet) {
    const HotSpot& spot = TouchHotSpots[n];
    const int32_t before = sliderValue(slider);
    const int32_t value = sliderTouched(slider, x, y);
    // A finger resting on one value comes through here at every poll, so unchanged values must
    // produce neither report nor macro.
    if (value == before) return;
    if (has(spot, OPT_NOTIFY)) reportSliderValue(n, value);
    if (!quiet) startMacro(spot.pressMacro, n, true);
}

// A spot disabled while pressed still gets its release, as the kind it was pressed as, so
// that an inverted area is put back and the host hears the end of the touch.
uint32_t eventKind(const HotSpot& spot, int event) {
    // Both ends are exclusive: SPOT_DISABLED + SPOT_INVERT is released as SPOT_INVERT, while
    // SPOT_DISABLED itself stays as it is. A press keeps the stored type, so only releases see
    // through the disabling.
    const bool disabled = spot.type > SPOT_DISABLED && spot.type < SPOT_DISABLED + SPOT_DISABLED;
    return event == TOUCH_RELEASE && disabled ? spot.type - SPOT_DISABLED : spot.type;
}

void drawCross(int32_t x, int32_t y) {
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    GUI_DrawLine(cx - CROSS_ARM, cy - CROSS_ARM, cx + CROSS_ARM, cy + CROSS_ARM);
    GUI_DrawLine(cx - CROSS_ARM, cy + CROSS_ARM, cx + CROSS_ARM, cy - CROSS_ARM);
}

void showTouchDiagnostics(int32_t x, int32_t y) {
    drawCross(x, y);
    // Any non-zero `debug_touch` draws the cross; only the value 2 adds the pressure line. Even
    // two 11-character numbers make 34 characters, which fit the buffer.
    if (debug_touch != 2) return;
    char text[40];
    std::snprintf(text, sizeof text, "Pmin %5d; Pmax %5d", static_cast<int>(pMin), static_cast<int>(pMax));
    GUI_DispStringAt(text, 0, 0);
}

void armRepeat(uint8_t tens) {
    // A setting of 50 arms 500, and 255 gives the maximum of 2550. A setting of 0 leaves the timer
    // expired.
    typematicTimer = static_cast<uint32_t>(tens) * TIMER_UNITS_MS;
}

// The spot under the finger has not changed since the last poll.
void heldSpot(int spot, int32_t x, int32_t y) {
    // One repeat takes two polls: this one releases the spot and forgets it, and the next sees a
    // change from NO_SPOT and presses it through changedSpot.
    if (repeatsWhileHeld(TouchHotSpots[spot]) && typematicTimer == 0) {
        updateSpot(TOUCH_RELEASE, spot, true, x, y, false);
        previousSpot = NO_SPOT; // the next poll presses it again
        armRepeat(eepromData.typematicRepeat);
    }
    // Pressing again at each poll is what lets the slider follow a finger that stays on the same
    // spot.
    if (touchOnSlider(x, y)) updateSpot(TOUCH_PRESS, spot, true, x, y, false);
}

// The finger left `prev` (NO_SPOT: it had nothing under it) for `spot` (NO_SPOT: lifted).
void changedSpot(int spot, int prev, int32_t x, int32_t y) {
    if (prev != NO_SPOT && (TouchHotSpots[prev].status & STATUS_PRESSED)) {
        // The release goes out before the new press: the host hears the events in order, and
        // spotProcess clears `waitForRelease`, which would otherwise hold back the new spot's
        // press report.
        updateSpot(TOUCH_RELEASE, prev, true, x, y, false);
        TouchHotSpots[prev].status &= static_cast<uint8_t>(~STATUS_PRESSED);
    }
    // This is also called with NO_SPOT after a lift and relies on the index check in updateSpot to
    // do nothing.
    updateSpot(TOUCH_PRESS, spot, true, x, y, false);
    if (spot != NO_SPOT) {
        HotSpot& pressed = TouchHotSpots[spot];
        pressed.status |= STATUS_PRESSED;
        // On a repeated press the timer already holds the repeat interval from heldSpot, and the
        // zero test keeps the initial delay from replacing it.
        if (repeatsWhileHeld(pressed) && typematicTimer == 0) armRepeat(eepromData.typematicDelay);
    }
    // Leaving a repeating spot cancels its timer. During a repeat `prev` is NO_SPOT, so the
    // interval armed by heldSpot survives.
    if (prev != NO_SPOT && repeatsWhileHeld(TouchHotSpots[prev])) typematicTimer = 0;
    previousSpot = spot;
}

int32_t lastTouchCoordinate(char axis, bool relative) {
    if (axis == 'X') return relative ? lastHotRX : lastHotAX;
    return relative ? lastHotRY : lastHotAY;
}

} // namespace

void handle_touch() {
    int32_t x = -1;
    int32_t y = -1;
    ZQ_GetTouch(&x, &y);
    const bool touched = x != -1 && y != -1;
    if (debug_touch && touched) showTouchDiagnostics(x, y);
    const int spot = ZQ_SearchHotSpot(x, y);
    // A lifted finger carries on with the search result, so changedSpot can release the previous
    // spot; only a finger that is down between spots returns early.
    if (!touched)
        waitForRelease = 0;
    else if (spot == NO_SPOT)
        return; // off every spot: the spot pressed before stays pressed
    currentSpot = spot;
    const int prev = static_cast<int>(previousSpot);
    if (spot != prev)
        changedSpot(spot, prev, x, y);
    else if (spot != NO_SPOT)
        heldSpot(spot, x, y);
}

void updateSpot(int event, int n, bool notify, int32_t x, int32_t y, bool quiet) {
    if (!isSpotIndex(n)) return;
    const HotSpot& spot = TouchHotSpots[n];
    const uint32_t kind = eventKind(spot, event);
    // From FIRST_PLAIN_SPOT on, a spot can act only as a plain or inverting area, and button types
    // are ignored there.
    if (n >= FIRST_PLAIN_SPOT && kind != SPOT_INVERT && kind != SPOT_PLAIN) return;
    const SliderOnSpot slider = sliderOnSpot(n);
    if (slider.slot < 0 && event == TOUCH_PRESS && notify) touchBeep(spot);
    // A press on a slider spot ends here, whatever its type; a release goes on to the switch
    // below.
    if (slider.slot >= 0 && event == TOUCH_PRESS) return sliderPress(n, slider, x, y, quiet);
    KeptGraphicsState kept;
    switch (kind) {
    case SPOT_INVERT:
        // XOR makes the fill its own inverse: the press inverts the area and the release restores
        // it. An unpaired event would leave it inverted.
        GUI_SetDrawMode(GUI_DRAWMODE_XOR);
        GUI_FillRect(static_cast<int>(spot.left), static_cast<int>(spot.top), static_cast<int>(spot.right),
                     static_cast<int>(spot.bottom));
        GUI_SetDrawMode(GUI_DRAWMODE_NORMAL);
        plainAreaEvent(event, n, notify, x, y, quiet);
        break;
    case SPOT_PLAIN: plainAreaEvent(event, n, notify, x, y, quiet); break;
    case SPOT_MOMENTARY: momentaryButtonEvent(event, n, notify, quiet); break;
    case SPOT_TOGGLE: toggleButtonEvent(event, n, notify, quiet); break;
    default: break;
    }
}

void spotProcess(int n, int event, bool quiet) {
    if (!isSpotIndex(n)) return;
    const HotSpot& spot = TouchHotSpots[n];
    const bool reports = has(spot, OPT_NOTIFY);
    if (event == TOUCH_PRESS) {
        // Only one press report goes out until a release or an empty poll clears the flag. The
        // press macro does not depend on it.
        if (reports && has(spot, OPT_REPORT_PRESS) && waitForRelease == 0) {
            reportPress(n);
            waitForRelease = 1;
        }
        if (!quiet) startMacro(spot.pressMacro, n, true);
        return;
    }
    if (reports && has(spot, OPT_REPORT_RELEASE)) reportRelease(n);
    if (!quiet) startMacro(spot.releaseMacro, n, false);
    // Cleared even when the spot sends no release report, so the next press can be reported.
    waitForRelease = 0;
}

void redrawToggle(int n) {
    if (!isSpotIndex(n)) return;
    const uint8_t* held = buttonState(n);
    KeptGraphicsState kept;
    drawButton(n, held ? *held : 0, true);
}

void ZQ_HotSpot_Init() {
    ZQ_Touch_HotSpot_Clear();
    linkTouchPoll(handle_touch);
    linkTouchCoordinate(lastTouchCoordinate);
    // Clearing the screen also frees the hot spots, since their pictures are gone.
    linkScreenClearReset(ZQ_Touch_HotSpot_Clear);
}
