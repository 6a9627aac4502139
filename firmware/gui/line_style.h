// Dash patterns of the line styles.
#pragma once

#include <cstdint>

// Whether step `step` along a line (0 at its start) is drawn. One step is one pixel along the
// main axis for one-pixel lines and one pen width along the line for wider ones.
bool lineStyleIsSolid(int style); // unknown styles are solid
bool lineStyleDraws(int style, uint64_t step);
