#pragma once

#include "console/console.h"
#include "engine/game_observer.h"
#include "engine/game_state.h"

namespace kazoot {

// Start a game: clear the last game's players, ask for the number of players
// and their names, confirm them in a window (starting over on a no), then run
// the target score and the game, told to `observer`. Returns when the game is over.
void enterPlayers(Console& console, GameState& state, GameObserver& observer = noObserver());

}  // namespace kazoot
