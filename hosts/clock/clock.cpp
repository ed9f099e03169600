/*
 * Turns the system's clock readings into seconds as doubles, asking afresh on each call.
 */
#include "hosts/clock/clock.h"

#include <time.h>

namespace kazoot {

double SystemClock::secondsSinceMidnight() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // The local time has whole seconds only, so tv_nsec supplies the fraction: 01:02:03.5 gives
    // 3723.5.
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
}

double SystemClock::steadySeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 seconds and 500000000 nanoseconds give 2.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace kazoot
