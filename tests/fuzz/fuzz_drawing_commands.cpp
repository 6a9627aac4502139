// The drawing-state, shape and pixel commands with arbitrary arguments, handed straight to their
// handlers in lines that open with their keyword, whatever follows: no crash, no hang, no
// access outside the frame buffer or any other buffer, no undefined arithmetic.
//
// Input: a series of commands. Each starts with a byte choosing the keyword (low 6 bits) and how
// its arguments are made: with bit 7, the following text up to a newline; otherwise a count byte
// and that many numbers (one of the values at the edges of the int range and of the screen, or
// four bytes), then with bit 6 a colour word.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "firmware/board/interrupt.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/drawing_state_commands.h"
#include "firmware/graphics/shape_commands.h"
#include "firmware/gui/context.h"
#include "firmware/serial/serial_ports.h"
#include "sim/board/board.h"

namespace {

struct BudgetSpent {};

constexpr sim::Time BUDGET = 3 * sim::NS_PER_S;
constexpr size_t LINE_CAPACITY = 128; // 127 characters and the terminator, as the interpreter gets them
constexpr int COMMANDS_PER_INPUT = 64;

struct Command {
    const char* keyword;
    unsigned (*handler)(char*);
};

constexpr Command COMMANDS[] = {
    {"ss", CmdSaveState},
    {"sr", CmdRestoreState},
    {"s", CmdColorsByNumber},
    {"S", CmdReportColors},
    {"S", CmdColorsByValue},
    {"d", CmdDrawMode},
    {"p", CmdPenSize},
    {"o", CmdOrigin},
    {"sc", CmdTextCursor},
    {"*STATE", CmdReportState},
    {"*STATEF", CmdReportState},
    {"pr", CmdReadPixel},
    {"prx", CmdReadPixel},
    {"pw", CmdWritePixel},
    {"pwx", CmdWritePixel},
    {"z", CmdClearScreen},
    {"zs", CmdClearWidgets},
    {"l", CmdLine},
    {"r", CmdRectangle},
    {"tr", CmdTriangle},
    {"c", CmdCircle},
    {"i", CmdPicture},
};
constexpr size_t COMMAND_COUNT = sizeof COMMANDS / sizeof COMMANDS[0];

constexpr int64_t EDGES[] = {INT_MIN,
                             INT_MIN + 1,
                             -1000000,
                             -800,
                             -1,
                             0,
                             1,
                             2,
                             3,
                             255,
                             256,
                             479,
                             480,
                             481,
                             799,
                             800,
                             1000000,
                             INT_MAX - 1,
                             INT_MAX,
                             int64_t{UINT32_MAX},
                             int64_t{INT_MAX} + 1};
constexpr const char* WORDS[] = {"F00", "00FF00", "n", "x", "zz", "123456789", "-1", "0x10"};

class Input {
  public:
    Input(const uint8_t* data, size_t size) : at(data), end(data + size) {}
    bool empty() const { return at == end; }
    uint8_t byte() { return at < end ? *at++ : 0; }
    int64_t number() {
        uint8_t pick = byte();
        if (pick < 0xC0) return EDGES[pick % (sizeof EDGES / sizeof EDGES[0])];
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return static_cast<int32_t>(v);
    }
    // Raw text up to a newline, or the end.
    size_t text(char* out, size_t room) {
        size_t n = 0;
        while (at < end && *at != '\n') {
            char c = static_cast<char>(*at++);
            if (c && n < room) out[n++] = c;
        }
        if (at < end) ++at;
        return n;
    }

  private:
    const uint8_t* at;
    const uint8_t* end;
};

class Line {
  public:
    char text[LINE_CAPACITY] = {};

    void add(const char* format, auto... args) {
        if (length >= LINE_CAPACITY - 1) return;
        int n = std::snprintf(text + length, LINE_CAPACITY - length, format, args...);
        if (n > 0) length += static_cast<size_t>(n);
        if (length > LINE_CAPACITY - 1) length = LINE_CAPACITY - 1;
    }
    void addRaw(Input& in) { length += in.text(text + length, LINE_CAPACITY - 1 - length); }
    void finish() { text[length] = 0; }

  private:
    size_t length = 0;
};

void runOne(Input& in) {
    const uint8_t control = in.byte();
    const Command& command = COMMANDS[(control & 0x3F) % COMMAND_COUNT];
    Line line;
    line.add("%s", command.keyword);
    if (control & 0x80) {
        line.addRaw(in);
    } else {
        const int numbers = in.byte() % 8;
        for (int i = 0; i < numbers; ++i)
            line.add(" %lld", static_cast<long long>(in.number()));
        if (control & 0x40) line.add(" %s", WORDS[in.byte() % (sizeof WORDS / sizeof WORDS[0])]);
    }
    line.finish();
    command.handler(line.text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One board for the whole run: a new one per input costs far more than the commands, and
    // nothing the handlers do depends on the board's history.
    static sim::Board board({0, irq_handler});
    board.setLimit(board.now() + BUDGET);
    board.yieldHook = [] { throw BudgetSpent{}; };
    try {
        std::memset(&eepromData, 0xFF, sizeof eepromData);
        fillSettingsDefaults(eepromData);
        interrupt_init();
        ZQ_TimerInit();
        ZQ_COM_Init0();
        // Every input starts from the same screen and drawing state, so that a finding replays.
        std::memset(vram, 0, sizeof vram);
        guiResetContext();
        startupDrawingState();
        currFontPtr = nullptr;
        text_border = 0;
        for (GDIStateEntry& slot : GDIState)
            slot = GDIStateEntry{};
        AniGDI = GDIStateEntry{};
        Input in(data, size);
        for (int i = 0; i < COMMANDS_PER_INPUT && !in.empty(); ++i)
            runOne(in);
    } catch (const BudgetSpent&) {
    }
    return 0;
}
