#pragma once

#include "console/console.h"
#include "field/game_observer.h"
#include "rules/game_state.h"

namespace kazoot {

// Play one game on the play field until it is won or quit, telling the
// observer of every move.
GameEnd playGame(Console& console, GameState& state, GameObserver& observer = noObserver());

// Go on with a game between two moves: the state as it stood then and the
// screen that showed it; the current player is to move, and has rolled in
// this turn when `rolledThisTurn`. Played to its end as playGame plays.
GameEnd resumeGame(Console& console, GameState& state, const CellGrid& screen, bool rolledThisTurn,
                   GameObserver& observer);

// Add the running total to the current player's banked total. The running
// total keeps its value: the next player takes it over.
void bankRunningTotal(GameState& state);

// Give the turn to the next player, after the last one to the first.
void passTurnOn(GameState& state);

}  // namespace kazoot
