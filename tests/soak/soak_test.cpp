// Many whole games of random but legal play on the scripted host: a bot
// reads the game state and the screen and strikes the keys a player might,
// while the game state's promises are checked at every key. Every game must
// end with the winner screen, whose ranking is sorted and keeps the entry
// order among equal totals. KAZOOT_SOAK_GAMES sets how many games (default
// 500); the run reports games and keys per second.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/pc_keys.h"
#include "field/play_game.h"
#include "flow/main_menu.h"
#include "flow/winner.h"
#include "fuzz/game_watch.h"
#include "hosts/scripted/scripted_host.h"
#include "rules/game_state.h"
#include "save/game_recorder.h"
#include "save/store.h"
#include "support/screen.h"

namespace kazoot {
namespace {

constexpr int kDefaultGames = 500;    // every count of players to every target, five times over
constexpr int kRankingFirstRow = 16;  // second place; place p on row 14 + p
constexpr int kRankingNameColumn = 33;
constexpr int kWinnerMessageRow = 2;  // "We have a Winner!" from column 33
constexpr int kWinnerMessageColumn = 33;
constexpr int kBannerTop = 14, kBannerBottom = 18, kBannerLeft = 15, kBannerRight = 70;
constexpr int kFullBlock = 219;
constexpr int kKazootFrameRow = 11, kKazootFrameColumn = 12;  // the KAZOOT window's top left corner
constexpr int kDoubleCorner = 201;                            // its double-line corner

// The committed pictures, as the game ships them.
std::filesystem::path pictureFolder() { return std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "images"; }

// Whether the face of a die may be set aside from the current roll.
bool qualifies(const GameState& state, int die) {
    const int face = state.table.diceValues[die];
    if (face == 1 || face == 5) return true;
    return face >= 2 && face <= 6 && state.table.faceCounts[face] >= 3;
}

// A player at the keyboard: answers every key poll of the game with a key
// chosen from what the state and the screen show, and checks the state as
// each key is taken.
class Bot : public ScriptedHost {
public:
    Bot(GameState& state, std::uint32_t seed, const CellGrid& menu) : state_(state), watch_(state, menu), rng_(seed) {}
    void attach(const Console& console) { console_ = &console; }

    std::optional<HostKey> pollKey() override {
        std::optional<HostKey> key = nextKey();
        if (key) {
            ++keys_;
            const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
            if (std::string broken = watch_.check(*console_, frame); !broken.empty()) {
                ADD_FAILURE() << broken << "\n" << test::dumpScreen(*console_);
                throw ScriptExhausted{now()};  // stop this game
            }
        }
        return key;
    }

    long keys() const { return keys_; }
    bool sawWinnerScreen() const { return winnerScreen_.has_value(); }
    const CellGrid& winnerScreen() const { return *winnerScreen_; }
    void newGame() {
        winnerScreen_.reset();
        queued_.clear();
    }

private:
    std::optional<HostKey> nextKey() {
        if (!queued_.empty()) {
            const HostKey key = queued_.front();
            queued_.pop_front();
            return key;
        }
        const Console& console = *console_;
        if (watch::showsWinnerPrompt(console)) {
            winnerScreen_ = console.cells();
            return plain(' ');
        }
        if (watch::textAt(console, kWinnerMessageRow, kWinnerMessageColumn, 17) == "We have a Winner!") {
            return plain('x');
        }
        if (showsKazoot(console)) {
            // Let the one-second pause run out, or hurry it with Escape.
            if (chance(0.5)) return std::nullopt;
            return plain(ascii::escape);
        }
        return playKey();
    }

