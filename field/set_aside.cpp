#include "field/set_aside.h"

#include "field/play_field.h"
#include "field/print_at.h"
#include "rules/scoring.h"

namespace kazoot {

namespace {

constexpr double kHalfTick = 0.5;  // clock ticks, 18.2 a second

}  // namespace

// Move a scoring die from the roll row to the set-aside row and score it.
bool setAsideSelectedDie(Console& console, GameState& state) {
    const SetAside space = pressSpace(state.table);
    if (!space.setAside) return false;
    for (int round = 0; round < 2; ++round) {
        for (double hz : {800.0, 1100.0, 1500.0}) console.playTone(hz, kHalfTick);  // the set-aside chirp
    }
    blanksAt(console, kRollRow, digitColumn(state.table.selectedDie), space.rollRowBlanks, kDiceForeground,
             kDiceBackground);
    printNumberAt(console, kAsideRow, dieColumn(space.asidePlace), space.face, kDiceForeground, kDiceBackground);
    state.table = space.after;
    showRunningTotal(console, state);
    return true;
}

}  // namespace kazoot
