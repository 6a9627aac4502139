// Binary replies: while on, notifications go out in their compact binary records.
#pragma once

#include <cstdint>

extern uint8_t binaryResponses;
