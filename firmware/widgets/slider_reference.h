// The macro reference `L n`: what a macro line or "out" text shows for slider n.
#pragma once

#include <cstddef>

// The value of the linear slider on hot spot n, then that of the circular slider on it, each
// only if that slider exists, in decimal into `out` (room bytes, NUL-terminated); the length.
size_t sliderReferenceText(int n, char* out, size_t room);
