/*
 * Checks the JSON texts sent to the page, first as whole strings, so that key order and spacing
 * count too, then by reading them back. Console and refused texts carry raw bytes: each byte
 * stands for the character U+0000..U+00FF of the same number, escaped or written as UTF-8.
 * bytesOfJsonString undoes that independently of the code under test, and the last two tests use
 * it for every byte value and for the cut of long refused messages.
 */
#include "sim/host/web/page_messages.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace sim::web {
namespace {

TEST(PageMessages, WholeTexts) {
    // A port without a value must appear as null, keeping its place, so that the index in the list
    // stays the port number.
    HelloInfo hello{800, 480, "1.4.0", {std::string("pty /dev/pts/4"), std::nullopt}, 1, 1};
    HelloInfo fast{320, 240, "0.0.1", {std::nullopt, std::string("tcp 127.0.0.1:5000")}, 0, 0};
    // The third value is printed as "slider" for the slider and the knob only; spot and button
    // leave the key out. The left edge of -5 must come through unclamped.
    const std::vector<TouchArea> areas = {
        {TouchAreaKind::Spot, 3, 0, false, 0, 0, 799, 479},
        {TouchAreaKind::Button, 12, 0, true, 10, 20, 110, 60},
        {TouchAreaKind::Slider, 40, 2, false, -5, 300, 405, 340},
        {TouchAreaKind::Knob, 41, 7, false, 600, 100, 700, 200},
    };
    const std::pair<std::string, std::string> cases[] = {
        {helloMessage(hello), R"({"type":"hello","width":800,"height":480,"version":"1.4.0",)"
                              R"("ports":["pty /dev/pts/4",null],"speed":1,"consolePort":1})"},
        {helloMessage(fast), R"({"type":"hello","width":320,"height":240,"version":"0.0.1",)"
                             R"("ports":[null,"tcp 127.0.0.1:5000"],"speed":0,"consolePort":0})"},
        {panelMessage(true, 255), R"({"type":"panel","lit":true,"brightness":255})"},
        {panelMessage(false, 0), R"({"type":"panel","lit":false,"brightness":0})"},
        {ledsMessage(true, false), R"({"type":"leds","user":true,"sd":false})"},
        {ledsMessage(false, true), R"({"type":"leds","user":false,"sd":true})"},
        {toneOnMessage(2000, 128, false),
         R"({"type":"tone","on":true,"hz":2000,"level":128,"external":false})"},
        {toneOnMessage(440, 255, true), R"({"type":"tone","on":true,"hz":440,"level":255,"external":true})"},
        {toneOffMessage(), R"({"type":"tone","on":false})"},
        {consoleMessage(0, "ok\r"), R"({"type":"console","port":0,"text":"ok\u000d"})"},
        {consoleEchoMessage(1, "w 1\r"), R"({"type":"console","port":1,"text":"w 1\u000d","echo":true})"},
        {consoleMessage(1, std::string("\"\\\x00\x7f\xe9", 5)),
         "{\"type\":\"console\",\"port\":1,\"text\":\"\\\"\\\\\\u0000\\u007f\xc3\xa9\"}"},
        {powerMessage(true), R"({"type":"power","on":true})"},
        {powerMessage(false), R"({"type":"power","on":false})"},
        {speedMessage(0), R"({"type":"speed","speed":0})"},
        {speedMessage(1000), R"({"type":"speed","speed":1000})"},
        {overlayMessage({}), R"({"type":"overlay","areas":[]})"},
        {overlayMessage(areas),
         R"({"type":"overlay","areas":[)"
         R"({"kind":"spot","index":3,"left":0,"top":0,"right":799,"bottom":479,"disabled":false},)"
         R"({"kind":"button","index":12,"left":10,"top":20,"right":110,"bottom":60,"disabled":true},)"
         R"({"kind":"slider","index":40,"slider":2,"left":-5,"top":300,"right":405,"bottom":340,"disabled":false},)"
         R"({"kind":"knob","index":41,"slider":7,"left":600,"top":100,"right":700,"bottom":200,"disabled":false}]})"},
        {refusedMessage("jump 1", "unknown command"),
         R"({"type":"refused","message":"jump 1","why":"unknown command"})"},
        {refusedMessage(std::string(63, 'a') + "bc", "message too long"),
         R"({"type":"refused","message":")" + std::string(63, 'a') + R"(b","why":"message too long"})"},
        {statusMessage(0), R"({"type":"status","ms":0})"},
        {statusMessage(123456789012345), R"({"type":"status","ms":123456789012345})"},
    };
    for (const auto& [got, want] : cases)
        EXPECT_EQ(got, want);
}

// A reader of JSON string contents written from JSON's and UTF-8's rules alone: the escapes
// become their characters, each character must be one U+0000..U+00FF and becomes that byte.
std::string bytesOfJsonString(std::string_view json) {
    std::string bytes;
    for (size_t i = 0; i < json.size();) {
        // Unsigned, or bytes from 0x80 up could be negative and pass for control characters below.
        auto c = static_cast<unsigned char>(json[i++]);
        unsigned code;
        if (c == '\\') {
            if (i >= json.size()) throw std::runtime_error("escape at the end");
            const char e = json[i++];
            if (e == 'u') {
                if (i + 4 > json.size()) throw std::runtime_error("short \\u");
                code = static_cast<unsigned>(std::stoul(std::string(json.substr(i, 4)), nullptr, 16));
                i += 4;
            } else {
                // Two parallel lists: n stands at index 5 in the first, and index 5 of the second
                // is the line feed.
                const std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
                const size_t at = from.find(e);
                if (at == std::string_view::npos) throw std::runtime_error("unknown escape");
                code = static_cast<unsigned char>(to[at]);
            }
        } else if (c < 0x20 || c == '"') {
            // JSON allows neither inside a string: a bare quote would end it early.
            throw std::runtime_error("control character or quote left as it is");
        } else if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0 && i < json.size() &&
                   (static_cast<unsigned char>(json[i]) & 0xC0) == 0x80) {
            // Five bits of the lead byte, then six of the next: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            code = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(json[i++]) & 0x3Fu);
            // Lead bytes C0 and C1 land here: C1 BF would give 0x7F, which UTF-8 writes as one
            // byte.
            if (code < 0x80) throw std::runtime_error("overlong UTF-8");
        } else {
            throw std::runtime_error("not UTF-8 of a character up to U+00FF");
        }
        if (code > 0xFF) throw std::runtime_error("character above U+00FF");
        bytes.push_back(static_cast<char>(code));
    }
    return bytes;
}

