#pragma once

#include "console/console.h"
#include "rules/game_state.h"

namespace kazoot {

// Sort the players by banked total, highest first; players with equal totals
// keep the order in which they were entered.
void rankPlayers(GameState& state);

// The winner screen: rank the players, bring the winner's name in letter by
// letter, show the totals and wait for a key.
void showWinner(Console& console, GameState& state);

}  // namespace kazoot
