#include "engine/play_game.h"

namespace kazoot {

// Play one game (the turn loop is not written yet).
void playGame(Console&, GameState&) {}

// Bank the running total for the current player.
void bankRunningTotal(GameState& state) {
    state.playerTotals[state.currentPlayer] += state.runningTotal;
    if (state.currentPlayer == state.playerCount) state.currentPlayer = 0;
}

}  // namespace kazoot
