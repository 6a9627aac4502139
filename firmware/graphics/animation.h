// The animation player: up to ten scripts of command lines in one shared buffer, each split into
// frames by its "y" lines, run from the main loop when their delays have passed. A step runs
// its frames through the interpreter with the host's drawing state saved before and put back
// after, so the host never sees what the frames did to colours, origin, cursor or font.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t ANIBUF_SIZE = 2048;
constexpr int ANIMATION_SLOTS = 10;

// Slot states besides a positive count of milliseconds to the next frame.
constexpr int32_t ANI_STOPPED = -2;
constexpr int32_t ANI_ONE_FRAME = -1; // run one frame, then stop
constexpr int32_t ANI_IDLE = 0;

// `ExecState` while a step runs its frames: the commands that change animations refuse then.
constexpr int32_t EXEC_ANIMATION_STEP = 3;

// One animation. An empty slot has no start; a used one's script runs from start to end, the
// script's final zero byte, and current is where its next frame begins.
struct AnimationSlot {
    char* start;
    char* end;
    char* current;
    int32_t state;
};

// Every script, one after the other, each ending with a zero byte; anibuf_ptr is the first free
// byte.
extern char anibuf[ANIBUF_SIZE];
extern char* anibuf_ptr;
extern AnimationSlot dta[ANIMATION_SLOTS];
// The interval the previous step armed `animateTimer` with.
extern int32_t last_minT;
extern int32_t ExecState;

// All slots empty, no stepping, the whole buffer free.
void init_animation();
// One step when `animateTimer` has run down to 0; nothing otherwise. Called on every pass of
// the main loop.
void handle_animation();
// Removes slot n's script and moves the later scripts down; 1 when the slot held one, else 0.
int DeleteAnimation(int n);

// The bytes still free in the buffer.
size_t animationFreeBytes();
// Slot n for 0-9, nullptr otherwise.
AnimationSlot* animationSlot(int n);
// Appends a line of `length` bytes and its zero byte to slot n: a new slot starts stopped; a
// used one takes it only while its script is the last in the buffer. false, with nothing
// changed, when it may not or the line does not fit.
bool appendAnimationLine(int n, const char* text, size_t length);
// A new script is written at the free space in place, then taken by an empty slot n: the
// `length` bytes there and the zero byte after them become its script, stopped. false, with
// nothing changed, for a used slot or a script that does not fit with its zero byte.
char* animationFreeSpace();
bool takeWrittenScript(int n, size_t length);
// Points slot n at the start of frame k when its script has a frame marker k, and leaves it
// idle either way.
void positionAnimation(AnimationSlot& slot, int32_t k);
