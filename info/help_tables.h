#pragma once

#include "console/console.h"

namespace kazoot {

// Fill the open "Points" window with the points table and wait for a key.
void showPointsHelp(Console& console);

// Fill the open "Odds" window with the odds table and wait for a key.
void showOddsHelp(Console& console);

}  // namespace kazoot
