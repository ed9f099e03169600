#include "rules/dice.h"

#include <cmath>

namespace kazoot {

namespace {

// Faces 1 to 5 once each and no 6.
bool isStraight(const std::array<std::int16_t, 7>& faceCounts) {
    for (int face = 1; face <= 5; ++face) {
        if (faceCounts[face] != 1) return false;
    }
    return faceCounts[6] == 0;
}

}  // namespace

// One of the six faces, evenly over the random numbers.
int dieFace(float r) { return static_cast<int>(std::floor(r * 6.0)) + 1; }

// A straight, a KAZOOT (no 1, no 5, no face three times) or a roll to play from.
RollKind classifyRoll(const std::array<std::int16_t, 7>& faceCounts) {
    if (isStraight(faceCounts)) return RollKind::straight;
    if (faceCounts[1] > 0 || faceCounts[5] > 0) return RollKind::scoring;
    for (int face : {2, 3, 4, 6}) {
        if (faceCounts[face] >= 3) return RollKind::scoring;
    }
    return RollKind::kazoot;
}

// Count, judge and pay the dice as they came up.
RollKind applyRoll(DiceTable& table, const ThrownFaces& faces) {
    table.faceCounts.fill(0);
    if (table.diceToRoll == kDice) {  // a fresh set of five: walks start over
        table.onesWalk = 0;
        table.fivesWalk = 0;
    }
    table.diceValues.fill(0);
    for (int die = 1; die <= table.diceToRoll; ++die) {
        const std::int16_t face = faces[die];
        table.diceValues[die] = face;
        ++table.faceCounts[face];
    }
    const RollKind kind = classifyRoll(table.faceCounts);
    table.pickedThisRoll.fill(0);
    for (int face = 1; face <= 3; ++face) table.tripleSlots[face] = {};
    if (kind == RollKind::straight) {
        table.runningTotal += 1500;  // a straight pays at once, and its dice are out of play
        table.diceValues.fill(0);
    }
    return kind;
}

}  // namespace kazoot
