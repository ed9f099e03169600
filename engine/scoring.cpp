#include "engine/scoring.h"

#include "engine/play_field.h"
#include "engine/print_at.h"

namespace kazoot {

namespace {

constexpr int kDieStep = 3;           // each die takes a sign, a digit and a blank
constexpr int kAsideBaseColumn = 32;  // plus asideOffset: 35, 38, 41, 44, 47
constexpr int kWalkLength = 5;        // one die from each of five rolls
constexpr double kHalfTick = 0.5;     // clock ticks, 18.2 a second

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
void scoreSingle(GameState& state, TurnState& turn, int face, const SingleRule& rule, std::int16_t& walk) {
    state.runningTotal += rule.single;
    std::int16_t& picked = turn.pickedThisRoll[face];
    auto& slots = state.tripleSlots[face];
    ++picked;
    if (picked <= 3) slots[picked] = static_cast<std::int16_t>(face);
    if (slotsEqual(slots) && picked == 3) {
        state.runningTotal += rule.tripleExtra;
        slots = {};
        picked = 0;
    }
    if (picked == 1) ++walk;
    if (walk == kWalkLength) state.runningTotal += rule.walkBonus;
}

// Score a 2, 3, 4 or 6: only the third of one roll counts, for the face times 100.
void scoreTripleOnly(GameState& state, TurnState& turn, int face) {
    std::int16_t& picked = turn.pickedThisRoll[face];
    auto& slots = state.tripleSlots[face];
    ++picked;
    if (picked > 3) return;
    slots[picked] = static_cast<std::int16_t>(face);
    if (slotsEqual(slots)) {
        state.runningTotal += slots[1] * 100;
        slots = {};
    }
}

}  // namespace

// A 1 or a 5 always; 2, 3, 4 or 6 with three of the face in the roll.
bool dieQualifies(const GameState& state, int die) {
    const int face = state.diceValues[die];
    if (face == 1 || face == 5) return true;
    if (face < 1 || face > 6) return false;
    return state.faceCounts[face] >= 3;
}

// Move a scoring die from the roll row to the set-aside row and score it.
void setAsideSelectedDie(Console& console, GameState& state, TurnState& turn) {
    if (!dieQualifies(state, state.selectedDie)) return;
    const int face = state.diceValues[state.selectedDie];
    for (int round = 0; round < 2; ++round) {
        for (double hz : {800.0, 1100.0, 1500.0}) console.playTone(hz, kHalfTick);  // the set-aside chirp
    }
    state.asideOffset = static_cast<std::int16_t>(state.asideOffset + kDieStep);
    // The die's digit stands at column 35 + markerOffset, over the marker.
    const int blanks = (face == 1 || face == 5) ? 1 : 2;
    blanksAt(console, kRollRow, kDiceColumn + state.markerOffset, blanks, kDiceForeground, kDiceBackground);
    printNumberAt(console, kAsideRow, kAsideBaseColumn + state.asideOffset, face, kDiceForeground, kDiceBackground);
    ++state.diceSetAside;
    state.diceToRoll = static_cast<std::int16_t>(5 - state.diceSetAside);
    if (state.diceToRoll == 0) {  // all five aside: the next roll takes up all five again
        state.diceSetAside = 0;
        state.diceToRoll = 5;
        state.asideOffset = 0;
    }
    scoreSelectedDie(console, state, turn);
}

// Count the die under the marker into the running total.
void scoreSelectedDie(Console& console, GameState& state, TurnState& turn) {
    const int face = state.diceValues[state.selectedDie];
    if (face == 1) {
        scoreSingle(state, turn, face, kOnes, state.onesWalk);  // the counter stays at 5 after a walk
    } else if (face == 5) {
        scoreSingle(state, turn, face, kFives, turn.fivesWalk);
        if (turn.fivesWalk == kWalkLength) turn.fivesWalk = 0;
    } else if (face >= 2 && face <= 6) {
        scoreTripleOnly(state, turn, face);
    }
    showRunningTotal(console, state);
    state.diceValues[state.selectedDie] = 0;
}

}  // namespace kazoot
