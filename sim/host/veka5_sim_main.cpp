// veka5-sim: the VEKA5 firmware on the simulated board, driven from a terminal, a pipe, a
// pseudo-terminal, a TCP client or a scenario script.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "firmware/board/hal.h"
#include "firmware/common/version.h"
#include "firmware/core/startup.h"
#include "sim/host/attachments/attachment.h"
#include "sim/host/board_link.h"
#include "sim/host/firmware_touch_areas.h"
#include "sim/host/flash_image.h"
#include "sim/host/interactive.h"
#include "sim/host/png_writer.h"
#include "sim/host/scenario/parser.h"
#include "sim/host/scenario/runner.h"
#include "sim/host/touch_words.h"
#include "sim/host/wav_writer.h"
#include "sim/host/web/web_server.h"
#include "sim/host/web/web_view.h"
#include "sim/host/wire_log.h"

namespace {

constexpr const char* PROGRAM = "veka5-sim";

// Exit codes.
constexpr int EXIT_FAILED = 1;  // an expectation did not hold
// Runner has no result with this value, which lets main tell a script that never started from one
// that ran.
constexpr int EXIT_USAGE = 2;   // a bad option or a bad script line
constexpr int EXIT_CRASH = 3;   // the board process died
constexpr int EXIT_RUNTIME = 4; // something outside could not be used: a port, a file to write
// runScript hands Runner's result on as the exit code without translating it, so the two sets of
// numbers must stay equal.
static_assert(EXIT_FAILED == sim::scenario::Runner::FAILED && EXIT_CRASH == sim::scenario::Runner::CRASHED &&
              EXIT_RUNTIME == sim::scenario::Runner::ERROR);

// Replaces only the usage part of the help; the option list and the footer still come from CLI11.
// The text is kept by hand, so a new option has to be added here as well as in main.
class Usage : public CLI::Formatter {
  public:
    std::string make_usage(const CLI::App*, std::string) const override {
        return "Usage: veka5-sim [--state DIR] [--card IMAGE | --no-card] [--port0 WHERE] [--port1 WHERE]\n"
               "                 [--speed 1|N|max] [--script FILE|-] [--log FILE] [--screenshot FILE.png]\n"
               "                 [--audio FILE.wav]\n"
               "                 [--host-baud RATE] [--flow on|off] [--linger MS] [--factory-settings]\n"
               "                 [--no-eeprom] [--flash-capacity CODE] [--flash-image IMAGE]\n"
               "                 [--touch-mount MOUNT] [--touch-noise N] [--touch-seed SEED]\n"
               "                 [--web [ADDR:]PORT]\n"
               "WHERE: console (the terminal; the default for port 0 when stdin is a terminal, else stdio),\n"
               "       stdio, pty, pty:PATH (a symbolic link at PATH to the PTY), tcp:PORT,\n"
               "       none (the default for port 1)\n";
    }
};

// The command line as given. Options with their own syntax stay text until main checks them, and
// an empty string means that the option was left out, which matters where the default depends on
// other options, as with speed and port 0.
struct Options {
    std::string touchMount = "normal";
    uint32_t touchNoise = 0;
    uint32_t touchSeed = 1;
    std::string state;
    std::string card;
    bool noCard = false;
    std::string port[2];
    std::string speed;
    std::string script;
    std::string log;
    std::string screenshot;
    std::string audio;
    bool noEeprom = false;
    std::string flashCapacity;
    std::string flashImage;
    uint32_t hostBaud = 115200;
    std::string flow = "on";
    unsigned lingerMs = sim::InteractiveOptions::DEFAULT_QUIET_MS;
    bool factorySettings = false;
    std::string web;
    // Filled only when --web is given; runAttached starts the server exactly when this holds a
    // value.
    std::optional<sim::web::WebServer::Options> webServer; // --web, parsed
};

// "PORT" (on 127.0.0.1) or "ADDR:PORT", PORT 0 for any free one.
bool parseWebAddress(const std::string& text, sim::web::WebServer::Options& server) {
    // The last colon separates the port, so an address may hold colons itself: "a:b:80" gives
    // address "a:b" and port 80. Without a colon the address keeps the default that the server
    // options came with.
    size_t colon = text.rfind(':');
    std::string digits = colon == std::string::npos ? text : text.substr(colon + 1);
    if (colon != std::string::npos) server.address = text.substr(0, colon);
    // The digits are checked before std::stoul because it throws on text without a number and
    // would accept a sign or leading blanks. Five digits keep the value small enough to convert,
    // and the last test refuses 65536 to 99999. ":8080" fails for its empty address.
    if (server.address.empty() || digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos || std::stoul(digits) > 65535)
        return false;
    server.port = static_cast<uint16_t>(std::stoul(digits));
    return true;
}

// The capacity byte of the Data Flash identification, in hexadecimal ("0x17" or "17").
bool parseFlashCapacity(const std::string& text, uint8_t& code) {
    // rfind with position 0 can only match at the start, so this is a prefix test. A bare "0x"
    // leaves no digits and is refused below.
    std::string digits = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // Two hexadecimal digits fit a byte: "0x17" and "17" both give 23. The code is stored before
    // its last check, so the caller must not use it after a false.
    code = static_cast<uint8_t>(std::stoul(digits, nullptr, 16));
    // A size of 0 marks a code that stands for no supported capacity, so well-formed digits alone
    // are not enough.
    return sim::flashBytesForCapacity(code) != 0;
}

// Returns the exit code so that a caller can print the message and leave in one statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "veka5-sim: %s\n", message.c_str());
    return EXIT_USAGE;
}

