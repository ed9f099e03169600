#include "hosts/signals/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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
volatile std::sig_atomic_t wakeWriteFd = -1;
bool installed = false;
std::array<char, 512> crashReset{};
volatile std::sig_atomic_t crashResetLength = 0;
termios shellModes{};
bool haveShellModes = false;
int terminalIn = STDIN_FILENO;
int terminalOut = STDOUT_FILENO;

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
// Noted and acted on by a terminal host; blocked but while it sleeps.
constexpr std::array<int, 5> kNotedSignals = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP};
// Ctrl+\ (SIGQUIT) asks for a core dump: it goes with the crashes, so the
// terminal is put back before the process dies of it.
constexpr std::array<int, 6> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// Room for the crash handler to run on when the stack itself overflowed.
constexpr std::size_t kAltStackBytes = 64 * 1024;
alignas(16) std::array<char, kAltStackBytes> altStack{};

std::array<struct sigaction, kStopSignals.size() + kCrashSignals.size() + 2> previous{};

// Note a stop signal for the host to act on and wake a wait on descriptors;
// write() is safe in a handler.
void onStop(int signal) {
    const int savedErrno = errno;
    stopSignal = signal;
    const char byte = 's';
    if (wakeWriteFd >= 0) [[maybe_unused]]
        const ssize_t n = ::write(wakeWriteFd, &byte, 1);
    errno = savedErrno;
}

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

// Install `handler` for `signal`, keeping what was there in `saved`.
void handle(int signal, void (*handler)(int), int flags, struct sigaction& saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal, &action, &saved);
}

}  // namespace

StopSignals::StopSignals() { install(false); }

StopSignals::StopSignals(SignalTerminal terminal) {
    terminalIn = terminal.inputFd;
    terminalOut = terminal.outputFd;
    install(true);
}

// Set the handlers up; on a terminal also the crash handling, the resize
// noting and the mask.
void StopSignals::install(bool terminal) {
    if (installed) throw std::logic_error("signal handling is already set up");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make a pipe for signals");
    wakeRead_ = FileDescriptor(ends[0]);
    wakeWrite_ = FileDescriptor(ends[1]);
    installed = true;
    terminal_ = terminal;
    stopSignal = 0;
    resized = 0;
    suspendAsked = 0;
    crashResetLength = 0;
    wakeWriteFd = wakeWrite_.get();

    std::size_t slot = 0;
    for (int signal : kStopSignals) handle(signal, onStop, 0, previous[slot++]);
    ::pthread_sigmask(SIG_SETMASK, nullptr, &blockedBefore_);
    waitMask_ = blockedBefore_;
    if (!terminal) return;

    haveShellModes = ::tcgetattr(terminalIn, &shellModes) == 0;
    stack_t stack{};
    stack.ss_sp = altStack.data();
    stack.ss_size = altStack.size();
    ::sigaltstack(&stack, nullptr);
    for (int signal : kCrashSignals) handle(signal, onCrash, SA_ONSTACK, previous[slot++]);
    handle(SIGWINCH, onResize, 0, previous[slot++]);
    handle(SIGTSTP, onSuspend, 0, previous[slot++]);

    const sigset_t noted = notedSignals();
    ::pthread_sigmask(SIG_BLOCK, &noted, &blockedBefore_);
    waitMask_ = blockedBefore_;
    for (int signal : kNotedSignals) sigdelset(&waitMask_, signal);
}

StopSignals::~StopSignals() {
    // Let what is pending in while the game's handlers still only note it.
    ::pthread_sigmask(SIG_SETMASK, &blockedBefore_, nullptr);
    std::size_t slot = 0;
    for (int signal : kStopSignals) ::sigaction(signal, &previous[slot++], nullptr);
    if (terminal_) {
        for (int signal : kCrashSignals) ::sigaction(signal, &previous[slot++], nullptr);
        ::sigaction(SIGWINCH, &previous[slot++], nullptr);
        ::sigaction(SIGTSTP, &previous[slot++], nullptr);
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }
    wakeWriteFd = -1;
    wakeRead_.close();
    wakeWrite_.close();
    installed = false;
}

// Bytes that put the terminal's screen back on a crash.
void StopSignals::setCrashReset(std::string_view bytes) {
    crashResetLength = 0;
    const std::size_t length = std::min(bytes.size(), crashReset.size() - 1);
    std::memcpy(crashReset.data(), bytes.data(), length);
    crashResetLength = static_cast<std::sig_atomic_t>(length);
}

int StopSignals::pendingStop() const { return stopSignal; }

bool StopSignals::takeResize() {
    if (resized == 0) return false;
    resized = 0;
    return true;
}

bool StopSignals::takeSuspend() {
    if (suspendAsked == 0) return false;
    suspendAsked = 0;
    return true;
}

// Stop the process as SIGTSTP's default action does; back when it is continued.
void StopSignals::stopProcess() {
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

void StopSignals::drainWake() const {
    char bytes[64];
    while (::read(wakeRead_.get(), bytes, sizeof bytes) > 0) {
    }
}

ProgramExit exitForSignal(int signal, PlayedIn where) {
    const int status = 128 + signal;
    switch (signal) {
        case SIGINT: return {status, "Kazoot was interrupted (Ctrl+C)."};
        case SIGTERM: return {status, "Kazoot was ended by a termination signal."};
        default:
            return {status, where == PlayedIn::terminal ? "Kazoot lost its terminal."
                                                        : "Kazoot stopped: the window's session ended."};
    }
}

}  // namespace kazoot
