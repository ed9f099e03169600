#include "engine/rules_model.h"

namespace kazoot {

namespace {

constexpr int kDice = 5;
constexpr std::int32_t kStraightPoints = 1500;

}  // namespace

// The same steps as a roll on the play field, without the screen and tones.
RolledTable rollTable(DiceTable table, const ThrownFaces& faces) {
    table.faceCounts.fill(0);
    if (table.diceToRoll == kDice) {  // a fresh set of five: walks start over
        table.onesWalk = 0;
        table.fivesWalk = 0;
    }
    table.diceValues.fill(0);
    for (int die = 1; die <= table.diceToRoll; ++die) {
        table.diceValues[die] = faces[die];
        ++table.faceCounts[faces[die]];
    }
    const RollKind kind = classifyRoll(table.faceCounts);
    table.pickedThisRoll.fill(0);
    for (int face = 1; face <= 3; ++face) table.tripleSlots[face] = {};
    if (kind == RollKind::straight) {
        table.runningTotal += kStraightPoints;
        table.diceValues.fill(0);  // the straight's dice are out of play
    }
    return {table, kind};
}

// Five fresh dice and nothing set aside, the running total lost.
DiceTable afterKazoot(DiceTable table) { return takeUpAllFive(table); }

// Five fresh dice and nothing set aside, the running total back to 0.
DiceTable takeUpAllFive(DiceTable table) {
    table.diceToRoll = kDice;
    table.diceSetAside = 0;
    table.asideOffset = 0;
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
bool passAllowed(const GameView& view) {
    return !view.houseRules || view.rolledThisTurn || view.table.runningTotal <= 0;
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
