#pragma once

#include "console/console.h"
#include "field/game_observer.h"
#include "rules/game_state.h"

namespace kazoot {

// The program's start: text mode, seeding, the opening screen, the credits,
// the devotional screen, then the main menu, which ends the program. Games
// are told to `observer`.
[[noreturn]] void startUp(Console& console, GameState& state, GameObserver& observer = noObserver());

// The program's start with a game to go on with: text mode, the random
// source where it stood, the game's screen, the game played to its end (and
// its winner screen), then the main menu. `rolledThisTurn` as resumeGame takes it.
[[noreturn]] void resumeSavedGame(Console& console, GameState& state, const CellGrid& screen, bool rolledThisTurn,
                                  std::uint32_t randomState, GameObserver& observer);

}  // namespace kazoot
