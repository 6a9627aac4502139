/*
 * Builds each message as one string, appending fields in call order behind a leading type field.
 * Text values pass through an escaping step, while numbers, flags and ready-made arrays are
 * inserted as they are. The builder's methods return the builder itself, so a message is a single
 * chained expression that ends by closing the object. Nothing is kept between calls: each message
 * depends only on its arguments.
 */
#include "sim/host/web/page_messages.h"

namespace sim::web {
namespace {

// Counts bytes of the message before escaping, so the quoted text can be longer.
constexpr size_t REFUSED_ECHO_LIMIT = 64;

// `bytes` as a JSON string, each byte the character of the same number, so that the text is
// valid UTF-8 whatever the bytes are.
std::string quoted(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    // The loop variable must be unsigned: as a signed char, a byte from 0x80 up would be negative
    // and land in the control character branch.
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else if (c >= 0x80) {
            // Two-byte UTF-8 for U+0080 to U+00FF: 0xE9 becomes 0xC3 0xA9. Input that is already
            // UTF-8 is therefore not passed through; its bytes 0xC3 0xA9 come out as two separate
            // characters.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

const char* boolean(bool value) {
    return value ? "true" : "false";
}

// One JSON object, its fields in the order they are added.
class JsonObject {
  public:
    // Neither argument is escaped: the name must need no escaping and the value must already be
    // valid JSON. The text starts as "{", so a length above 1 means a field precedes this one and
    // a comma is due.
    JsonObject& raw(std::string_view name, std::string_view json) {
        text_ += text_.size() > 1 ? ",\"" : "\"";
        text_ += name;
        text_ += "\":";
        text_ += json;
        return *this;
    }
    JsonObject& number(std::string_view name, uint64_t value) { return raw(name, std::to_string(value)); }
    // For values that may be negative; through number() a -1 would be converted to
    // 18446744073709551615.
    JsonObject& signedNumber(std::string_view name, int64_t value) {
        return raw(name, std::to_string(value));
    }
    JsonObject& flag(std::string_view name, bool value) { return raw(name, boolean(value)); }
    JsonObject& text(std::string_view name, std::string_view value) { return raw(name, quoted(value)); }

    // Adds the brace to a copy, so the object itself stays open.
    std::string done() { return text_ + "}"; }

  private:
    std::string text_ = "{";
};

// A message to the page: an object whose first field is its type.
JsonObject typed(std::string_view type) {
    JsonObject object;
    object.text("type", type);
    return object;
}

const char* kindName(sim::TouchAreaKind kind) {
    switch (kind) {
    case sim::TouchAreaKind::Spot: return "spot";
    case sim::TouchAreaKind::Button: return "button";
    case sim::TouchAreaKind::Slider: return "slider";
    case sim::TouchAreaKind::Knob: return "knob";
    }
    // Reached only by a value outside the enumerators.
    return "spot";
}

std::string areaJson(const sim::TouchArea& area) {
    JsonObject json;
    json.text("kind", kindName(area.kind)).number("index", area.index);
    // Other kinds leave the field out altogether instead of sending a null.
    if (area.kind == sim::TouchAreaKind::Slider || area.kind == sim::TouchAreaKind::Knob)
        json.number("slider", area.slider);
    return json.signedNumber("left", area.left)
        .signedNumber("top", area.top)
        .signedNumber("right", area.right)
        .signedNumber("bottom", area.bottom)
        .flag("disabled", area.disabled)
        .done();
}

} // namespace

std::string helloMessage(const HelloInfo& info) {
    std::string ports = "[";
    for (size_t i = 0; i < info.ports.size(); ++i) {
        if (i > 0) ports += ',';
        // An attached port gives its quoted name and an unattached one a bare null, so the array
        // keeps one entry per port, in port order.
        ports += info.ports[i] ? quoted(*info.ports[i]) : "null";
    }
    ports += ']';
    return typed("hello")
        .number("width", info.width)
        .number("height", info.height)
        .text("version", info.version)
        .raw("ports", ports)
        .number("speed", info.speed)
        .number("consolePort", info.consolePort)
        .done();
}

std::string panelMessage(bool lit, unsigned brightness) {
    return typed("panel").flag("lit", lit).number("brightness", brightness).done();
}

std::string ledsMessage(bool user, bool sd) {
    return typed("leds").flag("user", user).flag("sd", sd).done();
}

std::string toneOnMessage(uint32_t hz, unsigned level, bool external) {
    return typed("tone")
        .flag("on", true)
        .number("hz", hz)
        .number("level", level)
        .flag("external", external)
        .done();
}

// Carries no frequency, level or external field, unlike the message for a sounding tone.
std::string toneOffMessage() {
    return typed("tone").flag("on", false).done();
}

std::string consoleMessage(unsigned port, std::string_view bytes) {
    return typed("console").number("port", port).text("text", bytes).done();
}

// Differs from consoleMessage only by the echo field, which is absent there, not false.
std::string consoleEchoMessage(unsigned port, std::string_view bytes) {
    return typed("console").number("port", port).text("text", bytes).flag("echo", true).done();
}

std::string powerMessage(bool on) {
    return typed("power").flag("on", on).done();
}

std::string speedMessage(unsigned speed) {
    return typed("speed").number("speed", speed).done();
}

std::string overlayMessage(const std::vector<sim::TouchArea>& areas) {
    std::string list = "[";
    for (const sim::TouchArea& area : areas) {
        // As in JsonObject, a length above 1 means an entry precedes this one. Without areas the
        // list is "[]".
        if (list.size() > 1) list += ',';
        list += areaJson(area);
    }
    list += ']';
    return typed("overlay").raw("areas", list).done();
}

std::string refusedMessage(std::string_view message, std::string_view why) {
    // Cutting comes before quoting, so no escape sequence is split. A cut inside a multi-byte
    // character does no harm either, as quoted() encodes each byte on its own.
    return typed("refused").text("message", message.substr(0, REFUSED_ECHO_LIMIT)).text("why", why).done();
}

std::string statusMessage(uint64_t ms) {
    return typed("status").number("ms", ms).done();
}

} // namespace sim::web
