// The board's state messages to the page, as JSON texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board/touch_areas.h"

namespace sim::web {

struct HelloInfo {
    unsigned width = 0, height = 0;
    std::string version;
    std::array<std::optional<std::string>, 2>
        ports;          // what each port is attached to; none: the page's console
    unsigned speed = 0; // 0: as fast as possible
    unsigned consolePort = 0;
};

std::string helloMessage(const HelloInfo& info);
std::string panelMessage(bool lit, unsigned brightness);
std::string ledsMessage(bool user, bool sd);
std::string toneOnMessage(uint32_t hz, unsigned level, bool external);
std::string toneOffMessage();
std::string consoleMessage(unsigned port, std::string_view bytes); // each byte one character U+0000..U+00FF
// What a page typed into its console, shown as a terminal with local echo shows it.
std::string consoleEchoMessage(unsigned port, std::string_view bytes);
std::string powerMessage(bool on);
std::string speedMessage(unsigned speed);
std::string overlayMessage(const std::vector<sim::TouchArea>& areas);
std::string refusedMessage(std::string_view message, std::string_view why); // the message cut to 64 bytes
std::string statusMessage(uint64_t ms);

} // namespace sim::web
