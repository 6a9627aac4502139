/*
 * Parses one page message in stages, each narrowing what the next may assume: checks on the whole
 * text, a split into words, a lookup of the first word in a table, then a parse of the remaining
 * words chosen by the command's kind. The words are views into the message, so no text is copied
 * until the bytes of a send are decoded. Refusals found in the argument words go through a small
 * reader that holds a reference to the caller's reason string, and the false it returns is passed
 * straight up. The caller's command is assigned only once everything has parsed.
 */
#include "sim/host/web/page_commands.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace sim::web {
namespace {

// In bytes after decoding, so up to 2048 hex digits; with "send 0 " in front that is 2055
// characters, which fits within PAGE_MESSAGE_LIMIT.
constexpr size_t SEND_LIMIT = 1024;
constexpr uint32_t PRESSURE_MIN = 1, PRESSURE_MAX = 2000;
constexpr uint32_t SPEED_MIN = 1, SPEED_MAX = 1000;
constexpr size_t NUMBER_DIGITS = 9; // so that every number fits an int32_t

// The words of `message`, which are separated by single spaces; none when a word is empty (two
// spaces, or a space at either end).
std::optional<std::vector<std::string_view>> splitWords(std::string_view message) {
    // The views point into the message's own characters, so they are valid only as long as those
    // are.
    std::vector<std::string_view> words;
    for (size_t begin = 0;;) {
        // With no further space, find gives npos, which the minimum turns into the end of the
        // message.
        const size_t end = std::min(message.find(' ', begin), message.size());
        // For "up " the second round starts at 3, the message's size, so begin equals end and the
        // trailing space is refused. An empty message ends here too, so a returned list has at
        // least one word.
        if (end == begin) return std::nullopt;
        words.push_back(message.substr(begin, end - begin));
        if (end == message.size()) return words;
        begin = end + 1;
    }
}

// A whole decimal number: an optional '-', then 1 to 9 digits.
std::optional<int32_t> parseNumber(std::string_view word) {
    const bool negative = !word.empty() && word[0] == '-';
    if (negative) word.remove_prefix(1);
    // Checked after the sign is removed, so "-" alone is refused. Leading zeros count as digits:
    // ten zeros are too long.
    if (word.empty() || word.size() > NUMBER_DIGITS) return std::nullopt;
    int32_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

int32_t clampTo(int32_t value, int32_t low, int32_t high) {
    return std::max(low, std::min(value, high));
}

// The digit's value 0 to 15 in either case, or -1, which callers detect by its sign.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses the words after the command's name into `command`; an empty `why` on success.
class Arguments {
  public:
    // Keeps references only, so the word list and the reason string must outlive this object. The
    // list must not be empty, because its first word is the command's name and the counts below
    // subtract it.
    Arguments(const std::vector<std::string_view>& words, std::string& why) : words_(words), why_(why) {}

    // Has to succeed before word() or number() is called, since word() indexes the list without a
    // bounds check.
    bool count(size_t expected) {
        if (words_.size() - 1 < expected) return refuse("missing argument");
        if (words_.size() - 1 > expected) return refuse("too many arguments");
        return true;
    }
    std::string_view word(size_t i) const { return words_[i + 1]; }
    std::optional<int32_t> number(size_t i) {
        std::optional<int32_t> value = parseNumber(word(i));
        if (!value) refuse("not a whole decimal number");
        return value;
    }
    // Returns false so that a bool parser can refuse and return in one statement; number() ignores
    // the result and returns nullopt instead.
    bool refuse(const char* reason) {
        why_ = reason;
        return false;
    }

  private:
    const std::vector<std::string_view>& words_;
    std::string& why_;
};

// The largest coordinate on a side of `size` pixels.
int32_t lastPixel(unsigned size) {
    // A size of 0 gives 0, where size - 1 would wrap round to the largest unsigned value.
    return size > 0 ? static_cast<int32_t>(std::min<unsigned>(size - 1, INT32_MAX)) : 0;
}

// On a panel 320 wide, an x of 400 becomes 319 and an x of -5 becomes 0. Text that is no number is
// refused, not clamped.
bool parsePoint(Arguments& args, unsigned width, unsigned height, PageCommand& command) {
    if (!args.count(2)) return false;
    const std::optional<int32_t> x = args.number(0), y = args.number(1);
    if (!x || !y) return false;
    command.x = clampTo(*x, 0, lastPixel(width));
    command.y = clampTo(*y, 0, lastPixel(height));
    return true;
}

// "send 1 4f4B" gives port 1 and the two bytes 0x4F and 0x4B. At least one byte results, because
// splitWords yields no empty word and an odd digit count is refused.
bool parseSend(Arguments& args, PageCommand& command) {
    if (!args.count(2)) return false;
    const std::optional<int32_t> port = args.number(0);
    if (!port) return false;
    if (*port != 0 && *port != 1) return args.refuse("no such port");
    command.port = static_cast<unsigned>(*port);
    const std::string_view hex = args.word(1);
    if (hex.size() % 2 != 0) return args.refuse("odd number of hex digits");
    if (hex.size() / 2 > SEND_LIMIT) return args.refuse("more than 1024 bytes to send");
    command.bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return args.refuse("not a hex digit");
        command.bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return true;
}

bool parseArguments(PageCommand::Kind kind, Arguments& args, unsigned width, unsigned height,
                    PageCommand& command) {
    switch (kind) {
    case PageCommand::Kind::Down:
    case PageCommand::Kind::Move: return parsePoint(args, width, height, command);
    case PageCommand::Kind::Up:
    case PageCommand::Kind::Restart: return args.count(0);
    case PageCommand::Kind::Pressure: {
        if (!args.count(1)) return false;
        const std::optional<int32_t> pressure = args.number(0);
        if (!pressure) return false;
        command.value = static_cast<uint32_t>(clampTo(*pressure, PRESSURE_MIN, PRESSURE_MAX));
        return true;
    }
    case PageCommand::Kind::Send: return parseSend(args, command);
    case PageCommand::Kind::Speed: {
        if (!args.count(1)) return false;
        // Tested before the word is read as a number. The 0 stored here can't come from a typed
        // number, since "speed 0" is clamped to 1.
        if (args.word(0) == "max") {
            command.value = 0;
            return true;
        }
        const std::optional<int32_t> speed = args.number(0);
        if (!speed) return false;
        command.value = static_cast<uint32_t>(clampTo(*speed, SPEED_MIN, SPEED_MAX));
        return true;
    }
    case PageCommand::Kind::Overlay:
        if (!args.count(1)) return false;
        if (args.word(0) != "on" && args.word(0) != "off") return args.refuse("overlay takes on or off");
        command.on = args.word(0) == "on";
        return true;
    }
    // Reached only by a kind outside the enumerators, as each case above returns.
    return false;
}

struct CommandName {
    std::string_view word;
    PageCommand::Kind kind;
};
// Names are matched exactly, including case. A new kind needs an entry here and a case in
// parseArguments.
constexpr CommandName COMMAND_NAMES[] = {
    {"down", PageCommand::Kind::Down},   {"move", PageCommand::Kind::Move},
    {"up", PageCommand::Kind::Up},       {"pressure", PageCommand::Kind::Pressure},
    {"send", PageCommand::Kind::Send},   {"restart", PageCommand::Kind::Restart},
    {"speed", PageCommand::Kind::Speed}, {"overlay", PageCommand::Kind::Overlay},
};

} // namespace

bool parsePageCommand(std::string_view message, unsigned width, unsigned height, PageCommand& command,
                      std::string& why) {
    auto refuse = [&](const char* reason) {
        why = reason;
        return false;
    };
    if (message.empty()) return refuse("empty message");
    if (message.size() > PAGE_MESSAGE_LIMIT) return refuse("message too long");
    if (message.find('\0') != std::string_view::npos) return refuse("NUL byte in message");
    const std::optional<std::vector<std::string_view>> words = splitWords(message);
    if (!words) return refuse("words not separated by single spaces");
    const auto name = std::find_if(std::begin(COMMAND_NAMES), std::end(COMMAND_NAMES),
                                   [&](const CommandName& n) { return n.word == words->front(); });
    if (name == std::end(COMMAND_NAMES)) return refuse("unknown command");

    // Filled in locally, so a refusal halfway, such as a bad second coordinate, leaves the
    // caller's command as it was.
    PageCommand parsed;
    parsed.kind = name->kind;
    Arguments args(*words, why);
    // The reason has already been written through args, so there is nothing to add on failure.
    if (!parseArguments(parsed.kind, args, width, height, parsed)) return false;
    command = std::move(parsed);
    return true;
}

} // namespace sim::web
