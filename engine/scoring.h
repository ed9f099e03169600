#pragma once

#include "console/console.h"
#include "engine/game_state.h"

namespace kazoot {

// Whether die 1-5 of the last roll can be set aside: a 1 or a 5, or a face
// that shows on three or more dice of the roll. An empty position never can.
bool dieQualifies(const GameState& state, int die);

// Space: set the die under the marker aside if it can score, move it to the
// set-aside row and score it. Anything else does nothing.
void setAsideSelectedDie(Console& console, GameState& state, TurnState& turn);

// Add the points of the die under the marker to the running total (singles,
// triples from one roll, walks), show the total and take the die out of play.
void scoreSelectedDie(Console& console, GameState& state, TurnState& turn);

}  // namespace kazoot
