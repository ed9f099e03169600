#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "field/play_game.h"
#include "flow/line_editor.h"
#include "flow/main_menu.h"
#include "flow/player_entry.h"
#include "hosts/scripted/scripted_host.h"
#include "players/computer_seat.h"
#include "players/hard_policy.h"
#include "players/headless_game.h"
#include "support/keys.h"
#include "support/picture_folder.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::kDown;
using test::kLeft;
using test::kReturn;
using test::kRight;
using test::kUp;
constexpr HostKey kSpace = ordinaryKey(' ');

TEST(KeyToward, StepsTheMarkerOrTheArrowThenActs) {
    struct Case {
        Move move;
        int selectedDie, selectedOption;
        HostKey key;
    };
    const Case cases[] = {
        {{MoveKind::setAside, 4}, 2, 1, kRight},
        {{MoveKind::setAside, 1}, 3, 1, kLeft},
        {{MoveKind::setAside, 3}, 3, 2, kSpace},
        {{MoveKind::roll, 0}, 1, 1, kReturn},
        {{MoveKind::roll, 0}, 1, 3, kUp},
        {{MoveKind::pass, 0}, 5, 1, kDown},
        {{MoveKind::pass, 0}, 5, 2, kReturn},
        {{MoveKind::pickUpAndRoll, 0}, 1, 2, kDown},
        {{MoveKind::pickUpAndRoll, 0}, 1, 3, kReturn},
    };
    for (const Case& c : cases) {
        GameState state;
        state.table.selectedDie = static_cast<std::int16_t>(c.selectedDie);
        state.selectedOption = static_cast<std::int16_t>(c.selectedOption);
        EXPECT_EQ(keyToward(c.move, state), c.key) << "move " << static_cast<int>(c.move.kind) << " die " << c.move.die
                                                   << " from die " << c.selectedDie << " option " << c.selectedOption;
    }
}

// Stand-in pictures for the play field and the winner screen.
class ComputerGame : public ::testing::Test {
protected:
    ComputerGame() {
        for (const char* name : {"main.dat", "winner.dat"}) pictures.writePicture(name, ' ', 0x07);
        console.setImageFolder(pictures.path());
        resetTurnVariables(state);
        state.playerNames = {"Easy Ed", "Easy Eve"};
        state.playerTotals = {0, 0};
        state.seatPlayers = {SeatPlayer::easyComputer, SeatPlayer::easyComputer};
        state.targetScore = 1000;
        host.setIdleLimit(1e6);  // a whole game with no key from the keyboard
    }
    // The steady-clock times at which a roll's rattle (1000 Hz, then 1300) began.
    std::vector<double> rollTimes() const {
        std::vector<double> times;
        const auto& tones = host.tones();
        for (std::size_t k = 0; k + 1 < tones.size(); ++k) {
            if (tones[k].frequencyHz == 1000.0 && tones[k + 1].frequencyHz == 1300.0)
                times.push_back(tones[k].atSeconds);
        }
        return times;
    }

    test::PictureFolder pictures;
    ScriptedHost host;
    Console console{host};
    GameState state;
};

TEST_F(ComputerGame, TwoComputerPlayersPlayAWholeGameAtAPersonsPace) {
    host.type("iiipo");  // a person's keys: dropped while the computer plays
    EXPECT_EQ(playGame(console, state), GameEnd::won);
    EXPECT_GE(std::max(state.playerTotals[0], state.playerTotals[1]), 1000);
    EXPECT_EQ(console.keySource(), nullptr);  // the winner screen's key is the keyboard's
    const std::vector<double> rolls = rollTimes();
    ASSERT_GE(rolls.size(), 2u);
    // A key at most every third of a second: a roll's Return comes at least
    // a pace after the key before it.
    EXPECT_GE(rolls[0], kComputerKeySeconds - 1e-9);
    for (std::size_t k = 1; k < rolls.size(); ++k) EXPECT_GE(rolls[k] - rolls[k - 1], kComputerKeySeconds - 1e-9);
}

TEST_F(ComputerGame, AtTheInstantPaceTheKeysComeAtOnce) {
    state.instantComputer = true;
    const double start = host.now();
    EXPECT_EQ(playGame(console, state), GameEnd::won);
    // Only the tones and the KAZOOT window's second take much time.
    std::vector<double> rolls = rollTimes();
    ASSERT_GE(rolls.size(), 1u);
    EXPECT_LT(rolls[0] - start, 0.1);
}

TEST_F(ComputerGame, QTwiceFromThePersonStillQuits) {
    host.type("qq");
    EXPECT_EQ(playGame(console, state), GameEnd::abandoned);
    EXPECT_EQ(console.keySource(), nullptr);
}

TEST_F(ComputerGame, APersonsTurnReadsTheKeyboardAgain) {
    state.seatPlayers = {SeatPlayer::easyComputer, SeatPlayer::person};
    // The person's keys wait until the second seat's turn: then "q" twice
    // quits, and before it the computer's turn ended with a pass or a KAZOOT.
    for (int k = 0; k < 40; ++k) host.pressAt(3.0 + k * 0.5, HostKey{false, 'x'});
    host.pressAt(30.0, HostKey{false, 'q'});
    host.pressAt(30.5, HostKey{false, 'q'});
    EXPECT_EQ(playGame(console, state), GameEnd::abandoned);
    EXPECT_EQ(state.currentPlayer, 1);
}

