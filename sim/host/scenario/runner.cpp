/*
 * Carries out scenario commands one after another on the simulated board and stops at the first
 * that does not hold. While a command lets virtual time pass, the event handler set in the
 * constructor gathers received bytes, LED states and tones, and the expectations judge what it
 * gathered. Bytes and tones stay available until an expectation consumes them, so output that came
 * before the expectation still counts. A false from a command ends the run, and result_ then tells
 * which kind of problem it was.
 */
#include "runner.h"

#include <algorithm>

#include "../png_writer.h"
#include "quoted_text.h"

namespace sim::scenario {

namespace {

constexpr size_t SHOWN_BYTES = 2000;
constexpr Time SEND_SLICE = NS_PER_S;

// Six digits and the terminating null fit the buffer because the mask removes everything above 24
// bits.
std::string hexColour(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFF);
    return text;
}

// The 24-bit form of a 565 pixel that the firmware's own pixel read-out gives.
uint32_t widenLikeTheFirmware(uint16_t px) {
    // Each component is shifted up and its low bits stay zero: 8410 gives 808080, and white, FFFF,
    // gives F8FCF8 rather than FFFFFF.
    uint32_t red = (px >> 11) << 3;
    uint32_t green = (px >> 3) & 0xFC;
    uint32_t blue = (px & 0x1F) << 3;
    return red << 16 | green << 8 | blue;
}

// The panel's 5-6-5 form of a 24-bit colour: the low bits of each component are dropped.
uint16_t reduce(uint32_t rgb) {
    // 876543 keeps 10, 19 and 08 (hexadecimal) of its components and becomes 8328.
    return static_cast<uint16_t>((rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F));
}

} // namespace

// The dots stand outside the quotes, so they cannot be taken for received bytes. Of 2500 bytes the
// first 500 are left out.
std::string shown(const std::string& bytes) {
    if (bytes.size() <= SHOWN_BYTES) return quote(bytes);
    return "..." + quote(bytes.substr(bytes.size() - SHOWN_BYTES));
}

// The handler already on the link is kept and called first, so whatever listened before goes on
// doing so; the destructor puts it back. The new handler captures this, so the link must outlive
// the Runner. Bytes are gathered for both ports, whichever one is selected, and can be matched
// after a later change of port.
Runner::Runner(BoardLink& link, std::string file, std::FILE* out)
    : link_(link), file_(std::move(file)), out_(out), previous_(link.onEvent) {
    link_.onEvent = [this, previous = previous_](const Event& e) {
        if (previous) previous(e);
        if (e.kind == EventKind::HostReceived && e.port < 2) unmatched_[e.port] += static_cast<char>(e.value);
        leds_.follow(e);
        tones_.follow(e);
    };
}

int Runner::run(const std::vector<Command>& commands) {
    for (const Command& c : commands) {
        // Set before each command because fail() leaves result_ alone; only note() replaces it,
        // with ERROR or CRASHED.
        result_ = FAILED;
        try {
            if (!execute(c)) return result_;
        } catch (const BoardCrashed& e) {
            return note(c, std::string("the board crashed: ") + e.what(), CRASHED), result_;
        }
    }
    return PASSED;
}

// Called by the commands that need a running board. Port, baud, flow and touch commands do not
// call it, so a script can place them before the first power-on.
void Runner::powerOn() {
    if (!link_.on()) link_.powerOn();
}

bool Runner::execute(const Command& c) {
    switch (c.op) {
    case Op::Port: port_ = c.number; return true;
    case Op::Baud: {
        // The present settings are read first so that changing the rate keeps the flow setting;
        // Flow does the same the other way round.
        HostSettings s = link_.settings(port_);
        s.baud = c.number;
        link_.configure(port_, s);
        return true;
    }
    case Op::Flow: {
        HostSettings s = link_.settings(port_);
        s.flow = c.on;
        link_.configure(port_, s);
        return true;
    }
    case Op::Send: return send(c);
    case Op::Expect: return expect(c);
    case Op::ExpectSilence: return expectSilence(c);
    case Op::Wait:
        powerOn();
        link_.run(link_.now() + c.ms * NS_PER_MS);
        return true;
    case Op::Touch:
        link_.touch(Finger{true, int32_t(c.x), int32_t(c.y), c.number}, link_.touchPanel());
        return true;
    case Op::Release: link_.touch(Finger{}, link_.touchPanel()); return true;
    case Op::Drag: return drag(c);
    case Op::TouchMount: {
        TouchPanelOptions panel = link_.touchPanel();
        panel.mount = static_cast<TouchMount>(c.number);
        panel.offsetX = c.dx;
        panel.offsetY = c.dy;
        // The finger is passed on as it is, so a changed mounting or noise does not lift it.
        link_.touch(link_.finger(), panel);
        return true;
    }
    case Op::TouchNoise: {
        TouchPanelOptions panel = link_.touchPanel();
        panel.noise = c.number;
        panel.seed = c.seed;
        link_.touch(link_.finger(), panel);
        return true;
    }
    case Op::CardInsert:
    case Op::CardRemove: return note(c, "card: the board has no SD card model yet");
    case Op::Restart: link_.restart(); return true;
    case Op::Screenshot: return screenshot(c);
    case Op::ExpectPixel: return expectPixel(c);
    case Op::ExpectLed: return expectLed(c);
    case Op::ExpectBeep: return expectBeep(c);
    case Op::ExpectNoBeep: return expectNoBeep(c);
    }
    // Each Op returns from the switch, so only a value outside the enumeration gets here.
    return fail(c, "internal error: command without an action");
}

