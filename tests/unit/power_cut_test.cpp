// Power cuts during the writes the board keeps: the settings record saved into the EEPROM, a
// Data Flash page program and a sector erase over a stored resource image. The next start must
// find the old contents, the new ones, or refuse what it finds, and never take a torn write as
// valid.
//
// A cut is what "restart" after "wait N" does in a scenario: the board process is killed at
// that virtual instant and the storage keeps what the devices had committed by then. One run
// of the write, stopped at every millisecond (at every microsecond for a page program), shows
// the storage a cut at each instant leaves; real cuts at a spread of instants, and at the ones
// where the decisive bytes change, confirm it and start the board again on what they leave.
// The firmware's start-up load then judges every state of the run.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "firmware/board/interrupt.h"
#include "firmware/config/settings.h"
#include "firmware/core/startup.h"
#include "firmware/resources/image_loading.h"
#include "image_builder.h"
#include "sim/board/board.h"
#include "sim/host/board_link.h"
#include "tests/unit/firmware_rig.h"

namespace {

using sim::NS_PER_MS;
using sim::NS_PER_US;
using sim::Time;

constexpr Time REPLY_LIMIT = 30 * sim::NS_PER_S;
constexpr size_t FLASH_BYTES = 4 * 1024 * 1024;

// The real firmware on a board whose storage the test holds, so that it can look at it and
// set it while the board is off.
class Bench {
  public:
    Bench() {
        std::string error;
        if (!sim::openBoardStorage(sim::StorageOptions{}, storage_, error)) ADD_FAILURE() << error;
        link_.setStorage(storage_);
        link_.onEvent = [this](const sim::Event& e) {
            if (e.kind == sim::EventKind::HostReceived && e.port == 0) received_ += char(e.value);
        };
    }
    ~Bench() {
        if (link_.on()) link_.powerOff();
        sim::closeBoardStorage(storage_);
    }

    uint8_t* eeprom() { return storage_.eeprom; }
    uint8_t* flash() { return storage_.flash; }
    Time now() const { return link_.now(); }

    // Power on and run to the first prompt; returns what start-up sent up to it.
    std::string powerOn() {
        received_.clear();
        link_.powerOn();
        return untilReply();
    }
    void powerOff() { link_.powerOff(); }

    // Sends a line and returns what came back, up to and including the reply token.
    std::string command(const std::string& line) {
        sendLine(line);
        return untilReply();
    }
    // Sends a line and returns once its last byte has left the host.
    void sendLine(const std::string& line) {
        received_.clear();
        link_.send(0, line);
        link_.run(now() + REPLY_LIMIT, {sim::STOP_ON_IDLE, 0});
    }
    // Runs until what arrived since the line was sent (or since power-on) ends in ">" or "!".
    std::string untilReply() {
        const Time deadline = now() + REPLY_LIMIT;
        while (!endsInReply() && now() < deadline)
            link_.run(deadline, {sim::STOP_ON_BYTE, 0}, {'\r', 0});
        EXPECT_TRUE(endsInReply()) << "received: " << received_;
        return received_;
    }
    void runTo(Time t) { link_.run(t); }
    // How many prompts have come since the line was sent.
    unsigned prompts() const {
        unsigned n = 0;
        for (size_t at = received_.find(">\r"); at != std::string::npos; at = received_.find(">\r", at + 2))
            ++n;
        return n;
    }

  private:
    // ">" ends a reply wherever it stands, "!" only as a line of its own ("done!" is no reply).
    bool endsInReply() const {
        const size_t n = received_.size();
        if (n < 2 || received_[n - 1] != '\r') return false;
        return received_[n - 2] == '>' || (received_[n - 2] == '!' && (n == 2 || received_[n - 3] == '\r'));
    }

    sim::BoardStorage storage_{};
    sim::BoardLink link_{sim::Firmware{veka5_board_entry, irq_handler}};
    std::string received_;
};

std::vector<uint8_t> copyOf(const uint8_t* bytes, size_t count) {
    return {bytes, bytes + count};
}

// What part of the storage a write changes, as the test watches it.
using Region = std::function<std::vector<uint8_t>(Bench&)>;

// The storage at every instant of one write: each state from the instant it began.
struct Timeline {
    std::vector<Time> from;
    std::vector<std::vector<uint8_t>> state;
    Time step = 0; // the states were taken this far apart
    Time end = 0;  // the reply to the command had arrived by then

