#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "field/game_observer.h"
#include "rules/game_state.h"

namespace kazoot {

// Start a game: clear the last game's players, ask for the number of players
// and their names, confirm them in a window (starting over on a no), then run
// the target score and the game, told to `observer`. Returns when the game is over.
void enterPlayers(Console& console, GameState& state, GameObserver& observer = noObserver());

// The keys that seat the computer at a name field, a key the line editor
// otherwise ignores: F2 the easy player, F3 the hard one. The field fills
// with a computer player's name (shown as if typed, and it can be edited on).
inline constexpr std::uint8_t kEasyKey = 60;  // F2's scan code
inline constexpr std::uint8_t kHardKey = 61;  // F3's scan code

// The computer level a key of a name field asks for, if it is F2 or F3.
std::optional<SeatPlayer> computerKey(const HostKey& key);

// The first computer name of the level that no seat but `seat` has.
std::string unusedComputerName(const GameState& state, SeatPlayer level, int seat);

}  // namespace kazoot
