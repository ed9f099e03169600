#pragma once

#include <cstdint>

#include "console/console.h"

namespace kazoot {

// The "how high" screen: pointers beside one of the ten rows, moved with Up
// and Down, accepted with Return. Writes the chosen 1000-10000 into
// `targetScore`. The screen is left as it is.
void chooseTarget(Console& console, std::int32_t& targetScore);

}  // namespace kazoot
