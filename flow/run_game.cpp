#include "flow/run_game.h"

#include "flow/startup.h"

namespace kazoot {

// The options go into the game state the games are played with.
void runGame(Console& console, const RunOptions& options, GameRecorder& recorder) {
    if (options.resume) {
        const SavedGame& saved = *options.resume;
        GameState state = saved.state;
        state.instantComputer = options.instantComputer;
        recorder.resume(saved);
        resumeSavedGame(console, state, saved.screen, saved.rolledThisTurn, saved.randomState, recorder);
    }
    GameState state;
    state.houseRules = options.houseRules;
    state.instantComputer = options.instantComputer;
    startUp(console, state, recorder);
}

}  // namespace kazoot
