#include "sim/board/devices/serial_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace sim {
namespace {

struct Received {
    Time at;
    uint8_t byte;
    bool framingError;
    bool operator==(const Received&) const = default;
};

void PrintTo(const Received& r, std::ostream* os) {
    *os << "{t=" << r.at << " 0x" << std::hex << int(r.byte) << std::dec << (r.framingError ? " FE}" : "}");
}

// A receiver on one line, and a transmitter whose frames are put on the line by scheduled events.
class SerialLineTest : public ::testing::Test {
  protected:
    void receiveAt(uint32_t baud) {
        line = std::make_unique<SerialLine>(scheduler, baud, [this](uint8_t byte, bool fe) {
            got.push_back({scheduler.now(), byte, fe});
        });
    }
    void sendAt(Time t, uint8_t byte, uint32_t baud) {
        scheduler.at(t, [this, byte, baud] { line->transmit(byte, baud); });
    }
    // Frames one after the other from `t`, each `gap` after the end of the one before.
    Time sendRun(Time t, const std::vector<uint8_t>& bytes, uint32_t baud, Time gap = 0) {
        for (uint8_t b : bytes) {
            sendAt(t, b, baud);
            t += frameTime(baud) + gap;
        }
        return t;
    }
    void run() {
        while (scheduler.runNext(TIME_NEVER)) {
        }
    }

