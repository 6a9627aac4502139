#include "animation.h"

#include <climits>
#include <cstring>

#include "drawing_state.h"
#include "firmware/board/timer.h"
#include "firmware/macros/macro_links.h"
#include "firmware/macros/macro_variables.h"

char anibuf[ANIBUF_SIZE];
char* anibuf_ptr = anibuf;
AnimationSlot dta[ANIMATION_SLOTS];
int32_t last_minT = 0;
int32_t ExecState = 0;

namespace {

constexpr size_t SCRIPT_LINE_CHARS = 126;  // a line's characters handed on, before its line feed
constexpr size_t EXPANDED_LINE_SIZE = 129; // 128 characters after substitution and the NUL

bool isLineEnd(char c) {
    return c == '\n' || c == 0;
}

size_t scriptLength(const AnimationSlot& s) {
    return static_cast<size_t>(s.end - s.start);
}

// The offset of the line end (line feed or zero byte) at or after `from`; the script's own end
// at the latest.
size_t lineEndFrom(const char* script, size_t from, size_t length) {
    while (from < length && !isLineEnd(script[from]))
        ++from;
    return from;
}

// The line after the one holding `at`, wrapping to the script's start after its end.
size_t lineAfter(const char* script, size_t at, size_t length) {
    const size_t next = lineEndFrom(script, at, length) + 1;
    return next < length ? next : 0;
}

// The decimal number the text begins with (after white space, with a sign), held within 32
// bits however many digits follow; 0 when there is none.
int32_t boundedNumber(const char* text, size_t count) {
    size_t i = 0;
    while (i < count && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < count && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < count && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// One script line through the interpreter: at most 126 of its characters and a line feed,
// macro variables expanded. Its result is not wanted: a failing frame line fails silently.
void runScriptLine(const char* text, size_t count) {
    char line[SCRIPT_LINE_CHARS + 2];
    if (count > SCRIPT_LINE_CHARS) count = SCRIPT_LINE_CHARS;
    std::memcpy(line, text, count);
    line[count] = '\n';
    line[count + 1] = 0;
    char expanded[EXPANDED_LINE_SIZE];
    substString(expanded, sizeof expanded, line);
    interpretLine(expanded);
}

// The "y" line at `at` ends the frame: "y", a separator, then "s" (stop after this frame) or
// the milliseconds to the next one. The next frame begins after it.
void endFrameAt(AnimationSlot& s, size_t at, bool oneFrame) {
    const size_t length = scriptLength(s);
    const size_t lineEnd = lineEndFrom(s.start, at, length);
    const char* line = s.start + at;
    const size_t count = lineEnd - at;
    if (oneFrame || (count > 2 && line[2] == 's'))
        s.state = ANI_STOPPED;
    else
        s.state = count > 2 ? boundedNumber(line + 2, count - 2) : 0;
    const size_t next = lineEnd + 1;
    s.current = s.start + (next < length ? next : 0);
}

// Runs the lines from the slot's current one up to its next "y" line. A frame that comes back
// round to where it began without one leaves the slot in the one-frame state. The position is
// kept as an offset into the script, so a script moved down while a line runs stays right;
// a slot emptied by a line ends the frame.
void runFrame(AnimationSlot& s, bool oneFrame) {
    size_t length = scriptLength(s);
    size_t at = s.current >= s.start && s.current < s.end ? static_cast<size_t>(s.current - s.start) : 0;
    const size_t began = at;
    bool wrapped = false;
    // Every line moves on by at least one byte, so one round of the script ends the loop.
    for (size_t lines = 0; lines <= ANIBUF_SIZE; ++lines) {
        if (s.start[at] == 'y') {
            endFrameAt(s, at, oneFrame);
            return;
        }
        const size_t lineEnd = lineEndFrom(s.start, at, length);
        runScriptLine(s.start + at, lineEnd - at);
        if (!s.start) return;
        length = scriptLength(s);
        at = lineEnd + 1;
        if (at >= length) {
            at = 0;
            wrapped = true;
        }
        if (wrapped && at >= began) break;
    }
    s.current = s.start + at;
    s.state = ANI_ONE_FRAME;
}

void stepSlot(AnimationSlot& s) {
    if (!s.start || !(s.state > 0 || s.state == ANI_ONE_FRAME)) return;
    const bool oneFrame = s.state == ANI_ONE_FRAME;
    if (!oneFrame) s.state = s.state > last_minT ? s.state - last_minT : 0;
    if (s.state == 0 || oneFrame) runFrame(s, oneFrame);
    if (oneFrame && s.start) s.state = ANI_STOPPED;
}

} // namespace

void init_animation() {
    for (AnimationSlot& s : dta)
        s = {nullptr, nullptr, nullptr, 0};
    animateTimer = -1;
    anibuf_ptr = anibuf;
}

void handle_animation() {
    if (animateTimer != 0) return;
    const int32_t previousExecState = ExecState;
    ExecState = EXEC_ANIMATION_STEP;
    SaveState(AniGDI);
    for (AnimationSlot& s : dta)
        stepSlot(s);
    int32_t smallest = 0;
    for (const AnimationSlot& s : dta)
        if (s.start && s.state > 0 && (smallest == 0 || s.state < smallest)) smallest = s.state;
    ExecState = previousExecState;
    RestoreState(AniGDI);
    // Without a positive delay the timer stays at 0 and the next pass steps again.
    if (smallest > 0) {
        last_minT = smallest;
        animateTimer = smallest;
    }
}

int DeleteAnimation(int n) {
    AnimationSlot* s = animationSlot(n);
    if (!s || !s->start) return 0;
    char* const removed = s->start;
    char* const after = s->end + 1;
    const ptrdiff_t gap = after - removed;
    std::memmove(removed, after, static_cast<size_t>(anibuf_ptr - after));
    for (AnimationSlot& t : dta) {
        if (!t.start || t.start <= removed) continue;
        t.start -= gap;
        t.end -= gap;
        t.current -= gap;
    }
    anibuf_ptr -= gap;
    *s = {nullptr, nullptr, nullptr, ANI_STOPPED};
    return 1;
}

size_t animationFreeBytes() {
    return static_cast<size_t>(anibuf + ANIBUF_SIZE - anibuf_ptr);
}

AnimationSlot* animationSlot(int n) {
    return n >= 0 && n < ANIMATION_SLOTS ? &dta[n] : nullptr;
}

bool appendAnimationLine(int n, const char* text, size_t length) {
    AnimationSlot* s = animationSlot(n);
    if (!s || (s->start && s->end + 1 != anibuf_ptr) || length >= animationFreeBytes()) return false;
    std::memcpy(anibuf_ptr, text, length);
    anibuf_ptr[length] = 0;
    if (!s->start) *s = {anibuf_ptr, nullptr, anibuf_ptr, ANI_STOPPED};
    s->end = anibuf_ptr + length;
    anibuf_ptr += length + 1;
    return true;
}

char* animationFreeSpace() {
    return anibuf_ptr;
}

bool takeWrittenScript(int n, size_t length) {
    AnimationSlot* s = animationSlot(n);
    if (!s || s->start || length >= animationFreeBytes()) return false;
    anibuf_ptr[length] = 0;
    *s = {anibuf_ptr, anibuf_ptr + length, anibuf_ptr, ANI_STOPPED};
    anibuf_ptr += length + 1;
    return true;
}

// Frame markers, counted from 0: a "y" opening a line, or a byte 0x80 anywhere. Frame 0 begins
// at the script's start, frame j + 1 at the first line after marker j.
void positionAnimation(AnimationSlot& s, int32_t k) {
    const size_t length = scriptLength(s);
    size_t frameStart = 0;
    bool startPending = false; // the frame after the last marker begins at the next line end
    bool atLineStart = true;
    int32_t marker = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = s.start[i];
        if ((atLineStart && c == 'y') || static_cast<unsigned char>(c) == 0x80) {
            if (marker == k) {
                if (startPending) frameStart = lineAfter(s.start, i, length);
                s.current = s.start + (frameStart < length ? frameStart : 0);
                break;
            }
            ++marker;
            startPending = true;
        }
        atLineStart = isLineEnd(c);
        if (atLineStart && startPending) {
            frameStart = i + 1;
            startPending = false;
        }
    }
    s.state = ANI_IDLE;
}
