#include "console/wait.h"

#include "console/pc_keys.h"

namespace kazoot {

// Pause on the time of day, looking at the clock before the keyboard; with
// no key waiting the console sleeps until a key or the pause's end.
bool WAIT(Console& console, float& seconds) {
    if (seconds <= 0.0f || seconds > 86399.0f) seconds = 1.0f;
    const float start = console.timeOfDay();
    const float end = start + seconds;  // single precision, as the clock is
    for (;;) {
        float now = console.timeOfDay();
        if (now < start) now += 86400.0f;  // midnight has passed
        if (now >= end) return false;
        if (console.waitForKeyUntil(start, end) == ordinaryKey(ascii::escape)) return true;
    }
}

}  // namespace kazoot
