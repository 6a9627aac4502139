/*
 * Feeds text messages to parsePageCommand for an 800 x 480 panel and checks the command or the
 * refusal reason that comes back. Small builders make the expected PageCommand and expectSame
 * compares it field by field. Two tables drive the main tests: an accepted message must overwrite
 * a command that held something else, a refused one must leave it as it was and give a fixed
 * reason. The last test stands on both sides of the length limit.
 */
#include "sim/host/web/page_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace sim::web {
namespace {

using Kind = PageCommand::Kind;

// Sizes, not last coordinates: "down 800 480" is pulled back to 799, 479.
constexpr unsigned WIDTH = 800, HEIGHT = 480;

PageCommand point(Kind kind, int32_t x, int32_t y) {
    PageCommand c;
    // Fields not set here keep PageCommand's defaults. expectSame compares those too, so a parser
    // that leaves an old value in an unused field fails.
    c.kind = kind, c.x = x, c.y = y;
    return c;
}
PageCommand valued(Kind kind, uint32_t value) {
    PageCommand c;
    c.kind = kind, c.value = value;
    return c;
}
PageCommand send(unsigned port, std::string bytes) {
    PageCommand c;
    c.kind = Kind::Send, c.port = port, c.bytes = std::move(bytes);
    return c;
}
PageCommand overlay(bool on) {
    PageCommand c;
    c.kind = Kind::Overlay, c.on = on;
    return c;
}
PageCommand plain(Kind kind) {
    PageCommand c;
    c.kind = kind;
    return c;
}

// EXPECT rather than ASSERT, so that one run reports each field that differs.
void expectSame(const PageCommand& got, const PageCommand& want) {
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.value, want.value);
    EXPECT_EQ(got.port, want.port);
    EXPECT_EQ(got.bytes, want.bytes);
    EXPECT_EQ(got.on, want.on);
}

TEST(PageCommands, AcceptedMessages) {
    // 1024 bytes, the most one send takes. As 7 is odd, i * 7 passes through all 256 byte values
    // in every 256 steps, so each value occurs four times.
    const std::string allBytes = [] {
        std::string s;
        for (int i = 0; i < 1024; ++i)
            s.push_back(static_cast<char>(i * 7));
        return s;
    }();
    const std::string allHex = [&] {
        std::string s;
        // Where char is signed, a byte such as 0x85 is negative and shifting it would index before
        // the digits; the cast makes it 8, then c & 15 gives 5 with or without a cast.
        for (char c : allBytes)
            s += "0123456789abcdef"[static_cast<uint8_t>(c) >> 4], s += "0123456789abcdef"[c & 15];
        return s;
    }();
    // Numbers out of range are clamped, not refused: coordinates to the panel, pressure to
    // 1..2000, speed to 1..1000. Since "speed 0" becomes 1, value 0 is left to mean "speed max".
    // Hex digits may be of either case, and the explicit length 3 keeps the leading NUL in the
    // expected bytes.
    const std::pair<std::string, PageCommand> cases[] = {
        {"down 10 20", point(Kind::Down, 10, 20)},
        {"down 0 0", point(Kind::Down, 0, 0)},
        {"down 799 479", point(Kind::Down, 799, 479)},
        {"down 800 480", point(Kind::Down, 799, 479)},
        {"down -1 -5", point(Kind::Down, 0, 0)},
        {"down -999999999 999999999", point(Kind::Down, 0, 479)},
        {"move 999999999 -999999999", point(Kind::Move, 799, 0)},
        {"move 400 -0", point(Kind::Move, 400, 0)},
        {"move 007 0480", point(Kind::Move, 7, 479)},
        {"up", plain(Kind::Up)},
        {"restart", plain(Kind::Restart)},
        {"pressure 450", valued(Kind::Pressure, 450)},
        {"pressure 0", valued(Kind::Pressure, 1)},
        {"pressure -3", valued(Kind::Pressure, 1)},
        {"pressure 2000", valued(Kind::Pressure, 2000)},
        {"pressure 2001", valued(Kind::Pressure, 2000)},
        {"speed 1", valued(Kind::Speed, 1)},
        {"speed 0", valued(Kind::Speed, 1)},
        {"speed 1000", valued(Kind::Speed, 1000)},
        {"speed 123456789", valued(Kind::Speed, 1000)},
        {"speed max", valued(Kind::Speed, 0)},
        {"overlay on", overlay(true)},
        {"overlay off", overlay(false)},
        {"send 0 0d", send(0, "\r")},
        {"send 1 00FFaB", send(1, std::string("\x00\xff\xab", 3))},
        {"send 0 " + allHex, send(0, allBytes)},
    };
    for (const auto& [message, want] : cases) {
        // The longest message has 2055 characters; the trace needs only its start.
        SCOPED_TRACE(message.substr(0, 40));
        PageCommand got = overlay(true); // something else, to show every field is set
        std::string why;
        ASSERT_TRUE(parsePageCommand(message, WIDTH, HEIGHT, got, why)) << why;
        expectSame(got, want);
    }
}

