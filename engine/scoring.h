#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"
#include "engine/game_state.h"

namespace kazoot {

// The numbers of a turn that Space reads and changes: the dice of the last
// roll and the die under the marker, the set-aside counters, the triple
// slots, the walk counters and the running total (the fields of GameState
// and TurnState of the same names).
struct DiceTable {
    std::array<std::int16_t, 6> diceValues{};                  // [1-5]; 0 = no die
    std::array<std::int16_t, 7> faceCounts{};                  // [1-6] in the last roll
    std::int16_t selectedDie = 1;                              // 1-5
    std::int16_t diceToRoll = 5;                               // the next roll throws these
    std::int16_t diceSetAside = 0;                             // since the last full set of five
    std::int16_t asideOffset = 0;                              // last set-aside die at column 32 + this
    std::array<std::array<std::int16_t, 4>, 7> tripleSlots{};  // [face 1-6][slot 1-3]
    std::array<std::int16_t, 7> pickedThisRoll{};              // [1-6] set aside since the last roll
    std::int16_t onesWalk = 0;
    std::int16_t fivesWalk = 0;
    std::int32_t runningTotal = 0;

    friend bool operator==(const DiceTable&, const DiceTable&) = default;
};

// The table as the game state holds it, and back.
DiceTable diceTableOf(const GameState& state, const TurnState& turn);
void storeDiceTable(const DiceTable& table, GameState& state, TurnState& turn);

// Whether die 1-5 of the last roll can be set aside: a 1 or a 5, or a face
// that shows on three or more dice of the roll. An empty position never can.
bool dieQualifies(const DiceTable& table, int die);

// What Space does to the table and to the two rows of dice.
struct SetAside {
    bool setAside = false;  // false: the die cannot score; nothing happens at all
    int face = 0;           // the die's face
    int rollRowBlanks = 0;  // blanks over its digit on the roll row: 1 for a 1 or a 5, else 2
    int asideColumn = 0;    // where the face is printed on the set-aside row (35, 38, ... 47)
    DiceTable after;        // the table with the die aside and scored

    friend bool operator==(const SetAside&, const SetAside&) = default;
};

// Space on the die under the marker: set it aside if it can score and score
// it (`scoreDie`). When that was the fifth die, all five are rolled next.
SetAside pressSpace(const DiceTable& table);

// The points of the die under the marker added to the running total:
// singles, a triple from one roll, the walks. The die is out of play after.
DiceTable scoreDie(DiceTable table);

// Space: set the die under the marker aside if it can score, move it to the
// set-aside row and score it, with the set-aside chirp. Anything else does nothing.
void setAsideSelectedDie(Console& console, GameState& state, TurnState& turn);

// Add the points of the die under the marker to the running total (singles,
// triples from one roll, walks), show the total and take the die out of play.
void scoreSelectedDie(Console& console, GameState& state, TurnState& turn);

}  // namespace kazoot
