#include "sim/host/web/screen_encoding.h"

namespace sim::web {

struct ScreenEncoder::Deflater {};

ScreenEncoder::ScreenEncoder() : deflater_(std::make_unique<Deflater>()) {}
ScreenEncoder::~ScreenEncoder() = default;

std::string ScreenEncoder::encode(const uint16_t*, unsigned, unsigned, const std::vector<Rect>&, bool) {
    return {};
}

} // namespace sim::web
