// The hot-spot table: every touch-sensitive rectangle of the screen (plain and invert areas,
// buttons, the areas of sliders), the search a touch runs over it, and freeing, disabling and
// re-enabling its records.
#pragma once

#include <cstdint>

constexpr int HOT_SPOT_COUNT = 256;
constexpr int FIRST_PLAIN_SPOT = 128; // 0..127 belong to buttons
constexpr int LAST_SPOT = HOT_SPOT_COUNT - 1;
constexpr int NO_SPOT = -1;

// `type`: the four live kinds, the same kinds disabled (kind + SPOT_DISABLED) and free.
constexpr uint32_t SPOT_INVERT = 1;
constexpr uint32_t SPOT_PLAIN = 2;
constexpr uint32_t SPOT_MOMENTARY = 3;
constexpr uint32_t SPOT_TOGGLE = 4;
constexpr uint32_t SPOT_DISABLED = 5; // added to a live kind; a touch finds only kinds below it
constexpr uint32_t SPOT_FREE = 10;

// `options`
constexpr uint8_t OPT_REPORT_PRESS = 1 << 0;
constexpr uint8_t OPT_REPORT_RELEASE = 1 << 1;
constexpr uint8_t OPT_NOTIFY = 1 << 2; // master switch for every report of the spot
constexpr uint8_t OPT_BEEP = 1 << 3;
constexpr uint8_t OPT_REPORT_XY = 1 << 4;
constexpr uint8_t OPT_QUIET_REPEAT = 1 << 5; // beep on the first press of a repeating touch only

// `status`
constexpr uint8_t STATUS_TYPEMATIC = 1 << 0;
constexpr uint8_t STATUS_PRESSED = 1 << 1; // a press that still owes its release

struct HotSpot {
    uint32_t type;
    int32_t left, top, right, bottom; // all four edges inclusive
    uint8_t pressMacro;
    uint8_t releaseMacro;
    uint8_t options;
    uint8_t status;
};

extern HotSpot TouchHotSpots[HOT_SPOT_COUNT];

inline bool isSpotIndex(int n) {
    return n >= 0 && n <= LAST_SPOT;
}
// Invert area, plain area or momentary button: the kinds that repeat while held.
inline bool repeatsWhileHeld(const HotSpot& spot) {
    return (spot.status & STATUS_TYPEMATIC) && spot.type >= SPOT_INVERT && spot.type <= SPOT_MOMENTARY;
}

// The lowest index of a live record whose rectangle holds (x, y); NO_SPOT when none does or
// either coordinate is -1 (no touch).
int ZQ_SearchHotSpot(int32_t x, int32_t y);

// Frees record n with its macro arguments and the linear slider on it: 1 for 0..255, else 0.
int ZQ_Touch_HotSpot_Unset(int n);
// Every record free.
void ZQ_Touch_HotSpot_Clear();

// Hides a live record from the search, keeping everything else: 0 outside 0..255, else 1.
int buttonDisable(int n);
// Brings a disabled record back (a free one stays free); unless silent a button is redrawn in
// its state, without report or macro: 0 outside 0..255, else 1.
int buttonReEnable(int n, bool silent);
