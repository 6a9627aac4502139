// Arbitrary animation scripts, defined through the commands and written straight into the
// buffer, then stepped with their frame lines run through the interpreter: no crash, no access
// outside the script or the buffer, and every step ends, whatever the scripts hold (no "y"
// line, lines longer than the interpreter takes, 0x80 bytes, a "y" as the last byte, numbers
// that overflow). After every step the slots must still describe scripts inside the buffer.
//
// Input: a series of records, each a control byte and its arguments. Control byte mod 8:
//   0  "ani " and a slot byte, then text up to a newline        3  "anid" with two numbers
//   1  "tf " and text up to a newline                           4  "anie" with one number
//   2  a raw script line (any bytes but NUL, up to 400) for     5  "anix" with one number
//      the slot the next byte names                             6  "anis"
//   7  1-8 steps
// and, after the last record, a few steps more.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "firmware/board/interrupt.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/core/interpreter.h"
#include "firmware/graphics/animation.h"
#include "firmware/graphics/animation_commands.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/gui/context.h"
#include "firmware/macros/macro_links.h"
#include "firmware/serial/serial_ports.h"
#include "sim/board/board.h"

namespace {

struct BudgetSpent {};

// Frame lines may draw, send or wait; the slice bounds what one input can cost.
constexpr sim::Time BUDGET = 2 * sim::NS_PER_S;
constexpr size_t LINE_CAPACITY = 128; // 127 characters and the terminator, as the interpreter gets them
constexpr size_t RAW_LINE_MAX = 400;
constexpr int RECORDS_PER_INPUT = 64;
constexpr int STEPS_AT_END = 4;
// One round of every script: a frame line moves on by at least one byte of its script.
constexpr unsigned LINES_PER_STEP_MAX = ANIMATION_SLOTS * (ANIBUF_SIZE + 1);

constexpr int32_t NUMBERS[] = {INT_MIN, -2, -1, 0, 1, 2, 3, 9, 10, 11, 255, INT_MAX};

unsigned linesThisStep = 0;

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "fuzz_animation: %s\n", why);
    std::abort();
}

unsigned countedInterpreter(char* line) {
    if (++linesThisStep > LINES_PER_STEP_MAX) fail("a step runs on without end");
    return parse_command(line);
}

class Input {
  public:
    Input(const uint8_t* data, size_t size) : at(data), end(data + size) {}
    bool empty() const { return at == end; }
    uint8_t byte() { return at < end ? *at++ : 0; }
    int32_t number() {
        const uint8_t pick = byte();
        if (pick < 0xC0) return NUMBERS[pick % (sizeof NUMBERS / sizeof NUMBERS[0])];
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return static_cast<int32_t>(v);
    }
    // Bytes up to a newline or the end, NULs left out.
    size_t text(char* out, size_t room) {
        size_t n = 0;
        while (at < end && *at != '\n') {
            const char c = static_cast<char>(*at++);
            if (c && n < room) out[n++] = c;
        }
        if (at < end) ++at;
        return n;
    }

  private:
    const uint8_t* at;
    const uint8_t* end;
};

// A command line of at most 127 characters: the keyword, then what the input gives.
struct Line {
    char text[LINE_CAPACITY] = {};
    size_t length = 0;

    void add(const char* format, auto... args) {
        if (length >= LINE_CAPACITY - 1) return;
        const int n = std::snprintf(text + length, LINE_CAPACITY - length, format, args...);
        if (n > 0) length += static_cast<size_t>(n);
        if (length > LINE_CAPACITY - 1) length = LINE_CAPACITY - 1;
    }
    void addRaw(Input& in) {
        length += in.text(text + length, LINE_CAPACITY - 1 - length);
        text[length] = 0;
    }
};

bool inBuffer(const char* p) {
    return p >= anibuf && p < anibuf + ANIBUF_SIZE;
}

// Every used slot's script lies in the used part of the buffer, ends with its zero byte and has
// its next frame inside it; empty slots hold nothing.
void checkSlots() {
    if (anibuf_ptr < anibuf || anibuf_ptr > anibuf + ANIBUF_SIZE) fail("the free pointer left the buffer");
    for (const AnimationSlot& s : dta) {
        if (!s.start) {
            if (s.end || s.current) fail("an empty slot still points into the buffer");
            continue;
        }
        if (!inBuffer(s.start) || !inBuffer(s.end) || s.end < s.start || s.end >= anibuf_ptr)
            fail("a script lies outside the used buffer");
        if (*s.end != 0) fail("a script lost its zero byte");
        if (s.current < s.start || (s.current >= s.end && s.current != s.start))
            fail("a slot's next frame lies outside its script");
    }
}

void step() {
    linesThisStep = 0;
    animateTimer = 0;
    handle_animation();
    if (ExecState != 0) fail("the step left its execution state behind");
    checkSlots();
}

void runRecord(Input& in) {
    const uint8_t control = in.byte();
    Line line;
    switch (control % 8) {
    case 0:
        line.add("ani%s %c ", control & 0x80 ? "+" : "", static_cast<char>('0' + in.byte() % 11));
        line.addRaw(in);
        CmdAnimationLine(line.text);
        break;
    case 1:
        line.add("%s", "tf ");
        line.addRaw(in);
        CmdFlashingText(line.text);
        break;
    case 2: {
        char raw[RAW_LINE_MAX];
        const int slot = in.byte() % 11;
        appendAnimationLine(slot, raw, in.text(raw, sizeof raw));
        break;
    }
    case 3:
        line.add("anid %d %d", in.number(), in.number());
        CmdAnimationFrame(line.text);
        break;
    case 4:
        line.add("anie %d", in.number());
        CmdAnimationEnable(line.text);
        break;
    case 5:
        line.add("anix %d", in.number());
        CmdAnimationDelete(line.text);
        break;
    case 6: CmdAnimationRewind(line.text); break;
    default:
        for (int n = in.byte() % 8 + 1; n > 0; --n)
            step();
        break;
    }
    checkSlots();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One board for the whole run; every input starts from the same firmware state.
    static sim::Board board({0, irq_handler});
    board.setLimit(board.now() + BUDGET);
    board.yieldHook = [] { throw BudgetSpent{}; };
    try {
        std::memset(&eepromData, 0xFF, sizeof eepromData);
        fillSettingsDefaults(eepromData);
        interrupt_init();
        ZQ_TimerInit();
        ZQ_COM_Init0();
        std::memset(vram, 0, sizeof vram);
        guiResetContext();
        startupDrawingState();
        GUIDEMO_SetFont("16");
        text_border = 0;
        for (GDIStateEntry& slot : GDIState)
            slot = GDIStateEntry{};
        AniGDI = GDIStateEntry{};
        linkLineInterpreter(countedInterpreter);
        ExecState = 0;
        last_minT = 0;
        init_animation();
        Input in(data, size);
        for (int i = 0; i < RECORDS_PER_INPUT && !in.empty(); ++i)
            runRecord(in);
        for (int i = 0; i < STEPS_AT_END; ++i)
            step();
    } catch (const BudgetSpent&) {
    }
    return 0;
}
