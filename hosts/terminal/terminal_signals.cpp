#include "hosts/terminal/terminal_signals.h"

#include <pthread.h>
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
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspendAsked = 0;
bool installed = false;
std::array<char, 512> crashReset{};
volatile std::sig_atomic_t crashResetLength = 0;
termios shellModes{};
bool haveShellModes = false;
int terminalIn = STDIN_FILENO;
int terminalOut = STDOUT_FILENO;

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
// Noted and acted on by the host; blocked but while it sleeps.
constexpr std::array<int, 5> kNotedSignals = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP};
// Ctrl+\ (SIGQUIT) asks for a core dump: it goes with the crashes, so the
// terminal is put back before the process dies of it.
constexpr std::array<int, 6> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// Room for the crash handler to run on when the stack itself overflowed.
constexpr std::size_t kAltStackBytes = 64 * 1024;
alignas(16) std::array<char, kAltStackBytes> altStack{};

std::array<struct sigaction, kStopSignals.size() + kCrashSignals.size() + 2> previous{};

// Note a stop signal for the host to act on.
void onStop(int signal) { stopSignal = signal; }

// Note a change of the terminal's size.
void onResize(int) { resized = 1; }

// Note Ctrl+Z, for the host to give the terminal back before the game stops.
void onSuspend(int) { suspendAsked = 1; }

// The noted signals as a set.
sigset_t notedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kNotedSignals) sigaddset(&set, signal);
    return set;
}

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
    resized = 0;
    suspendAsked = 0;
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
    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    ::sigaction(SIGWINCH, &resize, &previous[slot++]);
    struct sigaction suspend {};
    suspend.sa_handler = onSuspend;
    sigemptyset(&suspend.sa_mask);
    ::sigaction(SIGTSTP, &suspend, &previous[slot++]);

    const sigset_t noted = notedSignals();
    ::pthread_sigmask(SIG_BLOCK, &noted, &blockedBefore_);
    waitMask_ = blockedBefore_;
    for (int signal : kNotedSignals) sigdelset(&waitMask_, signal);
}

SignalCatcher::~SignalCatcher() {
    // Let what is pending in while the game's handlers still only note it.
    ::pthread_sigmask(SIG_SETMASK, &blockedBefore_, nullptr);
    std::size_t slot = 0;
    for (int signal : kStopSignals) ::sigaction(signal, &previous[slot++], nullptr);
    for (int signal : kCrashSignals) ::sigaction(signal, &previous[slot++], nullptr);
    ::sigaction(SIGWINCH, &previous[slot++], nullptr);
    ::sigaction(SIGTSTP, &previous[slot++], nullptr);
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

// Whether the terminal changed size since the last call.
bool SignalCatcher::takeResize() {
    if (resized == 0) return false;
    resized = 0;
    return true;
}

// Whether Ctrl+Z (SIGTSTP) came since the last call.
bool SignalCatcher::takeSuspend() {
    if (suspendAsked == 0) return false;
    suspendAsked = 0;
    return true;
}

// Stop the process as SIGTSTP's default action does; back when it is continued.
void SignalCatcher::stopProcess() {
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction noting {};
    ::sigaction(SIGTSTP, &stop, &noting);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    ::raise(SIGTSTP);  // held while blocked, then acted on
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::pthread_sigmask(SIG_BLOCK, &only, nullptr);
    ::sigaction(SIGTSTP, &noting, nullptr);
}

}  // namespace kazoot