    const std::vector<uint8_t>& at(Time t) const {
        size_t i = 0;
        while (i + 1 < from.size() && from[i + 1] <= t)
            ++i;
        return state[i];
    }
};

// Runs `line` on a powered board in steps of `step`, noting each change of `region`, until
// `replies` prompts have come and the storage has been still for `settle`.
Timeline record(Bench& bench, const std::string& line, const Region& region, Time step, Time settle,
                unsigned replies = 1) {
    Timeline t;
    t.step = step;
    bench.sendLine(line);
    const Time start = bench.now();
    t.from.push_back(0);
    t.state.push_back(region(bench));
    for (Time at = step; at < REPLY_LIMIT; at += step) {
        bench.runTo(start + at);
        std::vector<uint8_t> now = region(bench);
        if (now != t.state.back()) {
            t.from.push_back(at);
            t.state.push_back(std::move(now));
        }
        if (!t.end && bench.prompts() >= replies) t.end = at;
        if (t.end && at >= t.end + settle && at >= t.from.back() + settle) break;
    }
    EXPECT_TRUE(t.end) << line << " got no reply";
    return t;
}

// Cuts the power `cut` after `line` has been sent to a board started on what `restore` puts in
// the storage, and returns what the cut leaves of `region`.
std::vector<uint8_t> cutAfter(Bench& bench, const std::function<void()>& restore, const std::string& line,
                              Time cut, const Region& region) {
    restore();
    bench.powerOn();
    bench.sendLine(line);
    bench.runTo(bench.now() + cut);
    bench.powerOff();
    return region(bench);
}

// The instants worth a real cut, on the run's steps: a spread over the write, and the steps
// before and at each change of the `decisive` bytes of the region.
std::vector<Time> cutInstants(const Timeline& t, unsigned spread, size_t decisiveFrom, size_t decisiveCount) {
    std::set<Time> cuts;
    for (unsigned k = 0; k <= spread; ++k)
        cuts.insert(t.end * k / spread / t.step * t.step);
    for (size_t i = 1; i < t.from.size(); ++i)
        if (std::memcmp(t.state[i].data() + decisiveFrom, t.state[i - 1].data() + decisiveFrom,
                        decisiveCount) != 0) {
            cuts.insert(t.from[i] - t.step);
            cuts.insert(t.from[i]);
        }
    return {cuts.begin(), cuts.end()};
}

// Runs `work` in a child process and returns the text it produced. The firmware run in-process
// leaves its variables changed, and the boards of these tests are forked from this process:
// they must find them as a reset leaves them.
std::string inChild(const std::function<std::string()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string out = work();
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (the checker died)";
    return out;
}

// The controller in this process, brought up as far as the loads of start-up need it (the
// Data Flash identified, the I2C bus and the ports open), on storage of its own that the checks
// fill with each state in turn.
struct LoaderRig {
    test_rig::FirmwareRig firmware{{.through = StartupStep::Ports}};
    sim::BoardStorage& storage = firmware.storage();
};

// ---------------------------------------------------------------- the settings record

struct SaveCase {
    const char* name;
    std::vector<std::string> before; // saved in full before the cut save
    std::string save;                // the lines whose save is cut (the last one saves)
    unsigned replies;                // the prompts they bring
    int oldValue, newValue;          // `maxBrite` in the old and the new record
};

constexpr int DEFAULT_MAX_BRITE = 0;

enum class Found { Old, New, Refused, Torn };

// The old record, the new one, or one whose signature is not valid; anything else is a torn
// record that would be taken as valid.
Found classify(const std::vector<uint8_t>& record, const std::vector<uint8_t>& old,
               const std::vector<uint8_t>& updated) {
    if (record == old) return Found::Old;
    if (record == updated) return Found::New;
    if ((record[0] | record[1] << 8) != SETTINGS_MAGIC) return Found::Refused;
    return Found::Torn;
}

class SettingsSaveCut : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SettingsSaveCut, NextStartFindsTheOldRecordTheNewOneOrDefaults) {
    const SaveCase& c = GetParam();
    Bench bench;
    const Region settings = [](Bench& b) { return copyOf(b.eeprom(), SETTINGS_SIZE); };

    std::memset(bench.eeprom(), 0xFF, sim::EEPROM_SIZE);
    bench.powerOn();
    for (const std::string& line : c.before)
        ASSERT_EQ(bench.command(line), ">\r");
    bench.powerOff();
    const std::vector<uint8_t> before = copyOf(bench.eeprom(), sim::EEPROM_SIZE);
    const auto restore = [&] { std::memcpy(bench.eeprom(), before.data(), sim::EEPROM_SIZE); };

    bench.powerOn();
    const Timeline run = record(bench, c.save, settings, NS_PER_MS, 10 * NS_PER_MS, c.replies);
    bench.powerOff();
    const std::vector<uint8_t> old = run.state.front(), updated = run.state.back();
    ASSERT_NE(old, updated);