// The finger moves in a straight line, to a new position every virtual millisecond, and stays
// down at the end.
bool Runner::drag(const Command& c) {
    powerOn();
    // Signed 64-bit values let the finger move left or up, where the difference is negative.
    const int64_t x1 = c.x, y1 = c.y, dx = int64_t(c.x2) - x1, dy = int64_t(c.y2) - y1;
    const int64_t steps = static_cast<int64_t>(c.ms);
    // Both ends are included. From x 10 to 20 in 4 ms the positions are 10, 12, 15, 17 and 20;
    // multiplying before dividing makes the last one exact. No time passes after it.
    for (int64_t i = 0; i <= steps; ++i) {
        link_.touch(Finger{true, int32_t(x1 + dx * i / steps), int32_t(y1 + dy * i / steps), c.number},
                    link_.touchPanel());
        if (i < steps) link_.run(link_.now() + NS_PER_MS);
    }
    return true;
}

// Returns once the host end is idle, so the next command starts with the text sent. Without a hold
// there is no time limit.
bool Runner::send(const Command& c) {
    powerOn();
    link_.send(port_, c.text);
    for (;;) {
        const HostStatus& h = link_.host(port_);
        if (h.idle) return true;
        // Patience is counted from the start of the present hold, which is read anew on each pass:
        // a hold from 2 s is given up at 62 s, while a release and a new hold start the count
        // again.
        Time until = h.held ? h.heldSince + XOFF_PATIENCE : link_.now() + SEND_SLICE;
        if (h.held && link_.now() >= until)
            return fail(c, "send: the controller has held the host with XOFF for 60 s; " +
                               std::to_string(h.unsent) + " bytes of " + std::to_string(c.text.size()) +
                               " not sent");
        std::array<uint8_t, 2> stops{};
        stops[port_] = STOP_ON_IDLE | STOP_ON_HOLD_CHANGE;
        link_.run(until, stops);
    }
}

bool Runner::expect(const Command& c) {
    powerOn();
    // A reference, because the event handler appends to this string while link_.run is working
    // below.
    std::string& unmatched = unmatched_[port_];
    Time deadline = link_.now() + c.ms * NS_PER_MS;
    // A match can only complete with the text's last byte, so the board runs on until that arrives.
    std::array<uint8_t, 2> stops{};
    std::array<uint8_t, 2> stopBytes{};
    // An empty text has no last byte to take, as back() needs at least one character.
    stops[port_] = c.text.empty() ? STOP_ON_RECEIVE : STOP_ON_BYTE;
    stopBytes[port_] = c.text.empty() ? 0 : static_cast<uint8_t>(c.text.back());
    for (;;) {
        // Searching comes before the deadline test, so text already received matches at once and
        // bytes arriving right at the deadline are still looked at.
        size_t at = unmatched.find(c.text);
        if (at != std::string::npos) {
            // Everything up to the end of the match is consumed: after "OK" is found in "boot
            // OK\r\n", seven bytes go and "\r\n" remains for the next expectation.
            unmatched.erase(0, at + c.text.size());
            return true;
        }
        if (link_.now() >= deadline) break;
        link_.run(deadline, stops, stopBytes);
    }
    return fail(c, "expected " + quote(c.text) + " on " + portName() + " within " + std::to_string(c.ms) +
                       " ms\n" + "  " + portName() + " had sent " + shown(unmatched) +
                       " since the previous match");
}

bool Runner::expectSilence(const Command& c) {
    powerOn();
    // Earlier unmatched bytes do not break the silence; only growth from here on does. They stay
    // in place for a later expectation.
    size_t before = unmatched_[port_].size();
    link_.run(link_.now() + c.ms * NS_PER_MS);
    if (unmatched_[port_].size() == before) return true;
    return fail(c, "expected silence on " + portName() + " for " + std::to_string(c.ms) + " ms\n" + "  " +
                       portName() + " sent " + shown(unmatched_[port_].substr(before)));
}

bool Runner::screenshot(const Command& c) {
    powerOn();
    std::string error;
    if (!writePng(c.text, link_.frame(), error)) return note(c, "screenshot: " + error);
    return true;
}

