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

namespace {

// Whether a move is one the table allows (legalMoves, without building the list).
bool isLegal(const GameView& view, const Move& move) {
    switch (move.kind) {
        case MoveKind::setAside: return move.die >= 1 && move.die <= kDice && dieQualifies(view.table, move.die);
        case MoveKind::pass: return passAllowed(view);
        case MoveKind::roll:
        case MoveKind::pickUpAndRoll: return true;
    }
    return false;
}

// The turn passes to the next seat, which has not rolled yet.
void endTurn(GameView& view) {
    view.seat = (view.seat + 1) % static_cast<int>(view.totals.size());
    view.rolledThisTurn = false;
}

}  // namespace

int diceThrown(const DiceTable& table, const Move& move) {
    switch (move.kind) {
        case MoveKind::roll: return table.diceToRoll;
        case MoveKind::pickUpAndRoll: return kDice;
        case MoveKind::setAside:
        case MoveKind::pass: return 0;
    }
    return 0;
}

// One move on the model, with its turn's end.
MoveOutcome applyMove(GameView& view, const Move& move, const ThrownFaces& faces) {
    MoveOutcome outcome;
    if (!isLegal(view, move)) return outcome;
    outcome.legal = true;
    switch (move.kind) {
        case MoveKind::setAside: view.table = setAsideDie(view.table, move.die).after; break;
        case MoveKind::pass:
            outcome.banked = view.table.runningTotal;
            view.totals[static_cast<std::size_t>(view.seat)] += outcome.banked;
            outcome.turnEnded = true;
            endTurn(view);
            break;
        case MoveKind::pickUpAndRoll:
        case MoveKind::roll: {
            if (move.kind == MoveKind::pickUpAndRoll) view.table = takeUpAllFive(view.table);
            const RolledTable rolled = rollTable(view.table, faces);
            view.table = rolled.table;
            view.rolledThisTurn = true;
            outcome.roll = rolled.kind;
            if (rolled.kind == RollKind::kazoot) {
                view.table = afterKazoot(view.table);
                outcome.turnEnded = true;
                endTurn(view);
            }
            break;
        }
    }
    return outcome;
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