    // Real cuts leave what the run showed at their instant, and the next start reads it so.
    for (Time cut : cutInstants(run, 8, 0, 2)) {
        ASSERT_EQ(cutAfter(bench, restore, c.save, cut, settings), run.at(cut)) << "cut at " << cut << " ns";
        const Found found = classify(run.at(cut), old, updated);
        const int value = found == Found::Old   ? c.oldValue
                          : found == Found::New ? c.newValue
                                                : DEFAULT_MAX_BRITE;
        bench.powerOn();
        EXPECT_EQ(bench.command("*maxBrite\r"), std::to_string(value) + "\r>\r") << "cut at " << cut << " ns";
        bench.powerOff();
    }

    // Every millisecond of the save: what a cut leaves, and what the start-up load makes of it.
    std::vector<std::vector<uint8_t>> states;
    for (Time cut = 0; cut <= run.end + NS_PER_MS; cut += NS_PER_MS)
        states.push_back(run.at(cut));
    const std::string verdicts = inChild([&] {
        std::string out;
        LoaderRig rig;
        for (const std::vector<uint8_t>& state : states) {
            std::memcpy(rig.storage.eeprom, state.data(), state.size());
            ZQ_EEPROM_Init();
            out += char('0' + ZQ_EEPROMvalid());
            out += std::to_string(eepromData.maxBrite) + " ";
        }
        return out;
    });
    std::string expected;
    unsigned seen[4] = {};
    for (size_t ms = 0; ms < states.size(); ++ms) {
        const Found found = classify(states[ms], old, updated);
        ++seen[int(found)];
        EXPECT_NE(found, Found::Torn)
            << "a cut " << ms << " ms into the save leaves a torn record with a valid signature";
        const bool oldValid = (old[0] | old[1] << 8) == SETTINGS_MAGIC;
        const bool valid = found == Found::New || (found == Found::Old && oldValid);
        const int value = !valid ? DEFAULT_MAX_BRITE : found == Found::Old ? c.oldValue : c.newValue;
        expected += char('0' + valid);
        expected += std::to_string(value) + " ";
    }
    EXPECT_EQ(verdicts, expected);
    // The matrix went through the whole save, from the old record to the new one.
    EXPECT_GT(seen[int(Found::Old)], 0u);
    EXPECT_GT(seen[int(Found::New)], 0u);
}

