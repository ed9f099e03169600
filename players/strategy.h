#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rules/rules_model.h"

namespace kazoot {

// A way of playing: the next move for the game as a player sees it. The same
// view always gives the same move.
class Strategy {
public:
    virtual ~Strategy() = default;
    // The move to make next; always one of legalMoves(view).
    virtual Move chooseMove(const GameView& view) const = 0;
    // A short name for tables and messages ("easy", "hard", "bank 300/2").
    virtual std::string name() const = 0;
};

// A casual player's rule: never take over a table (pick up all five when the
// turn starts on one), set aside every die that qualifies, and bank once the
// running total is `bankAt` or more or `diceLeft` dice or fewer are left.
class ThresholdStrategy : public Strategy {
public:
    ThresholdStrategy(std::int32_t bankAt, int diceLeft) : bankAt_(bankAt), diceLeft_(diceLeft) {}
    Move chooseMove(const GameView& view) const override;
    std::string name() const override;

    std::int32_t bankAt() const { return bankAt_; }
    int diceLeft() const { return diceLeft_; }

private:
    std::int32_t bankAt_;
    int diceLeft_;
};

// The easy computer player: bank at 300 or with two dice or fewer left.
std::unique_ptr<Strategy> makeEasyStrategy();

}  // namespace kazoot