    // A key of the play field: now and then a window or the quit question,
    // mostly setting aside scoring dice and rolling or passing.
    HostKey playKey() {
        if (chance(0.004)) return openWindow();
        if (chance(0.003)) {
            queued_.push_back(plain('c'));  // "q", then carry on
            return plain('q');
        }
        if (chance(0.03)) {  // a stray arrow, also against the ends of the marker's and the arrow's travel
            static constexpr std::array<std::pair<std::uint8_t, char>, 4> kArrows = {
                {{scan::right, 'M'}, {scan::left, 'K'}, {scan::up, 'H'}, {scan::down, 'P'}}};
            const auto& [code, capital] = kArrows[std::uniform_int_distribution<std::size_t>(0, 3)(rng_)];
            return arrow(code, capital);
        }
        int target = 0;
        for (int die = 1; die <= 5 && target == 0; ++die) {
            if (qualifies(state_, die)) target = die;
        }
        if (target != 0 && chance(0.9)) {
            if (state_.table.selectedDie < target) return arrow(scan::right, 'M');
            if (state_.table.selectedDie > target) return arrow(scan::left, 'K');
            return plain(' ');
        }
        const int wanted = wantedOption();
        if (state_.selectedOption < wanted) return arrow(scan::down, 'P');
        if (state_.selectedOption > wanted) return arrow(scan::up, 'H');
        return plain('\r');
    }

    // Pass once the turn has gathered enough, sometimes start afresh, else roll.
    int wantedOption() {
        if (decided_ != 0 && state_.selectedOption != decided_) return decided_;
        const int threshold = std::uniform_int_distribution<int>(0, 20)(rng_) * 100;
        if (state_.table.runningTotal >= threshold) {
            decided_ = 2;
        } else if (chance(0.05)) {
            decided_ = 3;
        } else {
            decided_ = 1;
        }
        const int wanted = decided_;
        if (state_.selectedOption == wanted) decided_ = 0;  // carried out with this Return
        return wanted;
    }

    // One of the help windows, with the keys that close it queued.
    HostKey openWindow() {
        switch (std::uniform_int_distribution<int>(0, 2)(rng_)) {
            case 0:
                for (std::uint8_t code : {scan::down, scan::pageDown, scan::end, scan::up, scan::home}) {
                    queued_.push_back(HostKey{true, code});
                }
                queued_.push_back(plain('c'));
                return plain('i');
            case 1: queued_.push_back(plain(' ')); return plain('p');
            default: queued_.push_back(plain(' ')); return plain('o');
        }
    }