// Each seat's rolls, and when the second seat's first turn began.
class RollCounter : public GameObserver {
public:
    explicit RollCounter(const ScriptedHost& host) : host_(host) {}
    void turnBegan(const GameState& state, const Console&) override {
        if (state.currentPlayer == 1 && secondSeatAt < 0) secondSeatAt = host_.now();
    }
    void rolled(const GameState& state, const Console&, RollKind) override {
        ++rolls[static_cast<std::size_t>(state.currentPlayer)];
    }
    int rolls[2] = {0, 0};
    double secondSeatAt = -1;

private:
    const ScriptedHost& host_;
};

// Keys struck while the computer plays are not the next person's, even those
// still waiting when its turn ends in the middle of an animation: the
// person's turn waits for keys of its own. Each seed's game is played once to
// learn when the computer's first turn ends, then again with a flood of keys
// up to that moment.
TEST_F(ComputerGame, KeysStruckInTheComputersTurnNeverPlayThePersonsTurn) {
    state.seatPlayers = {SeatPlayer::hardComputer, SeatPlayer::person};
    state.playerNames = {"Hard Hal", "Ann"};
    const std::string mixed = "\r\r \r1\r3";
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        double handBack = 0;
        for (const bool flood : {false, true}) {
            ScriptedHost keyboard;
            Console field(keyboard);
            field.setImageFolder(pictures.path());
            field.setRandomState(seed * 0x9E3779u & 0xFFFFFF);
            keyboard.setIdleLimit(1e6);
            const double start = keyboard.now();
            for (int k = 0; flood && start + 0.025 * k < handBack; ++k)
                keyboard.pressAt(start + 0.025 * k, HostKey{false, static_cast<std::uint8_t>(mixed[k % 6])});
            keyboard.pressAt(start + 120.0, HostKey{false, 'q'});
            keyboard.pressAt(start + 120.5, HostKey{false, 'q'});
            GameState game = state;
            RollCounter counter(keyboard);
            EXPECT_EQ(playGame(field, game, counter), GameEnd::abandoned);
            ASSERT_GT(counter.secondSeatAt, start) << "the person never had a turn";
            EXPECT_EQ(counter.rolls[1], 0) << "the person rolled without a key of their own";
            if (!flood) handBack = counter.secondSeatAt;
        }
    }
}

TEST(ComputerSeats, F2AndF3FillTheNameFieldAsIfTyped) {
    EXPECT_EQ(computerKey(extendedKey(kEasyKey)), SeatPlayer::easyComputer);
    EXPECT_EQ(computerKey(extendedKey(kHardKey)), SeatPlayer::hardComputer);
    EXPECT_EQ(computerKey(extendedKey(scan::f1)), std::nullopt);
    EXPECT_EQ(computerKey(ordinaryKey('<')), std::nullopt);  // F2's scan code as a typed character is a letter

    test::ScriptedConsole s;
    GameState state;
    state.playerNames = {"Easy Ed", ""};
    s.host.pressExtended(kEasyKey);
    s.host.type("!\r");
    s.console.setColor(15, 1);
    s.console.setCursor(15, 42);
    std::string name;
    editLine(s.console, name, 10, [&](const HostKey& key) -> std::optional<std::string> {
        if (!computerKey(key)) return std::nullopt;
        return unusedComputerName(state, *computerKey(key), 1);
    });
    EXPECT_EQ(name, "Easy Eve!");  // the next free name, and it can be edited on
    EXPECT_EQ(test::screenText(s.console, 15, 42, 10), "Easy Eve! ");
}

}  // namespace
}  // namespace kazoot

namespace kazoot {
namespace {

// The hard values are worked out in slices while the game waits for keys:
// a key is never held up by more than a slice, and the slices stop when done.
TEST(IdleWork, RunsInSlicesWhileTheGameWaitsForAKey) {
    test::ScriptedConsole s;
    int slices = 0;
    s.console.setIdleWork([&] { return ++slices == 5; });
    s.host.type("a");
    EXPECT_EQ(s.console.waitForKey(), ordinaryKey('a'));  // a key already there comes first
    EXPECT_EQ(slices, 0);
    s.host.pressAt(1.0, HostKey{false, 'x'});
    EXPECT_EQ(s.console.waitForKey(), ordinaryKey('x'));
    EXPECT_EQ(slices, 5);
    EXPECT_FALSE(s.console.hasIdleWork());
}

TEST(IdleWork, ThePolicyWorkedOutInSlicesIsTheSameAsAtOnce) {
    const HardPolicySettings settings{.gridPoints = 6, .exactTarget = 1000};
    const HardPolicy whole(settings);
    HardPolicy sliced(settings, false);
    int slices = 0;
    while (!sliced.computeSome(2)) ++slices;
    EXPECT_GT(slices, 3);
    for (const std::int32_t mine : {0, 4000, 9500}) {
        for (const std::int32_t theirs : {0, 5000, 9900}) {
            EXPECT_EQ(sliced.freshTableChance(mine, theirs, 10000), whole.freshTableChance(mine, theirs, 10000))
                << mine << " " << theirs;
        }
    }
    // The exact values for small targets, played through whole games.
    const HardStrategy a(std::shared_ptr<const HardPolicy>(&whole, [](const HardPolicy*) {}));
    const HardStrategy b(std::shared_ptr<const HardPolicy>(&sliced, [](const HardPolicy*) {}));
    const ThresholdStrategy rule(400, 2);
    const MatchResult byWhole = playMatch(a, rule, 1000, false, 200, 3);
    const MatchResult bySliced = playMatch(b, rule, 1000, false, 200, 3);
    EXPECT_EQ(byWhole.wins, bySliced.wins);
    EXPECT_EQ(byWhole.points, bySliced.points);
}

}  // namespace
}  // namespace kazoot
