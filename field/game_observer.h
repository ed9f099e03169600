#pragma once

#include <cstdint>

#include "console/console.h"
#include "field/roll.h"
#include "rules/game_state.h"

namespace kazoot {

// How a game on the play field ended.
enum class GameEnd {
    abandoned,  // quit with the quit key
    won,        // "We have a Winner!" announced; the caller shows the winner screen
};

// Whoever keeps a record of the game as it is played: the turn loop tells it
// of every move once the move is over and the screen shows its outcome, so
// the state and the screen it is handed are the game between two moves.
class GameObserver {
public:
    GameObserver() = default;
    GameObserver(const GameObserver&) = delete;
    GameObserver& operator=(const GameObserver&) = delete;
    virtual ~GameObserver() = default;

    // A new game is about to begin: its players are seated and its target set.
    virtual void gameBegan(const GameState& /*state*/) {}
    // A turn began and is drawn: the current player is to move.
    virtual void turnBegan(const GameState& /*state*/, const Console& /*console*/) {}
    // A roll was thrown and shown. A KAZOOT's end of the turn follows, then
    // the next turn.
    virtual void rolled(const GameState& /*state*/, const Console& /*console*/, RollKind /*kind*/) {}
    // The die under the marker was set aside and scored.
    virtual void setAside(const GameState& /*state*/, const Console& /*console*/) {}
    // The current player passed and banked `banked`; the next turn follows.
    virtual void passed(const GameState& /*state*/, std::int32_t /*banked*/) {}
    // The game ended. A won game is told of before the winner screen ranks
    // the players, so the state still holds them in seat order.
    virtual void ended(const GameState& /*state*/, GameEnd /*end*/) {}
};

// An observer that keeps nothing, for games nobody records.
GameObserver& noObserver();

}  // namespace kazoot
