#pragma once

#include <string>

#include "console/console.h"
#include "engine/game_state.h"

namespace kazoot {

// Ask for the number of players and their names, confirm them, then run the
// target score and the game. Returns when the game is over.
void enterPlayers(Console& console, GameState& state);

}  // namespace kazoot