bool Runner::expectPixel(const Command& c) {
    powerOn();
    Frame frame = link_.frame();
    uint16_t px = frame.at(c.x, c.y);
    // Any colour that the panel shows as this pixel matches: FFFFFF as well as F8FCF8 for white.
    uint16_t want = reduce(c.rgb);
    if (px == want) return true;
    char raw[8], wanted[8];
    std::snprintf(raw, sizeof raw, "%04X", px);
    std::snprintf(wanted, sizeof wanted, "%04X", want);
    std::string detail = "expected pixel (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") to be " +
                         hexColour(c.rgb) + " (565 value " + wanted + ")\n  it is " +
                         hexColour(widenLikeTheFirmware(px));
    detail += frame.running ? std::string(" (565 value ") + raw + ")"
                            : " (the LCD controller has not been started)";
    return fail(c, detail);
}

bool Runner::expectLed(const Command& c) {
    powerOn();
    // The state is read as it is now, without waiting for a change.
    bool lit = c.text == "user" ? leds_.userLit() : leds_.sdLit();
    if (lit == c.on) return true;
    return fail(c, "expected the " + c.text + " LED " + (c.on ? "lit" : "dark") + "; it is " +
                       (lit ? "lit" : "dark"));
}

bool Runner::expectBeep(const Command& c) {
    powerOn();
    const Time startBy = link_.now() + c.x * NS_PER_MS;
    const Time length = c.ms * NS_PER_MS;
    const Time deadline = startBy + length + 2 * NS_PER_MS; // a tone starting last has ended by then
    const std::deque<Tone>& tones = tones_.tones();
    for (;;) {
        // Indexes are used because the deque grows during link_.run, which would invalidate
        // iterators. Tones sounded since the previous match count too.
        for (size_t i = unmatchedTone_; i < tones.size() && tones[i].start <= startBy; ++i) {
            const Tone& t = tones[i];
            // A tone still sounding has no length yet; it is looked at again on the next pass.
            if (t.end == TIME_NEVER || t.hz != c.number) continue;
            Time off = t.length() > length ? t.length() - length : length - t.length();
            // The length may be off by up to 1 ms either way: for 100 ms, 99 to 101 ms pass.
            if (off > NS_PER_MS) continue;
            // Earlier tones that did not fit are passed over for good.
            unmatchedTone_ = i + 1;
            return true;
        }
        if (link_.now() >= deadline) break;
        link_.run(deadline, {STOP_ON_TONE, 0});
    }
    return fail(c, "expected a tone of " + std::to_string(c.number) + " Hz lasting " + std::to_string(c.ms) +
                       " ms to start within " + std::to_string(c.x) + " ms\n  " + tonesSinceMatch());
}

bool Runner::expectNoBeep(const Command& c) {
    powerOn();
    const size_t before = tones_.tones().size();
    const bool sounding = tones_.sounding();
    link_.run(link_.now() + c.ms * NS_PER_MS);
    if (!sounding && tones_.tones().size() == before) return true;
    // Moved back if necessary, never forward, so that the message includes the offending tone.
    // With three tones, the last already sounding at the start, the listing begins at index 2 or
    // earlier.
    unmatchedTone_ = std::min(unmatchedTone_, sounding ? before - 1 : before);
    return fail(c, "expected no tone for " + std::to_string(c.ms) + " ms\n  " + tonesSinceMatch());
}

std::string Runner::tonesSinceMatch() const {
    constexpr size_t SHOWN_TONES = 12;
    const std::deque<Tone>& tones = tones_.tones();
    if (unmatchedTone_ >= tones.size()) return "no tone since the previous match";
    std::string text = "tones since the previous match:";
    // With 20 tones and the marker at 3, 17 are too many, so indexes 8 to 19 are shown after the
    // dots.
    size_t first = tones.size() - unmatchedTone_ > SHOWN_TONES ? tones.size() - SHOWN_TONES : unmatchedTone_;
    if (first > unmatchedTone_) text += " ...";
    for (size_t i = first; i < tones.size(); ++i) {
        const Tone& t = tones[i];
        char line[96];
        if (t.end == TIME_NEVER)
            std::snprintf(line, sizeof line, "\n    %u Hz from %.3f ms, still sounding", t.hz,
                          double(t.start) / double(NS_PER_MS));
        else
            std::snprintf(line, sizeof line, "\n    %u Hz from %.3f ms for %.3f ms", t.hz,
                          double(t.start) / double(NS_PER_MS), double(t.length()) / double(NS_PER_MS));
        text += line;
    }
    return text;
}

bool Runner::note(const Command& c, const std::string& problem, int result) {
    result_ = result;
    std::fprintf(out_, "%s:%u: %s\n", file_.c_str(), c.line, problem.c_str());
    return false;
}

bool Runner::fail(const Command& c, const std::string& detail) {
    std::fprintf(out_, "%s:%u: %s\n  %s\n", file_.c_str(), c.line, c.source.c_str(), detail.c_str());
    return false;
}

} // namespace sim::scenario
