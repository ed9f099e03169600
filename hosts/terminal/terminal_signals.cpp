#include "hosts/terminal/terminal_signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace kazoot {

namespace {

// Signal handlers can reach only process-wide state, so what they need lives
// here, written before the handlers are installed or read only by them.
volatile std::sig_atomic_t stopSignal = 0;
bool installed = false;
std::array<char, 512> crashReset{};
volatile std::sig_atomic_t crashResetLength = 0;
termios shellModes{};
bool haveShellModes = false;
int terminalIn = STDIN_FILENO;
int terminalOut = STDOUT_FILENO;

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
// Ctrl+\ (SIGQUIT) asks for a core dump: it goes with the crashes, so the
// terminal is put back before the process dies of it.
constexpr std::array<int, 6> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// Room for the crash handler to run on when the stack itself overflowed.
constexpr std::size_t kAltStackBytes = 64 * 1024;
alignas(16) std::array<char, kAltStackBytes> altStack{};

std::array<struct sigaction, kStopSignals.size() + kCrashSignals.size()> previous{};

// Note a stop signal for the host to act on.
void onStop(int signal) { stopSignal = signal; }

// Put the terminal back with async-signal-safe calls only, then die of the signal.
void onCrash(int signal) {
    const auto length = static_cast<std::size_t>(crashResetLength);
    std::size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(terminalOut, crashReset.data() + written, length - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    if (haveShellModes) ::tcsetattr(terminalIn, TCSANOW, &shellModes);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // blocked until this handler returns, then the default action
}

}  // namespace

SignalCatcher::SignalCatcher(int inputFd, int outputFd) {
    if (installed) throw std::logic_error("signal handling is already set up");
    installed = true;
    stopSignal = 0;
    crashResetLength = 0;
    terminalIn = inputFd;
    terminalOut = outputFd;
    haveShellModes = ::tcgetattr(inputFd, &shellModes) == 0;

    stack_t stack{};
    stack.ss_sp = altStack.data();
    stack.ss_size = altStack.size();
    ::sigaltstack(&stack, nullptr);

    std::size_t slot = 0;
    for (int signal : kStopSignals) {
        struct sigaction action {};
        action.sa_handler = onStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &previous[slot++]);
    }
    for (int signal : kCrashSignals) {
        struct sigaction action {};
        action.sa_handler = onCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        ::sigaction(signal, &action, &previous[slot++]);
    }
}

SignalCatcher::~SignalCatcher() {
    std::size_t slot = 0;
    for (int signal : kStopSignals) ::sigaction(signal, &previous[slot++], nullptr);
    for (int signal : kCrashSignals) ::sigaction(signal, &previous[slot++], nullptr);
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    installed = false;
}

// Bytes that put the terminal's screen back on a crash.
void SignalCatcher::setCrashReset(std::string_view bytes) {
    crashResetLength = 0;
    const std::size_t length = std::min(bytes.size(), crashReset.size() - 1);
    std::memcpy(crashReset.data(), bytes.data(), length);
    crashResetLength = static_cast<std::sig_atomic_t>(length);
}

// The stop signal that arrived, 0 if none.
int SignalCatcher::pendingStop() const { return stopSignal; }

}  // namespace kazoot
