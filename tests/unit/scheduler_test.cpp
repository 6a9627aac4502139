#include "sim/board/scheduler.h"

#include <gtest/gtest.h>

#include <string>

namespace sim {
namespace {

struct SchedulerTest : ::testing::Test {
    Scheduler scheduler{100};
    std::string ran;

    void mark(Time when, char name) {
        scheduler.at(when, [this, name] { ran += name; });
    }
    void runAll() {
        while (scheduler.runNext(TIME_NEVER)) {
        }
    }
};

TEST_F(SchedulerTest, RunsByTimeAndEqualTimesInTheOrderScheduled) {
    // Enough events to take the heap through several levels and back.
    const char* names = "abcdefghijklmnopqrstuvwxyz";
    for (unsigned i = 0; i < 26; ++i)
        mark(200 + (i * 7) % 5, names[i]); // five times, each given to five or six events
    runAll();
    EXPECT_EQ(ran, "afkpuzdinsxbglqvejotychmrw");
    EXPECT_EQ(scheduler.now(), 204u);
}

TEST_F(SchedulerTest, ACancelledEventNeverRunsAndTheRestKeepTheirOrder) {
    mark(300, 'a');
    Scheduler::EventId b = scheduler.at(300, [this] { ran += 'b'; });
    mark(300, 'c');
    mark(250, 'd');
    scheduler.cancel(b);
    scheduler.cancel(b); // a second cancel, and one of an unknown id, change nothing
    scheduler.cancel(12345);
    runAll();
    EXPECT_EQ(ran, "dac");
}

TEST_F(SchedulerTest, AnEventCanScheduleAndCancelOthers) {
    Scheduler::EventId later = scheduler.at(500, [this] { ran += 'x'; });
    scheduler.at(200, [&] {
        ran += 'a';
        scheduler.cancel(later);
        scheduler.after(0, [this] { ran += 'b'; }); // due now: runs after what is due now already
        mark(200, 'c');
    });
    mark(200, 'z');
    runAll();
    EXPECT_EQ(ran, "azbc");
    EXPECT_EQ(scheduler.now(), 200u);
}

TEST_F(SchedulerTest, LimitsTimesInThePastAndTheNextEvent) {
    EXPECT_EQ(scheduler.nextEventTime(), TIME_NEVER);
    mark(50, 'p'); // before now: due now
    mark(400, 'q');
    EXPECT_EQ(scheduler.nextEventTime(), 100u);
    EXPECT_TRUE(scheduler.runNext(100));
    EXPECT_FALSE(scheduler.runNext(399)); // not due within the limit: the clock stays
    EXPECT_EQ(scheduler.now(), 100u);
    EXPECT_TRUE(scheduler.runNext(400));
    EXPECT_EQ(ran, "pq");
    EXPECT_FALSE(scheduler.runNext(TIME_NEVER));
}

} // namespace
} // namespace sim
