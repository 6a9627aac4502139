// The browser view's part in the run: between two runs of the board it takes what the pages sent
// (a finger, console bytes, a restart, a speed, the overlay switch) and tells the pages what the
// board did (the screen at up to 60 frames a second of wall time, the panel's light, the LEDs,
// tones, what the controller sent on each port, the touch areas).
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_commands.h"
#include "rect_diff.h"
#include "screen_encoding.h"
#include "sim/host/attachments/attachment.h"
#include "sim/host/board_leds.h"
#include "sim/host/run_companion.h"
#include "web_server.h"

namespace sim::web {

class WebView : public RunCompanion {
  public:
    struct Options {
        // What each port's host is ("terminal", "pty /dev/pts/3", ...); none: the page's console.
        std::array<std::optional<std::string>, 2> hosts;
        unsigned speed = 1;
    };
    WebView(WebServer& server, Options options);

    // The page's console as the host of `port`, for a port that nothing else is attached to.
    std::unique_ptr<Attachment> consoleAttachment(unsigned port);

    void addPollFds(std::vector<pollfd>& fds) const override;
    void beforeRun(BoardLink& link, RunControl& control) override;
    void observe(const Event& e) override;
    void afterRun(BoardLink& link) override;

    // Bytes typed in a page's console for `port`, taken by its attachment.
    std::string takeConsoleInput(unsigned port);

  private:
    using Clock = std::chrono::steady_clock;
    struct PageState {
        bool synced = false; // has the screen as the last update left it
        bool overlay = false;
        std::optional<std::vector<TouchArea>> areasSent;
    };

    void take(const ClientEvent& e, BoardLink& link, RunControl& control);
    void welcome(ClientId id, const RunControl& control);
    void echo(unsigned port, std::string_view bytes);
    void applyFinger(BoardLink& link);
    bool publishScreen(BoardLink& link); // true when it sent the pages something
    void publishAreas(BoardLink& link);
    void refuse(ClientId id, std::string_view message, std::string_view why);
    void sendText(ClientId id, const std::string& text);
    void broadcast(const std::string& text);

    WebServer& server_;
    Options options_;
    std::map<ClientId, PageState> pages_;
    ScreenEncoder encoder_;

    // The finger: the pages' presses, moves and lifts wait here until the board has had time to
    // see the one before (a click shorter than a touch sample is still a touch).
    std::deque<PageCommand> fingerQueue_;
    Finger finger_{};
    Time fingerChangedAt_ = 0;

    std::array<std::string, 2> consoleIn_, consoleOut_;
    std::array<std::string, 2> consoleBacklog_; // the last of it, for a page that joins later
    bool powered_ = false;
    BoardLeds leds_;
    std::optional<std::pair<bool, bool>> ledsSent_;
    std::optional<PanelView> panelSent_;

    std::vector<uint16_t> screen_; // the screen as the pages have it
    Clock::time_point nextFrame_{}, nextStatus_{};
    Clock::time_point lastUpdate_{}, eagerUntil_{};
};

} // namespace sim::web
