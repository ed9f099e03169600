#pragma once

#include "console/console.h"
#include "engine/game_state.h"

namespace kazoot {

// Play one game on the play field until it is won (the winner screen runs
// before returning) or quit.
void playGame(Console& console, GameState& state);

// Add the running total to the current player's banked total; after the last
// player, the turn goes back to player 1. The running total keeps its value.
void bankRunningTotal(GameState& state);

}  // namespace kazoot
