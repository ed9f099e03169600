#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "field/play_game.h"
#include "flow/main_menu.h"
#include "flow/winner.h"
#include "save/game_recorder.h"
#include "save/store.h"
#include "steady_player.h"
#include "support/picture_folder.h"

namespace kazoot {
namespace {

constexpr int kKills = 12;

// The committed pictures, as the game ships them.
std::filesystem::path pictureFolder() { return std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "images"; }

// The files of the program: the saved game written by its own thread.
class FileStore : public GameStore {
public:
    explicit FileStore(SavedGameFile& file) : saver_(file) {}
    void save(const std::function<void(SavedGame&)>& fill) override { saver_.save(fill); }
    void discard() override { saver_.remove(); }
    void record(const std::string&) override {}

private:
    BackgroundSaver saver_;
};

// The child's life: game after game of two to four players, saved at every
// move, until it is killed.
[[noreturn]] void playUntilKilled(const std::filesystem::path& folder, unsigned seed) {
    SavedGameFile file(folder);
    std::string problem;
    if (file.lock(problem) != SavedGameFile::Lock::held) _exit(3);
    FileStore store(file);
    GameRecorder recorder(store, [] { return std::string("2026-12-18T10:00:00+00:00"); });
    test::SteadyPlayer host;
    Console console(host);
    console.setImageFolder(pictureFolder());
    console.seedRandom(seed);
    host.setIdleLimit(1e9);
    for (int game = 0;; ++game) {
        GameState state;
        resetTurnVariables(state);
        state.playerNames = {"Ann", "Bob", "Cy", "Dee"};
        state.playerNames.resize(2 + (seed + game) % 3);
        state.playerTotals.assign(state.playerNames.size(), 0);
        state.targetScore = 1000 * (1 + (seed + game) % 3);
        host.attach(console, state);
        if (playGame(console, state, recorder) == GameEnd::won) showWinner(console, state);
    }
}

// A process killed at any instant of its games leaves no saved game or a
// whole one: never a torn file. Each one left is resumed on the screen it
// saved and played on to a winner who reached the target.
TEST(KilledWhileSaving, EveryKillLeavesAWholeSavedGameThatPlaysOnToAWinner) {
    test::PictureFolder scratch;  // an empty folder of the test's own, removed at the end
    const std::filesystem::path folder = scratch.path() / "state";
    std::mt19937 random(20261218);
    int resumed = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) playUntilKilled(folder, static_cast<unsigned>(kill));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(10, 60)(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: status " << status;

        const std::filesystem::path saved = folder / "saved-game";
        if (!std::filesystem::exists(saved)) continue;  // killed between two games, or before the first save
        std::ifstream in(saved, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const SavedGameRead read = decodeSavedGame(bytes.str());
        ASSERT_EQ(read.problem, SavedGameProblem::none) << read.detail;
        ++resumed;

        GameState state = read.game.state;
        test::SteadyPlayer host;
        Console console(host);
        console.setImageFolder(pictureFolder());
        console.setRandomState(read.game.randomState);
        host.attach(console, state);
        host.setIdleLimit(1e9);
        GameEnd end = GameEnd::abandoned;
        try {
            end = resumeGame(console, state, read.game.screen, read.game.rolledThisTurn, noObserver());
        } catch (const ScriptExhausted&) {
            FAIL() << "the resumed game stopped waiting\n" << test::dumpScreen(console);
        }
        ASSERT_EQ(end, GameEnd::won);
        rankPlayers(state);
        EXPECT_GE(state.playerTotals[0], state.targetScore) << "the winner did not reach the target";
        std::filesystem::remove(saved);  // the next child starts afresh
    }
    RecordProperty("resumed", resumed);
    EXPECT_GT(resumed, 0) << "no kill fell inside a game";
}

}  // namespace
}  // namespace kazoot
