// The one RAM buffer the resource image lives in for the whole run. Its size bounds what the
// loaders read and what part of the largest Data Flash is used.
#pragma once

#include <cstdint>

constexpr uint32_t EXT_MEM_SIZE = 0xB00000;