// "1", a whole number N >= 1, or "max" (0).
bool parseSpeed(const std::string& text, unsigned& speed) {
    // 0 is the internal value for "max". The last check therefore refuses a written "0", so that
    // it cannot turn into full speed by accident.
    if (text == "max") return speed = 0, true;
    // At most six digits, so the highest speed is 999999 and the conversion cannot overflow.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    speed = static_cast<unsigned>(std::stoul(text));
    return speed >= 1;
}

// Takes in the whole script before it is parsed, so a script on standard input has to end before
// the board starts.
bool readScript(const std::string& path, std::string& text, std::string& problem) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        // Binary mode keeps the bytes of the file as they are, line breaks included.
        file.open(path, std::ios::binary);
        if (!file) {
            problem = "--script: cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        in = &file;
    }
    std::ostringstream all;
    // An empty script sets the fail bit of `all`, not of the input. That is not treated as an
    // error, and the text is simply empty.
    all << in->rdbuf();
    if (in->bad()) {
        problem = "--script: cannot read " + path;
        return false;
    }
    text = all.str();
    return true;
}

// An unreadable script and a bad line both give EXIT_USAGE, before a Runner exists and before the
// board is powered on.
int runScript(sim::BoardLink& link, const Options& o) {
    std::string text, problem;
    if (!readScript(o.script, text, problem)) return usageError(problem);
    std::string name = o.script == "-" ? "stdin" : o.script;
    std::vector<sim::scenario::Command> commands;
    sim::scenario::ParseError error;
    if (!sim::scenario::parseScript(text, commands, error)) {
        std::fprintf(stderr, "%s:%u: %s\n", name.c_str(), error.line, error.problem.c_str());
        return EXIT_USAGE;
    }
    // Built after main has set link.onEvent, so the Runner calls that handler too and the log and
    // the audio go on during the script. Its destructor puts main's handler back before the
    // screenshot and the power-off.
    sim::scenario::Runner runner(link, name);
    return runner.run(commands);
}

