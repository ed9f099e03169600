#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/dice.h"
#include "rules/scoring.h"

namespace kazoot {

// The decisions a player makes on the play field, as the keys carry them out:
// Space on a die, or Return on one of the three options.
enum class MoveKind {
    setAside,       // Space on die `die`: set it aside and score it
    roll,           // option 1: roll the dice still in play
    pass,           // option 2: bank the running total and hand the table on
    pickUpAndRoll,  // option 3: pick up all five dice and roll from 0
};

// One move on the table.
struct Move {
    MoveKind kind = MoveKind::roll;
    int die = 0;  // 1-5, for setAside only

    friend bool operator==(const Move&, const Move&) = default;
};

// What a player deciding a move sees: every banked total, the target, whose
// turn it is and the table as it lies.
struct GameView {
    std::vector<std::int32_t> totals;  // banked totals, one per seat in the order of play
    int seat = 0;                      // the seat to move, an index into totals
    std::int32_t target = 0;           // the score that ends the game
    DiceTable table;                   // the table as it lies
    bool rolledThisTurn = false;       // whether this seat has rolled in this turn yet
    bool houseRules = false;           // a taken-over total needs a roll before a pass
};

// A table just rolled and what the roll amounts to.
struct RolledTable {
    DiceTable table;
    RollKind kind = RollKind::scoring;
};

// The table after a roll whose dice came up `faces`, by the play field's own
// roll (`applyRoll`). On a KAZOOT the table is left as the roll made it;
// `afterKazoot` is what the turn's end makes of it.
RolledTable rollTable(DiceTable table, const ThrownFaces& faces);

// The table a KAZOOT leaves to the next player: five dice, nothing aside, 0.
DiceTable afterKazoot(DiceTable table);

// Option 3 before its roll: all five dice taken up and the running total at 0.
DiceTable takeUpAllFive(DiceTable table);

// Space on die 1-5 (the marker moved there first), through the game's own
// Space rule.
SetAside setAsideDie(const DiceTable& table, int die);

// Whether Return on "pass" acts: always under the rules as they stand; with
// the house rule, a running total above 0 needs a roll in this turn first
// (picking up all five and rolling is a roll).
bool passAllowed(bool houseRules, bool rolledThisTurn, std::int32_t runningTotal);
bool passAllowed(const GameView& view);

// Every move the table allows: Space on each die that qualifies, roll, pass
// when it acts, and pick up all five.
std::vector<Move> legalMoves(const GameView& view);

// What a move did.
struct MoveOutcome {
    bool legal = false;                 // false: the table does not allow it and nothing changed
    RollKind roll = RollKind::scoring;  // what a roll (option 1 or 3) amounted to
    bool turnEnded = false;             // a pass or a KAZOOT: the next seat is to move
    std::int32_t banked = 0;            // a pass: the points added to the seat's total

    friend bool operator==(const MoveOutcome&, const MoveOutcome&) = default;
};

// How many dice `move` throws from `table`: the dice in play for a roll, all
// five for option 3, none for Space or a pass.
int diceThrown(const DiceTable& table, const Move& move);

// Carry out one move of the seat to move, as the play field does: Space sets
// the die aside and scores it; a roll (option 1, or option 3 after taking up
// all five) throws `faces` (dice 1 to diceThrown), and a KAZOOT loses the
// running total and ends the turn; a pass banks the running total and hands
// the table on as it lies. A turn's end moves the view to the next seat. An
// illegal move changes nothing.
MoveOutcome applyMove(GameView& view, const Move& move, const ThrownFaces& faces);

// Whether the table is what a new turn after a KAZOOT finds: no points, five
// dice, and nothing on the roll row that could be set aside.
bool isFreshTable(const DiceTable& table);

}  // namespace kazoot
