#pragma once

#include "console/console.h"
#include "rules/dice.h"
#include "rules/game_state.h"

namespace kazoot {

// Throw the dice still in play, show them, count the faces, sound the roll's
// tones, pay a straight at once and, on a KAZOOT, show the KAZOOT window.
// Returns what the roll amounts to.
RollKind rollDice(Console& console, GameState& state);

// The three-of-a-kind tones: 700, 800, 900, 1000 Hz, three times over.
void playTripleTone(Console& console);

// The word KAZOOT in red block letters across the KAZOOT window.
void drawKazootBanner(Console& console);

}  // namespace kazoot
