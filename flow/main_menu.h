#pragma once

#include "console/console.h"
#include "field/game_observer.h"
#include "rules/game_state.h"

namespace kazoot {

// The main menu loop: "1" a game, "3" the mail-in form, "2" ends the program.
// Games are told to `observer`.
[[noreturn]] void mainMenu(Console& console, GameState& state, GameObserver& observer = noObserver());

// Put the play-field selection back to its start, as every menu entry does.
void resetTurnVariables(GameState& state);

}  // namespace kazoot
