/*
 * Plays player entry from scripted keys and checks the state and the screen it leaves. The flow
 * asks for a count, takes one name per player, then asks in a window whether the names are
 * correct; yes leads on to the target score and no back to the count. Since the flow goes on
 * waiting for keys, a run ends with ScriptExhausted at whichever prompt comes next, and the checks
 * follow. Tests of what showed along the way read the recorded frames instead of the final screen.
 */
#include <gtest/gtest.h>

#include <optional>

#include "console/pc_colors.h"
#include "flow/main_menu.h"
#include "flow/player_entry.h"
#include "support/keys.h"
#include "support/plain_pictures.h"
#include "support/recording_host.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using namespace test;

// A cell of the entry picture that the game has not written over, or that a fresh picture has
// restored.
constexpr Cell kPicture = '.' | PlainPictures::kAttribute << 8;

struct PlayerEntry : ::testing::Test {
    PlayerEntry() {
        s.console.setImageFolder(pictures.folder());
        s.host.setIdleLimit(2.0);
    }
    // Run player entry on the keys until it waits for more.
    void runUntilStuck(const Keys& keys) {
        // All keys are queued before the flow starts, so a key that one prompt ignores is gone and
        // does not reach the next.
        pressAll(s.host, keys);
        EXPECT_THROW(enterPlayers(s.console, state), ScriptExhausted) << dumpScreen(s.console);
    }
    // A text on the screen, as a string.
    std::string at(int row, int column, std::size_t length) {
        return screenText(s.console, row, column, static_cast<int>(length));
    }

    // Each picture has its own fill character, so a single unwritten cell such as row 1, column 1
    // tells which screen is up.
    PlainPictures pictures{{"input2.dat", '.'}, {"howhigh.dat", ':'}, {"menu.dat", 'm'}};
    RecordingConsole s;
    GameState state;
};

TEST_F(PlayerEntry, CountOfOneToTenIsTakenAndAnythingElseRefusedWithTheMessage) {
    struct Case {
        const char* typed;
        int count;  // 0: refused
    };
    // The number read must lie from 1 to 10, whatever follows it: "5a" reads 5 and is taken, "a7"
    // reads 0 and is refused, and ".5" is refused for being below 1.
    const Case cases[] = {{"10", 10}, {"1", 1},  {" 5", 5}, {"5a", 5}, {"1.", 1}, {"11", 0},
                          {"0", 0},   {"-1", 0}, {"ab", 0}, {"", 0},   {".5", 0}, {"a7", 0}};
    for (const Case& c : cases) {
        ScriptedConsole t;
        // Each case gets its own console and state, so a count or message from the case before
        // cannot pass for this one's.
        t.host.setIdleLimit(1.0);
        t.console.setImageFolder(pictures.folder());
        GameState fresh;
        pressAll(t.host, typed(c.typed) + kReturn);
        EXPECT_THROW(enterPlayers(t.console, fresh), ScriptExhausted) << c.typed;
        EXPECT_EQ(screenText(t.console, 10, 29, 22), "Number of players ==> ") << c.typed;
        if (c.count == 0) {
            EXPECT_EQ(fresh.playerCount(), 0) << c.typed;
            EXPECT_EQ(screenText(t.console, 13, 29, 24), "Must be between 1 and 10") << c.typed;
            EXPECT_EQ(screenText(t.console, 14, 29, 18), "Press any key. . .") << c.typed;
            EXPECT_EQ(attributeAt(t.console, 13, 29), attr(lightGrey, blue)) << c.typed;
            // Column 46 is the last of the message's 18 characters from column 29.
            EXPECT_EQ(attributeAt(t.console, 14, 46), attr(lightGrey, blue)) << c.typed;
            EXPECT_EQ(t.host.bells().size(), 1u) << c.typed;
        } else {
            EXPECT_EQ(fresh.playerCount(), c.count) << c.typed;
            // The number is padded to two places, so the prompt is 15 wide and the name field
            // begins at column 42.
            EXPECT_EQ(screenText(t.console, 14, 27, 15), "Player  1  ==> ") << c.typed << dumpScreen(t.console);
            EXPECT_EQ(t.console.cell(13, 29), kPicture) << c.typed;
        }
    }
}

