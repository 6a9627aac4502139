// Any message from a browser page through the command parser: an accepted command lies inside
// the panel and its ranges, carries exactly the bytes the message spelled, and reads back the same
// when written out again; a refused one has a reason and leaves the command as it was.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/host/web/page_commands.h"

using sim::web::PageCommand;

namespace {

std::string hexOf(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes)
        hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    return hex;
}

std::string lowerCase(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The command as the page would write it.
std::string written(const PageCommand& c) {
    switch (c.kind) {
    case PageCommand::Kind::Down: return "down " + std::to_string(c.x) + " " + std::to_string(c.y);
    case PageCommand::Kind::Move: return "move " + std::to_string(c.x) + " " + std::to_string(c.y);
    case PageCommand::Kind::Up: return "up";
    case PageCommand::Kind::Pressure: return "pressure " + std::to_string(c.value);
    case PageCommand::Kind::Send: return "send " + std::to_string(c.port) + " " + hexOf(c.bytes);
    case PageCommand::Kind::Restart: return "restart";
    case PageCommand::Kind::Speed: return c.value == 0 ? "speed max" : "speed " + std::to_string(c.value);
    case PageCommand::Kind::Overlay: return c.on ? "overlay on" : "overlay off";
    }
    std::abort();
}

bool same(const PageCommand& a, const PageCommand& b) {
    return a.kind == b.kind && a.x == b.x && a.y == b.y && a.value == b.value && a.port == b.port &&
           a.bytes == b.bytes && a.on == b.on;
}

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the panel, from a single pixel up.
    const unsigned width = 1 + data[0] * 4u, height = 1 + data[1] * 2u;
    const std::string message(reinterpret_cast<const char*>(data + 2), size - 2);

    PageCommand sentinel;
    sentinel.kind = PageCommand::Kind::Move, sentinel.x = -7, sentinel.bytes = "untouched";
    PageCommand command = sentinel;
    std::string why;
    if (!sim::web::parsePageCommand(message, width, height, command, why)) {
        check(!why.empty() && same(command, sentinel));
        return 0;
    }
    check(message.size() <= sim::web::PAGE_MESSAGE_LIMIT && message.find('\0') == std::string::npos);
    switch (command.kind) {
    case PageCommand::Kind::Down:
    case PageCommand::Kind::Move:
        check(command.x >= 0 && command.x < static_cast<int32_t>(width));
        check(command.y >= 0 && command.y < static_cast<int32_t>(height));
        break;
    case PageCommand::Kind::Pressure: check(command.value >= 1 && command.value <= 2000); break;
    case PageCommand::Kind::Speed: check(command.value <= 1000); break;
    case PageCommand::Kind::Send:
        check(command.port <= 1 && !command.bytes.empty() && command.bytes.size() <= 1024);
        check(lowerCase(message).ends_with(" " + hexOf(command.bytes)));
        break;
    default: break;
    }

    PageCommand again;
    std::string whyAgain;
    check(sim::web::parsePageCommand(written(command), width, height, again, whyAgain) &&
          same(again, command));
    return 0;
}
