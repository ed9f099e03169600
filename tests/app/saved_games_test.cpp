#include "app/saved_games.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/picture_folder.h"

namespace kazoot {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A saved game of one player at the start of a game to 1000.
std::string aSavedGame() {
    SavedGame game;
    game.state.targetScore = 1000;
    game.state.playerNames = {"Ann"};
    game.state.playerTotals = {350};
    game.state.seatPlayers = {SeatPlayer::person};
    game.tally.seats = {SeatTally{}};
    return encodeSavedGame(game);
}

// A lock that cannot be used is said as it is, and the saved game is still
// resumed; as no lock guards it, it is read and never changed.
TEST(SavedGamesOnDisk, AnUnusableLockIsToldAsItIsAndTheGameStillResumesReadOnly) {
    test::PictureFolder scratch;
    const StoreFolders folders{scratch.path() / "state", scratch.path() / "data"};
    const fs::path saved = folders.state / "saved-game";
    fs::create_directories(folders.state / "lock");  // a folder where the lock file belongs
    const std::string bytes = aSavedGame();
    ASSERT_EQ(decodeSavedGame(bytes).problem, SavedGameProblem::none);
    std::ofstream(saved, std::ios::binary) << bytes;

    SavedGames games(folders);
    std::vector<std::string> report;
    games.open(report);
    const std::optional<SavedGame> resumed = games.forResume(report);
    const std::string said = joined(report);
    ASSERT_TRUE(resumed) << said;
    EXPECT_EQ(resumed->state.playerTotals, std::vector<std::int32_t>{350});
    EXPECT_EQ(said.find("another Kazoot"), std::string::npos) << said;
    EXPECT_NE(said.find("cannot use the lock"), std::string::npos) << said;
    EXPECT_NE(said.find("not saved"), std::string::npos) << said;

    games.save([](SavedGame& game) { game.state.targetScore = 2000; });
    games.discard();
    games.atExit();
    EXPECT_EQ(contents(saved), bytes);
}

}  // namespace
}  // namespace kazoot
