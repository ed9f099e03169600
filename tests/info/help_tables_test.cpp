/*
 * Checks the points and odds help windows cell by cell on a scripted console. Both tests walk one
 * table of functions and expected text, so an entry added there is covered by both. One test fills
 * the area with X first, so that cells left alone can be told from cells written; the other checks
 * that closing takes a single key. Keys are queued before each call because the window waits for
 * one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "info/help_tables.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attr;
using test::attributeAt;
using test::dumpScreen;
using test::screenText;
using test::ScriptedConsole;

struct Table {
    const char* name;
    void (*show)(Console&);
    std::vector<std::string> lines;  // rows 5 on, exact, trailing blanks included
};

// Line widths differ and are part of what is checked: the first two odds lines have 20 characters,
// the other six 21. Trimming or evening out the blanks changes which cells the tests expect to be
// written.
const Table kTables[] = {
    {"points",
     showPointsHelp,
     {
         "1           ==> 100",
         "5           ==> 50",
         "1 1 1       ==> 1000",
         "5 5 5       ==> 500",
         "                    ",
         "2 2 2       ==> 200",
         "3 3 3       ==> 300",
         "4 4 4       ==> 400",
         "6 6 6       ==> 600",
         "                    ",
         "1 2 3 4 5   ==> 1500",
         "Walk on 1's ==> 2000",
         "Walk on 5's ==> 1000",
     }},
    {"odds",
     showOddsHelp,
     {
         "1 Dice left: 33%    ",
         "Chance for a 1 or 5 ",
         "                     ",
         "2 Dice left: 56%     ",
         "Chance for a 1 or 5  ",
         "                     ",
         "1 out of 65 chance   ",
         "for a Straight       ",
     }},
};

TEST(HelpTables, WriteTheirLinesExactlyInGreyAndLeaveTheRestOfTheWindow) {
    for (const Table& table : kTables) {
        ScriptedConsole s;
        // The 13 points lines end on row 17, the 8 odds lines on row 12.
        const int bottom = 4 + static_cast<int>(table.lines.size());
        test::fillWithX(s.console, 5, 14, bottom, 39);  // the window's interior as the turn loop leaves it
        s.host.type(" ");
        table.show(s.console);
        for (int row = 5; row <= bottom; ++row) {
            const std::string& line = table.lines[row - 5];
            const int width = static_cast<int>(line.size());
            EXPECT_EQ(screenText(s.console, row, 15, width), line)
                << table.name << " row " << row << dumpScreen(s.console);
            EXPECT_EQ(s.console.charAt(row, 14), 'X') << table.name << " row " << row;
            // The "==> 50" line has 18 characters, so it fills columns 15 to 32 and the X in
            // column 33 must survive.
            EXPECT_EQ(s.console.charAt(row, 15 + width), 'X') << table.name << " writes past its text on row " << row;
            for (int column = 15; column < 15 + width; ++column) {
                EXPECT_EQ(attributeAt(s.console, row, column), attr(lightGrey, black)) << table.name << " row " << row;
            }
            EXPECT_EQ(attributeAt(s.console, row, 15 + width), attr(white, black)) << table.name << " row " << row;
        }
        EXPECT_EQ(s.console.cursorRow(), bottom + 1) << table.name;
        EXPECT_EQ(s.console.cursorColumn(), 1) << table.name;
    }
}

TEST(HelpTables, AnyOneKeyClosesThemAndOnlyThatKeyIsTaken) {
    const std::vector<HostKey> keys = {
        {false, 13}, {false, 27}, {false, 32}, {true, 72}, {true, 80}, {false, 'q'},
    };
    for (const Table& table : kTables) {
        for (const HostKey& key : keys) {
            ScriptedConsole s;
            s.host.press(key);  // struck before the window opened
            // Must still be waiting afterwards: one key left shows that a single key was taken,
            // and reading back the i shows it was the earlier one.
            s.host.press(HostKey{false, 'i'});
            table.show(s.console);
            EXPECT_EQ(s.host.keysLeft(), 1u) << table.name << " key " << int(key.code);
            EXPECT_EQ(s.console.readKey(), ordinaryKey('i')) << table.name << " key " << int(key.code);
        }
    }
}

}  // namespace
}  // namespace kazoot
