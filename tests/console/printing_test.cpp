/*
 * Checks where printed text, numbers, tabs and line endings leave the cursor, and which characters
 * and attributes end up in an 80 by 25 grid. Tests place the cursor, print with an ending (stay,
 * lineEnd or nextZone), then read back cells, the row and the raw column. The raw column may be
 * 81, the line-full state in which a row has been filled but the move to the next row is still
 * pending. Much of the file guards that state, the text that moves whole to a new row, and the
 * scrolling that spares row 25.
 */
#include <gtest/gtest.h>

#include "console/pc_colors.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attr;
using test::attributeAt;
using test::screenText;
using test::ScriptedConsole;

// Each test gets a fresh fixture. Clearing leaves the cursor at row 1, column 1, so tests that
// place no cursor count from there.
class Printing : public ::testing::Test {
protected:
    ScriptedConsole s;
    // A reference into s, so s must stay declared before it: members are initialised in
    // declaration order.
    Console& c = s.console;
    void SetUp() override { c.clearScreen(); }
};

// The line end must use up the pending move rather than add to it. If the 80th character already
// changed rows, the cursor would finish on row 3 and full-width lines would be followed by blank
// ones.
TEST_F(Printing, EightyCharactersThenLineEndAdvanceOneRow) {
    c.printText(std::string(80, 'x'), Ending::stay);
    EXPECT_EQ(c.rawCursorColumn(), 81) << "the 80th character leaves the line-full state";
    EXPECT_EQ(c.cursorColumn(), 1) << "the line-full state reads as column 1";
    c.printText("", Ending::lineEnd);
    EXPECT_EQ(c.cursorRow(), 2);
    EXPECT_EQ(c.rawCursorColumn(), 1);
}

// The pending move happens when the next character arrives: y lands at row 2, column 1, and the
// raw column becomes 2.
TEST_F(Printing, LineFullStateMovesOnBeforeTheNextGlyph) {
    c.printText(std::string(80, 'x'), Ending::stay);
    c.printText("y", Ending::stay);
    EXPECT_EQ(screenText(c, 2, 1, 1), "y");
    EXPECT_EQ(c.cursorRow(), 2);
    EXPECT_EQ(c.rawCursorColumn(), 2);
}

// One line end on row 24 shifts rows 2 to 24 up by one: "second" goes from row 2 to 1, "last" from
// 24 to 23, and "top" is lost.
TEST_F(Printing, LineEndOnRow24ScrollsRowsOneTo24AndKeepsRow25) {
    c.setCursor(1, 1);
    c.printText("top", Ending::stay);
    c.setCursor(2, 1);
    c.printText("second", Ending::stay);
    c.setCursor(25, 1);
    c.printText("bottom", Ending::stay);
    // Changed only after the earlier rows are printed, so the blank row's attribute shows that
    // scrolling uses the colours current at that moment.
    c.setColor(yellow, red);
    c.setCursor(24, 5);
    c.printText("last", Ending::lineEnd);

    EXPECT_EQ(screenText(c, 1, 1, 6), "second") << test::dumpScreen(c);
    EXPECT_EQ(screenText(c, 23, 5, 4), "last");
    EXPECT_EQ(screenText(c, 24, 1, 80), std::string(80, ' '));
    EXPECT_EQ(attributeAt(c, 24, 1), attr(yellow, red)) << "the blank row takes the current attribute";
    EXPECT_EQ(screenText(c, 25, 1, 6), "bottom");
    EXPECT_EQ(c.cursorRow(), 24);
    EXPECT_EQ(c.rawCursorColumn(), 1);
}

// Row 25 lies outside the scrolling area, so there is no row below to move to. The cursor goes up
// to 24 and rows 1 to 24 still scroll.
TEST_F(Printing, LineEndOnRow25GoesToRow24AndScrolls) {
    c.setCursor(2, 1);
    c.printText("second", Ending::stay);
    c.setCursor(25, 1);
    c.printText("x", Ending::lineEnd);
    EXPECT_EQ(c.cursorRow(), 24);
    EXPECT_EQ(screenText(c, 1, 1, 6), "second");
    EXPECT_EQ(screenText(c, 25, 1, 1), "x") << "row 25 never moves";
}

// The z in the very last cell proves that clearing reaches row 25, which scrolling leaves alone.
TEST_F(Printing, ClearScreenBlanksAllRowsInTheCurrentAttribute) {
    c.setCursor(25, 80);
    c.printText("z", Ending::stay);
    c.setColor(white, blue);
    c.clearScreen();
    for (int row : {1, 13, 25}) {
        EXPECT_EQ(screenText(c, row, 1, 80), std::string(80, ' ')) << "row " << row;
        EXPECT_EQ(attributeAt(c, row, 80), attr(white, blue)) << "row " << row;
    }
    EXPECT_EQ(c.cursorRow(), 1);
    EXPECT_EQ(c.cursorColumn(), 1);
}

