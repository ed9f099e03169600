#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/host.h"
#include "rules/game_state.h"
#include "save/game_tally.h"

namespace kazoot {

// The version of the saved game's format that this program writes; it reads
// this one only.
constexpr int kSavedGameVersion = 1;

// A saved game may be no larger than this; anything larger is no saved game
// of ours (a real one is about 9 KB).
constexpr std::size_t kSavedGameMaxBytes = 64 * 1024;

// A game between two moves, as much of it as going on with it needs: the
// state the rules keep, the tally of the record, where the random source
// stood, and the screen that showed it all.
struct SavedGame {
    GameState state;
    GameTally tally;
    std::uint32_t randomState = 0;
    bool rolledThisTurn = false;  // the current player has rolled in this turn (the house rule asks)
    CellGrid screen{};

    friend bool operator==(const SavedGame&, const SavedGame&) = default;
};

// The saved game as text: one field a line, its version first and a CRC-32
// of everything before it last.
std::string encodeSavedGame(const SavedGame& game);

// What was wrong with bytes read as a saved game.
enum class SavedGameProblem {
    none,          // a good saved game
    foreign,       // not a saved game of ours at all
    laterVersion,  // one of ours, written by a later version
    damaged,       // one of ours, truncated, changed or broken
};

// A saved game read back, or what kept it from being read.
struct SavedGameRead {
    SavedGameProblem problem = SavedGameProblem::none;
    std::string detail;  // for a problem, a few words on it
    SavedGame game;
};

// Read a saved game. Everything is checked: the version, the checksum, every
// field's range and the relations the rules keep between them, so a game
// read back can be played on whatever the bytes held.
SavedGameRead decodeSavedGame(std::string_view bytes);

}  // namespace kazoot
