#pragma once

#include <functional>
#include <string>

#include "field/game_observer.h"
#include "save/game_tally.h"
#include "save/history.h"
#include "save/saved_game.h"

namespace kazoot {

// Where a recorder keeps the game: files on this machine, or the page's storage.
class GameStore {
public:
    GameStore() = default;
    GameStore(const GameStore&) = delete;
    GameStore& operator=(const GameStore&) = delete;
    virtual ~GameStore() = default;

    // Replace the saved game with the one `fill` writes into the game it is
    // handed: the store's own, so that the game is copied once, and may be
    // written out later, away from the move.
    virtual void save(const std::function<void(SavedGame&)>& fill) = 0;
    // The game is over: no saved game is left.
    virtual void discard() = 0;
    // Add one finished game to the history.
    virtual void record(const std::string& historyLine) = 0;
};

// Keeps the record of the game being played: saves it after every move, adds
// it to the history when it is won, and lets its saved game go when it ends.
class GameRecorder : public GameObserver {
public:
    // `now` gives the local date and time a finished game is recorded with.
    GameRecorder(GameStore& store, std::function<std::string()> now);

    // Count on from a saved game, for a game resumed from it.
    void resume(const SavedGame& game) {
        tally_ = game.tally;
        rolledThisTurn_ = game.rolledThisTurn;
    }

    void gameBegan(const GameState& state) override;
    void turnBegan(const GameState& state, const Console& console) override;
    void rolled(const GameState& state, const Console& console, RollKind kind) override;
    void setAside(const GameState& state, const Console& console) override;
    void passed(const GameState& state, std::int32_t banked) override;
    void ended(const GameState& state, GameEnd end) override;

    const GameTally& tally() const { return tally_; }

private:
    // The tally entry of the current player.
    SeatTally& current(const GameState& state);
    void save(const GameState& state, const Console& console);

    GameStore& store_;
    std::function<std::string()> now_;
    GameTally tally_;
    bool rolledThisTurn_ = false;
};

// The history record of a game just won, its seats in order.
GameRecord recordOf(const GameState& state, const GameTally& tally, const std::string& ended);

}  // namespace kazoot
