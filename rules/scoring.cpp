#include "rules/scoring.h"

namespace kazoot {

namespace {

constexpr int kWalkLength = 5;  // one die from each of five rolls

// What a 1 or a 5 scores alone, with the third of one roll, and for a walk.
struct SingleRule {
    std::int32_t single;
    std::int32_t tripleExtra;
    std::int32_t walkBonus;
};
constexpr SingleRule kOnes{100, 700, 2000};
constexpr SingleRule kFives{50, 350, 1000};

// Whether the three slots of a face hold the same value.
bool slotsEqual(const std::array<std::int16_t, 4>& slots) { return slots[1] == slots[2] && slots[2] == slots[3]; }

// Score a 1 or a 5: the single, the triple of one roll, the walk.
void scoreSingle(DiceTable& table, int face, const SingleRule& rule, std::int16_t& walk) {
    table.runningTotal += rule.single;
    std::int16_t& picked = table.pickedThisRoll[face];
    auto& slots = table.tripleSlots[face];
    ++picked;
    if (picked <= 3) slots[picked] = static_cast<std::int16_t>(face);
    if (slotsEqual(slots) && picked == 3) {
        table.runningTotal += rule.tripleExtra;
        slots = {};
        picked = 0;
    }
    if (picked == 1) ++walk;
    if (walk == kWalkLength) table.runningTotal += rule.walkBonus;
}

// Score a 2, 3, 4 or 6: only the third of one roll counts, for the face times 100.
void scoreTripleOnly(DiceTable& table, int face) {
    std::int16_t& picked = table.pickedThisRoll[face];
    auto& slots = table.tripleSlots[face];
    ++picked;
    if (picked > 3) return;
    slots[picked] = static_cast<std::int16_t>(face);
    if (slotsEqual(slots)) {
        table.runningTotal += slots[1] * 100;
        slots = {};
    }
}

}  // namespace

// A 1 or a 5 always; 2, 3, 4 or 6 with three of the face in the roll.
bool dieQualifies(const DiceTable& table, int die) {
    const int face = table.diceValues[die];
    if (face == 1 || face == 5) return true;
    if (face < 1 || face > 6) return false;
    return table.faceCounts[face] >= 3;
}

// Set a scoring die aside: one more die on the set-aside row, one fewer to roll.
SetAside pressSpace(const DiceTable& table) {
    SetAside result{.after = table};
    if (!dieQualifies(table, table.selectedDie)) return result;
    DiceTable& after = result.after;
    result.setAside = true;
    result.face = table.diceValues[table.selectedDie];
    // The die's digit stands over the marker; a 1 or a 5 leaves its trailing blank alone.
    result.rollRowBlanks = (result.face == 1 || result.face == 5) ? 1 : 2;
    ++after.diceSetAside;
    result.asidePlace = after.diceSetAside;
    after.diceToRoll = static_cast<std::int16_t>(kDice - after.diceSetAside);
    if (after.diceToRoll == 0) {  // all five aside: the next roll takes up all five again
        after.diceSetAside = 0;
        after.diceToRoll = kDice;
    }
    scoreSelectedDie(after);
    return result;
}

// Count the die under the marker into the running total.
void scoreSelectedDie(DiceTable& table) {
    const int face = table.diceValues[table.selectedDie];
    if (face == 1) {
        scoreSingle(table, face, kOnes, table.onesWalk);  // the counter stays at 5 after a walk
    } else if (face == 5) {
        scoreSingle(table, face, kFives, table.fivesWalk);
        if (table.fivesWalk == kWalkLength) table.fivesWalk = 0;
    } else if (face >= 2 && face <= 6) {
        scoreTripleOnly(table, face);
    }
    table.diceValues[table.selectedDie] = 0;
}

}  // namespace kazoot
