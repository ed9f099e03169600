/*
 * Checks saving a rectangle of screen cells to a buffer, putting it back, and writing text
 * straight into cells. Before each region test the screen is filled with cells that differ from
 * one another, and the buffer with a marker word. A cell copied from the wrong place, or a word
 * written past the end, therefore shows up. The text tests compare the whole grid, then print one
 * more character to prove that cursor and colours were left alone.
 */
#include <gtest/gtest.h>

#include "console/pc_colors.h"
#include "console/region.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::screenText;
using test::ScriptedConsole;

constexpr Cell kUntouched = 0xBEEF;  // a buffer word no save should reach

// A cell value unique to its place, blink bit set on every third cell.
Cell cellFor(int row, int column) {
    const int k = (row - 1) * kColumns + column - 1;
    // The remainders by 223 and 127 together repeat only after 28321 places, so the 2000 cells all
    // differ. The shift binds tighter than |, which puts the attribute in the high byte. Place 80
    // gives code 113 and attribute 80, the cell 0x5071.
    return static_cast<Cell>((k % 223 + 33) | ((k % 3 == 0 ? 0x80 : 0) | (k % 127)) << 8);
}

// Fill the grid with cells unique to their place.
void fillDistinct(Console& console) {
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) console.setCell(row, column, cellFor(row, column));
    }
}

struct RegionTest : ::testing::Test {
    RegionTest() {
        fillDistinct(s.console);
        buffer.fill(kUntouched);
    }
    ScriptedConsole s;
    SaveBuffer buffer{};
};

// The full screen takes words 0 to 1999, and word 2000 must keep the marker. For smaller
// rectangles the rows follow one another directly: in the 3 by 3 case word 3 is already the first
// cell of the second row.
TEST_F(RegionTest, SaveFillsTheBufferRowByRowWithoutGaps) {
    saveRegion(s.console, 1, 1, 25, 80, buffer);
    for (int k = 0; k < kCellCount; ++k) ASSERT_EQ(buffer[k], s.console.cellAt(k)) << "word " << k;
    EXPECT_EQ(buffer[80], s.console.cell(2, 1));
    EXPECT_EQ(buffer[2000], kUntouched);

    buffer.fill(kUntouched);
    saveRegion(s.console, 7, 9, 7, 9, buffer);
    EXPECT_EQ(buffer[0], cellFor(7, 9));
    EXPECT_EQ(buffer[1], kUntouched) << "one cell saves one word";

    saveRegion(s.console, 3, 10, 5, 12, buffer);
    const Cell expected[] = {cellFor(3, 10), cellFor(3, 11), cellFor(3, 12), cellFor(4, 10), cellFor(4, 11),
                             cellFor(4, 12), cellFor(5, 10), cellFor(5, 11), cellFor(5, 12)};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(buffer[k], expected[k]) << "word " << k;
}

TEST_F(RegionTest, RestoreBringsBackEveryCellBlinkIncludedAndTouchesNothingElse) {
    saveRegion(s.console, 14, 12, 23, 68, buffer);
    // Gives cleared cells the known value 0x0F20, white on black with a blank, which the loop
    // expects everywhere outside the rectangle.
    s.console.setColor(white, black);
    s.console.clearScreen();
    restoreRegion(s.console, 14, 12, 23, 68, buffer);
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const bool inside = row >= 14 && row <= 23 && column >= 12 && column <= 68;
            ASSERT_EQ(s.console.cell(row, column), inside ? cellFor(row, column) : Cell{0x0F20})
                << "row " << row << ", column " << column;
        }
    }
}

// The buffer holds no position, only cells in row order, so a rectangle of the same size can be
// restored anywhere. Here it moves 18 rows down and 67 columns right.
TEST_F(RegionTest, RestoreElsewhereReproducesTheRectangleThere) {
    saveRegion(s.console, 2, 3, 4, 7, buffer);
    restoreRegion(s.console, 20, 70, 22, 74, buffer);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c) EXPECT_EQ(s.console.cell(20 + r, 70 + c), cellFor(2 + r, 3 + c)) << r << "," << c;
    }
    // The neighbours just right of and just below the target catch a copy that is one column or
    // row too large.
    EXPECT_EQ(s.console.cell(20, 75), cellFor(20, 75));
    EXPECT_EQ(s.console.cell(23, 70), cellFor(23, 70));
}

