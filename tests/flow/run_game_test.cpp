#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "flow/run_game.h"
#include "hosts/scripted/scripted_host.h"
#include "players/computer_seat.h"
#include "save/game_recorder.h"
#include "support/picture_folder.h"

namespace kazoot {
namespace {

// A store that keeps nothing.
class NoStore : public GameStore {
public:
    void save(const std::function<void(SavedGame&)>&) override {}
    void discard() override {}
    void record(const std::string&) override {}
};

// Stops the run at its first roll, noting the virtual time it came at.
struct FirstRoll {};
class RollTimer : public GameRecorder {
public:
    RollTimer(GameStore& store, const ScriptedHost& host)
        : GameRecorder(store, [] { return std::string("2026-12-18T10:00:00+00:00"); }),
          host_(host) {}
    void rolled(const GameState&, const Console&, RollKind) override {
        at = host_.now();
        throw FirstRoll{};
    }
    double at = 0;

private:
    const ScriptedHost& host_;
};

// The seconds from the start of a run resuming a game of two computer
// players, the first to move, to that player's first roll.
double secondsToTheFirstRoll(const RunOptions& options) {
    test::PictureFolder pictures;
    for (const char* name : {"main.dat", "winner.dat", "menu.dat"}) pictures.writePicture(name, ' ', 0x17);
    ScriptedHost host;
    Console console(host);
    console.setImageFolder(pictures.path());
    NoStore store;
    RollTimer timer(store, host);
    const double start = host.now();
    EXPECT_THROW(runGame(console, options, timer), FirstRoll);
    return timer.at - start;
}

// A saved game of two easy computer players to 1000, the first to move on a fresh table.
SavedGame computersToMove() {
    SavedGame game;
    game.state.playerNames = {"Easy Ed", "Easy Eve"};
    game.state.playerTotals = {0, 0};
    game.state.seatPlayers = {SeatPlayer::easyComputer, SeatPlayer::easyComputer};
    game.state.targetScore = 1000;
    game.randomState = 12345;
    return game;
}

// The options are given once and hold for a resumed game as for a new one:
// --instant after --resume strikes the computer's first key at once, not
// after a person's pause.
TEST(RunGame, TheInstantPaceHoldsForAResumedGame) {
    const double instant = secondsToTheFirstRoll({.instantComputer = true, .resume = computersToMove()});
    const double paced = secondsToTheFirstRoll({.instantComputer = false, .resume = computersToMove()});
    EXPECT_NEAR(paced - instant, kComputerKeySeconds - kInstantKeySeconds, 0.02)
        << "first roll after " << instant << " s at the instant pace, " << paced << " s at a person's";
}

}  // namespace
}  // namespace kazoot
