#pragma once

#include "console/console.h"
#include "rules/game_state.h"

namespace kazoot {

// Space: set the die under the marker aside if it can score, move it to the
// set-aside row and score it, with the set-aside chirp; true then. Anything
// else does nothing.
bool setAsideSelectedDie(Console& console, GameState& state);

}  // namespace kazoot
