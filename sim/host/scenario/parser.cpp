/*
 * Turns the text of a scenario script into a list of checked commands, one per line at most.
 * parseScript cuts the text into lines and hands each to parseLine, which drops the comment, takes
 * the first word as the command name and reads the rest through an Args reader. The reader keeps
 * the first problem it meets, so the branches read their arguments in order without stopping, and
 * the outcome is decided once at the end. Ranges and words are checked here, before a command
 * reaches the list.
 */
#include "parser.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "firmware/board/hal.h"
#include "quoted_text.h"
#include "sim/host/touch_words.h"

namespace sim::scenario {

namespace {

// A rate has to match one of these exactly; nothing is rounded to a neighbour.
constexpr std::array<uint32_t, 15> HOST_BAUDS = {300,   600,   1200,  2400,   4800,   9600,   14400, 19200,
                                                 28800, 38400, 57600, 115200, 230400, 460800, 921600};

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// Walks the arguments of one line; the first problem found is kept and ends the parse.
class Args {
  public:
    // Both are views into the line being parsed, which must outlive the reader.
    Args(std::string_view rest, std::string_view command) : rest_(rest), command_(command) {}

    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }
    bool atEnd() {
        skipSpaces();
        return rest_.empty();
    }

    // An empty result means the line has ended; callers turn that into their own "missing"
    // message.
    std::string_view word() {
        skipSpaces();
        size_t n = 0;
        while (n < rest_.size() && !isSpace(rest_[n]))
            ++n;
        std::string_view w = rest_.substr(0, n);
        rest_.remove_prefix(n);
        return w;
    }

    // Plain decimal digits only, so a sign is refused. Returns 0 after a failure, so a caller
    // checks failed() before judging the value.
    uint64_t number(const char* what, uint64_t max) {
        if (failed()) return 0;
        std::string_view w = word();
        if (w.empty()) return fail(std::string("missing ") + what), 0;
        uint64_t v = 0;
        for (char c : w) {
            if (c < '0' || c > '9') return fail("bad number '" + std::string(w) + "'"), 0;
            v = v * 10 + static_cast<uint64_t>(c - '0');
            // Checked after each digit, so v cannot overflow before it is refused. With a limit of
            // 4294967295, "4294967296" stands at 429496729 after nine digits and is refused at the
            // tenth.
            if (v > max)
                return fail("bad number '" + std::string(w) + "' (at most " + std::to_string(max) + ")"), 0;
        }
        return v;
    }

    std::string text() {
        if (failed()) return {};
        skipSpaces();
        if (rest_.empty()) return fail("missing TEXT"), std::string{};
        std::string out, problem;
        if (!unquote(rest_, out, problem)) return fail(problem), std::string{};
        // The closing quote must be followed by a blank or the end of the line, so "a"b is an
        // error and not two arguments.
        if (!rest_.empty() && !isSpace(rest_[0]))
            return fail("unexpected text after the closing quote"), std::string{};
        return out;
    }

    // A file name: quoted like TEXT, or one word.
    std::string path(const char* what) {
        if (failed()) return {};
        skipSpaces();
        if (!rest_.empty() && rest_[0] == '"') return text();
        std::string_view w = word();
        if (w.empty()) fail(std::string("missing ") + what);
        return std::string(w);
    }

    // Comes after a command has read all its arguments. Trailing blanks pass; the message quotes
    // from the first leftover word on.
    void end() {
        if (failed()) return;
        if (!atEnd()) fail("unexpected '" + std::string(rest_) + "' after the command");
    }

    // Later problems are dropped, as they are often only consequences of the first. The ": " keeps
    // the stored text from being empty, which failed() relies on.
    void fail(const std::string& problem) {
        if (!failed()) problem_ = std::string(command_) + ": " + problem;
    }

  private:
    void skipSpaces() {
        while (!rest_.empty() && isSpace(rest_.front()))
            rest_.remove_prefix(1);
    }

    std::string_view rest_;
    std::string_view command_;
    std::string problem_;
};

// Also the limit for coordinates, rates and frequencies: whatever passes it fits 32 bits, so the
// casts of those values lose nothing.
constexpr uint64_t MAX_MS = 0xFFFFFFFFu;

// Exactly six digits in either case, the first ending up highest: "FF8000" gives 0xFF8000. On
// false, rgb may hold the digits read so far.
bool hexColour(std::string_view w, uint32_t& rgb) {
    if (w.size() != 6) return false;
    rgb = 0;
    for (char c : w) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return false;
        rgb = rgb << 4 | static_cast<uint32_t>(d);
    }
    return true;
}