    // Whether the KAZOOT banner is on the screen.
    static bool showsKazoot(const Console& console) {
        if ((console.cell(kKazootFrameRow, kKazootFrameColumn) & 0xFF) != kDoubleCorner) return false;
        int blocks = 0;
        for (int row = kBannerTop; row <= kBannerBottom; ++row) {
            for (int column = kBannerLeft; column <= kBannerRight; ++column) {
                if ((console.cell(row, column) & 0xFF) == kFullBlock) ++blocks;
            }
        }
        return blocks > 20;  // the six block letters hold many more
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    static HostKey plain(std::uint8_t code) { return HostKey{false, code}; }
    // An arrow, as an extended key or as the capital letter of its scan code.
    HostKey arrow(std::uint8_t code, char capital) {
        return chance(0.8) ? HostKey{true, code} : plain(static_cast<std::uint8_t>(capital));
    }

    GameState& state_;
    watch::GameWatch watch_;
    std::mt19937 rng_;
    const Console* console_ = nullptr;
    std::deque<HostKey> queued_;
    int decided_ = 0;
    long keys_ = 0;
    std::optional<CellGrid> winnerScreen_;
};

// Players named by their entry number, so the ranking shows its order.
std::string nameOf(int player) { return "P" + std::to_string(player); }

// The entry number a name stands for.
int entryOf(const std::string& name) { return std::stoi(name.substr(1)); }

// How many games to play.
int gamesToPlay() {
    const char* value = std::getenv("KAZOOT_SOAK_GAMES");
    return value != nullptr ? std::max(1, std::atoi(value)) : kDefaultGames;
}

// With KAZOOT_SOAK_SAVE_DIR set, every game is saved after every move into
// that folder, as the program saves it, to measure what saving costs.
class SoakFiles : public GameStore {
public:
    explicit SoakFiles(const char* folder) : file_(folder) {
        std::string problem;
        if (file_.lock(problem) != SavedGameFile::Lock::held) ADD_FAILURE() << problem;
        saver_.emplace(file_);
    }
    void save(const std::function<void(SavedGame&)>& fill) override { saver_->save(fill); }
    void discard() override { saver_->remove(); }
    void record(const std::string&) override {}

private:
    SavedGameFile file_;
    std::optional<BackgroundSaver> saver_;
};

TEST(Soak, RandomGamesAllEndWithASortedStableRanking) {
    const char* saveFolder = std::getenv("KAZOOT_SOAK_SAVE_DIR");
    std::optional<SoakFiles> files;
    std::optional<GameRecorder> recorder;
    if (saveFolder != nullptr) {
        files.emplace(saveFolder);
        recorder.emplace(*files, [] { return std::string("2026-12-18T10:00:00+00:00"); });
    }
    const int games = gamesToPlay();
    const CellGrid menu = watch::menuPicture(pictureFolder());
    GameState state;
    Bot bot(state, 20261218, menu);
    Console console(bot);
    bot.attach(console);
    console.setImageFolder(pictureFolder());
    console.seedRandom(12345);
    // The bot answers every poll but the KAZOOT pause's, so the game never
    // waits long; the scripted queue stays empty and must not end the run.
    bot.setIdleLimit(1e9);

    const auto start = std::chrono::steady_clock::now();
    for (int game = 0; game < games && !::testing::Test::HasFailure(); ++game) {
        const int players = 1 + game % kMaxPlayers;
        const int target = 1000 * (1 + (game / kMaxPlayers) % 10);
        SCOPED_TRACE("game " + std::to_string(game) + ": " + std::to_string(players) + " players to " +
                     std::to_string(target));
        state.playerNames.clear();
        for (int p = 1; p <= players; ++p) state.playerNames.push_back(nameOf(p));
        state.playerTotals.assign(static_cast<std::size_t>(players), 0);
        state.table.runningTotal = 0;
        state.targetScore = target;
        resetTurnVariables(state);
        bot.newGame();

        try {
            GameObserver& observer = recorder ? static_cast<GameObserver&>(*recorder) : noObserver();
            if (playGame(console, state, observer) == GameEnd::won) showWinner(console, state);
        } catch (const ScriptExhausted&) {
            FAIL() << "the game stopped waiting\n" << test::dumpScreen(console);
        }
        ASSERT_TRUE(bot.sawWinnerScreen()) << "the game returned without the winner screen";

        std::vector<int> entries;
        for (const std::string& name : state.playerNames) entries.push_back(entryOf(name));
        std::sort(entries.begin(), entries.end());
        for (int p = 1; p <= players; ++p) ASSERT_EQ(entries[p - 1], p) << "the ranking lost or doubled a player";
        for (int p = 2; p <= players; ++p) {
            const int before = state.playerTotals[p - 2], now = state.playerTotals[p - 1];
            ASSERT_GE(before, now) << "places " << p - 1 << " and " << p << " are out of order";
            if (before == now) {
                ASSERT_LT(entryOf(state.playerNames[p - 2]), entryOf(state.playerNames[p - 1]))
                    << "equal totals at places " << p - 1 << " and " << p << " lost their entry order";
            }
        }
        ASSERT_GE(state.playerTotals[0], target) << "the winner did not reach the target";
        // The screen's ranking rows show places 2 onward in the state's order.
        Console frozen(bot);
        for (int k = 0; k < kCellCount; ++k) frozen.setCellAt(k, bot.winnerScreen()[k]);
        for (int p = 2; p <= players; ++p) {
            EXPECT_EQ(test::screenText(frozen, kRankingFirstRow + p - 2, kRankingNameColumn,
                                       static_cast<int>(state.playerNames[p - 1].size())),
                      state.playerNames[p - 1])
                << "ranking row of place " << p << "\n"
                << test::dumpScreen(frozen);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %d games, %ld keys in %.2f s: %.0f games/s, %.0f keys/s\n", games, bot.keys(), seconds,
                games / seconds, static_cast<double>(bot.keys()) / seconds);
    ::testing::Test::RecordProperty("games", games);
    ::testing::Test::RecordProperty("keys", static_cast<int>(bot.keys()));
}

}  // namespace
}  // namespace kazoot
