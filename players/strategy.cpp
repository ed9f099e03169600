#include "players/strategy.h"

namespace kazoot {

namespace {

constexpr std::int32_t kEasyBankAt = 300;
constexpr int kEasyDiceLeft = 2;

}  // namespace

// Pick up a table left by another, then take every scoring die and bank by the rule.
Move ThresholdStrategy::chooseMove(const GameView& view) const {
    const DiceTable& table = view.table;
    if (!view.rolledThisTurn) {
        return isFreshTable(table) ? Move{MoveKind::roll, 0} : Move{MoveKind::pickUpAndRoll, 0};
    }
    for (int die = 1; die <= 5; ++die) {
        if (dieQualifies(table, die)) return {MoveKind::setAside, die};
    }
    const bool bank = table.runningTotal >= bankAt_ || table.diceToRoll <= diceLeft_;
    if (bank && table.runningTotal > 0 && passAllowed(view)) return {MoveKind::pass, 0};
    return {MoveKind::roll, 0};
}

// "bank 300/2": the total and the dice left that bank.
std::string ThresholdStrategy::name() const {
    return "bank " + std::to_string(bankAt_) + "/" + std::to_string(diceLeft_);
}

// The easy player's rule.
std::unique_ptr<Strategy> makeEasyStrategy() { return std::make_unique<ThresholdStrategy>(kEasyBankAt, kEasyDiceLeft); }

}  // namespace kazoot
