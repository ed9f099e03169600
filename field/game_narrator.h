#pragma once

#include <functional>
#include <string>

#include "field/game_observer.h"
#include "rules/game_state.h"

namespace kazoot {

// Tells what happens on the play field in a person's words, one short
// sentence a move, for a reader who cannot see the screen (the page's live
// region): whose turn it is and what lies on the table, the dice rolled, a
// straight or a KAZOOT, each die set aside with the running total, a pass and
// the banked total, the winner.
class GameNarrator : public GameObserver {
public:
    using Say = std::function<void(const std::string&)>;
    explicit GameNarrator(Say say) : say_(std::move(say)) {}

    void gameBegan(const GameState& state) override;
    void turnBegan(const GameState& state, const Console& console) override;
    void rolled(const GameState& state, const Console& console, RollKind kind) override;
    void setAside(const GameState& state, const Console& console) override;
    void passed(const GameState& state, std::int32_t banked) override;
    void ended(const GameState& state, GameEnd end) override;

private:
    Say say_;
    DiceTable last_;           // the table after the last roll or set-aside: the faces the marker stood on
    bool winnerTold_ = false;  // the winner was told as the game's last turn began
};

// Two observers told of every move in turn, the first first.
class ObserverPair : public GameObserver {
public:
    ObserverPair(GameObserver& first, GameObserver& second) : first_(first), second_(second) {}

    void gameBegan(const GameState& state) override;
    void turnBegan(const GameState& state, const Console& console) override;
    void rolled(const GameState& state, const Console& console, RollKind kind) override;
    void setAside(const GameState& state, const Console& console) override;
    void passed(const GameState& state, std::int32_t banked) override;
    void ended(const GameState& state, GameEnd end) override;

private:
    GameObserver& first_;
    GameObserver& second_;
};

}  // namespace kazoot
