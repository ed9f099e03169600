#pragma once

#include <string_view>

#include "console/console.h"

namespace kazoot {

// Offer the credits at start-up and roll them at the pace chosen.
void showCredits(Console& console);

// Print one credit line on the cursor's row and end it: the role label (empty
// on a group's further lines) at column 22, the name at column 43.
void printCreditLine(Console& console, std::string_view label, std::string_view name);

}  // namespace kazoot
