/*
 * Holds the program-wide switch for binary replies, off at start-up.
 */
#include "binary_mode.h"

uint8_t binaryResponses = 0;