TEST(PageMessages, EveryByteReadsBackFromTheConsoleText) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // The reversed copy gives each byte other neighbours, so an encoding that depends on what
    // follows would show.
    for (const std::string& bytes : {all, std::string(all.rbegin(), all.rend())}) {
        const std::string text = consoleMessage(0, bytes);
        const std::string head = R"({"type":"console","port":0,"text":")";
        // ASSERT here and below, because the slice handed to the reader is only the text's
        // contents if both ends match.
        ASSERT_EQ(text.substr(0, head.size()), head);
        ASSERT_EQ(text.substr(text.size() - 2), "\"}");
        EXPECT_EQ(
            bytesOfJsonString(std::string_view(text).substr(head.size(), text.size() - head.size() - 2)),
            bytes);
    }
}

TEST(PageMessages, RefusedMessageIsCutToSixtyFourBytesOfAnyKind) {
    const std::string refused = refusedMessage(std::string(100, '\xff'), "unknown command");
    const std::string head = R"({"type":"refused","message":")", tail = R"(","why":"unknown command"})";
    // Each 0xFF becomes C3 BF, so 64 bytes kept take 128 in the message. The cut counts bytes
    // before encoding; made after it, 64 would hold only 32 characters.
    ASSERT_EQ(refused.size(), head.size() + 2 * 64 + tail.size());
    EXPECT_EQ(bytesOfJsonString(std::string_view(refused).substr(head.size(), 2 * 64)),
              std::string(64, '\xff'));
}

} // namespace
} // namespace sim::web
