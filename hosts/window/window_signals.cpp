#include "hosts/window/window_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace kazoot {

namespace {

// What the handler reaches: process-wide, set before it is installed.
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t watcherFd = -1;
volatile std::sig_atomic_t waitFd = -1;
bool installed = false;

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, kStopSignals.size()> previous{};

constexpr char kSignalByte = 's';  // a signal came
constexpr char kQuitByte = 'q';    // the watcher is to stop

// Note the signal and wake the watcher; write() is safe in a handler.
void onStop(int signal) {
    const int savedErrno = errno;
    stopSignal = signal;
    const char byte = kSignalByte;
    for (const int fd : {static_cast<int>(watcherFd), static_cast<int>(waitFd)}) {
        if (fd >= 0) [[maybe_unused]]
            const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

WindowSignals::WindowSignals() : eventType_(SDL_RegisterEvents(1)) {
    if (installed) throw std::logic_error("signal handling is already set up");
    if (eventType_ == static_cast<Uint32>(-1)) throw std::runtime_error("cannot register an SDL event");
    if (::pipe2(pipe_, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for signals");
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
        throw std::runtime_error("cannot make a pipe for signals");
    }
    ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);  // a full pipe never blocks the handler
    installed = true;
    stopSignal = 0;
    watcherFd = pipe_[1];
    waitFd = wake_[1];
    watcher_ = std::thread([this] { watch(); });
    std::size_t slot = 0;
    for (int signal : kStopSignals) {
        struct sigaction action {};
        action.sa_handler = onStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &previous[slot++]);
    }
}

WindowSignals::~WindowSignals() {
    std::size_t slot = 0;
    for (int signal : kStopSignals) ::sigaction(signal, &previous[slot++], nullptr);
    const char byte = kQuitByte;
    while (::write(pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
    watcherFd = -1;
    waitFd = -1;
    for (const int fd : {pipe_[0], pipe_[1], wake_[0], wake_[1]}) ::close(fd);
    installed = false;
}

int WindowSignals::pendingStop() const { return stopSignal; }

void WindowSignals::drainWake() const {
    char bytes[64];
    while (::read(wake_[0], bytes, sizeof bytes) > 0) {
    }
}

// Turn each signal's byte into an SDL event until told to stop.
void WindowSignals::watch() {
    // The game's thread takes the signals; this one only waits on the pipe.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(pipe_[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == kQuitByte) return;
        SDL_Event event{};
        event.type = eventType_;
        SDL_PushEvent(&event);
    }
}

}  // namespace kazoot
