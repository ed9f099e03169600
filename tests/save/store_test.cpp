#include "save/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What may stand where the game keeps one of its files instead of the file.
enum class Stranger { linkToFile, danglingLink, fifo, folder };

const char* nameOf(Stranger stranger) {
    switch (stranger) {
        case Stranger::linkToFile: return "a link to another file";
        case Stranger::danglingLink: return "a link to nothing yet";
        case Stranger::fifo: return "a FIFO";
        case Stranger::folder: return "a folder";
    }
    return "?";
}

// The state and data folders of one test, and a file of another user
// outside them that nothing the game does may create or change.
class GameFolders : public ::testing::Test {
protected:
    GameFolders() {
        fs::create_directories(state_);
        fs::create_directories(data_);
        std::ofstream(outsider_) << "not the game's\n";
    }

    // Put `stranger` at `at`, pointing at the outside file (or where a new one would be).
    void place(Stranger stranger, const fs::path& at) {
        switch (stranger) {
            case Stranger::linkToFile: fs::create_symlink(outsider_, at); break;
            case Stranger::danglingLink: fs::create_symlink(elsewhere_, at); break;
            case Stranger::fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
            case Stranger::folder: fs::create_directory(at); break;
        }
    }

    // Nothing outside the game's folders was made or written.
    void expectOutsideUntouched(Stranger stranger) {
        EXPECT_EQ(contents(outsider_), "not the game's\n") << nameOf(stranger);
        EXPECT_FALSE(fs::exists(elsewhere_)) << nameOf(stranger);
    }

    test::PictureFolder scratch_;
    fs::path state_ = scratch_.path() / "state";
    fs::path data_ = scratch_.path() / "data";
    fs::path outsider_ = scratch_.path() / "someone-elses-file";
    fs::path elsewhere_ = scratch_.path() / "made-outside";
};

constexpr Stranger kStrangers[] = {Stranger::linkToFile, Stranger::danglingLink, Stranger::fifo, Stranger::folder};

// Whether a saved game is there is what the folder holds, before, after a
// file comes and after the game removes it.
TEST_F(GameFolders, ASavedGameIsThereOnlyWhileItsFileIs) {
    SavedGameFile file(state_);
    EXPECT_FALSE(file.exists()) << "an empty folder holds no saved game";
    std::ofstream(state_ / "saved-game") << "kazoot saved game\n";
    EXPECT_TRUE(file.exists());
    file.remove();
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(fs::exists(state_ / "saved-game"));
}

TEST_F(GameFolders, TheHistoryIsNeverWrittenOrReadThroughALinkAFifoOrAFolder) {
    const fs::path history = data_ / "history.jsonl";
    for (const Stranger stranger : kStrangers) {
        place(stranger, history);
        std::string problem;
        EXPECT_FALSE(appendHistoryLine(history, "{}", problem)) << nameOf(stranger);
        EXPECT_NE(problem.find(history.string()), std::string::npos) << nameOf(stranger) << ": " << problem;
        problem.clear();
        EXPECT_FALSE(readHistoryFile(
            history, [](const GameRecord&) {}, problem))
            << nameOf(stranger);
        EXPECT_FALSE(problem.empty()) << nameOf(stranger);
        expectOutsideUntouched(stranger);
        fs::remove(history);
    }
    std::string problem;
    EXPECT_TRUE(appendHistoryLine(history, "{}", problem)) << problem;
    EXPECT_EQ(contents(history), "{}\n");
}

TEST_F(GameFolders, TheLockIsNeverTakenThroughALinkAFifoOrAFolder) {
    for (const Stranger stranger : kStrangers) {
        place(stranger, state_ / "lock");
        SavedGameFile file(state_);
        std::string problem;
        EXPECT_EQ(file.lock(problem), SavedGameFile::Lock::unavailable) << nameOf(stranger);
        EXPECT_NE(problem.find("lock"), std::string::npos) << nameOf(stranger) << ": " << problem;
        expectOutsideUntouched(stranger);
        fs::remove(state_ / "lock");
    }
}

// Anything at saved-game that is no file is set aside whole and said; the
// load never waits on it.
TEST_F(GameFolders, ASavedGameThatIsNoFileIsSetAsideWithoutWaiting) {
    for (const Stranger stranger : kStrangers) {
        place(stranger, state_ / "saved-game");
        SavedGameFile file(state_);
        const SavedGameFile::Loaded loaded = file.load();
        EXPECT_FALSE(loaded.game) << nameOf(stranger);
        EXPECT_NE(loaded.report.find("kept as"), std::string::npos) << nameOf(stranger) << ": " << loaded.report;
        EXPECT_FALSE(fs::exists(fs::symlink_status(state_ / "saved-game"))) << nameOf(stranger);
        expectOutsideUntouched(stranger);
        fs::remove_all(state_);
        fs::create_directories(state_);
    }
}

// The scratch file of a save is the game's own: whatever stands there is
// moved aside, never written through, and the save goes on.
TEST_F(GameFolders, ASaveNeverWritesThroughWhatStandsAtItsScratchName) {
    const std::string bytes = "the bytes of a saved game\n";
    for (const Stranger stranger : kStrangers) {
        place(stranger, state_ / "saved-game.new");
        SavedGameFile file(state_);
        std::string problem;
        EXPECT_TRUE(file.write(bytes, problem)) << nameOf(stranger) << ": " << problem;
        EXPECT_EQ(contents(state_ / "saved-game"), bytes) << nameOf(stranger);
        expectOutsideUntouched(stranger);
        fs::remove_all(state_);
        fs::create_directories(state_);
    }
}

}  // namespace
}  // namespace kazoot
