/*
 * Turns simulator events into text and writes them to the one file the log object holds. record()
 * gets the text from the stateless line(), which works with no file open, and drops the event when
 * that text is empty. Until open() succeeds, record() does nothing.
 */
#include "wire_log.h"

#include <cinttypes>

#include "firmware/board/hal.h"

namespace sim {

namespace {

std::string character(uint8_t b) {
    switch (b) {
    case '\r': return " '\\r'";
    case '\n': return " '\\n'";
    case '\t': return " '\\t'";
    case '\0': return " '\\0'";
    case '\'': return " '\\''";
    case '\\': return " '\\\\'";
    default:
        // Printable ASCII only, so 0x41 gives " 'A'"; the leading space separates it from the hex
        // value.
        if (b >= 0x20 && b < 0x7F) return std::string(" '") + static_cast<char>(b) + "'";
        return ""; // the hex value says it all
    }
}

} // namespace

bool WireLog::open(const std::string& path) {
    // Reopening would otherwise leak the previous file; if fopen then fails, the log stays closed.
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (file_) std::setvbuf(file_, nullptr, _IOLBF, BUFSIZ); // each line out at once, for tail -f
    return file_ != nullptr;
}

void WireLog::close() {
    if (file_) std::fclose(file_);
    // Cleared so that a second close(), such as the destructor's, does not close the file twice.
    file_ = nullptr;
}

std::string WireLog::line(const Event& e) {
    char head[64];
    // Zero-padding the remainder to nine digits keeps it a true decimal fraction: 1 s and 5000 ns
    // gives "1.000005000".
    std::snprintf(head, sizeof head, "%6" PRIu64 ".%09" PRIu64 " ", e.time / NS_PER_S, e.time % NS_PER_S);
    std::string text = head;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", e.value);
    const char* onOff = e.value ? "on" : "off";
    switch (e.kind) {
    case EventKind::HostSent:
        return text + "port" + std::to_string(e.port) + " host->ctl " + hex + character(e.value);
    case EventKind::HostReceived:
        return text + "port" + std::to_string(e.port) + " ctl->host " + hex + character(e.value);
    case EventKind::Rts: return text + "port" + std::to_string(e.port) + " rts " + onOff;
    case EventKind::Pin:
        // The LEDs only: the other outputs are the firmware's business, not the user's.
        if (e.port == static_cast<uint8_t>(HalPin::UserLed))
            return text + "led user " + (e.value ? "off" : "on");
        if (e.port == static_cast<uint8_t>(HalPin::SdLed)) return text + "led sd " + onOff;
        return "";
    case EventKind::ToneOn:
        // For tones, port is no serial port: nonzero selects "external".
        return text + "tone " + std::to_string(e.hz) + " Hz level " + std::to_string(e.value) +
               (e.port ? " external" : " beeper");
    case EventKind::ToneOff: return text + "tone off";
    case EventKind::PowerOn: return text + "power on";
    case EventKind::PowerOff: return text + "power off";
    case EventKind::WatchdogRestart: return text + "watchdog restart";
    }
    return "";
}

void WireLog::record(const Event& e) {
    if (!file_) return;
    std::string text = line(e);
    if (text.empty()) return;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), file_);
}

} // namespace sim
