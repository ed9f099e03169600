#pragma once

#include <functional>
#include <optional>

#include "console/console.h"
#include "field/game_observer.h"
#include "save/game_recorder.h"
#include "save/saved_game.h"

namespace kazoot {

// What a run of the program is started with, chosen once by whoever starts
// it (the command line, the page's address, a room) and held for all of it.
struct RunOptions {
    bool houseRules = false;          // new games take the house rule; a resumed game keeps its own
    bool instantComputer = false;     // computer players strike their keys without a person's pause,
                                      // in a resumed game as in a new one
    std::optional<SavedGame> resume;  // a game to go on with before anything else
    // Asked as each new game begins, where the players may choose the house
    // rule between games (the page's switch); empty: houseRules for all.
    std::function<bool()> houseRulesNow{};
    // Told of every move before the recorder (the page's narration); not owned.
    GameObserver* observer = nullptr;
};

// The one way through the program, on every host: with a game to resume, its
// play field at once, the game to its end (and its winner screen), then the
// main menu; otherwise the opening picture, the credits, the devotional
// screen and the main menu. Every game is recorded by `recorder`. Ends only
// through the menu's quit key or another ProgramExit.
[[noreturn]] void runGame(Console& console, const RunOptions& options, GameRecorder& recorder);

}  // namespace kazoot
