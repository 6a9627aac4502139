// The trace of sampling events, shown and emptied by the diagnostics.
#include "firmware/serial/transmit.h"
#include "touch_sensing.h"

TtraceEntry ttraceData[TTRACE_ENTRIES];
volatile uint32_t ttraceIndex;

void ttrace(int32_t a, int32_t b, int32_t c) {
    uint32_t i = ttraceIndex;
    // A full buffer drops new entries instead of wrapping, so the trace keeps the earliest events
    // until it is emptied.
    if (i >= TTRACE_ENTRIES) return;
    ttraceData[i] = {a, b, c};
    ttraceIndex = i + 1;
}

void ClearTtrace() {
    for (TtraceEntry& e : ttraceData)
        e = {0, 0, 0};
    ttraceIndex = 0;
}

void TouchShowTtrace() {
    uint32_t used = ttraceIndex;
    if (used > TTRACE_ENTRIES) used = TTRACE_ENTRIES;
    for (uint32_t i = 0; i < used; ++i) {
        TtraceEntry& e = ttraceData[i];
        // An all-zero entry counts as empty, so an event traced as 0, 0, 0 takes up a place but is
        // not printed.
        if (e.a == 0 && e.b == 0 && e.c == 0) continue;
        pout("t %3d %3d %d\r", static_cast<int>(e.a), static_cast<int>(e.b), static_cast<int>(e.c));
        e = {0, 0, 0};
    }
    ttraceIndex = 0;
}
