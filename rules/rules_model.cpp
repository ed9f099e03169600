#include "rules/rules_model.h"

namespace kazoot {

// A roll on the play field without the screen and the tones.
RolledTable rollTable(DiceTable table, const ThrownFaces& faces) {
    const RollKind kind = applyRoll(table, faces);
    return {table, kind};
}

// Five fresh dice and nothing set aside, the running total lost.
DiceTable afterKazoot(DiceTable table) { return takeUpAllFive(table); }

// Five fresh dice and nothing set aside, the running total back to 0.
DiceTable takeUpAllFive(DiceTable table) {
    table.diceToRoll = kDice;
    table.diceSetAside = 0;
    table.runningTotal = 0;
    return table;
}

// Space with the marker on `die`.
SetAside setAsideDie(const DiceTable& table, int die) {
    DiceTable marked = table;
    marked.selectedDie = static_cast<std::int16_t>(die);
    SetAside result = pressSpace(marked);
    return result;
}

// The house rule blocks a pass only before this turn's first roll, and only
// when there is something to bank.
bool passAllowed(bool houseRules, bool rolledThisTurn, std::int32_t runningTotal) {
    return !houseRules || rolledThisTurn || runningTotal <= 0;
}

bool passAllowed(const GameView& view) {
    return passAllowed(view.houseRules, view.rolledThisTurn, view.table.runningTotal);
}

// Space on each qualifying die, then the three options.
std::vector<Move> legalMoves(const GameView& view) {
    std::vector<Move> moves;
    for (int die = 1; die <= kDice; ++die) {
        if (dieQualifies(view.table, die)) moves.push_back({MoveKind::setAside, die});
    }
    moves.push_back({MoveKind::roll, 0});
    if (passAllowed(view)) moves.push_back({MoveKind::pass, 0});
    moves.push_back({MoveKind::pickUpAndRoll, 0});
    return moves;
}

// Nothing to take over: no points, five dice, no die on the roll row that scores.
bool isFreshTable(const DiceTable& table) {
    if (table.runningTotal != 0 || table.diceToRoll != kDice) return false;
    for (int die = 1; die <= kDice; ++die) {
        if (dieQualifies(table, die)) return false;
    }
    return true;
}

}  // namespace kazoot
