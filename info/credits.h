#pragma once

#include "console/console.h"

namespace kazoot {

// Offer the credits at start-up and roll them at the pace chosen.
void showCredits(Console& console);

}  // namespace kazoot
