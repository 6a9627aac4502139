/*
 * Feeds single lines to parseLine() and whole scripts to parseScript() and compares the outcome
 * with tables. A line is a command, nothing or bad: a command fills the Command, a bad line the
 * problem text. Accepted lines are checked field by field, rejected ones by their exact message,
 * and quote() is run against unquote() to show that printed text reads back as the same bytes.
 */
#include "sim/host/scenario/parser.h"

#include <gtest/gtest.h>

#include "sim/host/scenario/quoted_text.h"

namespace sim::scenario {
namespace {

// One accepted line and the Command it must give. Fields a command does not use are expected to be
// zero, false or empty, which catches a value written to the wrong field. number is shared: it
// takes the port, the baud rate, the pressure or the mounting, depending on op.
struct Good {
    const char* line;
    Op op;
    std::string text;
    uint64_t ms;
    uint32_t number;
    bool on;
    // For expect-beep, x is not a coordinate but the optional third argument: "expect-beep 1000 4
    // 20" gives number 1000, ms 4 and x 20, and without that argument x is DEFAULT_EXPECT_MS.
    unsigned x, y;
    uint32_t rgb;
};

TEST(ScenarioParser, ReadsEveryCommand) {
    using namespace std::string_literals;
    // Pressure becomes a number: light 150, heavy 900, and 450 when no word is given. "drag 1 2 3
    // 4 10 light" is checked for its start (1, 2), its 10 ms and its pressure; the end point has
    // no column here, nor has the second argument of touch-noise. A # opens a comment only outside
    // quotes and after a blank, so a#b.png stays one file name.
    const Good cases[] = {
        {"port 1", Op::Port, "", 0, 1, false, 0, 0, 0},
        {"  port\t0  ", Op::Port, "", 0, 0, false, 0, 0, 0},
        {"baud 9600", Op::Baud, "", 0, 9600, false, 0, 0, 0},
        {"baud 921600", Op::Baud, "", 0, 921600, false, 0, 0, 0},
        {"flow on", Op::Flow, "", 0, 0, true, 0, 0, 0},
        {"flow off", Op::Flow, "", 0, 0, false, 0, 0, 0},
        {R"(send "ver\r")", Op::Send, "ver\r", 0, 0, false, 0, 0, 0},
        {R"(send "")", Op::Send, "", 0, 0, false, 0, 0, 0},
        {R"(send "a b  c")", Op::Send, "a b  c", 0, 0, false, 0, 0, 0},
        {R"(expect ">")", Op::Expect, ">", DEFAULT_EXPECT_MS, 0, false, 0, 0, 0},
        {R"(expect "!\r" 250)", Op::Expect, "!\r", 250, 0, false, 0, 0, 0},
        {R"(expect "x" 0)", Op::Expect, "x", 0, 0, false, 0, 0, 0},
        {"expect-silence 100", Op::ExpectSilence, "", 100, 0, false, 0, 0, 0},
        {"wait 4294967295", Op::Wait, "", 4294967295u, 0, false, 0, 0, 0},
        {"touch 799 479", Op::Touch, "", 0, 450, false, 799, 479, 0},
        {"touch 1 2 heavy", Op::Touch, "", 0, 900, false, 1, 2, 0},
        {"drag 1 2 3 4 10 light", Op::Drag, "", 10, 150, false, 1, 2, 0},
        {"touch-mount mirror-y", Op::TouchMount, "", 0, 3, false, 0, 0, 0},
        {"touch-noise 3 99", Op::TouchNoise, "", 0, 3, false, 0, 0, 0},
        {"release", Op::Release, "", 0, 0, false, 0, 0, 0},
        {"card insert", Op::CardInsert, "", 0, 0, false, 0, 0, 0},
        {"card insert cards/fat16.img", Op::CardInsert, "cards/fat16.img", 0, 0, false, 0, 0, 0},
        {R"(card insert "my card.img")", Op::CardInsert, "my card.img", 0, 0, false, 0, 0, 0},
        {"card remove", Op::CardRemove, "", 0, 0, false, 0, 0, 0},
        {"restart", Op::Restart, "", 0, 0, false, 0, 0, 0},
        {"screenshot out/a.png", Op::Screenshot, "out/a.png", 0, 0, false, 0, 0, 0},
        {"expect-pixel 0 0 00ff7F", Op::ExpectPixel, "", 0, 0, false, 0, 0, 0x00FF7F},
        {"expect-pixel 10 20 F8FCF8\r", Op::ExpectPixel, "", 0, 0, false, 10, 20, 0xF8FCF8},
        {"expect-beep 2600 100", Op::ExpectBeep, "", 100, 2600, false, DEFAULT_EXPECT_MS, 0, 0},
        {"expect-beep 1000 4 20", Op::ExpectBeep, "", 4, 1000, false, 20, 0, 0},
        {"expect-no-beep 300", Op::ExpectNoBeep, "", 300, 0, false, 0, 0, 0},
        // comments after a command, outside quotes
        {R"(expect ">\r"  # the first prompt)", Op::Expect, ">\r", DEFAULT_EXPECT_MS, 0, false, 0, 0, 0},
        {R"(send "a # b" # c)", Op::Send, "a # b", 0, 0, false, 0, 0, 0},
        {R"(send "q\" #" #x)", Op::Send, "q\" #", 0, 0, false, 0, 0, 0},
        {"wait 5\t# ms", Op::Wait, "", 5, 0, false, 0, 0, 0},
        {"restart # now", Op::Restart, "", 0, 0, false, 0, 0, 0},
        {"screenshot a#b.png # not a#comment", Op::Screenshot, "a#b.png", 0, 0, false, 0, 0, 0},
    };
    for (const Good& g : cases) {
        SCOPED_TRACE(g.line);
        // A fresh Command for each row, so that values left by the row before cannot make this one
        // pass.
        Command c;
        std::string problem;
        ASSERT_EQ(parseLine(g.line, c, problem), LineKind::Command) << problem;
        EXPECT_EQ(c.op, g.op);
        EXPECT_EQ(c.text, g.text);
        EXPECT_EQ(c.ms, g.ms);
        EXPECT_EQ(c.number, g.number);
        EXPECT_EQ(c.on, g.on);
        EXPECT_EQ(c.x, g.x);
        EXPECT_EQ(c.y, g.y);
        EXPECT_EQ(c.rgb, g.rgb);
    }
}

TEST(ScenarioParser, TextEscapes) {
    using namespace std::string_literals;
    // The s suffix keeps the zero byte: a plain "\0" would convert to an empty string. The A
    // stands in a literal of its own because C++ would read \xffA as one hex escape.
    const std::pair<const char*, std::string> cases[] = {
        {R"("\r\n\t")", "\r\n\t"},
        {R"("\0")", "\0"s},
        {R"("a\\b")", "a\\b"},
        {R"("say \"hi\"")", "say \"hi\""},
        {R"("\x00\x7f\xFF\x41")", "\0\x7f\xff"
                                  "A"s},
        {R"("#not a comment")", "#not a comment"},
    };
    for (const auto& [written, bytes] : cases) {
        SCOPED_TRACE(written);
        Command c;
        std::string problem;
        ASSERT_EQ(parseLine(std::string("send ") + written, c, problem), LineKind::Command) << problem;
        EXPECT_EQ(c.text, bytes);
        // What the runner prints reads back as the same bytes.
        std::string quoted = quote(bytes);
        // unquote() moves this view past what it has read, so it has to be a named variable and
        // must end up empty once the closing quote is consumed.
        std::string_view again = quoted;
        std::string back;
        ASSERT_TRUE(unquote(again, back, problem)) << problem;
        EXPECT_EQ(back, bytes);
        EXPECT_TRUE(again.empty());
    }
    EXPECT_EQ(quote(">\r!\r"), R"(">\r!\r")");
    EXPECT_EQ(quote("\x1b[1m\x13"), R"("\x1B[1m\x13")");
}

TEST(ScenarioParser, CommentsAndBlankLinesAreNothing) {
    // A lone \r is what an empty line with a CRLF ending leaves once it is cut at the \n, so it
    // has to count as blank.
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented", "#", "\r"}) {
        Command c;
        std::string problem;
        EXPECT_EQ(parseLine(line, c, problem), LineKind::Nothing) << line;
    }
}

TEST(ScenarioParser, BadLinesSayWhatIsWrong) {
    // Messages start with the command's name, except for unknown commands. Names are
    // case-sensitive. Screen limits are tried one step beyond the accepted table: 800 against
    // column 799, 480 against row 479. In "abc\" the backslash escapes the last quote, so the text
    // never closes. The last two rows show that a # right after a word or a closing quote does not
    // start a comment.
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"Send \"x\"", "unknown command 'Send'"},
        {"port 2", "port: 2 is not a port (0 or 1)"},
        {"port", "port: missing N"},
        {"port x", "port: bad number 'x'"},
        {"port 0 1", "port: unexpected '1' after the command"},
        {"baud 12345", "baud: unsupported rate 12345"},
        {"baud -9600", "baud: bad number '-9600'"},
        {"flow maybe", "flow: 'maybe' is not on or off"},
        {"flow", "flow: missing on or off"},
        {"touch 1 2 firm", "touch: 'firm' is not a pressure (light, normal or heavy)"},
        {"drag 1 2 3 4 0", "drag: a drag takes at least 1 ms"},
        {"touch-mount sideways",
         "touch-mount: 'sideways' is not a mounting (normal, swapped, mirror-x or mirror-y)"},
        {"touch-mount normal 5 x", "touch-mount: bad offset 'x' (-1000..1000)"},
        {"touch-noise 101", "touch-noise: bad number '101' (at most 100)"},
        {"send", "send: missing TEXT"},
        {"send hello", "send: TEXT must be in double quotes"},
        {R"(send "abc)", "send: unterminated TEXT"},
        {R"(send "abc\")", "send: unterminated TEXT"},
        {R"(send "a\qb")", "send: bad escape \\q"},
        {R"(send "\x4g")", "send: bad escape \\x4g (\\x takes two hex digits)"},
        {R"(send "\x4")", "send: bad escape \\x4\" (\\x takes two hex digits)"},
        {R"(send "a"b)", "send: unexpected text after the closing quote"},
        {R"(send "a" "b")", "send: unexpected '\"b\"' after the command"},
        {R"(expect "ok" 12x)", "expect: bad number '12x'"},
        {R"(expect "ok" 99999999999)", "expect: bad number '99999999999' (at most 4294967295)"},
        {"expect-silence", "expect-silence: missing MS"},
        {"expect-beep 2600", "expect-beep: missing MS"},
        {"expect-beep 2600 100 5 6", "expect-beep: unexpected '6' after the command"},
        {"expect-no-beep", "expect-no-beep: missing MS"},
        {"wait 1.5", "wait: bad number '1.5'"},
        {"touch 800 0", "touch: (800, 0) is outside the 800x480 screen"},
        {"touch 5", "touch: missing Y"},
        {"release now", "release: unexpected 'now' after the command"},
        {"card", "card: missing insert or remove"},
        {"card eject", "card: 'eject' is not insert or remove"},
        {"screenshot", "screenshot: missing FILE"},
        {"expect-pixel 1 480 000000", "expect-pixel: (1, 480) is outside the 800x480 screen"},
        {"expect-pixel 1 2 12345", "expect-pixel: '12345' is not a colour RRGGBB"},
        {"expect-pixel 1 2 12345G", "expect-pixel: '12345G' is not a colour RRGGBB"},
        {"expect-pixel 1 2", "expect-pixel: missing RRGGBB"},
        {"restart#now", "unknown command 'restart#now'"},
        {R"(send "x"# y)", "send: unexpected text after the closing quote"},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        Command c;
        std::string problem;
        EXPECT_EQ(parseLine(line, c, problem), LineKind::Bad);
        EXPECT_EQ(problem, expected);
    }
}

TEST(ScenarioParser, ScriptKeepsLineNumbersAndStopsAtTheFirstBadLine) {
    std::vector<Command> commands;
    ParseError error;
    ASSERT_TRUE(parseScript("# boot\n\nsend \"ver\\r\"\r\nexpect \">\"\nwait 5", commands, error));
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].line, 3u);
    EXPECT_EQ(commands[0].source, "send \"ver\\r\"");
    EXPECT_EQ(commands[1].line, 4u);
    EXPECT_EQ(commands[2].line, 5u);
    EXPECT_EQ(commands[2].ms, 5u);

    EXPECT_FALSE(parseScript("wait 1\nwait 2\nport 7\nbogus\n", commands, error));
    EXPECT_EQ(error.line, 3u);
    EXPECT_EQ(error.problem, "port: 7 is not a port (0 or 1)");
}

} // namespace
} // namespace sim::scenario
