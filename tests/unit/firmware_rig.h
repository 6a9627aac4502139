// The controller brought up in-process the way the board brings it up: a simulated board with
// its storage (blank unless a test gives some), then the firmware's own start-up from reset, run
// as far as the test needs, and the host at the far end of port 0.
//
//     class ShapeTest : public ::testing::Test {
//       protected:
//         test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};
//     };
//     TEST_F(ShapeTest, Something) {
//         EXPECT_EQ(rig.run(CmdRectangle, "r 0 0 4 2 2"), 1u);
//         EXPECT_EQ(rig.received(), "");
//     }
//
// Options (all optional):
//   through   how far start-up runs (StartupStep, firmware/core/startup.h). The default is the
//             whole of it: settings loaded, ports open, graphics library started, panel powered,
//             resource image loaded, start-up screen drawn, first prompt sent, drawing state saved
//             in slot 0; what follows on the board is the main loop. Board, Ports, Library, Panel
//             and Image stop after that step, for tests of what the later steps do themselves.
//   settings  a settings record in the EEPROM before power-on: an earlier power-on (a process of
//             its own) started on a blank EEPROM, let this change the record in RAM and saved it
//             with the firmware's own save. Without it the EEPROM is blank and the firmware takes
//             its defaults, as a new board does.
//   flash     the Data Flash contents from address 0, for example a resource image (the rest is
//             erased, 0xFF).
//   alsoSee   called with every board event, beside the capture of what the host receives.
//   eepromPresent  false: nothing answers on the I2C bus, as on a board without the EEPROM.
//   flashCapacity  the capacity byte of the Data Flash identification (2^code bytes): another
//             part than the standard 4 MiB one.
//   eeprom    called with the EEPROM's bytes once the settings are saved, before power-on: for
//             contents the firmware would never write itself (a record with a spoilt signature).
//
// `board()` gives the devices, for fault injection (a device that never finishes) and to look at
// them; `storage()` the EEPROM and Data Flash bytes, which a test may read or change while the
// firmware is not using them.
//
// After start-up, `startup` holds what the host received during it (the prompt, the image
// loading messages) and `received()` returns what has arrived since.
//
// Every test runs in a process of its own (cmake/tests.cmake registers each GoogleTest test as a
// CTest test), so every firmware variable starts at its power-on value by construction and no
// test resets any. A second rig in one process would start from what the first left behind; it
// is reported as a failure. To run one test by hand: BINARY --gtest_filter=Suite.Test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "firmware/board/hal.h"
#include "firmware/board/interrupt.h"
#include "firmware/common/settings_record.h"
#include "firmware/config/settings.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/core/startup.h"
#include "sim/board/board.h"
#include "sim/board/storage.h"

namespace test_rig {

struct RigOptions {
    StartupStep through = StartupStep::Screen;
    std::function<void(EepromRecord&)> settings;
    std::vector<uint8_t> flash;
    std::function<void(const sim::Event&)> alsoSee;
    bool eepromPresent = true;
    uint8_t flashCapacity = 0x16;
    std::function<void(uint8_t* eeprom)> eeprom;
};

// The settings most screen tests want: no banner on the start-up screen.
inline void bannerOff(EepromRecord& r) {
    r.bannerOff = MARKER_ON;
}

class FirmwareRig {
  public:
    explicit FirmwareRig(RigOptions options = {}) : storage_(openStorage(options)), board_(prepare(options)) {
        board_->onEvent = [this, see = options.alsoSee](const sim::Event& e) {
            if (e.kind == sim::EventKind::HostReceived && e.port == 0) sent_ += char(e.value);
            if (see) see(e);
        };
        if (++broughtUp() > 1)
            ADD_FAILURE() << "a second bring-up in one process starts from what the first left behind; "
                             "run one test per process (ctest does, or --gtest_filter=Suite.Test)";
        startUpThrough(options.through);
        startup = received();
    }
    ~FirmwareRig() {
        board_.reset();
        sim::closeBoardStorage(storage_);
    }
    FirmwareRig(const FirmwareRig&) = delete;
    FirmwareRig& operator=(const FirmwareRig&) = delete;

    sim::Board& board() { return *board_; }
    sim::BoardStorage& storage() { return storage_; }

    // What the host has received since start-up or the last call, once the last byte handed to
    // the transmitter is through.
    std::string received() {
        board_->runUntil(board_->now() + 4 * sim::frameTime(board_->host(0).baud()));
        std::string all;
        all.swap(sent_);
        return all;
    }

    // A command handler with its line in a writable buffer of exactly the line's size.
    unsigned run(unsigned (*handler)(char*), const std::string& text) {
        std::vector<char> line(text.begin(), text.end());
        line.push_back(0);
        return handler(line.data());
    }
    // A handler that must succeed, and what the host received from it.
    std::string reply(unsigned (*handler)(char*), const std::string& text) {
        EXPECT_EQ(run(handler, text), 1u) << text;
        return received();
    }
    // Devices and interrupts on for `ms` virtual milliseconds, no firmware main line running.
    void idleFor(unsigned ms) { board_->runUntil(board_->now() + ms * sim::NS_PER_MS); }

    // A line through the interpreter, as a macro or the main loop hands it over.
    unsigned command(const std::string& text) { return run(parse_command, text); }
    // Lines that must all succeed.
    void commands(std::initializer_list<const char*> lines) {
        for (const char* line : lines)
            ASSERT_EQ(command(line), 1u) << line;
    }
    // The main loop for `ms` milliseconds of the board's time, idling when it has nothing to do.
    void mainLoopFor(double ms) {
        const sim::Time until = board_->now() + sim::Time(ms * double(sim::NS_PER_MS));
        while (board_->now() < until)
            if (!mainLoopPass()) hal_idle();
    }

    std::string startup;

  private:
    static int& broughtUp() {
        static int count = 0;
        return count;
    }

    static sim::BoardStorage openStorage(const RigOptions& options) {
        sim::BoardStorage storage;
        sim::StorageOptions wanted;
        wanted.eepromPresent = options.eepromPresent;
        wanted.flashCapacity = options.flashCapacity;
        std::string error;
        if (!sim::openBoardStorage(wanted, storage, error)) {
            std::fprintf(stderr, "firmware rig: %s\n", error.c_str());
            std::abort();
        }
        return storage;
    }

    // The storage as the test asks for it, then the board on it.
    std::unique_ptr<sim::Board> prepare(const RigOptions& options) {
        if (options.flash.size() > storage_.flashSize) {
            ADD_FAILURE() << "Data Flash contents of " << options.flash.size() << " bytes do not fit";
        } else if (!options.flash.empty()) {
            std::memcpy(storage_.flash, options.flash.data(), options.flash.size());
        }
        if (options.settings) saveSettings(options.settings);
        if (options.eeprom) options.eeprom(storage_.eeprom);
        return std::make_unique<sim::Board>(sim::Board::Options{0, irq_handler, storage_});
    }

    // An earlier power-on, in a child process so that nothing of it reaches this one but the
    // EEPROM: start-up as far as the settings, the change, the firmware's save.
    void saveSettings(const std::function<void(EepromRecord&)>& change) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            {
                sim::Board board({0, irq_handler, storage_});
                startUpThrough(StartupStep::Ports);
                change(eepromData);
                ZQ_EEPROM_Save();
            }
            _exit(0);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            ADD_FAILURE() << "the power-on that saves the settings failed (status " << status << ")";
    }

    sim::BoardStorage storage_;
    std::unique_ptr<sim::Board> board_;
    std::string sent_; // what port 0's host has received and no one has asked for yet
};

} // namespace test_rig
