#include "flow/run_game.h"

#include "field/game_narrator.h"
#include "flow/startup.h"

namespace kazoot {

namespace {

// Sets the house rule of each new game as the run's options ask for it then,
// before anyone else hears of the game, so the recorder and the computer
// seats see the rule it is played by.
class RuleOfEachGame : public GameObserver {
public:
    RuleOfEachGame(GameState& state, const std::function<bool()>& houseRulesNow)
        : state_(state),
          houseRulesNow_(houseRulesNow) {}
    void gameBegan(const GameState&) override {
        if (houseRulesNow_) state_.houseRules = houseRulesNow_();
    }

private:
    GameState& state_;
    const std::function<bool()>& houseRulesNow_;
};

}  // namespace

// The options go into the game state the games are played with.
void runGame(Console& console, const RunOptions& options, GameRecorder& recorder) {
    GameObserver& others = options.observer ? *options.observer : noObserver();
    ObserverPair told(others, recorder);
    if (options.resume) {
        const SavedGame& saved = *options.resume;
        GameState state = saved.state;
        state.instantComputer = options.instantComputer;
        recorder.resume(saved);
        RuleOfEachGame rule(state, options.houseRulesNow);
        ObserverPair observer(rule, told);
        resumeSavedGame(console, state, saved.screen, saved.rolledThisTurn, saved.randomState, observer);
    }
    GameState state;
    state.houseRules = options.houseRulesNow ? options.houseRulesNow() : options.houseRules;
    state.instantComputer = options.instantComputer;
    RuleOfEachGame rule(state, options.houseRulesNow);
    ObserverPair observer(rule, told);
    startUp(console, state, observer);
}

}  // namespace kazoot