    Scheduler scheduler;
    std::unique_ptr<SerialLine> line;
    std::vector<Received> got;
};

TEST(BitTime, RoundsToNearestNanosecondAndNeverDividesByZero) {
    struct Case {
        uint32_t baud;
        Time ns;
    };
    const Case cases[] = {
        {300, 3333333},  {9600, 104167},  {38400, 26042},   {115200, 8681},   {1000000, 1000},
        {0, 1000000000}, {1, 1000000000}, {2000000000u, 1}, {4000000000u, 1}, // would round to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitTime(c.baud), c.ns) << c.baud;
    EXPECT_EQ(frameTime(9600), 1041670u);
}

// Equal rates: every byte as sent, 9.5 bits (rounded up to a whole ns) after its frame starts.
TEST_F(SerialLineTest, EqualRatesDeliverEveryByteAtItsStopSample) {
    struct Case {
        uint32_t baud;
        Time stopSample;
    };
    const Case cases[] = {
        {300, 31666664}, {9600, 989587}, {115200, 82470}, {1000000, 9500}, {4000000000u, 10}};
    const std::vector<uint8_t> bytes = {0x00, 0xFF, 0x55, 0x80, 0x01, 0xAA, 0x7F, 0xFE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        got.clear();
        receiveAt(c.baud);
        Time frame = frameTime(c.baud);
        std::vector<Received> want;
        Time t = scheduler.now() + 3;
        // Back to back, then each after an idle gap (long and short), then back to back again.
        const Time gaps[] = {0, 0, 0, 7 * frame, 1, 0, frame / 3, 0};
        for (size_t i = 0; i < bytes.size(); ++i) {
            sendAt(t, bytes[i], c.baud);
            want.push_back({t + c.stopSample, bytes[i], false});
            t += frame + gaps[i];
        }
        run();
        EXPECT_EQ(got, want);
    }
}

// One frame on a quiet line, sender and receiver at different rates. Each result worked out by
// hand from where the receiver's samples fall among the sender's bits.
TEST_F(SerialLineTest, MismatchedRatesGarbleAsAUartWould) {
    struct Case {
        uint32_t sendBaud, receiveBaud;
        uint8_t byte;
        std::vector<Received> want; // times relative to the frame's start
    };
    const Time b9600 = 104167;
    const Case cases[] = {
        // Receiver 12x too fast: each falling edge of the sender's line reads as a 0x00 whose stop
        // sample is still low. 0x55 falls at its start and before data bits 1, 3, 5, 7.
        {9600,
         115200,
         0x55,
         {{82470, 0, true},
          {2 * b9600 + 82470, 0, true},
          {4 * b9600 + 82470, 0, true},
          {6 * b9600 + 82470, 0, true},
          {8 * b9600 + 82470, 0, true}}},
        {9600, 115200, 0xFF, {{82470, 0, true}}},
        // Receiver 12x too slow: the whole frame fits in its start bit.
        {115200, 9600, 0x00, {{989587, 0xFF, false}}},
        // ...and if the line is already high again at mid start bit, nothing is received.
        {115200, 9600, 0xFF, {}},
        // Receiver 11% fast (9000 ns bits against 10000): samples fall in sender bits
        // 0 1 2 3 4 4 5 6 7 | 8, so data bit 3 is read twice and the stop sample reads data bit 7.
        {100000, 111111, 0x00, {{85500, 0x00, true}}},
        {100000, 111111, 0x80, {{85500, 0x00, false}}},
        {100000, 111111, 0xFF, {{85500, 0xFF, false}}},
        {100000, 111111, 0x08, {{85500, 0x18, true}}},
        {100000, 111111, 0x55, {{85500, 0xA5, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sendBaud << " -> " << c.receiveBaud << " byte " << int(c.byte));
        got.clear();
        receiveAt(c.receiveBaud);
        Time start = scheduler.now() + 1000;
        sendAt(start, c.byte, c.sendBaud);
        run();
        std::vector<Received> want = c.want;
        for (Received& r : want)
            r.at += start;
        EXPECT_EQ(got, want);
    }
}

// A longer back-to-back stream at the wrong rate: garbled, and the same garbage every time.
TEST(SerialLineStream, MismatchIsDeterministic) {
    const std::vector<uint8_t> sent = {'H', 'e', 'l', 'l', 'o', 0x00, 0xFF, 0x55, 0x80, '\r'};
    struct Rates {
        uint32_t send, receive;
    };
    for (Rates r : {Rates{9600, 115200}, Rates{115200, 9600}, Rates{115200, 57600}, Rates{19200, 9600}}) {
        SCOPED_TRACE(testing::Message() << r.send << " -> " << r.receive);
        auto once = [&] {
            Scheduler scheduler;
            std::vector<Received> got;
            SerialLine line(scheduler, r.receive, [&](uint8_t b, bool fe) {
                got.push_back({scheduler.now(), b, fe});
            });
            Time t = 500;
            for (uint8_t b : sent) {
                scheduler.at(t, [&line, b, r] { line.transmit(b, r.send); });
                t += frameTime(r.send);
            }
            while (scheduler.runNext(TIME_NEVER)) {
            }
            return got;
        };
        std::vector<Received> first = once();
        EXPECT_EQ(once(), first);
        std::vector<uint8_t> bytes;
        for (const Received& g : first)
            bytes.push_back(g.byte);
        EXPECT_NE(bytes, sent);
    }
}

// The rate in force when the receiver sees a start bit holds for that whole byte.
TEST_F(SerialLineTest, ReceiverRateChangesTakeEffectAtTheNextStartBit) {
    receiveAt(9600);
    Time t = 1000;
    sendAt(t, 0x41, 9600); // received at 9600
    // Mid-frame change: this byte still completes at 9600.
    scheduler.at(t + 3 * 104167, [this] { line->setReceiverBaud(115200); });
    Time second = t + frameTime(9600) + 5000;
    sendAt(second, 0x42, 115200); // the sender followed; now in step again
    Time third = second + frameTime(115200) + 5000;
    sendAt(third, 0x55, 9600); // but this one comes at the old rate
    run();

    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], (Received{t + 989587, 0x41, false}));
    EXPECT_EQ(got[1], (Received{second + 82470, 0x42, false}));
    std::vector<Received> garbled(got.begin() + 2, got.end());
    std::vector<Received> want;
    for (int i = 0; i < 10; i += 2)
        want.push_back({third + i * 104167 + 82470, 0x00, true});
    EXPECT_EQ(garbled, want);

    // A callback switching the rate affects the very next frame.
    got.clear();
    line = std::make_unique<SerialLine>(scheduler, 115200, [this](uint8_t byte, bool fe) {
        got.push_back({scheduler.now(), byte, fe});
        line->setReceiverBaud(9600);
    });
    Time s = scheduler.now() + 10;
    sendAt(s, 0x31, 115200);
    sendAt(s + frameTime(115200), 0x32, 9600);
    run();
    EXPECT_EQ(got, (std::vector<Received>{{s + 82470, 0x31, false},
                                          {s + frameTime(115200) + 989587, 0x32, false}}));
}

// A transmitter that restarts in the middle of a frame takes the line over from that moment.
TEST_F(SerialLineTest, RestartedFrameIsReadFromTheLineAsItWas) {
    struct Send {
        Time at;
        uint8_t byte;
        uint32_t baud;
    };
    struct Case {
        const char* what;
        std::vector<Send> sends;
        std::vector<Received> want;
    };
    const Case cases[] = {
        // Samples at 0.5 .. 9.5 bits read 0xFF's start bit and data bits 0, 1, then 0x55's start 0,
        // 1, 0, 1, 0, 1, and its data bit 5 (0) as stop. Hunting resumes inside 0x55 and finds its
        // last falling edge at 11000; 0x42 after a quiet line arrives intact.
        {"cut while sampling",
         {{0, 0xFF, 1000000}, {3000, 0x55, 1000000}, {30000, 0x42, 1000000}},
         {{9500, 0xAB, true}, {20500, 0xFF, false}, {39500, 0x42, false}}},
        // 0xAA at 100 kbaud reads as 0x00 with its stop sample in data bit 0; the receiver then
        // waits for the frame's next falling edge at 30000, but at 25000 the line is taken over by
        // a 1 Mbaud 0xFF, which is read as sent.
        {"cut before an awaited edge",
         {{0, 0xAA, 100000}, {25000, 0xFF, 1000000}},
         {{9500, 0x00, true}, {34500, 0xFF, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        got.clear();
        receiveAt(1000000); // 1000 ns bits
        Time base = scheduler.now();
        for (const Send& s : c.sends)
            sendAt(base + s.at, s.byte, s.baud);
        run();
        std::vector<Received> want = c.want;
        for (Received& r : want)
            r.at += base;
        EXPECT_EQ(got, want);
    }
}

// A device that answers from inside the byte callback puts its frame on the line at once.
TEST_F(SerialLineTest, CallbackMayTransmitOnTheSameLine) {
    line = std::make_unique<SerialLine>(scheduler, 9600, [this](uint8_t byte, bool fe) {
        got.push_back({scheduler.now(), byte, fe});
        if (got.size() == 1) line->transmit(0x5A, 9600);
    });
    sendAt(0, 0x41, 9600);
    run();
    EXPECT_EQ(got, (std::vector<Received>{{989587, 0x41, false}, {2 * 989587, 0x5A, false}}));
}

TEST(SerialLineLifetime, DestroyedLineCancelsItsSamples) {
    Scheduler scheduler;
    int calls = 0;
    {
        SerialLine line(scheduler, 9600, [&](uint8_t, bool) { ++calls; });
        line.transmit(0x41, 9600);
        EXPECT_NE(scheduler.nextEventTime(), TIME_NEVER);
    }
    EXPECT_EQ(scheduler.nextEventTime(), TIME_NEVER);
    while (scheduler.runNext(TIME_NEVER)) {
    }
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace sim