void pixel(Args& a, Command& c) {
    c.x = static_cast<unsigned>(a.number("X", MAX_MS));
    c.y = static_cast<unsigned>(a.number("Y", MAX_MS));
    // Coordinates count from 0, so X equal to HAL_LCD_WIDTH is already outside.
    if (!a.failed() && (c.x >= HAL_LCD_WIDTH || c.y >= HAL_LCD_HEIGHT))
        a.fail("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") is outside the " +
               std::to_string(HAL_LCD_WIDTH) + "x" + std::to_string(HAL_LCD_HEIGHT) + " screen");
}

constexpr uint64_t MAX_NOISE = 100;
constexpr int32_t MAX_OFFSET = 1000;

// An optional pressure word after a finger's position.
void fingerPressure(Args& a, Command& c) {
    c.number = FINGER_NORMAL;
    if (a.failed() || a.atEnd()) return;
    std::string_view w = a.word();
    if (!parseFingerPressure(w, c.number))
        a.fail("'" + std::string(w) + "' is not a pressure (" + FINGER_PRESSURE_WORDS + ")");
}

// A raw offset, -1000..1000.
int32_t offset(Args& a, const char* what) {
    if (a.failed()) return 0;
    std::string_view w = a.word();
    int32_t v = 0;
    // from_chars takes a leading minus but no plus, and stops at the first character that does not
    // fit; comparing end with the end of the word refuses "12px".
    auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (w.empty())
        a.fail(std::string("missing ") + what);
    else if (error != std::errc() || end != w.data() + w.size() || v < -MAX_OFFSET || v > MAX_OFFSET)
        a.fail("bad offset '" + std::string(w) + "' (-1000..1000)");
    // May be out of range here, but then the failure is recorded and the command is never handed
    // out.
    return v;
}

// The line without its comment: a '#' at the start or after a blank, outside double quotes.
std::string_view withoutComment(std::string_view line) {
    // For example, send "a#b" # note loses only the last part. A quote that is never closed keeps
    // the rest of the line, any '#' included.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\')
                ++i; // an escaped character, a quote among them
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#' && (i == 0 || isSpace(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

} // namespace

bool hostBaudSupported(uint32_t baud) {
    return std::find(HOST_BAUDS.begin(), HOST_BAUDS.end(), baud) != HOST_BAUDS.end();
}

