#pragma once

#include <optional>
#include <string>

#include "save/game_recorder.h"
#include "save/saved_game.h"

namespace kazoot {

// The page's storage for the record of games (web/saved_games.js keeps it in
// the browser's local storage): the saved game, written after every move and
// removed when the game ends, and the history of games won, one line each.
class PageStore : public GameStore {
public:
    void save(const std::function<void(SavedGame&)>& fill) override;
    void discard() override;
    void record(const std::string& historyLine) override;
};

// The saved game the page asks to go on with ("Resume the game"), or nullopt:
// none asked for, or it could not be read (then it is set aside, and the page
// says so beside the screen).
std::optional<SavedGame> pageResume();

}  // namespace kazoot
