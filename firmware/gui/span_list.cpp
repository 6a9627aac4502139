/*
 * Orders the runs by start, so that one forward pass can join neighbours and paint each union as a
 * single span.
 */
#include "firmware/gui/span_list.h"

void paintMergedSpans(const Painter& painter, int64_t y, Span* spans, int count) {
    for (int i = 1; i < count; ++i) { // a handful of runs: insertion sort
        Span s = spans[i];
        int j = i - 1;
        while (j >= 0 && spans[j].a > s.a) {
            spans[j + 1] = spans[j];
            --j;
        }
        spans[j + 1] = s;
    }
    int i = 0;
    while (i < count) {
        int64_t a = spans[i].a, b = spans[i].b;
        // Runs 2..5 and 6..9 become 2..9, since 6 <= 5 + 1.
        for (++i; i < count && spans[i].a <= b + 1; ++i)
            if (spans[i].b > b) b = spans[i].b;
        painter.span(y, a, b);
    }
}
