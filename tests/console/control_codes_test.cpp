/*
 * Prints control codes and ordinary bytes on a scripted console, then reads the cursor and the
 * screen cells to see what each did. A table of cursor moves drives one parameterised test;
 * separate tests cover a full line, clearing, the bell and low codes that print. The last test
 * holds all 256 byte values against actsWhenPrinted, so that function and printText must change
 * together.
 */
#include <gtest/gtest.h>

#include "console/control_codes.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::screenText;
using test::ScriptedConsole;

// A control code printed from a starting position, and where it leaves the cursor.
struct ControlCase {
    const char* name;
    std::uint8_t code;
    int fromRow;
    int fromColumn;
    int expectRow;
    int expectColumn;
};

class ControlCodes : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlCodes, MoveTheCursorAndStoreNothing) {
    const ControlCase cc = GetParam();
    ScriptedConsole s;
    s.console.clearScreen();
    s.console.setCursor(cc.fromRow, cc.fromColumn);
    s.console.printText(std::string(1, static_cast<char>(cc.code)), Ending::stay);
    EXPECT_EQ(s.console.cursorRow(), cc.expectRow) << cc.name;
    EXPECT_EQ(s.console.rawCursorColumn(), cc.expectColumn) << cc.name;
    // Tab is held to its cursor position alone; the other codes must also leave the cleared screen
    // blank.
    if (cc.code != 9) {
        for (int row = 1; row <= kRows; ++row) {
            ASSERT_EQ(screenText(s.console, row, 1, 80), std::string(80, ' ')) << cc.name << " stored a glyph";
        }
    }
}

// Tab stops lie eight columns apart, so columns 9 and 12 both go on to 17. Left and right wrap
// within rows 1 to 24: (23,80) goes to (24,1) and back, while (1,1) and (24,80) hold. Row 25
// stands apart: no move here enters or leaves it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlCodes,
    ::testing::Values(ControlCase{"tab from 1", 9, 3, 1, 3, 9}, ControlCase{"tab from 9", 9, 3, 9, 3, 17},
                      ControlCase{"tab from 12", 9, 3, 12, 3, 17}, ControlCase{"line feed", 10, 3, 40, 4, 1},
                      ControlCase{"return", 13, 3, 40, 4, 1}, ControlCase{"home", 11, 9, 40, 1, 1},
                      ControlCase{"right", 28, 3, 40, 3, 41}, ControlCase{"right at 80", 28, 3, 80, 4, 1},
                      ControlCase{"right at 80 on 24", 28, 24, 80, 24, 80}, ControlCase{"left", 29, 3, 40, 3, 39},
                      ControlCase{"left at 1", 29, 3, 1, 2, 80}, ControlCase{"left at 1 on 1", 29, 1, 1, 1, 1},
                      ControlCase{"left at 1 on 25", 29, 25, 1, 25, 1}, ControlCase{"up", 30, 3, 40, 2, 40},
                      ControlCase{"up on 1", 30, 1, 40, 1, 40}, ControlCase{"up on 25", 30, 25, 40, 25, 40},
                      ControlCase{"down", 31, 3, 40, 4, 40}, ControlCase{"down on 24", 31, 24, 40, 24, 40},
                      ControlCase{"down on 23", 31, 23, 40, 24, 40}, ControlCase{"down on 25", 31, 25, 40, 25, 40},
                      ControlCase{"right at 80 on 23", 28, 23, 80, 24, 1},
                      ControlCase{"right at 80 on 25", 28, 25, 80, 25, 80},
                      ControlCase{"left at 1 on 24", 29, 24, 1, 23, 80}, ControlCase{"up on 24", 30, 24, 40, 23, 40}));

// Eighty glyphs fill row 5 and leave the cursor pending past column 80. Left then lands on 80, not
// 79, so the y replaces the last x.
TEST(ControlCode, LeftFromTheLineFullStateGoesToColumn80) {
    ScriptedConsole s;
    s.console.setCursor(5, 1);
    s.console.printText(std::string(80, 'x') + "\x1D" + "y", Ending::stay);
    EXPECT_EQ(screenText(s.console, 5, 80, 1), "y");
}

TEST(ControlCode, FormFeedClearsRowsOneTo24Only) {
    ScriptedConsole s;
    s.console.setCursor(25, 1);
    s.console.printText("keep", Ending::stay);
    for (int row : {1, 10, 24}) {
        s.console.setCursor(row, 1);
        s.console.printText("gone", Ending::stay);
    }
    // The cursor stands at row 24, column 5 by now, so finding it at (1,1) shows that form feed
    // also homes it.
    s.console.printText("\x0C", Ending::stay);
    for (int row : {1, 10, 24}) EXPECT_EQ(screenText(s.console, row, 1, 4), "    ") << "row " << row;
    EXPECT_EQ(screenText(s.console, 25, 1, 4), "keep");
    EXPECT_EQ(s.console.cursorRow(), 1);
    EXPECT_EQ(s.console.rawCursorColumn(), 1);
}

TEST(ControlCode, BellCodeBeepsAndStoresNothing) {
    ScriptedConsole s;
    s.console.clearScreen();
    s.console.setCursor(2, 2);
    s.console.printText("\x07", Ending::stay);
    EXPECT_EQ(s.host.bells().size(), 1u);
    EXPECT_EQ(s.console.rawCursorColumn(), 2);
}

TEST(ControlCode, LowCodesThatAreNotControlsPrintAsGlyphs) {
    ScriptedConsole s;
    s.console.setCursor(1, 1);
    // Backspace (8) and escape (27) are among these: each takes a cell, and neither erases nor
    // starts a sequence.
    const std::string glyphs = {'\x01', '\x08', '\x10', '\x11', '\x1B', '\x7F'};
    s.console.printText(glyphs, Ending::stay);
    EXPECT_EQ(screenText(s.console, 1, 1, 6), glyphs);
}

// The one table that says which codes act is the one printing follows: every
// code it calls a glyph takes its cell, every other code leaves the cell empty
// (the editor and the saved game's names refuse exactly these).
TEST(ControlCode, WhatActsWhenPrintedIsWhatPrintingDoes) {
    for (int code = 0; code < 256; ++code) {
        ScriptedConsole s;
        s.console.clearScreen();
        s.console.setCursor(5, 40);
        s.console.printText(std::string(1, static_cast<char>(code)), Ending::stay);
        // Both checks are needed. From column 40, tab and right also end on 41, so only the cell
        // tells them from a glyph; a space matches the blank cell anyway, so only the cursor shows
        // it was printed.
        const bool stored = screenText(s.console, 5, 40, 1) == std::string(1, static_cast<char>(code)) &&
                            s.console.rawCursorColumn() == 41;
        EXPECT_EQ(stored, !actsWhenPrinted(static_cast<std::uint8_t>(code))) << "code " << code;
    }
}

}  // namespace
}  // namespace kazoot