// Where a text starts, given the column the cursor stood in.
struct FitCase {
    int column;
    int length;
    int expectRow;
    int expectColumn;
};

class TextFitting : public Printing, public ::testing::WithParamInterface<FitCase> {};

// Text fits when column + length - 1 is at most 80. From column 70, 20 characters would end at 89,
// so they start on row 6; from 61 they end at exactly 80 and stay.
TEST_P(TextFitting, TextThatDoesNotFitMovesToANewLineFirst) {
    const FitCase fit = GetParam();
    c.setCursor(5, fit.column);
    c.printText(std::string(static_cast<std::size_t>(fit.length), 'a'), Ending::stay);
    EXPECT_EQ(screenText(c, fit.expectRow, fit.expectColumn, fit.length), std::string(fit.length, 'a'))
        << "text of " << fit.length << " from column " << fit.column << test::dumpScreen(c);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFitting,
                         ::testing::Values(FitCase{70, 20, 6, 1},   // does not fit: next row first
                                           FitCase{61, 20, 5, 61},  // exactly fits up to column 80
                                           FitCase{1, 80, 5, 1},    // a full row from column 1
                                           FitCase{2, 80, 6, 1}));  // one too long from column 2

// Moving to a new row cannot help text longer than a row, so it is split: 80 characters fill row
// 3, the other five take row 4, and the raw column ends at 6.
TEST_F(Printing, LongTextFromColumnOneWraps) {
    c.setCursor(3, 1);
    c.printText(std::string(85, 'w'), Ending::stay);
    EXPECT_EQ(screenText(c, 4, 1, 5), "wwwww");
    EXPECT_EQ(c.cursorRow(), 4);
    EXPECT_EQ(c.rawCursorColumn(), 6);
}

// Where the ending next zone leaves the cursor.
struct ZoneCase {
    int startColumn;
    int expectRow;
    int expectColumn;
};

class NextZone : public Printing, public ::testing::WithParamInterface<ZoneCase> {};

// Zones start every 14 columns: 1, 15, 29, 43 and 57. The cursor goes to the first start strictly
// to its right, so 22 gives 29 and 29 gives 43. From 57 on there is no further start, and the
// ending acts as a line end.
TEST_P(NextZone, EmptyTextWithNextZoneEndingReachesTheNextZoneStart) {
    const ZoneCase zone = GetParam();
    c.setCursor(5, zone.startColumn);
    c.printText("", Ending::nextZone);
    EXPECT_EQ(c.cursorRow(), zone.expectRow) << "from column " << zone.startColumn;
    EXPECT_EQ(c.rawCursorColumn(), zone.expectColumn) << "from column " << zone.startColumn;
}

INSTANTIATE_TEST_SUITE_P(Cases, NextZone,
                         ::testing::Values(ZoneCase{22, 5, 29}, ZoneCase{29, 5, 43},  // a zone start moves a whole zone
                                           ZoneCase{1, 5, 15}, ZoneCase{56, 5, 57},
                                           ZoneCase{57, 6, 1},  // from 57 on: a line end
                                           ZoneCase{80, 6, 1}));

// The first call stops on a zone start, 29. The second must still advance, or repeated zone
// endings would stick there.
TEST_F(Printing, TwoNextZonesFromColumn22ReachColumn43) {
    c.setCursor(5, 22);
    c.printText("", Ending::nextZone);
    c.printText("", Ending::nextZone);
    EXPECT_EQ(c.rawCursorColumn(), 43);
}

// Raw column 81 lies past the last zone start, so this is a line end. It must move down one row
// only, to 6, although a move was already pending.
TEST_F(Printing, NextZoneFromTheLineFullStateEndsTheLine) {
    c.setCursor(5, 1);
    c.printText(std::string(80, 'x'), Ending::nextZone);
    EXPECT_EQ(c.cursorRow(), 6);
    EXPECT_EQ(c.rawCursorColumn(), 1);
}

// Numbers: sign character, digits, one trailing blank.
struct NumberCase {
    double value;
    const char* text;
};

class NumberFormat : public Printing, public ::testing::WithParamInterface<NumberCase> {};

