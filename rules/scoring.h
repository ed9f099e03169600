#pragma once

#include <array>
#include <cstdint>

#include "rules/game_state.h"

namespace kazoot {

// Whether die 1-5 of the last roll can be set aside: a 1 or a 5, or a face
// that shows on three or more dice of the roll. An empty position never can.
bool dieQualifies(const DiceTable& table, int die);

// What Space does to the table and to the two rows of dice.
struct SetAside {
    bool setAside = false;  // false: the die cannot score; nothing happens at all
    int face = 0;           // the die's face
    int rollRowBlanks = 0;  // blanks over its digit on the roll row: 1 for a 1 or a 5, else 2
    int asidePlace = 0;     // its place on the set-aside row, 1-5 in the order set aside
    DiceTable after;        // the table with the die aside and scored

    friend bool operator==(const SetAside&, const SetAside&) = default;
};

// Space on the die under the marker: set it aside if it can score and score
// it (`scoreSelectedDie`). When that was the fifth die, all five are rolled next.
SetAside pressSpace(const DiceTable& table);

// Add the points of the die under the marker to the running total (singles,
// a triple from one roll, the walks) and take the die out of play.
void scoreSelectedDie(DiceTable& table);

}  // namespace kazoot
