/*
 * Turns the words for touch mountings and finger pressures into their values by exact,
 * case-sensitive comparison; an unknown word gives false and leaves the caller's value as it was.
 */
#include "touch_words.h"

namespace sim {

// The accepted words must agree with TOUCH_MOUNT_WORDS, which error messages quote.
bool parseTouchMount(std::string_view word, TouchMount& mount) {
    if (word == "normal")
        mount = TouchMount::Normal;
    else if (word == "swapped")
        mount = TouchMount::Swapped;
    else if (word == "mirror-x")
        mount = TouchMount::MirrorX;
    else if (word == "mirror-y")
        mount = TouchMount::MirrorY;
    else
        return false;
    return true;
}

bool parseFingerPressure(std::string_view word, uint32_t& pressure) {
    if (word == "light")
        pressure = FINGER_LIGHT;
    else if (word == "normal")
        pressure = FINGER_NORMAL;
    else if (word == "heavy")
        pressure = FINGER_HEAVY;
    else
        return false;
    return true;
}

} // namespace sim