// Runs the board with hosts on its ports until the interactive loop ends. Everything that can fail
// from outside, the web server and the attachments, is set up first, so a port in use gives
// EXIT_RUNTIME without the loop having started.
int runAttached(sim::BoardLink& link, const sim::AttachmentChoice (&choices)[2], unsigned speed,
                const Options& o) {
    sim::StopSignals signals;
    // Declared before the view, which keeps using the server, so that it is destroyed after it.
    std::unique_ptr<sim::web::WebServer> server;
    if (o.webServer) {
        try {
            server = std::make_unique<sim::web::WebServer>(*o.webServer);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "veka5-sim: %s\n", e.what());
            return EXIT_RUNTIME;
        }
        // With port 0 the system picks the port, so this line is where the user learns it.
        std::fprintf(stderr, "veka5-sim: the panel in a browser: %s\n", server->url().c_str());
    }
    std::unique_ptr<sim::Attachment> attachments[2];
    for (unsigned p = 0; p < 2; ++p) {
        if (choices[p].kind != sim::AttachmentChoice::Kind::Console) continue;
        // Said before the terminal goes raw.
        std::string panel = o.screenshot.empty() ? "(--screenshot FILE.png keeps the panel)"
                                                 : "and writes the panel to " + o.screenshot;
        std::fprintf(stderr, "veka5-sim: port %u is this terminal; Ctrl-] quits %s\n", p, panel.c_str());
    }
    try {
        for (unsigned p = 0; p < 2; ++p) {
            // Read back from the link, where main has put --host-baud and --flow, so that the
            // attachment starts with the same line settings as the host end.
            const sim::HostSettings& h = link.settings(p);
            // If the second port fails, the attachment already made for the first is released on
            // return by its unique_ptr.
            attachments[p] = sim::makeAttachment(choices[p], p, sim::LineSettings{h.baud, h.flow});
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "veka5-sim: %s\n", e.what());
        return EXIT_RUNTIME;
    }
    sim::InteractiveOptions options;
    options.speed = speed;
    // The option counts virtual milliseconds, while the loop wants sim::Time: 50 becomes 50 *
    // NS_PER_MS.
    options.quietTime = sim::Time(o.lingerMs) * sim::NS_PER_MS;
    std::unique_ptr<sim::web::WebView> view;
    if (server) {
        sim::web::WebView::Options viewOptions;
        viewOptions.speed = speed;
        // The names are collected before the loop below gives the empty ports a console of the
        // page. The other way round, those ports would appear to have a host of their own.
        for (unsigned p = 0; p < 2; ++p)
            if (attachments[p]) viewOptions.hosts[p] = attachments[p]->hostName();
        view = std::make_unique<sim::web::WebView>(*server, viewOptions);
        // A port without a host of its own has the page's console.
        for (unsigned p = 0; p < 2; ++p)
            if (!attachments[p]) attachments[p] = view->consoleAttachment(p);
    }
    try {
        // The loop only borrows these pointers; ownership stays here. An attachment is null for a
        // port without a host, and the view is null without --web.
        sim::runInteractive(link, {attachments[0].get(), attachments[1].get()}, options, signals.flag(),
                            view.get());
    } catch (const sim::BoardCrashed& e) {
        attachments[0].reset(); // the terminal first, so that the message reads well
        attachments[1].reset();
        std::fprintf(stderr, "veka5-sim: %s\n", e.what());
        return EXIT_CRASH;
    }
    return 0;
}

} // namespace

