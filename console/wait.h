#pragma once

#include "console/console.h"

namespace kazoot {

// Pause for `seconds` on the time of day; Escape cuts the pause short.
// A length of 0 or less, or above 86399, becomes 1 (in the caller's variable
// too). Other keys struck meanwhile are consumed. Returns true when Escape
// ended the pause.
bool WAIT(Console& console, float& seconds);

}  // namespace kazoot
