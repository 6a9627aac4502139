#include "sim/host/web/page_messages.h"

namespace sim::web {

std::string helloMessage(const HelloInfo&) {
    return {};
}
std::string panelMessage(bool, unsigned) {
    return {};
}
std::string ledsMessage(bool, bool) {
    return {};
}
std::string toneOnMessage(uint32_t, unsigned, bool) {
    return {};
}
std::string toneOffMessage() {
    return {};
}
std::string consoleMessage(unsigned, std::string_view) {
    return {};
}
std::string powerMessage(bool) {
    return {};
}
std::string speedMessage(unsigned) {
    return {};
}
std::string overlayMessage(const std::vector<sim::TouchArea>&) {
    return {};
}
std::string refusedMessage(std::string_view, std::string_view) {
    return {};
}
std::string statusMessage(uint64_t) {
    return {};
}

} // namespace sim::web
