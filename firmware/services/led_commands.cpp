/*
 * Turns the word after "led" into userLedState: "sys" stores 0 and leaves the LED as it is, while
 * "on" and "off" also switch it at once.
 */
#include "led_commands.h"

#include <cstdio>
#include <cstring>

#include "firmware/board/leds.h"

unsigned CmdLed(char* line) {
    // Nine characters from %9s plus the NUL fill it exactly.
    char word[10] = {};
    if (std::sscanf(line, LED_FORMAT, word) != 1) return 0;
    if (std::strcmp(word, "sys") == 0) {
        userLedState = 0;
    } else if (std::strcmp(word, "on") == 0) {
        userLedState = 1;
        Led(true);
    } else if (std::strcmp(word, "off") == 0) {
        userLedState = 2;
        Led(false);
    } else {
        return 0;
    }
    return 1;
}