INSTANTIATE_TEST_SUITE_P(
    PowerCut, SettingsSaveCut,
    ::testing::Values(
        // The first save on a blank EEPROM writes almost the whole record.
        SaveCase{"FirstSave", {}, "*maxBrite 7\r", 1, DEFAULT_MAX_BRITE, 7},
        // A valid record with one field changed.
        SaveCase{"OneField", {"*maxBrite 3\r"}, "*maxBrite 7\r", 1, 3, 7},
        // A valid record with two fields changed: `brite` (set without saving) and `maxBrite`.
        SaveCase{"TwoFields", {"*maxBrite 3\r"}, "xbbs 100\r*maxBrite 7\r", 2, 3, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the Data Flash

constexpr uint32_t SECOND_UNIT = 0x10000; // "*fwr" writes here too

// The first page of each of the two 64 KiB units.
std::vector<uint8_t> testWritePages(Bench& b) {
    std::vector<uint8_t> out = copyOf(b.flash(), 256);
    out.insert(out.end(), b.flash() + SECOND_UNIT, b.flash() + SECOND_UNIT + 256);
    return out;
}

std::string refusal(const uint8_t* flash) {
    char text[96];
    std::snprintf(text, sizeof text, "!Data Flash header is not valid!  Magic was 0x%04X, not 0xFEEB\r",
                  unsigned(flash[0] | flash[1] << 8));
    return text;
}

TEST(FlashCut, PageProgramLeavesTheBytesProgrammedInOrderAndNoImage) {
    Bench bench;
    std::memset(bench.eeprom(), 0xFF, sim::EEPROM_SIZE);
    std::memset(bench.flash(), 0xFF, FLASH_BYTES);
    const auto restore = [&] { std::memset(bench.flash(), 0xFF, FLASH_BYTES); };
    bench.powerOn();
    const Timeline run = record(bench, "*fwr\r", testWritePages, 2 * NS_PER_US, NS_PER_MS);
    bench.powerOff();

    // 8 bytes at 0, then 8 at 0x10000, reaching the cells one at a time and in order.
    const uint8_t data[16] = {0xC5, 0x5C, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                              0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    ASSERT_EQ(run.state.size(), 17u);
    for (size_t k = 0; k < run.state.size(); ++k)
        for (size_t i = 0; i < 16; ++i) {
            const size_t at = i < 8 ? i : 256 + i - 8;
            ASSERT_EQ(run.state[k][at], i < k ? data[i] : 0xFF) << "byte " << i << " in state " << k;
        }

    // A real cut in every state; the next start finds no image at address 0.
    for (size_t k = 0; k < run.state.size(); ++k) {
        const Time cut = k + 1 < run.from.size() ? run.from[k + 1] - run.step : run.end + NS_PER_MS;
        ASSERT_EQ(cutAfter(bench, restore, "*fwr\r", cut, testWritePages), run.state[k]) << "state " << k;
        const std::string startup = bench.powerOn();
        EXPECT_NE(startup.find(refusal(bench.flash())), std::string::npos)
            << "state " << k << ": " << startup;
        EXPECT_EQ(startup.find(":loading"), std::string::npos);
        bench.powerOff();
    }
}

// A small resource image: the macro table and one bitmap of 64 x 64 pixels.
std::vector<uint8_t> smallImage() {
    test_image::ImageBuilder image(2);
    image.macros({{"t \"hi\" 0 0"}});
    std::vector<uint8_t> pixels(64 * 64 * 2);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + 3);
    image.bitmap(1, image_format::RECORD_BITMAP, 64, 64, pixels);
    return image.bytes();
}

TEST(FlashCut, SectorEraseOverAnImageLeavesItWholeOrRefused) {
    Bench bench;
    const std::vector<uint8_t> image = smallImage();
    ASSERT_LT(image.size(), SECOND_UNIT);
    const auto restore = [&] {
        std::memset(bench.flash(), 0xFF, FLASH_BYTES);
        std::memcpy(bench.flash(), image.data(), image.size());
        bench.flash()[SECOND_UNIT] = 0x42; // the next sector, which the erase must leave
    };
    const Region twoSectors = [](Bench& b) { return copyOf(b.flash(), 2 * SECOND_UNIT); };
    std::memset(bench.eeprom(), 0xFF, sim::EEPROM_SIZE);
    restore();

    const std::string loaded =
        ":loading " + std::to_string(image.size() / 1024) + "KB bitmap/macro file from data flash\r";
    ASSERT_NE(bench.powerOn().find(loaded), std::string::npos);
    const Timeline run = record(bench, "*fser 0\r", twoSectors, NS_PER_MS, 10 * NS_PER_MS);
    bench.powerOff();
    ASSERT_GT(run.end, 100 * NS_PER_MS);

    // The erase clears whole pages from the sector's start on and leaves the rest as it was.
    for (size_t k = 0; k < run.state.size(); ++k) {
        const std::vector<uint8_t>& s = run.state[k];
        size_t cleared = 0;
        while (cleared < SECOND_UNIT && s[cleared] == 0xFF)
            ++cleared;
        cleared -= cleared % 256;
        ASSERT_EQ(std::memcmp(s.data() + cleared, run.state[0].data() + cleared, 2 * SECOND_UNIT - cleared),
                  0)
            << "state " << k << " past " << cleared;
    }

    // Real cuts: whole and loaded, or refused.
    for (Time cut : cutInstants(run, 6, 0, 2)) {
        ASSERT_EQ(cutAfter(bench, restore, "*fser 0\r", cut, twoSectors), run.at(cut))
            << "cut at " << cut << " ns";
        const bool whole = std::memcmp(bench.flash(), image.data(), image.size()) == 0;
        const std::string startup = bench.powerOn();
        if (whole) {
            EXPECT_NE(startup.find(loaded), std::string::npos) << startup;
            EXPECT_NE(bench.command("lsbmp 1\r").find("  1: 8212 bytes Uncompressed Bitmap: 64x64\r"),
                      std::string::npos);
        } else {
            EXPECT_NE(startup.find(refusal(bench.flash())), std::string::npos) << startup;
            EXPECT_EQ(startup.find(":loading"), std::string::npos) << startup;
        }
        bench.powerOff();
    }

    // Every millisecond of the erase through the start-up load: the image whole, or refused.
    std::vector<std::vector<uint8_t>> states;
    for (Time cut = 0; cut <= run.end + NS_PER_MS; cut += NS_PER_MS)
        states.push_back(run.at(cut));
    const std::string verdicts = inChild([&] {
        std::string out;
        LoaderRig rig;
        const std::vector<uint8_t>* last = nullptr;
        char verdict = '?';
        for (const std::vector<uint8_t>& state : states) {
            if (!last || *last != state) {
                std::memcpy(rig.storage.flash, state.data(), state.size());
                std::memset(ExtMemBuffer, 0, image.size());
                const bool failed = Flash1LoadFile(ExtMemBuffer, ExtMemSize) != 0;
                verdict = failed                                                       ? 'R'
                          : std::memcmp(ExtMemBuffer, image.data(), image.size()) == 0 ? 'W'
                                                                                       : 'T';
                last = &state;
            }
            out += verdict;
        }
        return out;
    });
    std::string expected;
    for (const std::vector<uint8_t>& state : states)
        expected += std::memcmp(state.data(), image.data(), image.size()) == 0 ? 'W' : 'R';
    EXPECT_EQ(verdicts, expected);
    EXPECT_NE(expected.find('W'), std::string::npos);
    EXPECT_NE(expected.find('R'), std::string::npos);
}

} // namespace