TEST_F(PlayerEntry, AfterTheMessageAKeyBringsBackAnEmptyPrompt) {
    // The "x" only dismisses the message; had it reached the prompt, the count would read "x2",
    // which is 0, and be refused again.
    runUntilStuck(typed("ab\r") + typed("x") + typed("2\r"));
    EXPECT_EQ(state.playerCount(), 2);
    EXPECT_EQ(s.console.cell(13, 29), kPicture) << "the message is gone";
    EXPECT_EQ(at(10, 51, 3), "2 .");
    // The message's grey is not carried on into the prompt or the names.
    EXPECT_EQ(attributeAt(s.console, 10, 29), attr(white, blue));
    EXPECT_EQ(attributeAt(s.console, 14, 27), attr(white, blue));
    EXPECT_EQ(s.host.keysLeft(), 0u);
}

TEST_F(PlayerEntry, TenPlayersFillRowsFourteenToTwentyThreeAndAreConfirmedInTheWindow) {
    Keys keys = typed("10\r");
    for (int i = 1; i <= 10; ++i) keys = keys + typed("P" + std::to_string(i) + "\r");
    // None of these four keys answers the question, so the window is still open when the script
    // ends.
    runUntilStuck(keys + kReturn + kEscape + typed("qz"));

    ASSERT_EQ(state.playerCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(state.playerNames[i], "P" + std::to_string(i + 1));
    // The rows as they stood before the window opened over them (the last
    // frame with the window's centre still showing the picture's colours):
    // the tenth field is one column further right.
    const CellGrid* before = nullptr;
    // Row 18, column 40 lies inside the window. The loop stops at the first frame where it is
    // white on black, leaving `before` at the frame just ahead of it.
    for (const auto& frame : s.host.frames) {
        if (frame.cells[(18 - 1) * kColumns + 40 - 1] >> 8 == attr(white, black)) break;
        before = &frame.cells;
    }
    ASSERT_NE(before, nullptr);
    const auto shown = [&](int row, int column) {
        return static_cast<char>((*before)[(row - 1) * kColumns + column - 1] & 0xFF);
    };
    // Player n has row 13 + n, so these are the ninth and tenth names.
    EXPECT_EQ(shown(22, 42), 'P');
    EXPECT_EQ(shown(23, 42), ' ');
    EXPECT_EQ(shown(23, 43), 'P');

    // Only the first player's row stays visible beside the window and its shadow.
    EXPECT_EQ(at(14, 27, 25), "Player  1  ==> P1        ");
    for (int row = 15; row <= 23; ++row) {
        for (int column = 12; column <= 63; ++column) {
            // The window covers rows 15 to 22 and columns 15 to 62. Its shadow falls to the left
            // and below, starting one row down: (15,13) is still picture, (16,13) is shadow, and
            // on row 23 the shadow stops at column 61.
            const bool window = row <= 22 && column >= 15 && column <= 62;
            const bool shadow =
                (row >= 16 && (column == 13 || column == 14)) || (row == 23 && column >= 13 && column <= 61);
            const int expected = window   ? attr(white, black)
                                 : shadow ? attr(lightGrey, black)
                                          : PlainPictures::kAttribute;
            // Stops at the first wrong cell, since each failure prints the whole screen.
            ASSERT_EQ(attributeAt(s.console, row, column), expected) << row << "," << column << dumpScreen(s.console);
        }
    }
    EXPECT_EQ(s.console.cell(15, 15), 0xC9 | attr(white, black) << 8);
    EXPECT_EQ(at(18, 26, 27), "Are the names correct (Y/N)");
    EXPECT_EQ(at(20, 35, 4), "    ") << "Return, Escape and other letters do not answer";
    EXPECT_EQ(s.host.keysLeft(), 0u);
    // One bell in the whole run, so the four refused keys are not each answered with a beep.
    EXPECT_EQ(s.host.bells().size(), 1u);
}

TEST_F(PlayerEntry, EachAnswerShowsForItsPauseAndEscapeCutsItShort) {
    struct Case {
        const char* answer;
        bool escape;
        const char* shown;
        double seconds;
        bool confirmed;
    };
    const Case cases[] = {{"y", false, "Yes!", 0.5, true},
                          {"Y", true, "Yes!", 0.0, true},
                          {"n", false, "No!", 1.0, false},
                          {"N", true, "No!", 0.0, false}};
    for (const Case& c : cases) {
        RecordingConsole t;
        t.host.setIdleLimit(1.0);
        t.console.setImageFolder(pictures.folder());
        GameState fresh;
        Keys keys = typed("3\rAnn\rBob\rCy\r") + typed(c.answer);
        if (c.escape) keys = keys + kEscape;
        pressAll(t.host, keys);
        EXPECT_THROW(enterPlayers(t.console, fresh), ScriptExhausted) << c.answer;

        // When the answer first showed, and when the next screen replaced it.
        const std::string shown(c.shown);
        // Index 19 * 80 + 34 is row 20, column 35, counted from zero. Only the characters are
        // compared, not their colours.
        const auto showsAnswer = [&](const CellGrid& cells) {
            for (std::size_t i = 0; i < shown.size(); ++i) {
                if ((cells[19 * 80 + 34 + i] & 0xFF) != static_cast<unsigned char>(shown[i])) return false;
            }
            return true;
        };
        // The first frame with the answer sets `from`, and the first later one without it sets
        // `until`. If no such frame follows, the host's clock at the end of the run is used.
        std::optional<double> from, until;
        for (const auto& frame : t.host.frames) {
            if (!from && showsAnswer(frame.cells)) from = frame.atSeconds;
            if (from && !until && !showsAnswer(frame.cells)) until = frame.atSeconds;
        }
        // With Escape already waiting the answer is gone before a frame shows it.
        const double lasted = from ? until.value_or(t.host.now()) - *from : 0.0;
        EXPECT_NEAR(lasted, c.seconds, 0.02) << c.answer;

        if (c.confirmed) {
            EXPECT_EQ(t.console.cell(1, 1) & 0xFF, ':') << c.answer << ": on to the target score";
            EXPECT_EQ(fresh.playerNames[1], "Bob");
        } else {
            // Back to an empty count prompt; the names typed are gone.
            EXPECT_EQ(screenText(t.console, 10, 29, 24), "Number of players ==> ..") << c.answer;
            // Row 14 held the first player's prompt, so the picture has been put up again.
            EXPECT_EQ(t.console.cell(14, 27), kPicture) << c.answer;
            EXPECT_TRUE(fresh.playerNames.empty()) << c.answer;
        }
    }
}

TEST_F(PlayerEntry, ClearsTheLastGamesPlayersAndNothingElse) {
    state.playerNames.assign(5, "old");
    state.playerTotals = {100, 200, 300, 400, 500};
    state.table.runningTotal = 350;
    state.table.diceToRoll = 3;
    state.targetScore = 4000;
    // Five old players must shrink to two, and the run stops inside the second name, which is why
    // that one is still empty.
    runUntilStuck(typed("2\rAnn\r"));
    EXPECT_EQ(state.playerNames, (std::vector<std::string>{"Ann", ""}));
    EXPECT_EQ(state.playerTotals, (std::vector<std::int32_t>{0, 0}));
    // The running total goes back to zero along with the players, while the dice to roll and the
    // target score stay.
    EXPECT_EQ(state.table.runningTotal, 0);
    EXPECT_EQ(state.table.diceToRoll, 3);
    EXPECT_EQ(state.targetScore, 4000);
}

TEST_F(PlayerEntry, EmptyNameIsAcceptedAndItsFieldCleared) {
    runUntilStuck(typed("2\r\r"));
    EXPECT_EQ(state.playerNames[0], "");
    // Ten blanks from column 42 show the name field's width; the dot at column 52 is untouched
    // picture.
    EXPECT_EQ(at(14, 42, 11), "          .");
    EXPECT_EQ(at(15, 27, 15), "Player  2  ==> ");
}

TEST_F(PlayerEntry, MenuChoiceOneStartsIt) {
    pressAll(s.host, typed("1"));
    // The menu calls player entry directly, so the exception from its count prompt comes out
    // through mainMenu.
    EXPECT_THROW(mainMenu(s.console, state), ScriptExhausted);
    EXPECT_EQ(at(10, 29, 22), "Number of players ==> ");
}

}  // namespace
}  // namespace kazoot
