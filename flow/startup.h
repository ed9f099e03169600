#pragma once

#include "console/console.h"
#include "engine/game_state.h"

namespace kazoot {

// The program's start: text mode, seeding, the opening screen, the credits,
// the devotional screen, then the main menu, which ends the program.
[[noreturn]] void startUp(Console& console, GameState& state);

}  // namespace kazoot
