/*
 * Checks the ranking of players and the winner screen built on it. rankPlayers is tested on a bare
 * GameState. The other tests go through the fixture, which fills a state, schedules one key, runs
 * showWinner to its end and returns the host's time. What happened is then read from the console's
 * cells, from the tones and bells the host logged, or from recorded frames when the final screen
 * no longer shows it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "console/pc_colors.h"
#include "flow/main_menu.h"
#include "flow/winner.h"
#include "support/picture_folder.h"
#include "support/recording_host.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attr;
using test::attributeAt;
using test::screenText;

struct Player {
    std::string name;
    std::int32_t total;
};

// The winner screen over a plain stand-in picture, one game's players at a time.
class WinnerScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture is made of spaces only, so characters found on the screen afterwards were
        // put there by the code under test.
        pictures_.writePicture("winner.dat", ' ', 0x70);  // black on light grey
    }

    // Show the screen for these players; a key arrives at `keyAt` seconds.
    // Returns the moment showWinner returned.
    template <class HostAndConsole>
    double show(HostAndConsole& s, GameState& state, const std::vector<Player>& players, double keyAt = 100.0) {
        resetTurnVariables(state);
        state.playerNames.clear();
        state.playerTotals.clear();
        // Names and totals are parallel lists: index p in both belongs to the same player, so they
        // are cleared and filled together.
        for (const Player& p : players) {
            state.playerNames.push_back(p.name);
            state.playerTotals.push_back(p.total);
        }
        s.console.setImageFolder(folder_);
        // The key has to be scheduled before the call, because showWinner does not return until
        // its final wait is over. The default of 100 seconds lies well after the animation, which
        // for ten letters must end before 16.
        s.host.pressAt(keyAt, HostKey{false, 'k'});
        showWinner(s.console, state);
        return s.host.now();
    }

    test::PictureFolder pictures_;
    // This reference is bound to a path inside pictures_, so pictures_ must stay declared above
    // it: members are initialised in the order of declaration.
    const std::filesystem::path& folder_ = pictures_.path();
};

TEST(Ranking, HighestFirstAndEqualTotalsKeepTheirOrder) {
    struct Case {
        std::vector<Player> entered;
        std::vector<std::string> ranked;
    };
    // Ties must keep the order of entry. With a 300, b 100 and c 300 the result is a, c, b; a sort
    // that is not stable could put c before a.
    const Case cases[] = {
        {{{"a", 100}, {"b", 300}, {"c", 200}}, {"b", "c", "a"}},
        {{{"a", 300}, {"b", 100}, {"c", 300}}, {"a", "c", "b"}},
        {{{"a", 500}, {"b", 500}}, {"a", "b"}},
        {{{"a", 0}, {"b", 0}, {"c", 50}, {"d", 0}}, {"c", "a", "b", "d"}},
        {{{"solo", 1000}}, {"solo"}},
    };
    for (const Case& c : cases) {
        GameState state;
        for (const Player& p : c.entered) {
            state.playerNames.push_back(p.name);
            state.playerTotals.push_back(p.total);
        }
        rankPlayers(state);
        EXPECT_EQ(state.playerNames, c.ranked) << c.entered.size() << " players";
        // Neighbours are compared, which shows that the totals moved along with the names. A
        // single player has no neighbour and the loop does not run.
        for (std::size_t p = 1; p < c.ranked.size(); ++p) {
            EXPECT_GE(state.playerTotals[p - 1], state.playerTotals[p]) << "places " << p << " and " << p + 1;
        }
    }
}

TEST_F(WinnerScreen, LaysOutTheWinnerAndThePlaces) {
    struct Case {
        const char* name;
        std::vector<Player> players;
        std::vector<Player> ranked;
        int firstBoxColumn;
    };
    std::vector<Player> ten;
    std::vector<Player> tenRanked;
    // The ten are entered from lowest to highest, so ranking has to turn the whole list round: P10
    // with 1000 comes first and P1 with 100 last.
    for (int p = 1; p <= 10; ++p) ten.push_back({"P" + std::to_string(p), p * 100});
    for (int p = 10; p >= 1; --p) tenRanked.push_back({"P" + std::to_string(p), p * 100});
    const Case cases[] = {
        {"one player, one letter", {{"A", 1200}}, {{"A", 1200}}, 37},
        {"two letters", {{"Al", 1200}}, {{"Al", 1200}}, 36},
        {"three letters, a half column", {{"Abe", 1200}}, {{"Abe", 1200}}, 36},
        {"ten letters", {{"ABCDEFGHIJ", 5000}, {"Zed", 300}}, {{"ABCDEFGHIJ", 5000}, {"Zed", 300}}, 32},
        {"equal totals", {{"Ann", 1000}, {"Bob", 1000}}, {{"Ann", 1000}, {"Bob", 1000}}, 36},
        {"empty name", {{"", 2000}, {"Bob", 100}}, {{"", 2000}, {"Bob", 100}}, 0},
        {"ten players", ten, tenRanked, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedConsole s;
        GameState state;
        show(s, state, c.players);
        const std::string& winner = c.ranked[0].name;

        // Row 7 from column 20 to 61: the brackets and the name between bars.
        std::string row7(42, ' ');
        row7[0] = ')';
        // screenText compares characters whatever their colour, so the invisible bracket in column
        // 60 has to be expected here. Its colour is checked separately below.
        if (!winner.empty()) row7[40] = '(';  // the closed launcher, black on black
        row7[41] = '(';
        for (std::size_t k = 0; k < winner.size(); ++k) {
            // Neighbouring letters share a bar, so each letter moves on by two columns and n
            // letters take 2n + 1. "Al" from column 36 has bars at indexes 16, 18 and 20 and
            // letters at 17 and 19. An empty name skips the loop, so its column of 0 is never used
            // in the subtraction.
            const std::size_t at = static_cast<std::size_t>(c.firstBoxColumn - 20) + 2 * k;
            row7[at] = '\xB3';
            row7[at + 1] = winner[k];
            row7[at + 2] = '\xB3';
        }
        EXPECT_EQ(screenText(s.console, 7, 20, 42), row7) << test::dumpScreen(s.console);
        EXPECT_EQ(attributeAt(s.console, 7, 20), attr(lightBlue, black));
        EXPECT_EQ(attributeAt(s.console, 7, 61), attr(lightBlue, black));
        if (!winner.empty()) {
            EXPECT_EQ(attributeAt(s.console, 7, 60), attr(black, black)) << "the launcher closed";
        }
        for (std::size_t k = 0; k < winner.size(); ++k) {
            const int column = c.firstBoxColumn + 2 * static_cast<int>(k);
            EXPECT_EQ(attributeAt(s.console, 7, column), attr(lightRed, red)) << column;
            EXPECT_EQ(attributeAt(s.console, 7, column + 1), attr(white, red)) << column + 1;
        }
        for (int row = 1; row <= 6; ++row) EXPECT_EQ(screenText(s.console, row, 57, 3), "   ") << "drop row " << row;

        // The six columns fit a four-digit total with a space on either side, so the winner in
        // each case needs a total from 1000 to 9999.
        EXPECT_EQ(screenText(s.console, 9, 45, 6), " " + std::to_string(c.ranked[0].total) + " ");
        EXPECT_EQ(attributeAt(s.console, 9, 46), attr(blinking(white), lightGrey));
        EXPECT_EQ(screenText(s.console, 11, 32, 18), "Press key for Menu");
        EXPECT_EQ(attributeAt(s.console, 11, 32), attr(blinking(lightRed), black));

        for (int place = 2; place <= 10; ++place) {
            // Place 2 stands on row 16 and place 10 on row 24, which leaves row 25 free.
            const int row = 14 + place;
            if (place <= static_cast<int>(c.ranked.size())) {
                const Player& p = c.ranked[static_cast<std::size_t>(place - 1)];
                EXPECT_EQ(screenText(s.console, row, 33, static_cast<int>(p.name.size())), p.name) << place;
                const std::string total = " " + std::to_string(p.total) + " ";
                EXPECT_EQ(screenText(s.console, row, 44, static_cast<int>(total.size())), total) << place;
                EXPECT_EQ(attributeAt(s.console, row, 33), attr(black, lightGrey)) << place;
            } else {
                // Twenty columns from 33 reach to 52, covering both the name and the total that a
                // player would have had here.
                EXPECT_EQ(screenText(s.console, row, 33, 20), std::string(20, ' ')) << "no place " << place;
            }
        }
        EXPECT_EQ(screenText(s.console, 25, 1, 80), std::string(80, ' ')) << "nothing scrolled";

        // showWinner ranks the caller's state itself, so the new order is still there after it
        // returns.
        for (std::size_t p = 0; p < c.ranked.size(); ++p) {
            EXPECT_EQ(state.playerNames[p], c.ranked[p].name) << "place " << p + 1;
            EXPECT_EQ(state.playerTotals[p], c.ranked[p].total) << "place " << p + 1;
        }
    }
}

TEST_F(WinnerScreen, EachLetterHasItsTonesAndOnlyLaterLettersTheSlideTone) {
    for (const std::string name : {"ABCDEFGHIJ", ""}) {
        SCOPED_TRACE("name \"" + name + "\"");
        test::ScriptedConsole s;
        GameState state;
        show(s, state, {{name, 1000}});
        std::vector<double> expected;
        // The first letter gives 250, 800, 800 and each later one 250, 800, 500, 800, so ten
        // letters make 3 + 9 * 4 = 39 tones. An empty name makes none, yet the bell still rings
        // once.
        for (std::size_t k = 0; k < name.size(); ++k) {
            expected.insert(expected.end(), {250, 800});
            if (k > 0) expected.push_back(500);
            expected.push_back(800);
        }
        std::vector<double> hz;
        for (const auto& tone : s.host.tones()) hz.push_back(tone.frequencyHz);
        EXPECT_EQ(hz, expected);
        EXPECT_EQ(s.host.bells().size(), 1u);
    }
}

TEST_F(WinnerScreen, AKeyStruckDuringTheAnimationEndsOnlyTheFinalWait) {
    test::ScriptedConsole early;
    GameState earlyState;
    // Both runs show the same name and differ only in the time of the key, so their animations can
    // be compared directly.
    const double earlyReturn = show(early, earlyState, {{"ABCDEFGHIJ", 1000}}, 0.5);
    test::ScriptedConsole late;
    GameState lateState;
    const double lateReturn = show(late, lateState, {{"ABCDEFGHIJ", 1000}}, 60.0);

    ASSERT_EQ(early.host.bells().size(), 1u);
    ASSERT_EQ(late.host.bells().size(), 1u);
    // The single bell rings when the animation is over, so its time serves as the animation's
    // length.
    const double animationEnd = late.host.bells()[0];
    EXPECT_DOUBLE_EQ(early.host.bells()[0], animationEnd) << "the early key did not shorten the animation";
    EXPECT_LT(earlyReturn - animationEnd, 0.01) << "the waiting key ended the final wait at once";
    EXPECT_NEAR(lateReturn, 60.0, 0.01);
    EXPECT_GT(animationEnd, 5.0) << "slow enough to follow";
    EXPECT_LT(animationEnd, 16.0) << "a ten-letter name is in place well under 20 seconds";
}

TEST_F(WinnerScreen, WhileALetterSlidesTheLauncherShowsABracketAndABar) {
    // The launcher is closed again by the time showWinner returns, so the open state can only be
    // seen in the recorded frames.
    test::RecordingConsole s;
    GameState state;
    show(s, state, {{"AB", 1000}});
    int open = 0;
    for (const auto& [at, cells] : s.host.frames) {
        // Cells are stored row by row from index 0, while rows and columns count from 1: row 7
        // begins at 6 * kColumns, and column 61 is 60 cells further on.
        const auto cellAt = [&](int column) { return cells[static_cast<std::size_t>(6 * kColumns + column - 1)]; };
        // Frames with the launcher closed have a bracket in column 61 and are passed over. The
        // count of the others keeps the test from passing without having checked a frame.
        if ((cellAt(61) & 0xFF) != 0xCD) continue;  // the launcher's bar
        ++open;
        EXPECT_EQ(cellAt(60) & 0xFF, '(') << "at " << at << " s";
        EXPECT_EQ(cellAt(60) >> 8, attr(lightBlue, black)) << "at " << at << " s";
        EXPECT_EQ(cellAt(61) >> 8, attr(lightBlue, black)) << "at " << at << " s";
    }
    EXPECT_GT(open, 0) << "the launcher never opened";
}

}  // namespace
}  // namespace kazoot
