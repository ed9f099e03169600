#pragma once

#include <cstdint>
#include <thread>

#include "console/file_descriptor.h"

namespace kazoot {

// For SDL's own event wait (video drivers other than X11, whose connection
// the host sleeps on itself): a small thread that turns each byte on the stop
// signals' wake descriptor (StopSignals::wakeFd) into an SDL event, which
// wakes the wait at once, so the game needs no timed wake-ups to see a
// signal. Construct it after SDL's video is up.
class SignalEvents {
public:
    explicit SignalEvents(int wakeFd);
    ~SignalEvents();
    SignalEvents(const SignalEvents&) = delete;
    SignalEvents& operator=(const SignalEvents&) = delete;

private:
    void watch();

    int wakeFd_;
    std::uint32_t eventType_;  // the event pushed, of no other meaning
    FileDescriptor quitRead_;  // tells the thread to stop
    FileDescriptor quitWrite_;
    std::thread watcher_;
};

}  // namespace kazoot