// The expected text includes the sign place and the trailing blank, so its length is also the
// cursor's advance: " 1500 " takes six cells, from column 10 to 16.
TEST_P(NumberFormat, PrintsSignDigitsAndATrailingBlank) {
    const NumberCase number = GetParam();
    c.setCursor(3, 10);
    c.printNumber(number.value, Ending::stay);
    const std::string expected = number.text;
    EXPECT_EQ(screenText(c, 3, 10, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(c.rawCursorColumn(), 10 + static_cast<int>(expected.size()));
}

// Zero and positive values hold a blank in the sign place, so digits line up with those of
// negative numbers.
INSTANTIATE_TEST_SUITE_P(Cases, NumberFormat,
                         ::testing::Values(NumberCase{0, " 0 "}, NumberCase{1500, " 1500 "}, NumberCase{-50, "-50 "},
                                           NumberCase{9999999, " 9999999 "}));

// The trailing blank counts towards the fit. From 75 the six characters end at column 80; from 76
// they would end at 81, so the number moves whole instead of losing its blank to the next row.
TEST_F(Printing, NumberThatDoesNotFitMovesWithItsTrailingBlank) {
    c.setCursor(5, 75);
    c.printNumber(1500, Ending::stay);  // six characters in the last six cells: fits
    EXPECT_EQ(screenText(c, 5, 75, 6), " 1500 ");
    c.setCursor(5, 76);
    c.printNumber(1500, Ending::stay);  // five cells left: the whole number moves
    EXPECT_EQ(screenText(c, 6, 1, 6), " 1500 ");
}

// tabTo: blanks up to the column, or a line end first when it lies behind.
struct TabCase {
    int fromColumn;
    int target;
    int expectRow;
    int expectColumn;
};

class TabTo : public Printing, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabTo, MovesByPrintingBlanks) {
    const TabCase tab = GetParam();
    c.setCursor(5, tab.fromColumn);
    c.tabTo(tab.target);
    EXPECT_EQ(c.cursorRow(), tab.expectRow) << "from " << tab.fromColumn << " to " << tab.target;
    EXPECT_EQ(c.rawCursorColumn(), tab.expectColumn) << "from " << tab.fromColumn << " to " << tab.target;
}

// Targets outside 1 to 80 are brought into range: 0 becomes column 1, and 102 becomes 102 - 80 =
// 22. A target equal to the current column prints nothing.
INSTANTIATE_TEST_SUITE_P(Cases, TabTo,
                         ::testing::Values(TabCase{1, 22, 5, 22}, TabCase{22, 22, 5, 22},
                                           TabCase{30, 22, 6, 22},  // behind: line end, 21 blanks
                                           TabCase{1, 0, 5, 1}, TabCase{1, 102, 5, 22}));

// The Q in other colours stands in the tab's path. A tab that merely moved the cursor would leave
// its glyph and attribute behind.
TEST_F(Printing, TabToPrintsBlanksInTheCurrentAttribute) {
    c.setColor(lightRed, black);
    c.setCursor(5, 1);
    c.setCell(5, 3, static_cast<Cell>('Q' | (attr(lightGrey, blue) << 8)));
    c.tabTo(22);
    EXPECT_EQ(screenText(c, 5, 1, 21), std::string(21, ' '));
    EXPECT_EQ(attributeAt(c, 5, 3), attr(lightRed, black));
}

// The low byte of a cell is the character code and the high byte its attribute. The second cell
// checks that the attribute is stripped and that codes above 127 come back positive.
TEST_F(Printing, CharAtReadsCodeZeroAsBlank) {
    c.setCell(4, 4, 0);
    c.setCell(4, 5, static_cast<Cell>(0xDB | (0x4F << 8)));
    EXPECT_EQ(c.charAt(4, 4), 32);
    EXPECT_EQ(c.charAt(4, 5), 0xDB);
}

// Colours: current attribute from foreground and background.
struct ColorCase {
    int foreground;
    int background;
    std::uint8_t attribute;
};

class Colors : public Printing, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(Colors, TextPrintsInTheCurrentAttribute) {
    const ColorCase color = GetParam();
    c.setColor(color.foreground, color.background);
    c.setCursor(1, 1);
    c.printText("A", Ending::stay);
    EXPECT_EQ(attributeAt(c, 1, 1), color.attribute) << color.foreground << " on " << color.background;
}

// The attribute is the blink bit 0x80 for foregrounds from 16 up, then background & 7 in bits 4 to
// 6, then foreground & 15. So 16 on 15 gives 0x80 + 0x70 + 0 = 0xF0.
INSTANTIATE_TEST_SUITE_P(Cases, Colors,
                         ::testing::Values(ColorCase{31, 0, 0x8F},  // blinking bright white
                                           ColorCase{4, 8, 0x04},   // background 8 shows black
                                           ColorCase{14, 7, 0x7E}, ColorCase{16, 15, 0xF0}, ColorCase{7, 0, 0x07}));

TEST_F(Printing, SetColorWithOnlyABackgroundKeepsTheForeground) {
    c.setColor(yellow, blue);
    c.setColor(std::nullopt, 4);
    EXPECT_EQ(c.attribute(), attr(yellow, red));
}

// Only the row changes, to 9, while raw column 81 stays. The pending move then carries y to row
// 10, column 1.
TEST_F(Printing, SetCursorWithoutAColumnKeepsTheLineFullState) {
    c.setCursor(5, 1);
    c.printText(std::string(80, 'x'), Ending::stay);
    c.setCursor(9, std::nullopt);
    EXPECT_EQ(c.rawCursorColumn(), 81);
    c.printText("y", Ending::stay);
    EXPECT_EQ(screenText(c, 10, 1, 1), "y");
}

}  // namespace
}  // namespace kazoot
