#pragma once

#include "console/console.h"
#include "console/pc_colors.h"
#include "rules/game_state.h"

namespace kazoot {

// Where the play field's moving parts stand (row, column counted from 1).
constexpr int kRollRow = 10;                     // the dice of the last roll
constexpr int kAsideRow = 16;                    // the dice set aside
constexpr int kDiceColumn = 35;                  // both rows start here, one die every 3 columns
constexpr int kDieStep = 3;                      // each die takes a sign, a digit and a blank
constexpr int kDiceRowWidth = kDice * kDieStep;  // five dice of three cells: 35-49 on either row
constexpr int kDiceForeground = yellow;
constexpr int kDiceBackground = red;  // on red
constexpr int kTotalRow = 21;         // the running total
constexpr int kTotalColumn = 40;
constexpr int kTotalForeground = yellow;
constexpr int kTotalBackground = lightGrey;

// The column a die of the roll row (1-5 in the order rolled), or a place of
// the set-aside row (1-5 in the order set aside), is printed from: 35 ... 47.
constexpr int dieColumn(int die) { return kDiceColumn + kDieStep * (die - 1); }

// The column of that die's digit, which the marker points at: 36 ... 48.
constexpr int digitColumn(int die) { return dieColumn(die) + 1; }

// Show the running total in its field.
void showRunningTotal(Console& console, const GameState& state);

// Blank the running total's field, wide enough for any total of up to five digits.
void clearRunningTotal(Console& console);

// Blank the roll row.
void clearRollRow(Console& console);

// Blank the set-aside row.
void clearAsideRow(Console& console);

// Draw the die marker "^" under the selected die.
void drawDieMarker(Console& console, const DiceTable& table);

// Blank the die marker.
void hideDieMarker(Console& console, const DiceTable& table);

// Draw the option arrow at its option and its shadow one row below.
void drawOptionArrow(Console& console, const GameState& state);

// Draw the arrow and shadow in blue on blue, hiding them.
void hideOptionArrow(Console& console, const GameState& state);

// Blank the arrow and its shadow and draw it at option 1 again.
void resetOptionArrow(Console& console, GameState& state);

// The start of a turn: the turn line, the turn pointer moved to the current
// player's row, and the player list.
void startTurn(Console& console, const GameState& state, TurnState& turn);

}  // namespace kazoot
