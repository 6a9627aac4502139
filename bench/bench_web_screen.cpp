// The browser view's screen update: finding what changed and encoding it, for a change of the
// whole screen and for one 40 x 20 text box, against a memcpy of the whole frame in the same run.
// Every benchmark's "px" counter is the whole frame, so the summary gives each one's time per
// frame as a multiple of the memcpy's. The deflate levels' runs show what each costs and how
// small it makes the two screens ("bytes").
#include <benchmark/benchmark.h>

#include "pixel_ratio_reporter.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/graphics/fonts/builtin_fonts.h"
#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"
#include "sim/host/web/rect_diff.h"
#include "sim/host/web/screen_encoding.h"

namespace {

using Frame = std::vector<uint16_t>;

Frame snapshot() {
    return Frame(vram, vram + LCD_PIXELS);
}

// A control panel's screen as the firmware draws it: a background, a title bar, a grid of
// buttons with labels, a few lines of anti-aliased text. `variant` changes every colour and text.
Frame panelScreen(int variant) {
    guiResetContext();
    GUI_SetBkColor(variant ? 0xF0F0E8 : 0x101828);
    GUI_Clear();
    GUI_SetColor(variant ? 0x2050A0 : 0x406080);
    GUI_FillRect(0, 0, LCD_WIDTH - 1, 47);
    GUI_SetFont(&GUI_FontArial14BAA4);
    GUI_SetTextMode(GUI_TM_TRANS);
    GUI_SetColor(0xFFFFFF);
    GUI_DispStringAt(variant ? "Line 2 - settings" : "Line 1 - overview", 16, 12);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            const int x = 24 + column * 192, y = 80 + row * 120;
            GUI_SetColor(variant ? 0x30A060 + column * 0x2000 : 0xC04020 + row * 0x1010);
            GUI_FillRect(x, y, x + 160, y + 90);
            GUI_SetColor(variant ? 0x000000 : 0xFFFFFF);
            char label[16];
            std::snprintf(label, sizeof label, "%s %d", variant ? "Pump" : "Valve", row * 4 + column + 1);
            GUI_DispStringAt(label, x + 30, y + 34);
        }
    GUI_SetFont(&GUI_FontArial10AA4);
    GUI_SetColor(variant ? 0x404040 : 0xC0C0C0);
    GUI_DispStringAt(variant ? "Flow 12.5 m3/h   Pressure 3.1 bar" : "All valves closed, 0 alarms", 24, 446);
    return snapshot();
}

// The same screen with one 40 x 20 box of text redrawn on a new background.
Frame withTextBox(const Frame& screen) {
    std::memcpy(vram, screen.data(), LCD_PIXELS * sizeof vram[0]);
    guiResetContext();
    GUI_SetBkColor(0xFFFF00);
    GUI_ClearRect(600, 440, 639, 459);
    GUI_SetFont(&GUI_FontArial10AA4);
    GUI_SetColor(0x000000);
    GUI_SetTextMode(GUI_TM_TRANS);
    GUI_DispStringAt("42.7", 604, 442);
    return snapshot();
}

const Frame& firstScreen() {
    static const Frame frame = panelScreen(0);
    return frame;
}
const Frame& secondScreen() {
    static const Frame frame = panelScreen(1);
    return frame;
}
const Frame& firstWithTextBox() {
    static const Frame frame = withTextBox(firstScreen());
    return frame;
}

void BM_MemcpyFrame(benchmark::State& state) {
    const Frame& source = firstScreen();
    for (auto _ : state) {
        std::memcpy(vram, source.data(), LCD_PIXELS * sizeof vram[0]);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = LCD_PIXELS;
}
BENCHMARK(BM_MemcpyFrame);

void diffAndEncode(benchmark::State& state, const Frame& before, const Frame& after) {
    sim::web::ScreenEncoder encoder;
    size_t bytes = 0, rects = 0;
    for (auto _ : state) {
        const std::vector<sim::web::Rect> changed =
            sim::web::changedRects(before.data(), after.data(), LCD_WIDTH, LCD_HEIGHT);
        const std::string message = encoder.encode(after.data(), LCD_WIDTH, LCD_HEIGHT, changed, false);
        benchmark::DoNotOptimize(message.data());
        bytes = message.size();
        rects = changed.size();
    }
    state.counters["px"] = LCD_PIXELS;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["rects"] = static_cast<double>(rects);
}

void BM_DiffEncodeFullScreenChange(benchmark::State& state) {
    diffAndEncode(state, firstScreen(), secondScreen());
}
BENCHMARK(BM_DiffEncodeFullScreenChange);

void BM_DiffEncodeTextBox(benchmark::State& state) {
    diffAndEncode(state, firstScreen(), firstWithTextBox());
}
BENCHMARK(BM_DiffEncodeTextBox);

void BM_DiffNothingChanged(benchmark::State& state) {
    diffAndEncode(state, firstScreen(), firstScreen());
}
BENCHMARK(BM_DiffNothingChanged);

// Raw deflate of both whole screens at level range(0), to choose the encoder's level.
void BM_DeflateLevel(benchmark::State& state) {
    z_stream stream{};
    deflateInit2(&stream, static_cast<int>(state.range(0)), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<Bytef> out(deflateBound(&stream, LCD_PIXELS * 2));
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const Frame* frame : {&firstScreen(), &secondScreen()}) {
            deflateReset(&stream);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<uint16_t*>(frame->data()));
            stream.avail_in = LCD_PIXELS * 2;
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, Z_FINISH);
            bytes += stream.total_out;
        }
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&stream);
    state.counters["px"] = 2 * LCD_PIXELS;
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DeflateLevel)->Arg(1)->Arg(2)->Arg(3)->Arg(6);

} // namespace

int main(int argc, char** argv) {
    return runPixelBenchmarks(argc, argv, "BM_MemcpyFrame", "memcpy of the whole frame");
}
