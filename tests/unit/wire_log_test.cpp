/*
 * These tests pin the exact text the wire log gives for an event and what ends up in its file. One
 * feeds a table of events straight to the formatter; the other sends events through a log on disk
 * and reads the file back. Both rest on the same rule: an event with no text formats as an empty
 * string and leaves nothing in the file, not even a blank line.
 */
#include "sim/host/wire_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "firmware/board/hal.h"

namespace sim {
namespace {

// Event takes the pin as a plain number in its third field, the same place where serial events put
// their port, so the enum has to be cast.
constexpr uint8_t pin(HalPin p) {
    return static_cast<uint8_t>(p);
}

TEST(WireLog, OneLinePerEvent) {
    // Times are nanoseconds: 1234567 becomes 0.001234567, with the seconds padded to six places so
    // that 123456 still lines up. The user LED reads as on at level 0 and the SD LED at level 1.
    // Bytes 0x13 and 0xFF show no quoted character, while a quote, a backslash, a carriage return
    // and zero are escaped.
    const std::pair<Event, const char*> cases[] = {
        {{1234567, EventKind::HostSent, 0, 'z'}, "     0.001234567 port0 host->ctl 0x7a 'z'"},
        {{12345678901, EventKind::HostReceived, 1, '\r'}, "    12.345678901 port1 ctl->host 0x0d '\\r'"},
        {{0, EventKind::HostReceived, 0, 0x13}, "     0.000000000 port0 ctl->host 0x13"},
        {{5, EventKind::HostSent, 0, 0xFF}, "     0.000000005 port0 host->ctl 0xff"},
        {{5, EventKind::HostSent, 0, '\''}, "     0.000000005 port0 host->ctl 0x27 '\\''"},
        {{5, EventKind::HostSent, 0, '\\'}, "     0.000000005 port0 host->ctl 0x5c '\\\\'"},
        {{5, EventKind::HostSent, 0, 0}, "     0.000000005 port0 host->ctl 0x00 '\\0'"},
        {{123456 * NS_PER_S, EventKind::Rts, 1, 1}, "123456.000000000 port1 rts on"},
        {{NS_PER_S, EventKind::Rts, 1, 0}, "     1.000000000 port1 rts off"},
        {{NS_PER_MS, EventKind::Pin, pin(HalPin::UserLed), 0}, "     0.001000000 led user on"},
        {{NS_PER_MS, EventKind::Pin, pin(HalPin::UserLed), 1}, "     0.001000000 led user off"},
        {{NS_PER_MS, EventKind::Pin, pin(HalPin::SdLed), 1}, "     0.001000000 led sd on"},
        {{NS_PER_MS, EventKind::Pin, pin(HalPin::SdLed), 0}, "     0.001000000 led sd off"},
        {{NS_PER_MS, EventKind::Pin, pin(HalPin::PanelPower), 0}, ""},
        {{0, EventKind::PowerOn, 0, 0}, "     0.000000000 power on"},
        {{7, EventKind::PowerOff, 0, 0}, "     0.000000007 power off"},
        {{7, EventKind::WatchdogRestart, 0, 0}, "     0.000000007 watchdog restart"},
    };
    for (const auto& [event, line] : cases)
        EXPECT_EQ(WireLog::line(event), line);
}

TEST(WireLog, FileHoldsTheLinesAndLeavesOutTheRest) {
    std::string path = ::testing::TempDir() + "wire_log_test.log";
    {
        // The inner scope destroys the log before the file is read, so the comparison does not
        // depend on lines still held in a buffer.
        WireLog log;
        ASSERT_TRUE(log.open(path));
        log.record({0, EventKind::PowerOn, 0, 0});
        // This pin has no text, so the expected file goes from time 0 straight to time 2.
        log.record({1, EventKind::Pin, pin(HalPin::Vq), 1});
        log.record({2, EventKind::HostSent, 0, 'a'});
    }
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "     0.000000000 power on\n     0.000000002 port0 host->ctl 0x61 'a'\n");
    std::remove(path.c_str());
    // Opening must report failure when the folder does not exist.
    WireLog bad;
    EXPECT_FALSE(bad.open("/nonexistent-folder/x.log"));
}

} // namespace
} // namespace sim
