#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "field/play_game.h"
#include "flow/main_menu.h"
#include "flow/winner.h"
#include "hosts/scripted/scripted_host.h"
#include "save/game_recorder.h"
#include "save/saved_game.h"
#include "steady_player.h"
#include "support/picture_folder.h"
#include "support/screen.h"

namespace kazoot {
namespace {

// A fixed time of ending, since the history lines of two separate runs are compared as text.
constexpr const char* kEnded = "2026-12-18T10:00:00+00:00";

// The store of a test: every saved game kept in order, the history in memory.
class MemoryStore : public GameStore {
public:
    void save(const std::function<void(SavedGame&)>& fill) override {
        SavedGame game;
        fill(game);
        // Encoded at once, so each entry is a snapshot that later moves cannot change, and
        // resuming goes through the real file format.
        saves.push_back(encodeSavedGame(game));
    }
    void discard() override { discarded = true; }
    void record(const std::string& historyLine) override { history.push_back(historyLine); }

    std::vector<std::string> saves;
    std::vector<std::string> history;
    bool discarded = false;
};

// A recorder that also notes which move each save followed.
class NotingRecorder : public GameRecorder {
public:
    explicit NotingRecorder(GameStore& store) : GameRecorder(store, [] { return std::string(kEnded); }) {}

    // Notes the label before the base class is told of the turn. What kind of turn it is follows
    // from the move before it, which last_ still holds.
    void turnBegan(const GameState& state, const Console& console) override {
        moves.push_back(last_ == Last::kazoot ? "a turn after a KAZOOT"
                        : last_ == Last::pass ? "a turn after a pass"
                                              : "the first turn");
        // Points left on the table after a pass mean that the new player goes on with that table.
        tookOver_ = last_ == Last::pass && state.table.runningTotal > 0;
        for (int p = 0; p < state.playerCount(); ++p) {
            // Replaces the label just added instead of adding another, because there must be one
            // label to a save.
            if (state.playerTotals[p] >= state.targetScore) moves.back() = "a last turn after the target was reached";
        }
        GameRecorder::turnBegan(state, console);
    }
    void rolled(const GameState& state, const Console& console, RollKind kind) override {
        last_ = kind == RollKind::kazoot ? Last::kazoot : Last::other;
        // A KAZOOT gets no label of its own; it shows up in the label of the turn that follows. An
        // extra label here would shift the later ones away from their saves.
        if (kind != RollKind::kazoot) {
            // Taking over a table outranks the kind of roll: a straight rolled on such a table is
            // noted as a taken-over one.
            moves.push_back(tookOver_                    ? "a roll of a taken-over table"
                            : kind == RollKind::straight ? "a straight"
                                                         : "a roll");
        }
        // Cleared after a KAZOOT too, so only the first roll of the turn counts as the taken-over
        // one.
        tookOver_ = false;
        GameRecorder::rolled(state, console, kind);
    }
    void setAside(const GameState& state, const Console& console) override {
        last_ = Last::other;
        moves.push_back("a die set aside");
        GameRecorder::setAside(state, console);
    }
    void passed(const GameState& state, std::int32_t banked) override {
        // Adds no label, only a note for the next turnBegan to read.
        last_ = Last::pass;
        GameRecorder::passed(state, banked);
    }

    std::vector<std::string> moves;  // what each save followed, in order

private:
    enum class Last { other, kazoot, pass };
    Last last_ = Last::other;
    bool tookOver_ = false;  // the turn took the table over and has not rolled yet
};

// How a game ended: the winner screen as the last key found it, the ranked
// players and the history line.
struct End {
    CellGrid screen;
    std::vector<std::string> names;
    std::vector<std::int32_t> totals;
    std::vector<std::string> history;
    std::vector<std::string> moves;  // what each save followed
};

struct SavePoints : ::testing::Test {
    SavePoints() {
        // Both runs load the same plain pictures, so a difference between their winner screens
        // comes from the game.
        for (const char* name : {"main.dat", "winner.dat"}) pictures.writePicture(name, ' ', 0x17);
    }

    // A game of three players to 2000, as player entry leaves it.
    static GameState newGame() {
        GameState state;
        resetTurnVariables(state);
        state.playerNames = {"Ann", "Bob", "Cy"};
        state.playerTotals = {0, 0, 0};
        state.targetScore = 2000;
        return state;
    }

    // Play on to the end from `play`, which runs the game on the console.
    template <typename Play>
    End playToTheEnd(GameState& state, MemoryStore& store, Play play) {
        test::SteadyPlayer host;
        Console console(host);
        console.setImageFolder(pictures.path());
        // Must come before play starts: the player's pollKey reads the console and the state
        // through pointers that are null until now.
        host.attach(console, state);
        host.setIdleLimit(1e9);  // the keys come from pollKey, not the script
        NotingRecorder recorder(store);
        try {
            if (play(console, recorder) == GameEnd::won) showWinner(console, state);
        } catch (const ScriptExhausted&) {
            // Reports a stalled game and still falls through to the return, so the caller can
            // compare what was reached.
            ADD_FAILURE() << "the game stopped waiting: dice to roll " << state.table.diceToRoll << ", option "
                          << state.selectedOption << ", die " << state.table.selectedDie << "\n"
                          << test::dumpScreen(console);
        }
        // Read after showWinner, so the names and totals are in the order it left them.
        return {console.cells(), state.playerNames, state.playerTotals, store.history, recorder.moves};
    }