// Writes out only for Command and problem only for Bad; the work is done on a local Command until
// everything has been checked.
LineKind parseLine(std::string_view line, Command& out, std::string& problem) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // CR LF files
    // Copied before the comment is cut, so the source keeps comment and indentation but not the
    // CR.
    std::string source(line);
    line = withoutComment(line);
    size_t start = 0;
    while (start < line.size() && isSpace(line[start]))
        ++start;
    if (start == line.size()) return LineKind::Nothing;

    Command c;
    c.source = std::move(source);
    // Serves only to cut off the name. The line starts at a non-blank here, so name.size() is also
    // where the arguments begin for the second reader, which puts the name in front of its
    // messages.
    Args first(line.substr(start), "");
    std::string_view name = first.word();
    Args a(line.substr(start + name.size()), name);

    if (name == "port") {
        c.op = Op::Port;
        c.number = static_cast<uint32_t>(a.number("N", MAX_MS));
        if (!a.failed() && c.number > 1) a.fail(std::to_string(c.number) + " is not a port (0 or 1)");
    } else if (name == "baud") {
        c.op = Op::Baud;
        c.number = static_cast<uint32_t>(a.number("RATE", MAX_MS));
        if (!a.failed() && !hostBaudSupported(c.number))
            a.fail("unsupported rate " + std::to_string(c.number));
    } else if (name == "flow") {
        c.op = Op::Flow;
        std::string_view w = a.word();
        if (w == "on" || w == "off")
            c.on = w == "on";
        else
            a.fail(w.empty() ? "missing on or off" : "'" + std::string(w) + "' is not on or off");
    } else if (name == "send") {
        c.op = Op::Send;
        c.text = a.text();
    } else if (name == "expect") {
        c.op = Op::Expect;
        c.text = a.text();
        c.ms = a.atEnd() ? DEFAULT_EXPECT_MS : a.number("MS", MAX_MS);
    } else if (name == "expect-silence") {
        c.op = Op::ExpectSilence;
        c.ms = a.number("MS", MAX_MS);
    } else if (name == "wait") {
        c.op = Op::Wait;
        c.ms = a.number("MS", MAX_MS);
    } else if (name == "touch") {
        c.op = Op::Touch;
        pixel(a, c);
        fingerPressure(a, c);
    } else if (name == "release") {
        c.op = Op::Release;
    } else if (name == "drag") {
        c.op = Op::Drag;
        pixel(a, c);
        // pixel() writes x and y, so the end point goes through a scratch Command: drag 10 20 300
        // 200 500 gives x 10, y 20, x2 300, y2 200 and ms 500.
        Command to;
        pixel(a, to);
        c.x2 = to.x;
        c.y2 = to.y;
        c.ms = a.number("MS", MAX_MS);
        if (!a.failed() && c.ms == 0) a.fail("a drag takes at least 1 ms");
        fingerPressure(a, c);
    } else if (name == "touch-mount") {
        c.op = Op::TouchMount;
        std::string_view w = a.word();
        TouchMount mount{};
        if (!parseTouchMount(w, mount))
            a.fail(
                (w.empty() ? std::string("missing mounting") : "'" + std::string(w) + "' is not a mounting") +
                " (" + TOUCH_MOUNT_WORDS + ")");
        c.number = static_cast<uint32_t>(mount);
        // The offsets come as a pair or not at all: DX alone fails with "missing DY".
        if (!a.failed() && !a.atEnd()) {
            c.dx = offset(a, "DX");
            c.dy = offset(a, "DY");
        }
    } else if (name == "touch-noise") {
        c.op = Op::TouchNoise;
        c.number = static_cast<uint32_t>(a.number("N", MAX_NOISE));
        if (!a.atEnd()) c.seed = static_cast<uint32_t>(a.number("SEED", UINT32_MAX));
    } else if (name == "card") {
        std::string_view w = a.word();
        if (w == "insert") {
            c.op = Op::CardInsert;
            if (!a.atEnd()) c.text = a.path("IMAGE");
        } else if (w == "remove") {
            c.op = Op::CardRemove;
        } else {
            a.fail(w.empty() ? "missing insert or remove"
                             : "'" + std::string(w) + "' is not insert or remove");
        }
    } else if (name == "restart") {
        c.op = Op::Restart;
    } else if (name == "screenshot") {
        c.op = Op::Screenshot;
        c.text = a.path("FILE");
    } else if (name == "expect-pixel") {
        c.op = Op::ExpectPixel;
        pixel(a, c);
        if (!a.failed()) {
            std::string_view w = a.word();
            if (w.empty())
                a.fail("missing RRGGBB");
            else if (!hexColour(w, c.rgb))
                a.fail("'" + std::string(w) + "' is not a colour RRGGBB");
        }
    } else if (name == "expect-led") {
        c.op = Op::ExpectLed;
        // Both words are read before either is judged; a missing one is empty and gets its own
        // message.
        std::string_view led = a.word();
        std::string_view state = a.word();
        if (led != "user" && led != "sd")
            a.fail(led.empty() ? "missing user or sd" : "'" + std::string(led) + "' is not user or sd");
        else if (state != "on" && state != "off")
            a.fail(state.empty() ? "missing on or off" : "'" + std::string(state) + "' is not on or off");
        c.text = std::string(led);
        c.on = state == "on";
    } else if (name == "expect-beep") {
        c.op = Op::ExpectBeep;
        c.number = static_cast<uint32_t>(a.number("HZ", MAX_MS));
        c.ms = a.number("MS", MAX_MS);
        // ms is already taken by MS, so the timeout travels in x: expect-beep 1000 50 200 gives
        // number 1000, ms 50 and x 200.
        c.x = static_cast<unsigned>(a.atEnd() ? DEFAULT_EXPECT_MS : a.number("TIMEOUT", MAX_MS));
    } else if (name == "expect-no-beep") {
        c.op = Op::ExpectNoBeep;
        c.ms = a.number("MS", MAX_MS);
    } else {
        // Returns directly, since a failure recorded in the reader would get the unknown name as
        // its prefix too.
        problem = "unknown command '" + std::string(name) + "'";
        return LineKind::Bad;
    }
    // The branches above only record failures; here they become Bad, together with leftover
    // arguments, as in "release now".
    a.end();
    if (a.failed()) {
        problem = a.problem();
        return LineKind::Bad;
    }
    out = std::move(c);
    return LineKind::Command;
}

// Stops at the first bad line, leaving the commands before it in out. error is set only when the
// result is false.
bool parseScript(std::string_view text, std::vector<Command>& out, ParseError& error) {
    out.clear();
    unsigned number = 0;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without a newline is taken whole, and a newline at the very end does not add
        // an empty line.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Blank and comment lines count too, so the number matches what an editor shows, starting
        // at 1.
        ++number;
        Command c;
        std::string problem;
        switch (parseLine(line, c, problem)) {
        case LineKind::Nothing: break;
        case LineKind::Bad: error = ParseError{number, problem}; return false;
        case LineKind::Command: c.line = number; out.push_back(std::move(c));
        }
    }
    return true;
}

} // namespace sim::scenario