// Checks the options first, then prepares the storage, the log and the link, and only then runs a
// script or the attached hosts. The order matters: a bad option ends the program before the state
// folder is made, and storage, touch panel, event handler and line settings are all in place
// before the first power-on. Afterwards come the screenshot, the power-off and the audio file, in
// that order.
int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN); // a reader that went away shows as a failed write

    Options o;
    CLI::App app{"Runs the VEKA5 serial display controller's firmware on a simulated board.", "veka5-sim"};
    app.formatter(std::make_shared<Usage>());
    app.set_version_flag("--version", std::string(PROGRAM) + " " + VERSION_NUMBER);
    app.add_option("--state", o.state, "Folder of the board's storage (created if missing)")
        ->type_name("DIR");
    auto* card = app.add_option("--card", o.card, "SD card image in the slot")->type_name("IMAGE");
    auto* noCard = app.add_flag("--no-card", o.noCard, "Leave the card slot empty");
    // Giving both is reported by CLI11 as a parse error, which ends in EXIT_USAGE below.
    card->excludes(noCard);
    app.add_option("--port0", o.port[0], "What serial port 0 is attached to")->type_name("WHERE");
    app.add_option("--port1", o.port[1], "What serial port 1 is attached to")->type_name("WHERE");
    app.add_option("--speed", o.speed, "Virtual time per wall time: 1, N or max")->type_name("1|N|max");
    app.add_option("--script", o.script, "Run a scenario script (- for standard input)")->type_name("FILE|-");
    app.add_option("--log", o.log, "Write every byte on the serial lines to FILE")->type_name("FILE");
    app.add_option("--screenshot", o.screenshot, "Write the panel to FILE.png at exit")
        ->type_name("FILE.png");
    app.add_option("--audio", o.audio, "Write what the beeper sounded to FILE.wav (16 kHz mono) at exit")
        ->type_name("FILE.wav");
    app.add_option("--host-baud", o.hostBaud,
                   "Rate of the host ends of both ports, in bit/s (default 115200); a program on a PTY "
                   "sets its own")
        ->type_name("RATE");
    app.add_option("--flow", o.flow,
                   "Whether the host ends honour XON/XOFF from the controller (default on); a program "
                   "on a PTY sets its own (IXON)")
        ->type_name("on|off");
    app.add_option("--linger", o.lingerMs,
                   "Once stdio input has ended (or a TCP client has half-closed) and all of it has been "
                   "sent, the controller is done when it has sent nothing for MS virtual ms (default " +
                       std::to_string(sim::InteractiveOptions::DEFAULT_QUIET_MS) + ")")
        ->type_name("MS");
    app.add_flag("--factory-settings", o.factorySettings,
                 "Erase the saved settings (DIR/eeprom.bin) before power-on, so that the board starts "
                 "on its defaults (115200 baud, port 0 main); the Data Flash is kept");
    app.add_flag("--no-eeprom", o.noEeprom,
                 "The board has no settings EEPROM: nothing answers on its I2C bus");
    app.add_option("--flash-capacity", o.flashCapacity,
                   "Capacity byte of the Data Flash identification, 0x10..0x18 (default 0x16: M25P32, 4 MiB)")
        ->type_name("CODE");
    app.add_option("--flash-image", o.flashImage,
                   "Write a resource image into the Data Flash from address 0 before power-on")
        ->type_name("IMAGE");
    app.add_option("--touch-mount", o.touchMount,
                   "How the touch panel is mounted: normal (default), swapped (its axes exchanged), "
                   "mirror-x or mirror-y (an axis reversed)")
        ->type_name("MOUNT");
    app.add_option("--touch-noise", o.touchNoise,
                   "Touch readings vary by up to N raw units, 0..100 (default 0)")
        ->type_name("N");
    app.add_option("--touch-seed", o.touchSeed, "Seed of the touch readings' noise (default 1)")
        ->type_name("SEED");
    app.add_option("--web", o.web,
                   "Serve the browser view of the board (screen, finger, beeper, LEDs, console) on "
                   "127.0.0.1:PORT, or ADDR:PORT; 0 for any free port")
        ->type_name("[ADDR:]PORT");
    app.footer("Exit status: 0 done (every expectation held), 1 an expectation failed, 2 a bad option or\n"
               "script line, 3 the board crashed, 4 something outside could not be used (a port in use, a\n"
               "file that cannot be written, a device the board has no model of).");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version also arrive as a ParseError, with exit code 0; app.exit prints
        // their text. Real errors have codes of CLI11's own, which are replaced by EXIT_USAGE to
        // keep to the exit statuses in the footer.
        if (e.get_exit_code() == 0) return app.exit(e);
        return usageError(e.what());
    }

    if (!o.card.empty()) return usageError("--card: the board has no SD card model yet (use --no-card)");

    if (!sim::scenario::hostBaudSupported(o.hostBaud))
        return usageError("--host-baud: unsupported rate " + std::to_string(o.hostBaud));
    if (o.flow != "on" && o.flow != "off") return usageError("--flow: '" + o.flow + "' is not on or off");

    sim::TouchPanelOptions touchPanel;
    // Writes the mounting straight into the panel options; the noise and the seed follow once the
    // noise is known to be in range.
    if (!sim::parseTouchMount(o.touchMount, touchPanel.mount))
        return usageError("--touch-mount: '" + o.touchMount + "' is not " + sim::TOUCH_MOUNT_WORDS);
    if (o.touchNoise > 100)
        return usageError("--touch-noise: " + std::to_string(o.touchNoise) + " is above 100");
    touchPanel.noise = o.touchNoise;
    touchPanel.seed = o.touchSeed;

    unsigned speed = 1;
    // Remembered separately because the default speed is settled only when the attachments are
    // known, and because a script refuses even an explicit "max".
    bool speedGiven = !o.speed.empty();
    if (speedGiven && !parseSpeed(o.speed, speed))
        return usageError("--speed: '" + o.speed + "' is not 1, a whole number N up to 999999, or max");

    bool scripted = !o.script.empty();
    sim::AttachmentChoice choices[2];
    for (unsigned p = 0; p < 2; ++p) {
        std::string option = "--port" + std::to_string(p);
        std::string problem;
        // A port without an option keeps the default of AttachmentChoice; port 0 may still get the
        // terminal or stdio below.
        if (o.port[p].empty()) continue;
        if (scripted) return usageError(option + ": a script drives the ports itself; leave out " + option);
        if (!sim::parseAttachment(o.port[p], choices[p], problem)) return usageError(option + ": " + problem);
    }
    if (scripted && speedGiven) return usageError("--speed: a script always runs as fast as possible");
    if (!o.web.empty()) {
        o.webServer.emplace();
        if (!parseWebAddress(o.web, *o.webServer))
            return usageError("--web: '" + o.web + "' is not PORT or ADDR:PORT");
        o.webServer->root = VEKA5_WEB_ROOT;
    }
    if (scripted && !o.web.empty()) return usageError("--web: a script runs without the browser view");
    if (!scripted) {
        // A script drives the ports itself, so this default applies only without one. Standard
        // input decides: a terminal gives the console, a pipe or a file gives stdio.
        if (o.port[0].empty())
            choices[0].kind =
                isatty(0) ? sim::AttachmentChoice::Kind::Console : sim::AttachmentChoice::Kind::Stdio;
        // Tested after the default is filled in, so "--port1 stdio" on its own is refused as well:
        // port 0 has already taken the terminal. Adding "--port0 none" makes it valid.
        if (choices[0].usesTerminal() && choices[1].usesTerminal())
            return usageError("--port1: port 0 already uses the terminal (console or stdio)");
        // A person or a program at the other end, or a browser, expects real time. With nothing
        // attached, as with "--port0 none" alone, the board runs as fast as it can.
        bool attached = choices[0].kind != sim::AttachmentChoice::Kind::None ||
                        choices[1].kind != sim::AttachmentChoice::Kind::None || !o.web.empty();
        if (!speedGiven) speed = attached ? 1 : 0;
    }

    if (!o.state.empty()) {
        std::error_code error;
        std::filesystem::create_directories(o.state, error);
        // create_directories reports no error for a folder that exists already. The second test
        // covers a path that gave no error and still is not a folder, which is why the message has
        // two forms.
        if (error || !std::filesystem::is_directory(o.state))
            return usageError("--state: cannot use " + o.state + " as the state folder: " +
                              (error ? error.message() : std::string("not a folder")));
    }

    sim::StorageOptions storageOptions;
    storageOptions.folder = o.state;
    storageOptions.eepromPresent = !o.noEeprom;
    // Without the option the capacity that StorageOptions starts with stays in force.
    if (!o.flashCapacity.empty() && !parseFlashCapacity(o.flashCapacity, storageOptions.flashCapacity))
        return usageError("--flash-capacity: '" + o.flashCapacity + "' is not a capacity code 0x10..0x18");
    sim::BoardStorage storage;
    std::string storageError;
    // The folder is empty without --state, and the storage is then opened without one.
    if (!sim::openBoardStorage(storageOptions, storage, storageError))
        return usageError("--state: " + storageError);
    // The erasure and the flash image both change the opened storage, so they must come after
    // openBoardStorage and before link.setStorage hands it to the board.
    if (o.factorySettings) std::memset(storage.eeprom, 0xFF, sim::EEPROM_SIZE); // a new chip
    if (!o.flashImage.empty() && !sim::programFlashImage(o.flashImage, storage, storageError))
        return usageError("--flash-image: " + storageError);

    sim::WireLog log;
    // A log that cannot be written is a problem outside the program, so it gives EXIT_RUNTIME and
    // not the usage code.
    if (!o.log.empty() && !log.open(o.log)) {
        std::fprintf(stderr, "veka5-sim: --log: cannot write %s: %s\n", o.log.c_str(), std::strerror(errno));
        return EXIT_RUNTIME;
    }

    sim::BoardLink link(sim::Firmware{veka5_board_entry, irq_handler, sim::firmwareTouchAreas});
    link.setStorage(storage);
    // No finger, but the panel options from the command line. A script's touch commands read these
    // back from the link, so the mounting and noise given here last until the script changes them.
    link.touch(sim::Finger{}, touchPanel);
    sim::ToneTimeline sounded;
    // Must be set before runScript, because the Runner saves the handler it finds and calls it
    // from its own. Tones are collected only when --audio asks for them.
    link.onEvent = [&log, &sounded, audio = !o.audio.empty()](const sim::Event& e) {
        log.record(e);
        if (audio) sounded.follow(e);
    };
    // Both host ends start alike; a script can change the rate and the flow control of each port
    // later.
    for (unsigned p = 0; p < 2; ++p)
        link.configure(p, sim::HostSettings{o.hostBaud, o.flow == "on"});

    int code = scripted ? runScript(link, o) : runAttached(link, choices, speed, o);
    // Only runScript gives this code, when the script could not be read or parsed. Leaving here
    // keeps an earlier screenshot or audio file from being overwritten.
    if (code == EXIT_USAGE) return code; // nothing ran

    try {
        // Taken before the power-off, while the link still has the panel as the run left it. A
        // failed expectation or a crash does not skip it.
        if (!o.screenshot.empty()) {
            std::string error;
            if (!sim::writePng(o.screenshot, link.frame(), error)) {
                std::fprintf(stderr, "veka5-sim: --screenshot: %s\n", error.c_str());
                // The first problem decides the exit status: after a failed expectation the code
                // stays 1 even if the screenshot cannot be written. The crash and audio cases
                // below keep to the same rule.
                if (code == 0) code = EXIT_RUNTIME;
            }
        }
        link.powerOff();
    } catch (const sim::BoardCrashed& e) {
        std::fprintf(stderr, "veka5-sim: %s\n", e.what());
        if (code == 0) code = EXIT_CRASH;
    }
    if (!o.audio.empty()) {
        std::string error;
        // Done after the power-off, so the handler has seen the last events. The present time is
        // passed along because a tone still sounding has no end of its own.
        if (!sim::writeWav(o.audio, sim::renderTones(sounded.tones(), link.now()), sim::WAV_RATE, error)) {
            std::fprintf(stderr, "veka5-sim: --audio: %s\n", error.c_str());
            if (code == 0) code = EXIT_RUNTIME;
        }
    }
    return code;
}
