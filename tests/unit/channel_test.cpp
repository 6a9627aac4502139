#include "sim/board/channel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sim {
namespace {

// Both ends of one channel in this process; the tests run the far end on a thread of their own.
struct ChannelTest : ::testing::Test {
    ChannelMemory* memory = createChannelMemory();
    int fds[2] = {-1, -1};
    Channel parent, child;

    ChannelTest() {
        EXPECT_NE(memory, nullptr);
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        parent.attach(fds[0], memory, Channel::Side::Parent);
        child.attach(fds[1], memory, Channel::Side::Child);
    }
    ~ChannelTest() override {
        for (int fd : fds)
            if (fd >= 0) close(fd);
        destroyChannelMemory(memory);
    }

    static std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 8));
        return bytes;
    }
};

TEST_F(ChannelTest, MessagesOfAnySizeArriveWholeAndInOrderBothWays) {
    constexpr size_t R = Channel::RING_BYTES;
    // Around the header and the ring's room, and several rings' worth (a frame buffer is three).
    const std::vector<size_t> sizes = {0, 1, R - 6, R - 5, R - 4, R, R + 1, 3 * R + 7, 17};
    std::thread echo([&] {
        Message m;
        for (size_t i = 0; i < sizes.size(); ++i) {
            ASSERT_EQ(child.read(m), Channel::Result::Ok);
            ASSERT_EQ(m.type, MessageType::Configure);
            ASSERT_EQ(m.payload, std::vector<uint8_t>{static_cast<uint8_t>(i)});
            ASSERT_EQ(child.read(m), Channel::Result::Ok);
            ASSERT_EQ(m.type, MessageType::Send);
            // Answer with the same bytes under another type, batched with a second small one.
            child.queue(MessageType::Report, m.payload);
            child.queue(MessageType::Done);
            ASSERT_TRUE(child.flush());
        }
    });
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        std::vector<uint8_t> sent = pattern(sizes[i], static_cast<uint8_t>(i));
        // Two requests in one flush: the first has no answer of its own (and the far end answers
        // only once it has read the second, so the two never write at the same time).
        parent.queue(MessageType::Configure, {static_cast<uint8_t>(i)});
        ASSERT_TRUE(parent.write(MessageType::Send, sent));
        Message answer;
        ASSERT_EQ(parent.read(answer), Channel::Result::Ok);
        EXPECT_EQ(answer.type, MessageType::Report);
        EXPECT_TRUE(answer.payload == sent);
        ASSERT_EQ(parent.read(answer), Channel::Result::Ok);
        EXPECT_EQ(answer.type, MessageType::Done);
        EXPECT_TRUE(answer.payload.empty());
    }
    echo.join();
}

TEST_F(ChannelTest, WhatWasSentBeforeTheOtherEndClosedStillArrivesThenTheEnd) {
    // A board that answers and ends at once (quit, watchdog restart), and one that dies mid-way.
    std::thread last([&] {
        child.write(MessageType::Done, {1, 2, 3});
        child.write(MessageType::Report, pattern(Channel::RING_BYTES + 100, 9));
        close(fds[1]);
        fds[1] = -1;
    });
    Message m;
    ASSERT_EQ(parent.read(m), Channel::Result::Ok);
    EXPECT_EQ(m.payload, (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_EQ(parent.read(m), Channel::Result::Ok);
    EXPECT_TRUE(m.payload == pattern(Channel::RING_BYTES + 100, 9));
    last.join();
    EXPECT_EQ(parent.read(m), Channel::Result::Closed);
}

TEST_F(ChannelTest, AStopRequestGivesASilentPeerItsGraceAndNoMore) {
    volatile std::sig_atomic_t stop = 1; // the user has asked to stop; the peer never answers
    Message m;
    EXPECT_EQ(parent.read(m, &stop, 20), Channel::Result::TimedOut);
    // Without the request it would wait; an answer that does come is taken as usual.
    child.write(MessageType::Done);
    EXPECT_EQ(parent.read(m, &stop, 20), Channel::Result::Ok);
    EXPECT_EQ(m.type, MessageType::Done);
}

} // namespace
} // namespace sim
