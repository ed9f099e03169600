/*
 * Turns bytes arriving on a descriptor into SDL events, so a wait inside SDL ends. The constructor
 * starts a thread that polls it beside a private pipe; the destructor writes to that pipe and
 * joins the thread.
 */
#include "hosts/window/window_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace kazoot {

SignalEvents::SignalEvents(int wakeFd) : wakeFd_(wakeFd), eventType_(SDL_RegisterEvents(1)) {
    if (eventType_ == static_cast<Uint32>(-1)) throw std::runtime_error("cannot register an SDL event");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for signals");
    quitRead_ = FileDescriptor(ends[0]);
    quitWrite_ = FileDescriptor(ends[1]);
    // Started last, since the thread reads eventType_ and the descriptors without a lock.
    watcher_ = std::thread([this] { watch(); });
}

SignalEvents::~SignalEvents() {
    const char byte = 'q';
    while (::write(quitWrite_.get(), &byte, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
}

// Push an SDL event for each wake until told to stop.
void SignalEvents::watch() {
    // The game's thread takes the signals; this one only waits on descriptors.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        pollfd watched[2] = {{wakeFd_, POLLIN, 0}, {quitRead_.get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Quit wins: a wake pending at the same moment pushes no event.
        if (watched[1].revents != 0) return;
        if (watched[0].revents != 0) {
            char bytes[64];
            // Several waiting bytes give one event. wakeFd_ must be non-blocking, or the read
            // after the last byte would hang, and the destructor's join with it.
            while (::read(wakeFd_, bytes, sizeof bytes) > 0) {
            }
            SDL_Event event{};
            event.type = eventType_;
            SDL_PushEvent(&event);
        }
    }
}

}  // namespace kazoot
