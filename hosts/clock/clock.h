#pragma once

#include "console/host.h"

namespace kazoot {

// The machine's clocks: the local time of day and the monotonic clock, for
// the hosts on a real machine.
class SystemClock : public Clock {
public:
    // Local time of day in seconds since midnight, with its fraction.
    double secondsSinceMidnight() override;

    // Seconds on the monotonic clock, from an arbitrary origin; never goes back.
    double steadySeconds() override;
};

}  // namespace kazoot
