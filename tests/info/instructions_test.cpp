/*
 * Tests the instructions viewer at two levels. judgeViewerKey is checked alone, as a rule from a
 * key and a top line to an action and a new top line; then showInstructions runs on a scripted
 * console and its screen is read back. The text has 53 lines and the view shows 15 of them, on
 * rows 5 to 19 and columns 15 to 67, so the top line, counted from 0, runs from 0 to 38. Most
 * screen tests end the viewer by letting the script run dry, which leaves the last view to be
 * inspected.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "hosts/scripted/scripted_host.h"
#include "info/instructions.h"
#include "support/keys.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attr;
using test::attributeAt;
using test::dumpScreen;
using test::screenText;
using test::ScriptedConsole;

const std::string kUpKey = test::extended(scan::up);
const std::string kDownKey = test::extended(scan::down);
const std::string kHomeKey = test::extended(scan::home);
const std::string kEndKey = test::extended(scan::end);
const std::string kPageUpKey = test::extended(scan::pageUp);
const std::string kPageDownKey = test::extended(scan::pageDown);

// A text line padded to the viewer's width.
std::string padded(std::string text) {
    // Resizing also cuts a longer text without a word, so an expected line must not exceed 53
    // characters.
    text.resize(53, ' ');
    return text;
}

// Run the viewer on `keys` (key strings) and stop it when they run out; the screen stays.
void runViewer(ScriptedConsole& s, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) s.host.press(test::keyOf(key));
    // With the keys used up the viewer would wait on; the idle limit turns that wait into the
    // ScriptExhausted expected below. A lower-case c among the keys would make the viewer return
    // instead, and the expectation would fail.
    s.host.setIdleLimit(1.0);
    EXPECT_THROW(showInstructions(s.console), ScriptExhausted);
}

TEST(InstructionsViewer, KeysMoveTheTopLineAsTheirLastCharacterSays) {
    struct Case {
        const char* name;
        std::string key;
        int from;
        ViewerAction action;
        int to;
    };
    // A page moves 14 lines, one less than the view, so one line stays in sight. Moves are held to
    // 0 and 38: Page Down from 28 would reach 42 and stops at 38, Page Up from 10 stops at 0. At
    // an end, Up and Down are ignored, but Home and End still ask for a redraw.
    const Case cases[] = {
        {"Down", kDownKey, 0, ViewerAction::show, 1},
        {"Down at the bottom", kDownKey, 38, ViewerAction::ignore, 38},
        {"P acts as Down", "P", 5, ViewerAction::show, 6},
        {"Up", kUpKey, 7, ViewerAction::show, 6},
        {"Up at the top", kUpKey, 0, ViewerAction::ignore, 0},
        {"H acts as Up", "H", 1, ViewerAction::show, 0},
        {"Home", kHomeKey, 20, ViewerAction::show, 0},
        {"Home at the top still shows", kHomeKey, 0, ViewerAction::show, 0},
        {"G acts as Home", "G", 9, ViewerAction::show, 0},
        {"End", kEndKey, 0, ViewerAction::show, 38},
        {"End at the bottom still shows", kEndKey, 38, ViewerAction::show, 38},
        {"O acts as End", "O", 3, ViewerAction::show, 38},
        {"Page Down", kPageDownKey, 0, ViewerAction::show, 14},
        {"Page Down again", kPageDownKey, 14, ViewerAction::show, 28},
        {"Page Down stops at 38", kPageDownKey, 28, ViewerAction::show, 38},
        {"Q acts as Page Down", "Q", 0, ViewerAction::show, 14},
        {"Page Up", kPageUpKey, 38, ViewerAction::show, 24},
        {"Page Up again", kPageUpKey, 24, ViewerAction::show, 10},
        {"Page Up stops at 0", kPageUpKey, 10, ViewerAction::show, 0},
        {"I acts as Page Up", "I", 38, ViewerAction::show, 24},
        {"c closes", "c", 12, ViewerAction::close, 12},
        {"C does not close", "C", 12, ViewerAction::ignore, 12},
        {"an extended key with the code of c does not close", std::string{'\0', 'c'}, 12, ViewerAction::ignore, 12},
        {"Return", "\r", 12, ViewerAction::ignore, 12},
        {"Escape", "\x1b", 12, ViewerAction::ignore, 12},
        {"lower-case p", "p", 12, ViewerAction::ignore, 12},
        {"Right arrow", test::extended(scan::right), 12, ViewerAction::ignore, 12},
    };
    for (const Case& c : cases) {
        const ViewerMove move = judgeViewerKey(test::keyOf(c.key), c.from);
        EXPECT_EQ(move.action, c.action) << c.name;
        // The top line is checked for ignore and close as well: neither may move it, as with c at
        // 12, which must give back 12.
        EXPECT_EQ(move.topLine, c.to) << c.name;
    }
}

TEST(InstructionsViewer, OpensOnTheFirstFifteenLinesInGreyOnBlack) {
    ScriptedConsole s;
    // The fill covers one column more than the viewer writes, column 14, so the loop below can
    // tell a stray write on the left from padding that was never printed.
    test::fillWithX(s.console, 5, 14, 19, 67);  // the window's interior
    runViewer(s, {});
    EXPECT_EQ(screenText(s.console, 5, 15, 53), padded("INSTRUCTIONS")) << dumpScreen(s.console);
    EXPECT_EQ(screenText(s.console, 6, 15, 53), padded("The game is KAZOOT!  It is played with 5 dice"));
    EXPECT_EQ(screenText(s.console, 10, 15, 53), padded("players have one opportunity to excede the top score."));
    EXPECT_EQ(screenText(s.console, 11, 15, 53), padded(""));
    EXPECT_EQ(screenText(s.console, 19, 15, 53), padded(""));  // line 15 is blank
    EXPECT_EQ(screenText(s.console, 18, 15, 53), padded("player gets a chance to roll and accumulate points."));
    for (int row = 5; row <= 19; ++row) {
        EXPECT_EQ(s.console.charAt(row, 14), 'X') << "column 14 is not the viewer's, row " << row;
        EXPECT_EQ(attributeAt(s.console, row, 15), attr(lightGrey, black));
        EXPECT_EQ(attributeAt(s.console, row, 67), attr(lightGrey, black)) << "the padding is printed too, row " << row;
    }
}

// Rows are compared in full, padding included: a line that left characters of
// the line before it in its row would show.
TEST(InstructionsViewer, ScrollingShowsTheLinesTheKeysLeadTo) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> topRows;  // the view's first rows
        std::string lastRow;               // row 19
    };
    const Case cases[] = {
        {"End shows lines 39-53",
         {kEndKey},
         {"Walk on 1 = 2000", "Walk on 5 = 1000"},
         "straight and you get 1500 points."},
        {"End then Down changes nothing",
         {kEndKey, kDownKey},
         {"Walk on 1 = 2000"},
         "straight and you get 1500 points."},
        {"one Page Down shows lines 15-29", {kPageDownKey}, {"", "To Play:"}, "How to obtain points:"},
        {"two Page Downs show lines 29-43",
         {kPageDownKey, kPageDownKey},
         {"How to obtain points:", "1 = 100"},
         "For example:"},
        {"three Page Downs stop at lines 39-53",
         {"Q", "Q", "Q"},
         {"Walk on 1 = 2000"},
         "straight and you get 1500 points."},
        {"End then Page Up shows lines 25-39",
         {"O", kPageUpKey},
         {"Player 2 then has the option of rolling those dice", "and adding to running score or picking them up and",
          " rolling all 5 dice."},
         "Walk on 1 = 2000"},
        {"capital P scrolls down one line, capital C is ignored",
         {"P", "C"},
         {"The game is KAZOOT!  It is played with 5 dice"},
         "To Play:"},
        {"Down then Up is back at the top", {kDownKey, kUpKey}, {"INSTRUCTIONS"}, ""},
    };
    for (const Case& c : cases) {
        // A fresh console for each case, so that neither a leftover view nor the idle limit
        // carries over.
        ScriptedConsole s;
        runViewer(s, c.keys);
        // Only the rows a case lists are compared at the top; row 19 is checked for each case.
        for (std::size_t k = 0; k < c.topRows.size(); ++k) {
            EXPECT_EQ(screenText(s.console, 5 + static_cast<int>(k), 15, 53), padded(c.topRows[k]))
                << c.name << dumpScreen(s.console);
        }
        EXPECT_EQ(screenText(s.console, 19, 15, 53), padded(c.lastRow)) << c.name << dumpScreen(s.console);
    }
}

TEST(InstructionsViewer, OnlyLowerCaseCClosesItLeavingTheCursorBelowTheView) {
    ScriptedConsole s;
    // C and x are ignored, Q moves the top line from 0 to 14, and c closes. No idle limit is
    // needed, as the viewer returns by itself.
    s.host.type("CxQc");
    s.host.type("P");  // for whoever reads next
    showInstructions(s.console);
    EXPECT_EQ(s.host.keysLeft(), 1u);
    EXPECT_EQ(screenText(s.console, 5, 15, 53), padded("")) << "Q paged down before c closed";
    EXPECT_EQ(s.console.cursorRow(), 20);
    EXPECT_EQ(s.console.cursorColumn(), 1);
    // The console's current colour is left at light grey on black, which is what later printing
    // starts from.
    EXPECT_EQ(s.console.foreground(), 7);
    EXPECT_EQ(s.console.background(), 0);
}

}  // namespace
}  // namespace kazoot
