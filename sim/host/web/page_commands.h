// The page's text messages to the board, parsed: numbers clamped to their ranges, anything else
// refused with a reason the page is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sim::web {

struct PageCommand {
    enum class Kind { Down, Move, Up, Pressure, Send, Restart, Speed, Overlay };
    Kind kind{};
    int32_t x = 0, y = 0; // Down, Move: clamped to the panel
    uint32_t value = 0;   // Pressure: 1..2000 (clamped); Speed: 1..1000 (clamped), 0 for max
    unsigned port = 0;    // Send: 0 or 1
    std::string bytes;    // Send: the decoded bytes, 1..1024 of them
    bool on = false;      // Overlay
};

constexpr size_t PAGE_MESSAGE_LIMIT = 2100;

// `message` as a command for a panel of width x height; false with `why` (a short phrase for the
// `refused` message) when it is not one of the page's messages.
bool parsePageCommand(std::string_view message, unsigned width, unsigned height, PageCommand& command,
                      std::string& why);

} // namespace sim::web