TEST(PageCommands, RefusedMessagesChangeNothing) {
    // 1025 bytes written as 2050 valid digits: the even count gets past the check for odd digits,
    // so the byte limit is what refuses it.
    const std::string tooManyBytes = "send 0 " + std::string(2 * 1025, 'a');
    // Some messages break two rules and so pin the order of the checks: length comes before
    // spacing (the padded "down 1 2"), NUL before hex digits ("send 0 4" with a NUL). A tab does
    // not end a word, so "down\t1" is looked up as the command. Ten digits are refused whatever
    // their value, where nine are clamped.
    const std::pair<std::string, const char*> cases[] = {
        {"", "empty message"},
        {"jump", "unknown command"},
        {"Down 1 2", "unknown command"},
        {"down 1 2 ", "words not separated by single spaces"},
        {" up", "words not separated by single spaces"},
        {"down  1 2", "words not separated by single spaces"},
        {"down\t1 2", "unknown command"},
        {"down 1", "missing argument"},
        {"down 1 2 3", "too many arguments"},
        {"up now", "too many arguments"},
        {"restart 1", "too many arguments"},
        {"down 1.5 2", "not a whole decimal number"},
        {"down +1 2", "not a whole decimal number"},
        {"down 1 -", "not a whole decimal number"},
        {"down 1 --2", "not a whole decimal number"},
        {"down 0x10 2", "not a whole decimal number"},
        {"down 1234567890 2", "not a whole decimal number"},
        {"move 1 2e3", "not a whole decimal number"},
        {"pressure", "missing argument"},
        {"pressure heavy", "not a whole decimal number"},
        {"speed", "missing argument"},
        {"speed MAX", "not a whole decimal number"},
        {"speed 1 2", "too many arguments"},
        {"overlay", "missing argument"},
        {"overlay yes", "overlay takes on or off"},
        {"send 2 41", "no such port"},
        {"send -1 41", "no such port"},
        {"send x 41", "not a whole decimal number"},
        {"send 0", "missing argument"},
        {"send 0 ", "words not separated by single spaces"},
        {"send 0 414", "odd number of hex digits"},
        {"send 0 4g", "not a hex digit"},
        {"send 0 -1", "not a hex digit"},
        {"send 0 41 42", "too many arguments"},
        {tooManyBytes, "more than 1024 bytes to send"},
        {std::string("up\0", 3), "NUL byte in message"},
        {std::string("send 0 4\0", 9), "NUL byte in message"},
        {"down 1 2" + std::string(PAGE_MESSAGE_LIMIT, ' '), "message too long"},
        {"move \xc3\xa9 1", "not a whole decimal number"},
    };
    for (const auto& [message, reason] : cases) {
        SCOPED_TRACE(message.substr(0, 40));
        // Known contents to find again after the refusal. In "move 1 2e3" the x is good and only
        // the y fails, yet x must still be 5 afterwards: nothing may be stored before the whole
        // message has passed.
        PageCommand command = point(Kind::Move, 5, 6);
        std::string why;
        EXPECT_FALSE(parsePageCommand(message, WIDTH, HEIGHT, command, why));
        EXPECT_EQ(why, reason);
        expectSame(command, point(Kind::Move, 5, 6));
    }
}

TEST(PageCommands, LengthLimitIsInclusive) {
    // A message of exactly the limit is read (and refused here for its digits), one byte more is not.
    const std::string atLimit = "send 0 " + std::string(PAGE_MESSAGE_LIMIT - 7, '0');
    PageCommand command;
    std::string why;
    // "send 0 " takes 7 characters, the digits fill the rest. Their count is odd and also stands
    // for more than 1024 bytes, so this pins the odd count as the reason given first.
    EXPECT_FALSE(parsePageCommand(atLimit, WIDTH, HEIGHT, command, why));
    EXPECT_EQ(why, "odd number of hex digits");
    // The added digit makes the count even, so the earlier reason no longer applies and the length
    // alone must be reported.
    EXPECT_FALSE(parsePageCommand(atLimit + "0", WIDTH, HEIGHT, command, why));
    EXPECT_EQ(why, "message too long");
}

} // namespace
} // namespace sim::web
