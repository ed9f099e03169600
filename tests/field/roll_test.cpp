/*
 * Checks what rollDice does to the table, the screen and the sound for each kind of roll. The dice
 * are chosen by setting the random state just before the roll, so the real random source and the
 * real scoring run. Row 10 shows the dice thrown, row 16 those set aside and row 21 the running
 * total. Tests that need the screen as it was during a roll use a RecordingHost of their own,
 * because the fixture's console gives them just the final one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "console/pc_colors.h"
#include "field/roll.h"
#include "field_support.h"
#include "flow/main_menu.h"
#include "support/recording_host.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attr;
using test::attributeAt;
using test::screenText;
using test::stateThrowing;

// The pitches of every tone the host has sounded, in order.
std::vector<double> frequencies(const ScriptedHost& host) {
    std::vector<double> hz;
    for (const auto& tone : host.tones()) hz.push_back(tone.frequencyHz);
    return hz;
}

// One roll at a time on a fresh play field.
class Rolling : public ::testing::Test {
protected:
    // The turn variables have to be set before the first roll, since diceToRoll decides how many
    // dice are thrown.
    void SetUp() override {
        resetTurnVariables(state);
        s.console.setImageFolder(pictures.folder());
    }

    // Throw the given faces with the dice still in play.
    RollKind roll(const std::vector<std::string_view>& faces) {
        // Nothing may draw a random number between these two calls, or the dice would no longer be
        // the wanted ones. Pass one entry for each die still in play.
        s.console.setRandomState(stateThrowing(faces));
        return rollDice(s.console, state);
    }

    // Declared before the console, so the folder is removed after the console is gone.
    test::StandInPictures pictures;
    test::ScriptedConsole s;
    GameState state;
};

TEST_F(Rolling, ShowsOnlyTheDiceStillInPlay) {
    state.table.diceToRoll = 3;
    // Index 0 is unused; dice are counted from 1.
    state.table.diceValues = {0, 9, 9, 9, 9, 9};  // leftovers of an earlier roll
    s.console.setCursor(10, 35);
    s.console.printText("xxxxxxxxxxxxxxx", Ending::stay);
    EXPECT_EQ(roll({"1", "6", "3"}), RollKind::scoring);
    // Each die takes three columns, so three dice fill nine and the last six must be blanked over
    // the old x characters.
    EXPECT_EQ(screenText(s.console, 10, 35, 15), " 1  6  3       ");
    EXPECT_EQ(attributeAt(s.console, 10, 49), attr(yellow, red));
    EXPECT_EQ(state.table.diceValues, (std::array<std::int16_t, 6>{0, 1, 6, 3, 0, 0}));
    // Indexed by face, so one 1, one 3 and one 6 set entries 1, 3 and 6.
    EXPECT_EQ(state.table.faceCounts, (std::array<std::int16_t, 7>{0, 1, 0, 1, 0, 0, 1}));
}

TEST_F(Rolling, PlaysTheRollTonesBeforeTheDiceShow) {
    test::RecordingHost host;
    Console console(host);
    console.setRandomState(stateThrowing({"1", "1", "2", "3", "4"}));
    rollDice(console, state);
    const std::size_t tonesOfFirstRoll = host.tones().size();
    // The first roll left a 1 as the first die and this one throws a 5 there, so old and new dice
    // can be told apart in the frames.
    console.setRandomState(stateThrowing({"5", "5", "2", "3", "4"}));
    host.frames.clear();
    rollDice(console, state);
    ASSERT_GE(host.frames.size(), 1u);
    EXPECT_EQ(host.tones().size() - tonesOfFirstRoll, 5u);
    for (const auto& [at, frame] : host.frames) {
        // Row 10, column 36, the digit of the first die.
        EXPECT_NE(frame[9 * kColumns + 35] & 0xFF, '5') << "the new dice showed while the roll tones sounded";
    }
    EXPECT_EQ(screenText(console, 10, 35, 15), " 5  5  2  3  4 ");
}

TEST_F(Rolling, SoundsTheTonesOfEachKindOfRoll) {
    const std::vector<double> rollTones = {1000, 1300, 1600, 1900, 2100};
    std::vector<double> triple;
    std::vector<double> straight;
    // Both tunes repeat their four notes three times, which makes 12 tones after the 5 of the roll
    // itself.
    for (int round = 0; round < 3; ++round) {
        triple.insert(triple.end(), {700, 800, 900, 1000});
        straight.insert(straight.end(), {1100, 1000, 1100, 1000});
    }
    auto join = [](std::vector<double> a, const std::vector<double>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<std::string_view> faces;
        std::vector<double> tones;
    };
    // The triple tune depends on the faces thrown and not on dice being set aside, and four of a
    // kind sounds like three. The KAZOOT has no 1, no 5, no triple and no straight, so nothing in
    // it scores.
    const Case cases[] = {
        {"plain", {"1", "2", "3", "4", "6"}, rollTones},
        {"three of a kind not taken", {"4", "4", "1", "4", "6"}, join(rollTones, triple)},
        {"four of a kind", {"6", "6", "6", "6", "1"}, join(rollTones, triple)},
        {"straight", {"2", "4", "1", "5", "3"}, join(rollTones, straight)},
        {"KAZOOT", {"2", "2", "3", "4", "6"}, join(rollTones, {75})},
    };
    for (const Case& c : cases) {
        // A new console for each case, so its tone list holds this one roll.
        test::ScriptedConsole fresh;
        fresh.console.setRandomState(stateThrowing(c.faces));
        GameState game;
        resetTurnVariables(game);
        rollDice(fresh.console, game);
        EXPECT_EQ(frequencies(fresh.host), c.tones) << c.name;
    }
}

TEST_F(Rolling, PaysAStraightAtOnceAndMovesItAside) {
    state.table.runningTotal = 200;
    EXPECT_EQ(roll({"3", "5", "1", "4", "2"}), RollKind::straight);
    // A straight is worth 1500 and is added to what the turn already has: 200 + 1500 = 1700.
    EXPECT_EQ(state.table.runningTotal, 1700);
    EXPECT_EQ(screenText(s.console, 16, 35, 15), " 3  5  1  4  2 ");
    EXPECT_EQ(screenText(s.console, 10, 35, 14), std::string(14, ' '));
    EXPECT_EQ(state.table.diceValues, (std::array<std::int16_t, 6>{}));  // none of them can be selected
    // All five dice are used up, so the next throw is a fresh five.
    EXPECT_EQ(state.table.diceToRoll, 5);
    EXPECT_EQ(screenText(s.console, 21, 40, 6), " 1700 ");
    EXPECT_EQ(attributeAt(s.console, 21, 41), attr(yellow, lightGrey));
}

TEST_F(Rolling, AFreshFiveClearsTheSetAsideRowAndBothWalks) {
    struct Case {
        int diceToRoll;
        bool freshFive;
    };
    for (const Case c : {Case{5, true}, Case{2, false}}) {
        state.table.diceToRoll = static_cast<std::int16_t>(c.diceToRoll);
        // Dice in play and dice set aside add up to 5, as they do during a game.
        state.table.diceSetAside = static_cast<std::int16_t>(5 - c.diceToRoll);
        state.table.onesWalk = 3;
        state.table.fivesWalk = 2;
        s.console.setCursor(16, 35);
        s.console.printText(" 1  5  1 ", Ending::stay);
        // A roll of nothing but ones always scores, so no KAZOOT window gets in the way. With five
        // dice the old row and both walk counters go; with two they must survive, since the turn
        // is still on the same set of five.
        roll(std::vector<std::string_view>(static_cast<std::size_t>(c.diceToRoll), "1"));
        EXPECT_EQ(screenText(s.console, 16, 35, 9), c.freshFive ? std::string(9, ' ') : " 1  5  1 ")
            << c.diceToRoll << " dice";
        EXPECT_EQ(state.table.onesWalk, c.freshFive ? 0 : 3) << c.diceToRoll << " dice";
        EXPECT_EQ(state.table.fivesWalk, c.freshFive ? 0 : 2) << c.diceToRoll << " dice";
    }
}

TEST_F(Rolling, AKazootShowsTheBannerForASecondThenRestoresTheScreen) {
    test::RecordingHost host;
    Console console(host);
    // A different letter for each row from 11 to 22, over columns 10 to 72, so a row restored in
    // the wrong place would show.
    for (int row = 11; row <= 22; ++row) {
        console.setCursor(row, 10);
        console.printText(std::string(63, static_cast<char>('a' + row - 11)), Ending::stay);
    }
    // What the roll itself writes there: the emptied set-aside row and the running total.
    console.setColor(yellow, red);
    console.setCursor(16, 35);
    console.printText(std::string(15, ' '), Ending::stay);
    console.setColor(yellow, lightGrey);
    console.setCursor(21, 40);
    console.printText(" 0 ", Ending::stay);
    // Taken after the cells above have been given the values the roll itself will write, so any
    // difference later comes from the window.
    const CellGrid before = console.cells();
    console.setRandomState(stateThrowing({"6", "2", "2", "4", "3"}));
    EXPECT_EQ(rollDice(console, state), RollKind::kazoot);

    EXPECT_EQ(screenText(console, 10, 35, 15), " 6  2  2  4  3 ");

    // The screen under the window comes back exactly as it was.
    auto isWindow = [](const test::RecordingHost::Frame& frame) {
        return (frame.cells[10 * kColumns + 11] & 0xFF) == 0xC9;  // the frame's top-left corner at (11, 12)
    };
    const auto opened = std::find_if(host.frames.begin(), host.frames.end(), isWindow);
    ASSERT_NE(opened, host.frames.end()) << "the KAZOOT window never showed";
    // Starts at row 11 because row 10 now shows the new dice.
    for (int k = 10 * kColumns; k < kCellCount; ++k) {
        ASSERT_EQ(console.cellAt(k), before[static_cast<std::size_t>(k)])
            << "row " << k / kColumns + 1 << ", column " << k % kColumns + 1 << test::dumpScreen(console);
    }

    // The window as it stood while the low tone sounded.
    const auto shown = std::find_if(host.frames.rbegin(), host.frames.rend(), isWindow);
    ASSERT_NE(shown, host.frames.rend()) << "the KAZOOT window never showed";
    // The recorded cells are copied into a second console so that the screen helpers can read
    // them.
    Console view(host);
    for (int k = 0; k < kCellCount; ++k) view.setCellAt(k, shown->cells[static_cast<std::size_t>(k)]);
    EXPECT_EQ(screenText(view, 21, 12, 61), "\xC8" + std::string(59, '\xCD') + "\xBC");
    int blocks = 0;
    std::vector<bool> columnUsed(81, false);
    for (int row = 12; row <= 20; ++row) {
        for (int column = 13; column <= 71; ++column) {
            const int code = view.charAt(row, column);
            // 0xDB is the full block, from which the banner's letters are built.
            if (code == 0xDB) {
                ++blocks;
                columnUsed[column] = true;
                EXPECT_TRUE(row >= 14 && row <= 18 && column >= 15 && column <= 70) << row << "," << column;
                EXPECT_EQ(attributeAt(view, row, column), attr(red, black)) << row << "," << column;
            } else {
                EXPECT_EQ(code, ' ') << row << "," << column;
                EXPECT_EQ(attributeAt(view, row, column), attr(white, black)) << row << "," << column;
            }
        }
    }
    int letters = 0;
    for (int column = 15; column <= 70; ++column) {
        // A letter starts at a used column whose left neighbour is unused. This counts right as
        // long as no letter has an empty column inside it.
        if (columnUsed[column] && !columnUsed[column - 1]) ++letters;
    }
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(letters, 6) << "KAZOOT is six letters with blank columns between them" << test::dumpScreen(view);

    // The low tone, then a second's pause before the screen comes back.
    ASSERT_FALSE(host.tones().empty());
    EXPECT_EQ(host.tones().back().frequencyHz, 75);
    // 18 ticks of the PC timer at 18.2 ticks a second, about 0.99 seconds.
    EXPECT_NEAR(host.tones().back().seconds, 18 / 18.2, 1e-9);
    EXPECT_NEAR(host.now() - host.tones().back().atSeconds, 1.0, 0.02);
}

TEST_F(Rolling, EscapeCutsTheKazootPauseShort) {
    // The key is already waiting before the roll starts, so the roll must leave it unread until
    // the pause, which then ends in under a tenth of a second instead of after a full one.
    s.host.type("\x1b");
    EXPECT_EQ(roll({"2", "2", "3", "4", "6"}), RollKind::kazoot);
    EXPECT_LT(s.host.now() - s.host.tones().back().atSeconds, 0.1);
}

}  // namespace
}  // namespace kazoot
