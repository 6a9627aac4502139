// How much faster than real time the simulated board runs while it is kept busy drawing: 2,000
// mixed drawing commands (lines, rectangles, circles, text, colours) at 460800 bit/s with flow
// control on, through the board process and the real firmware. The figure is virtual time over
// wall time of the command traffic alone (power-on and the rate change are left out).
//
// - a scripted host that sends each line and waits for its reply (the scenario runner's way);
// - a host that streams every line at once and honours XON/XOFF, then waits for all replies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "firmware/board/interrupt.h"
#include "firmware/core/startup.h"
#include "sim/host/board_link.h"
#include "sim/host/scenario/parser.h"
#include "sim/host/scenario/runner.h"

namespace {

constexpr unsigned COMMANDS = 2000;
constexpr uint32_t BAUD = 460800;

// The same mix on every run: a fixed linear congruential sequence.
class Mix {
  public:
    unsigned below(unsigned n) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>((state_ >> 33) % n);
    }

    std::string command() {
        char line[96];
        unsigned x = below(700), y = below(400);
        switch (below(8)) {
        case 0:
            std::snprintf(line, sizeof line, "l %u %u %u %u", below(800), below(480), below(800), below(480));
            break;
        case 1: std::snprintf(line, sizeof line, "r %u %u %u %u", x, y, x + below(100), y + below(80)); break;
        case 2:
            std::snprintf(line, sizeof line, "r %u %u %u %u 1 %06X", x, y, x + below(100), y + below(80),
                          below(0x1000000));
            break;
        case 3: std::snprintf(line, sizeof line, "c %u %u %u", x + 50, y + 40, 1 + below(40)); break;
        case 4: std::snprintf(line, sizeof line, "c %u %u %u 1", x + 50, y + 40, 1 + below(40)); break;
        case 5: std::snprintf(line, sizeof line, "t \"busy %u\" %u %u", below(1000), x, y); break;
        case 6: std::snprintf(line, sizeof line, "S %06X %06X", below(0x1000000), below(0x1000000)); break;
        default:
            std::snprintf(line, sizeof line, "tr %u %u %u %u %u %u", x, y, x + below(90), y + below(70), x,
                          y + below(70));
            break;
        }
        return line;
    }

  private:
    uint64_t state_ = 0x5EED;
};

std::vector<std::string> commands() {
    Mix mix;
    std::vector<std::string> lines;
    for (unsigned i = 0; i < COMMANDS; ++i)
        lines.push_back(mix.command() + "\r");
    return lines;
}

// The scenario text of a send as the parser reads it.
std::string sendLine(const std::string& text) {
    std::string line = "send \"";
    for (char c : text) {
        if (c == '\r')
            line += "\\r";
        else if (c == '"')
            line += "\\\"";
        else
            line += c;
    }
    return line + "\"\n";
}

std::vector<sim::scenario::Command> parsed(const std::string& script) {
    std::vector<sim::scenario::Command> out;
    sim::scenario::ParseError error;
    if (!sim::scenario::parseScript(script, out, error)) {
        std::fprintf(stderr, "bench script line %u: %s\n", error.line, error.problem.c_str());
        std::abort();
    }
    return out;
}

// The board up, at 460800 bit/s on both ends, flow control on.
const char* SETUP = "flow on\n"
                    "expect \">\\r\"\n"
                    "send \"baud 460800\\r\"\n"
                    "baud 460800\n"
                    "expect \">\\r\"\n";

std::string replyWaitingScript() {
    std::string s;
    for (const std::string& c : commands())
        s += sendLine(c) + "expect \">\\r\"\n";
    return s;
}

std::string streamingScript() {
    std::string all, replies;
    for (const std::string& c : commands()) {
        all += c;
        replies += ">\\r";
    }
    return sendLine(all) + "expect \"" + replies + "\" 60000\n";
}

void runBusy(benchmark::State& state, const std::string& script) {
    const std::vector<sim::scenario::Command> setup = parsed(SETUP);
    const std::vector<sim::scenario::Command> traffic = parsed(script);
    double virtualSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        sim::BoardLink link({veka5_board_entry, irq_handler});
        {
            sim::scenario::Runner runner(link, "set-up");
            if (runner.run(setup) != 0) return state.SkipWithError("the set-up failed");
        }
        sim::Time start = link.now();
        auto begin = std::chrono::steady_clock::now();
        int result;
        {
            sim::scenario::Runner runner(link, "traffic");
            result = runner.run(traffic);
        }
        auto end = std::chrono::steady_clock::now();
        if (result != 0) return state.SkipWithError("a command was not answered as expected");
        virtualSeconds += double(link.now() - start) / sim::NS_PER_S;
        wallSeconds += std::chrono::duration<double>(end - begin).count();
        link.powerOff();
    }
    state.counters["virtual_s"] = virtualSeconds / double(state.iterations());
    state.counters["virtual_s_per_wall_s"] = virtualSeconds / wallSeconds;
}

void BM_BusyBoardWaitingForEachReply(benchmark::State& state) {
    runBusy(state, replyWaitingScript());
}
BENCHMARK(BM_BusyBoardWaitingForEachReply)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BusyBoardStreamingWithXonXoff(benchmark::State& state) {
    runBusy(state, streamingScript());
}
BENCHMARK(BM_BusyBoardStreamingWithXonXoff)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