TEST_F(RegionTest, RectanglesOffTheScreenOrInvertedAreRefused) {
    // The first four cross one edge each: row 0, column 0, row 26 and column 81. The last two have
    // their bottom above their top, or their right side left of their left.
    const int rectangles[][4] = {{0, 1, 5, 5},   {1, 0, 5, 5}, {20, 1, 26, 5},
                                 {1, 75, 3, 81}, {5, 1, 4, 5}, {1, 5, 3, 4}};
    SaveBuffer full{};
    full.fill(0x4141);
    for (const auto& r : rectangles) {
        saveRegion(s.console, r[0], r[1], r[2], r[3], buffer);
        EXPECT_EQ(buffer[0], kUntouched) << r[0] << "," << r[1] << "," << r[2] << "," << r[3];
        // Restores from a buffer filled with 0x4141, so a single cell written by a refused call
        // would differ in the check below.
        restoreRegion(s.console, r[0], r[1], r[2], r[3], full);
    }
    for (int k = 0; k < kCellCount; ++k) ASSERT_EQ(s.console.cellAt(k), cellFor(k / 80 + 1, k % 80 + 1)) << k;
}

TEST(PutText, WritesCodesAsGlyphsWithOneAttributeLeavingCursorAndColours) {
    struct Case {
        const char* name;
        std::string text;
        int row, column;
        int firstCell;  // grid word of the first character
    };
    // The second case starts at word 3 * 80 + 74 = 314: six characters fill columns 75 to 80 of
    // row 4 and four continue on row 5.
    const Case cases[] = {
        {"plain", "Hello", 3, 5, 2 * 80 + 4},
        {"past column 80 into the next row", "0123456789", 4, 75, 3 * 80 + 74},
        {"control codes are glyphs",
         std::string("a\x07\x0d\x0c\x1d"
                     "b"),
         10, 1, 9 * 80},
        {"ending in the last cell", "xyz", 25, 78, 1997},
    };
    for (const Case& c : cases) {
        ScriptedConsole s;
        s.console.setColor(yellow, red);
        s.console.setCursor(7, 7);
        s.console.clearScreen();
        // Set again because clearScreen moves the cursor to row 1, column 1.
        s.console.setCursor(7, 7);
        putText(s.console, c.text, c.row, c.column, 0x9F);
        for (int k = 0; k < kCellCount; ++k) {
            const int i = k - c.firstCell;
            const Cell expected = (i >= 0 && i < static_cast<int>(c.text.size()))
                                      ? static_cast<Cell>(static_cast<std::uint8_t>(c.text[i]) | 0x9F00)
                                      : Cell{0x4E20};
            ASSERT_EQ(s.console.cellAt(k), expected) << c.name << ", word " << k;
        }
        // The text with code 7 must draw that code's glyph and not ring the bell, as a control
        // character would.
        EXPECT_TRUE(s.host.bells().empty()) << c.name;
        s.console.printText("!", Ending::stay);
        EXPECT_EQ(s.console.cell(7, 7), 0x4E21) << c.name << ": next print where the cursor was, in its colours";
    }
}

// From column 78 of row 25 only words 1997 to 1999 remain, so "def" is dropped. The first cell is
// checked to show that the text does not continue at the top.
TEST(PutText, EmptyTextAndTextPastTheLastCellChangeNothingOutsideTheScreen) {
    ScriptedConsole s;
    const CellGrid before = s.console.cells();
    putText(s.console, "", 12, 40, 0x1F);
    EXPECT_EQ(s.console.cells(), before);
    putText(s.console, "abcdef", 25, 78, 0x1F);
    EXPECT_EQ(screenText(s.console, 25, 78, 3), "abc");
    EXPECT_EQ(s.console.cellAt(0), before[0]);
}

}  // namespace
}  // namespace kazoot
