#pragma once

#include <SDL.h>

#include <thread>

namespace kazoot {

// Ctrl+C from a terminal (SIGINT), SIGTERM and SIGHUP while the game runs
// in a window. The handler only notes the signal and writes a byte to a pipe;
// a small thread waiting on that pipe pushes an SDL event, which wakes the
// window's event wait at once, so the game needs no timed wake-ups to see a
// signal. The host then ends the game with ProgramExit. Signals are
// process-wide: one of these at a time (a second is refused with
// std::logic_error). Construct it after SDL's video is up.
class WindowSignals {
public:
    WindowSignals();
    ~WindowSignals();
    WindowSignals(const WindowSignals&) = delete;
    WindowSignals& operator=(const WindowSignals&) = delete;

    // The stop signal that arrived (SIGINT, SIGTERM or SIGHUP), 0 if none.
    int pendingStop() const;

    // The SDL event type pushed when a signal arrives.
    Uint32 eventType() const { return eventType_; }

    // A descriptor that turns readable when a signal arrives, for a wait
    // that sleeps on descriptors of its own; drainWake() empties it.
    int wakeFd() const { return wake_[0]; }
    void drainWake() const;

private:
    void watch();

    Uint32 eventType_;
    int pipe_[2] = {-1, -1};  // to the watcher thread
    int wake_[2] = {-1, -1};  // to a wait on descriptors
    std::thread watcher_;
};

}  // namespace kazoot
