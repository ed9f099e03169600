#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "field/game_observer.h"
#include "rules/game_state.h"

namespace kazoot {

// Play one game on the play field until it is won or quit, telling the
// observer of every move.
GameEnd playGame(Console& console, GameState& state, GameObserver& observer = noObserver());

// Go on with a game between two moves: the state as it stood then and the
// screen that showed it; the current player is to move, and has rolled in
// this turn when `rolledThisTurn`. Played to its end as playGame plays.
GameEnd resumeGame(Console& console, GameState& state, const CellGrid& screen, bool rolledThisTurn,
                   GameObserver& observer);

// Add the running total to the current player's banked total. The running
// total keeps its value: the next player takes it over.
void bankRunningTotal(GameState& state);

// Give the turn to the next player, after the last one to the first.
void passTurnOn(GameState& state);

// How long a screen that ends a game stays when only computers play.
inline constexpr double kComputersOnlyHoldSeconds = 2.0;

// Hold a screen the players should read ("We have a Winner!", the winner
// screen) and take the key that ends it from the keyboard, never from a
// computer seat: with a person at the table until a key is struck; with
// computers only for kComputersOnlyHoldSeconds (a key ends it sooner), at
// the instant pace not at all. The keys are the keyboard's afterwards.
void holdForPlayers(Console& console, const GameState& state);

// Why Space on the die under the marker did nothing (it cannot score), in a
// person's words.
std::string whySpaceRefused(const DiceTable& table);

// Why a key the play field does not take did nothing.
inline constexpr std::string_view kFieldKeysRefused =
    "The play field takes the arrows, Space, Return and the lower-case i, p, o and q";

// Why Return on "pass" did nothing: the house rule asks for a roll first.
inline constexpr std::string_view kPassRefused = "House rule: roll once before passing on a table you took over";

}  // namespace kazoot
