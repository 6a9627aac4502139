#include "raw_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace sim {

namespace {

// One terminal at a time is raw; the signal handler needs it without any object.
int g_fd = -1;
termios g_saved;

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
struct sigaction g_previous[sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]];

void restoreAndDie(int signal) {
    if (g_fd >= 0) tcsetattr(g_fd, TCSANOW, &g_saved);
    // The handler was installed to run once: the signal now takes its default course.
    raise(signal);
}

} // namespace

RawTerminal::RawTerminal(int fd) : fd_(fd) {
    if (!isatty(fd) || tcgetattr(fd, &saved_) != 0)
        throw std::runtime_error("console: standard input is not a terminal (use stdio, pty or tcp:PORT)");
    termios raw = saved_;
    cfmakeraw(&raw);
    if (tcsetattr(fd, TCSANOW, &raw) != 0)
        throw std::runtime_error(std::string("console: cannot set the terminal to raw mode: ") +
                                 std::strerror(errno));
    g_fd = fd;
    g_saved = saved_;
    struct sigaction action {};
    action.sa_handler = restoreAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i)
        sigaction(FATAL_SIGNALS[i], &action, &g_previous[i]);
}

RawTerminal::~RawTerminal() {
    tcsetattr(fd_, TCSANOW, &saved_);
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i)
        sigaction(FATAL_SIGNALS[i], &g_previous[i], nullptr);
    g_fd = -1;
}

} // namespace sim