    test::PictureFolder pictures;
};

TEST_F(SavePoints, AGameResumedFromAnyKindOfMoveEndsAsTheGameDid) {
    GameState whole = newGame();
    MemoryStore wholeStore;
    const End expected = playToTheEnd(whole, wholeStore, [&](Console& console, GameRecorder& recorder) {
        // Fixes the dice of the whole game, and with them which moves occur. A change to the rules
        // or to the player's choices may call for another number.
        console.setRandomState(4242);
        return playGame(console, whole, recorder);
    });
    ASSERT_EQ(expected.history.size(), 1u) << "the won game is recorded";
    ASSERT_TRUE(wholeStore.discarded);
    const std::vector<std::string>& moves = expected.moves;
    // The lookup below uses a position in moves as an index into saves, which holds only while
    // every save has exactly one label.
    ASSERT_EQ(moves.size(), wholeStore.saves.size());

    // One save point of each kind, the first of its kind in the game.
    const char* kinds[] = {"the first turn",
                           "a roll",
                           "a die set aside",
                           "a turn after a pass",
                           "a turn after a KAZOOT",
                           "a roll of a taken-over table",
                           "a last turn after the target was reached"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const auto at = std::find(moves.begin(), moves.end(), kind);
        ASSERT_NE(at, moves.end()) << "the game never made this move; choose another seed";
        const SavedGameRead read = decodeSavedGame(wholeStore.saves[static_cast<std::size_t>(at - moves.begin())]);
        ASSERT_EQ(read.problem, SavedGameProblem::none) << read.detail;

        // A copy, because play changes the state while the saved game is still read for its tally,
        // screen and random state.
        GameState resumed = read.game.state;
        MemoryStore store;
        const End end = playToTheEnd(resumed, store, [&](Console& console, GameRecorder& recorder) {
            // The tally and the random state go back in before play resumes. Without the first the
            // history line would count only the moves since the save, and without the second the
            // dice would fall differently.
            recorder.resume(read.game);
            console.setRandomState(read.game.randomState);
            return resumeGame(console, resumed, read.game.screen, read.game.rolledThisTurn, recorder);
        });
        EXPECT_EQ(end.names, expected.names);
        EXPECT_EQ(end.totals, expected.totals);
        EXPECT_EQ(end.history, expected.history) << "the record counts on from the saved tally";
        EXPECT_TRUE(end.screen == expected.screen) << "the winner screens differ";
    }
}

// A turn counts once its player rolls; a pass at once, or the turn the game
// ends in before a roll, is no turn of the player's and no best turn.
TEST(GameRecord, CountsOnlyTurnsInWhichThePlayerRolled) {
    ScriptedHost host;
    Console console(host);
    MemoryStore store;
    GameRecorder recorder(store, [] { return std::string(kEnded); });
    GameState state;
    state.playerNames = {"Ann", "Bob"};
    state.playerTotals = {0, 0};
    state.targetScore = 1000;
    const auto turnOf = [&](std::int16_t seat) {
        state.currentPlayer = seat;
        recorder.turnBegan(state, console);
    };
    recorder.gameBegan(state);
    turnOf(0);
    recorder.rolled(state, console, RollKind::scoring);
    recorder.rolled(state, console, RollKind::scoring);
    state.playerTotals[0] = 600;
    recorder.passed(state, 600);
    turnOf(1);  // Bob passes the 600 he took over on at once
    state.playerTotals[1] = 600;
    recorder.passed(state, 600);
    turnOf(0);
    recorder.rolled(state, console, RollKind::kazoot);
    turnOf(1);
    recorder.rolled(state, console, RollKind::scoring);
    state.playerTotals[1] = 1100;
    recorder.passed(state, 500);
    turnOf(0);  // Ann's last turn: the game ends before she rolls
    recorder.ended(state, GameEnd::won);

    ASSERT_EQ(store.history.size(), 1u);
    GameRecord record;
    ASSERT_EQ(decodeRecord(store.history[0], record), RecordRead::good) << store.history[0];
    const PlayerRecord ann = record.players[0], bob = record.players[1];
    EXPECT_EQ(ann.turns, 2) << "Ann rolled in two turns";
    EXPECT_EQ(ann.kazoots, 1);
    EXPECT_EQ(ann.bestTurn, 600);
    EXPECT_EQ(bob.turns, 1) << "Bob rolled in one turn";
    EXPECT_EQ(bob.bestTurn, 500) << "a total taken over and passed on at once is no best turn";
    EXPECT_EQ(record.turns, 3);
    EXPECT_EQ(record.rolls, 4);
}

}  // namespace
}  // namespace kazoot
