#pragma once

#include "console/console.h"
#include "engine/game_state.h"

namespace kazoot {

// How a game on the play field ended.
enum class GameEnd {
    abandoned,  // quit with the quit key
    won,        // "We have a Winner!" announced; the caller shows the winner screen
};

// Play one game on the play field until it is won or quit.
GameEnd playGame(Console& console, GameState& state);

// Add the running total to the current player's banked total. The running
// total keeps its value: the next player takes it over.
void bankRunningTotal(GameState& state);

// Give the turn to the next player, after the last one to the first.
void passTurnOn(GameState& state);

}  // namespace kazoot
