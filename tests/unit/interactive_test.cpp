/*
 * Runs the interactive loop on a probe firmware and checks what becomes of input that arrives
 * before the controller listens. A scripted attachment hands over its text once, reports the end
 * of input, and asks to quit when told that the input was served, which lets a run end by itself.
 * Whether the attachment waits for a listener is what separates the cases.
 */
#include "sim/host/interactive.h"

#include <gtest/gtest.h>

#include <string>

#include "probe_firmware.h"

namespace sim {
namespace {

// Input given once, then ended, as a pipe gives it; the run quits once it has been served.
class PreparedInput : public Attachment {
  public:
    PreparedInput(std::string input, bool waits) : input_(std::move(input)), waits_(waits) {}

    void addPollFds(std::vector<pollfd>&) const override {}
    void service(std::string& in) override {
        in += input_;
        // Later calls then append nothing, so the text goes over once however often the loop asks.
        input_.clear();
        ended_ = true;
    }
    void write(const uint8_t* bytes, size_t count) override { output.append(bytes, bytes + count); }
    bool waitsForListener() const override { return waits_; }
    bool inputEnded() const override { return ended_; }
    void inputServed() override { served_ = true; }
    bool quitRequested() const override { return served_; }
    std::string hostName() const override { return "prepared input"; }

    std::string output;

  private:
    std::string input_;
    bool waits_;
    bool ended_ = false;
    bool served_ = false;
};

// Port 0 of the probe listens only 5 ms after power-on, well after the input has come.
class InteractiveTest : public ::testing::Test {
  protected:
    InteractiveTest() : link(probeFirmware()) { probe::listenAfterMs = 5; }
    // The delay belongs to the probe, not to this fixture, so it is put back for the tests that
    // follow, also after one that set NEVER_LISTEN.
    ~InteractiveTest() override { probe::listenAfterMs = 0; }

    void run(PreparedInput& port0) {
        volatile std::sig_atomic_t stop = 0;
        InteractiveOptions options;
        options.speed = 0;
        runInteractive(link, {&port0, nullptr}, options, stop);
    }

    BoardLink link;
};

TEST_F(InteractiveTest, PreparedInputWaitsForTheControllerToListen) {
    PreparedInput port0("abc", true);
    run(port0);
    EXPECT_EQ(port0.output, "start 1 seen 0\rabc");
    EXPECT_TRUE(link.settings(0).waitForListener);
}

TEST_F(InteractiveTest, InputOfAnAttachmentThatDoesNotWaitMeetsTheBoardAsItIs) {
    PreparedInput port0("abc", false);
    run(port0);
    // Searching for two letters in a row lets a single late byte through without failing the test.
    EXPECT_EQ(port0.output.find("ab"), std::string::npos) << port0.output;
    EXPECT_FALSE(link.settings(0).waitForListener);
}

TEST_F(InteractiveTest, InputForAControllerThatNeverListensIsGivenUpAfterAMinute) {
    probe::listenAfterMs = probe::NEVER_LISTEN;
    PreparedInput port0("abc", true);
    testing::internal::CaptureStderr();
    run(port0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "veka5-sim: port 0: the controller has not listened on the port for 60 s\n");
    EXPECT_EQ(port0.output, "start 1 seen 0\r");
    EXPECT_GE(link.now(), 60 * NS_PER_S);
    EXPECT_LT(link.now(), 61 * NS_PER_S);
    // The three bytes of "abc" are still queued: giving up sends none of them.
    EXPECT_EQ(link.host(0).unsent, 3u);
}

} // namespace
} // namespace sim
