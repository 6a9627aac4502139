#include "interactive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace sim {

namespace {

// How far the board runs before the attachments are looked at again: short enough that typing
// feels immediate, long enough that a fast run is not all overhead.
constexpr Time SLICE = 5 * NS_PER_MS;
// The least a paced run moves on at a time.
constexpr Time MIN_STEP = NS_PER_MS;
// How long ended input may stay held by XOFF, or kept for a controller that never listens on
// its port, before it is given up.
constexpr Time XOFF_PATIENCE = 60 * NS_PER_S;
constexpr Time LISTEN_PATIENCE = 60 * NS_PER_S;

volatile std::sig_atomic_t g_stop = 0;
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];

void onStopSignal(int) {
    g_stop = 1;
}

} // namespace

StopSignals::StopSignals() {
    g_stop = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocking wait returns and sees the flag
    for (int i = 0; i < 3; ++i)
        sigaction(STOP_SIGNALS[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals() {
    for (int i = 0; i < 3; ++i)
        sigaction(STOP_SIGNALS[i], &g_previous[i], nullptr);
}

const volatile std::sig_atomic_t& StopSignals::flag() const {
    return g_stop;
}

void runInteractive(BoardLink& link, const std::array<Attachment*, 2>& ports,
                    const InteractiveOptions& options, const volatile std::sig_atomic_t& stop,
                    RunCompanion* companion) {
    std::array<std::string, 2> output;
    // Per port: since when neither the host end nor the controller has sent anything.
    std::array<Time, 2> quietSince{};
    // Per port: since when its input has been kept for a controller that does not listen yet.
    std::array<Time, 2> keptSince{};
    // The link outlives this run; whatever way the run ends, it must not keep pointing here.
    struct Restore {
        BoardLink& link;
        std::function<void(const Event&)> previous;
        ~Restore() {
            link.onEvent = previous;
            link.setInterruptFlag(nullptr);
        }
    } restore{link, link.onEvent};
    link.onEvent = [&output, &quietSince, companion, previous = link.onEvent](const Event& e) {
        if (previous) previous(e);
        if (companion) companion->observe(e);
        if (e.kind == EventKind::HostReceived && e.port < 2) {
            output[e.port] += static_cast<char>(e.value);
            quietSince[e.port] = e.time;
        }
    };
    link.setInterruptFlag(&stop);
    for (unsigned p = 0; p < 2; ++p) {
        if (!ports[p]) continue;
        HostSettings h = link.settings(p);
        h.waitForListener = ports[p]->waitsForListener();
        link.configure(p, h);
    }
    link.powerOn();

    using Clock = std::chrono::steady_clock;
    Clock::time_point wallStart = Clock::now();
    Time virtualStart = link.now();
    RunControl control{options.speed, false};
    std::vector<pollfd> fds;

    while (!stop) {
        Time target = link.now() + SLICE;
        int timeout = 0;
        if (control.speed > 0) {
            auto wall =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wallStart).count();
            Time due = virtualStart + static_cast<Time>(wall) * control.speed;
            target = std::min(target, due);
            if (target < link.now() + MIN_STEP) {
                // Ahead of the wall clock: wait for it rather than run in crumbs.
                Time behind = link.now() + MIN_STEP - due;
                timeout = static_cast<int>(std::clamp<Time>(behind / control.speed / NS_PER_MS + 1, 1, 10));
                target = link.now();
            }
        }

        fds.clear();
        for (Attachment* a : ports)
            if (a) a->addPollFds(fds);
        if (companion) companion->addPollFds(fds);
        poll(fds.data(), fds.size(), timeout); // EINTR: the loop looks at the flag

        if (companion) {
            const unsigned speed = control.speed;
            companion->beforeRun(link, control);
            if (control.speed != speed) {
                // Paced from here on at the new speed.
                wallStart = Clock::now();
                virtualStart = link.now();
                target = control.speed > 0 ? link.now() : link.now() + SLICE;
            }
            if (control.restart) {
                control.restart = false;
                link.restart();
            }
        }

        bool quit = false;
        for (unsigned p = 0; p < 2; ++p) {
            if (!ports[p]) continue;
            // New settings first: a client sets its rate, then writes.
            LineSettings line;
            if (ports[p]->settingsChanged(line)) {
                HostSettings h = link.settings(p);
                h.baud = line.baud;
                h.flow = line.flow;
                link.configure(p, h);
            }
            std::string in;
            ports[p]->service(in);
            if (!in.empty()) link.send(p, in);
            quit = quit || ports[p]->quitRequested();
        }
        if (quit) break;

        if (target > link.now()) link.run(target);
        for (unsigned p = 0; p < 2; ++p) {
            if (ports[p] && !output[p].empty())
                ports[p]->write(reinterpret_cast<const uint8_t*>(output[p].data()), output[p].size());
            output[p].clear();
        }
        if (companion) companion->afterRun(link);

        for (unsigned p = 0; p < 2; ++p) {
            if (!ports[p]) continue;
            const HostStatus& h = link.host(p);
            if (h.idle || h.listening) keptSince[p] = link.now();
            if (ports[p]->inputEnded() && !h.idle && link.now() - keptSince[p] >= LISTEN_PATIENCE) {
                std::fprintf(stderr,
                             "veka5-sim: port %u: the controller has not listened on the port for 60 s\n", p);
                ports[p]->inputServed();
                keptSince[p] = quietSince[p] = link.now();
            }
            if (ports[p]->inputEnded() && !h.idle && h.held && link.now() - h.heldSince >= XOFF_PATIENCE) {
                std::fprintf(stderr,
                             "veka5-sim: port %u: the controller has held the input with XOFF for 60 s\n", p);
                ports[p]->inputServed();
                quietSince[p] = link.now();
            }
            if (!ports[p]->inputEnded() || !h.idle) {
                quietSince[p] = std::max(quietSince[p], link.now());
                continue;
            }
            if (link.now() - quietSince[p] >= options.quietTime) {
                ports[p]->inputServed();
                quietSince[p] = link.now(); // a next client's input counts from here
            }
        }
    }
}

} // namespace sim
