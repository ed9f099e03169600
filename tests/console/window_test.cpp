/*
 * Checks how MAKEWIND draws a framed window over a screen filled with a known pattern, so that
 * stray and missing cells both show. The coordinates passed to it are those of the interior; the
 * frame lies one cell outside, and the shadow falls two columns to the left and one row below.
 * changedCells reduces a screen to the rectangle that differs from the pattern, and the tests
 * apply it to the frames kept by the recording host or to the final screen. Style, explode and
 * shadow are passed as variables because the call can change them, so several tests read them
 * again afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/window.h"
#include "support/recording_host.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attributeAt;
using test::dumpScreen;
using test::RecordingConsole;
using test::screenText;

constexpr std::uint8_t kPatternAttribute = 0x2E;  // yellow on green: nothing a window uses
// An attribute holds the background in its high four bits and the text colour in its low four, so
// the colours 15 and 0 given to MAKEWIND come out as 0x0F.
constexpr std::uint8_t kWhiteOnBlack = 0x0F;
constexpr std::uint8_t kShadow = 0x07;

// The character the test pattern holds at a cell.
char patternAt(int row, int column) { return static_cast<char>('a' + ((row - 1) * kColumns + column - 1) % 26); }

// Fill the screen with letters so that every overwritten cell shows.
void fillPattern(Console& console) {
    // On 80 columns each row starts two letters after the row above it (80 % 26 = 2): row 1 begins
    // with a, row 2 with c. A cell copied from the neighbouring row therefore shows up too.
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            console.setCell(
                row, column,
                static_cast<Cell>(static_cast<std::uint8_t>(patternAt(row, column)) | kPatternAttribute << 8));
        }
    }
}

// Compares letter and colour together, so a shadowed cell, which keeps its letter, still counts as
// changed.
bool isPattern(const CellGrid& cells, int row, int column) {
    return cells[(row - 1) * kColumns + column - 1] ==
           static_cast<Cell>(static_cast<std::uint8_t>(patternAt(row, column)) | kPatternAttribute << 8);
}

struct Box {
    int top, left, bottom, right;
    friend bool operator==(const Box&, const Box&) = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "rows " << b.top << "-" << b.bottom << ", columns " << b.left << "-" << b.right;
}

// The cells off the pattern: their bounding box, and whether they fill it.
std::pair<Box, bool> changedCells(const CellGrid& cells) {
    // The box starts inside out, so the first changed cell sets all four edges. On an untouched
    // screen it stays that way and the second result is false, because the count of 0 differs from
    // the product of two negative sides.
    Box box{kRows + 1, kColumns + 1, 0, 0};
    int changed = 0;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            if (isPattern(cells, row, column)) continue;
            ++changed;
            box = {std::min(box.top, row), std::min(box.left, column), std::max(box.bottom, row),
                   std::max(box.right, column)};
        }
    }
    // Count and area agree only if no pattern cell is left inside the box: a 3 x 3 window needs 9
    // changed cells, and 8 would mean a hole.
    return {box, changed == (box.bottom - box.top + 1) * (box.right - box.left + 1)};
}

// A frame line: corner, w fill characters, corner, as raw codes.
std::string line(char first, char fill, int width, char last) { return first + std::string(width, fill) + last; }

// Double-line box characters of code page 437. They are single bytes above 0x7F, which is why the
// expected strings are built from raw codes.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kDoubleRule = '\xCD', kDoubleSide = '\xBA';

// The interior grows from the middle by one row and three columns on each side per frame, and each
// edge stops at its final place. The left edge runs 37, 34, 31 and so on to 16, then 14 instead of
// 13; the top reaches 5 in the seventh frame and stays there.
TEST(Makewind, HelpWindowGrowsInNineFramesAndEndsFramedTitledAndShadowed) {
    RecordingConsole s;
    fillPattern(s.console);
    int style = 2, explode = 1, shadow = 1;
    const double before = s.host.now();
    MAKEWIND(s.console, 5, 14, 19, 67, style, 15, 0, explode, shadow, "Help Menu");
    const double took = s.host.now() - before;

    // Each frame is shown and covers exactly its framed rectangle (the ones
    // before it included); the title appears once the interior is 14 wide.
    const Box interiors[] = {{11, 37, 13, 44}, {10, 34, 14, 47}, {9, 31, 15, 50}, {8, 28, 16, 53}, {7, 25, 17, 56},
                             {6, 22, 18, 59},  {5, 19, 19, 62},  {5, 16, 19, 65}, {5, 14, 19, 67}};
    // Must be an ASSERT, since the loop below indexes the recorded frames by the same count.
    ASSERT_EQ(s.host.frames.size(), std::size(interiors));
    for (std::size_t k = 0; k < std::size(interiors); ++k) {
        const Box& in = interiors[k];
        const auto [box, filled] = changedCells(s.host.frames[k].cells);
        EXPECT_EQ(box, (Box{in.top - 1, in.left - 1, in.bottom + 1, in.right + 1})) << "frame " << k + 1;
        EXPECT_TRUE(filled) << "frame " << k + 1 << " leaves cells of an earlier frame or the pattern inside";
        // The corner sits at row in.top - 1 and column in.left - 1; one more is taken off each
        // because the grid counts from 0.
        const Cell corner = s.host.frames[k].cells[(in.top - 2) * kColumns + in.left - 2];
        EXPECT_EQ(corner, static_cast<Cell>(0xC9 | kWhiteOnBlack << 8)) << "frame " << k + 1;
        const int width = in.right - in.left + 1;
        bool titled = false;
        for (int c = in.left; c <= in.right; ++c) {
            titled = titled || (s.host.frames[k].cells[(in.top - 2) * kColumns + c - 1] & 0xFF) == '[';
        }
        // The interior widths run 8, 14, 20 and so on up to 54, so the title is missing from the
        // first frame and present from the second on.
        EXPECT_EQ(titled, width >= 14) << "frame " << k + 1;
    }

    // The finished window: title in columns 35-45, interior blank.
    EXPECT_EQ(screenText(s.console, 4, 13, 56),
              line(kTopLeft, kDoubleRule, 21, '[') + "Help Menu" + line(']', kDoubleRule, 22, kTopRight));
    for (int row = 5; row <= 19; ++row) {
        EXPECT_EQ(screenText(s.console, row, 13, 56), line(kDoubleSide, ' ', 54, kDoubleSide)) << "row " << row;
    }
    EXPECT_EQ(screenText(s.console, 20, 13, 56), line(kBottomLeft, kDoubleRule, 54, kBottomRight));
    for (int row = 4; row <= 20; ++row) {
        for (int column = 13; column <= 68; ++column) ASSERT_EQ(attributeAt(s.console, row, column), kWhiteOnBlack);
    }

    // The shadow greys columns 11-12 of rows 5-20 and row 21 from column 11
    // to 67, keeping the letters; nothing else around the window changes.
    const CellGrid& cells = s.console.cells();
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            if (row >= 4 && row <= 20 && column >= 13 && column <= 68) continue;
            // The shadow starts one row below the frame's top (4) and ends one column short of its
            // right side (68), as if the window were shifted two columns left and one row down,
            // less one column.
            const bool shaded = (row >= 5 && row <= 20 && (column == 11 || column == 12)) ||
                                (row == 21 && column >= 11 && column <= 67);
            if (shaded) {
                // Shading replaces the attribute and leaves the character, so the expected cell is
                // the pattern letter in grey on black.
                EXPECT_EQ(s.console.cell(row, column),
                          static_cast<Cell>(static_cast<std::uint8_t>(patternAt(row, column)) | kShadow << 8))
                    << "row " << row << ", column " << column;
            } else {
                EXPECT_TRUE(isPattern(cells, row, column))
                    << "row " << row << ", column " << column << dumpScreen(s.console);
            }
        }
    }

    // Paced like the old hardware, and on the virtual clock only.
    EXPECT_GE(took, 0.25);
    EXPECT_LE(took, 0.5);
    // The call clears explode once the window has grown, so a caller that wants the next window to
    // grow as well has to set it again. Shadow and style keep their values here because both could
    // be used as given.
    EXPECT_EQ(explode, 0);
    EXPECT_EQ(shadow, 1);
    EXPECT_EQ(style, 2);
}

// With its frame the first window is 28 wide, so Points leaves (28 - 1 - 6) / 2 = 10.5 and Odds
// (28 - 1 - 4) / 2 = 11.5. Halves go to the even neighbour, 10 and 12, which puts the bracket at
// 12 + 10 = 22 and 12 + 12 = 24. In the case names L is the width with the frame, 12 in the narrow
// window, so 7 letters fit and 8 do not.
TEST(Makewind, TitleSitsHalfwayWithHalvesGoingToTheEvenSideAndIsLeftOutWhenTooLong) {
    struct Case {
        const char* name;
        int left, right;  // interior columns (rows 5-8)
        const char* title;
        int openColumn;  // column of "[", or 0 when the title is left out
    };
    const Case cases[] = {
        {"points: 10.5 rounds down to 10", 14, 39, "Points", 22},
        {"odds: 11.5 rounds up to 12", 14, 39, "Odds", 24},
        {"length L - 5 fits right after the corner", 20, 29, "ABCDEFG", 20},
        {"length L - 4 is left out", 20, 29, "ABCDEFGH", 0},
        {"empty title", 20, 29, "", 0},
    };
    for (const Case& c : cases) {
        RecordingConsole s;
        fillPattern(s.console);
        int style = 2, explode = 0, shadow = 0;
        MAKEWIND(s.console, 5, c.left, 8, c.right, style, 15, 0, explode, shadow, c.title);
        const int width = c.right - c.left + 1;
        std::string expected = line(kTopLeft, kDoubleRule, width, kTopRight);
        if (c.openColumn != 0) {
            // The string begins at the frame's corner, column left - 1, so column 22 of a window
            // with left 14 is index 9. The replaced run is as long as the title with its two
            // brackets, which keeps the total width unchanged.
            expected.replace(static_cast<std::size_t>(c.openColumn - (c.left - 1)), std::string(c.title).size() + 2,
                             "[" + std::string(c.title) + "]");
        }
        EXPECT_EQ(screenText(s.console, 4, c.left - 1, width + 2), expected) << c.name;
    }
}

TEST(Makewind, NoScoreBannerOpensAtOnceWithItsShadow) {
    RecordingConsole s;
    fillPattern(s.console);
    int style = 2, explode = 0, shadow = 1;
    MAKEWIND(s.console, 12, 13, 20, 71, style, 15, 0, explode, shadow, "");
    // With explode at 0 there is no growing, just the finished window in one frame.
    ASSERT_EQ(s.host.frames.size(), 1u);
    // The recorded frame holds the window without its shadow, so the shadow is looked for on the
    // final screen instead.
    EXPECT_EQ(changedCells(s.host.frames[0].cells), std::make_pair(Box{11, 12, 21, 72}, true));
    for (int row = 12; row <= 21; ++row) {
        EXPECT_EQ(attributeAt(s.console, row, 10), kShadow) << row;
        EXPECT_EQ(attributeAt(s.console, row, 11), kShadow) << row;
    }
    for (int column = 10; column <= 71; ++column) EXPECT_EQ(attributeAt(s.console, 22, column), kShadow) << column;
    // These three cells lie just beyond the ends of the shadow: right of its bottom row, above its
    // left columns and below its corner.
    EXPECT_TRUE(isPattern(s.console.cells(), 22, 72));
    EXPECT_TRUE(isPattern(s.console.cells(), 11, 10));
    EXPECT_TRUE(isPattern(s.console.cells(), 23, 10));
}

// Styles 1 to 4 pick a set of frame characters. Style 0 draws the frame as spaces, and a number
// outside 0 to 4 is drawn the same way and set to 0 in the caller's variable.
TEST(Makewind, FrameStylesAndOutOfRangeStylesDrawingBlank) {
    struct Case {
        int style;
        const char* top;  // 3 x 3 frame around a one-cell interior, raw codes
        const char* middle;
        const char* bottom;
        int styleAfter;
    };
    const Case cases[] = {
        {0, "   ", "   ", "   ", 0},
        {1, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9", 1},
        {2, "\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC", 2},
        {3, "\xD6\xC4\xB7", "\xBA \xBA", "\xD3\xC4\xBD", 3},
        {4, "\xD5\xCD\xB8", "\xB3 \xB3", "\xD4\xCD\xBE", 4},
        {5, "   ", "   ", "   ", 0},
        {-1, "   ", "   ", "   ", 0},
    };
    for (const Case& c : cases) {
        RecordingConsole s;
        fillPattern(s.console);
        int style = c.style, explode = 1, shadow = 0;
        MAKEWIND(s.console, 10, 10, 10, 10, style, 14, 4, explode, shadow, "");
        EXPECT_EQ(screenText(s.console, 9, 9, 3), c.top) << "style " << c.style;
        EXPECT_EQ(screenText(s.console, 10, 9, 3), c.middle) << "style " << c.style;
        EXPECT_EQ(screenText(s.console, 11, 9, 3), c.bottom) << "style " << c.style;
        // Text colour 14 on background 4 gives 4 * 16 + 14 = 0x4E. The corner has this colour even
        // when the style draws it as a space.
        EXPECT_EQ(attributeAt(s.console, 9, 9), 0x4E) << "yellow on red, style " << c.style;
        EXPECT_EQ(style, c.styleAfter);
        // A one-cell interior grows in a single frame: the 3 x 3 window.
        EXPECT_EQ(s.host.frames.size(), 1u);
        // A blank frame still overwrites its cells, so the changed area is the full 3 x 3 for each
        // style.
        EXPECT_EQ(changedCells(s.console.cells()), std::make_pair(Box{9, 9, 11, 11}, true)) << "style " << c.style;
        EXPECT_EQ(explode, 0);
    }
}

TEST(Makewind, NoShadowWhenTheWindowIsTooCloseToTheLeftEdge) {
    RecordingConsole s;
    fillPattern(s.console);
    int style = 2, explode = 0, shadow = 1;
    // The frame's left side is in column 2, so a shadow two columns wide would need columns 1 and
    // 0. It is dropped whole rather than cut, and the caller's shadow flag is cleared to say so.
    MAKEWIND(s.console, 5, 3, 8, 20, style, 15, 0, explode, shadow, "");
    EXPECT_EQ(changedCells(s.console.cells()), std::make_pair(Box{4, 2, 9, 21}, true)) << dumpScreen(s.console);
    EXPECT_EQ(shadow, 0);
}

TEST(Makewind, WindowPastTheScreenEdgeIsCutThereInsteadOfWrapping) {
    RecordingConsole s;
    fillPattern(s.console);
    int style = 2, explode = 1, shadow = 1;
    // The frame would span rows 21 to 26 and columns 71 to 86, past both the bottom and the right
    // edge.
    MAKEWIND(s.console, 22, 72, 25, 85, style, 15, 0, explode, shadow, "");
    for (int row = 1; row <= 20; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            ASSERT_TRUE(isPattern(s.console.cells(), row, column)) << row << "," << column << dumpScreen(s.console);
        }
    }
    EXPECT_EQ(screenText(s.console, 21, 71, 10), "\xC9" + std::string(9, '\xCD'));
    // The grid is one run of cells, so writing column 81 of row 21 without a check would land in
    // row 22, column 1.
    EXPECT_TRUE(isPattern(s.console.cells(), 22, 1)) << "nothing wrapped into column 1";
}

// A window against the top and the right edge: its shadow greys row 1 and
// column 80 too, and nothing past them.
TEST(Makewind, TheShadowReachesRowOneAndColumn80) {
    RecordingConsole s;
    fillPattern(s.console);
    int style = 2, explode = 0, shadow = 1;
    // The frame's top would be row 0 and its right side column 81, both off the screen, yet the
    // shadow still begins at row 1 and its bottom row runs to column 80.
    MAKEWIND(s.console, 1, 10, 5, 80, style, 15, 0, explode, shadow, "");
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(attributeAt(s.console, row, 7), kShadow) << "row " << row;
        EXPECT_EQ(attributeAt(s.console, row, 8), kShadow) << "row " << row;
    }
    for (int column = 7; column <= kColumns; ++column) {
        EXPECT_EQ(attributeAt(s.console, 7, column), kShadow) << "column " << column;
    }
    EXPECT_TRUE(isPattern(s.console.cells(), 8, 80));
}

TEST(Makewind, AWindowAtTheTopDrawsItsFrameOnRowOne) {
    RecordingConsole s;
    fillPattern(s.console);
    int style = 2, explode = 0, shadow = 0;
    // Interior row 2 is the smallest that leaves room for the top of the frame. Columns 10 to 20
    // make 11 rule characters between corners in columns 9 and 21.
    MAKEWIND(s.console, 2, 10, 3, 20, style, 15, 0, explode, shadow, "");
    EXPECT_EQ(screenText(s.console, 1, 9, 13), "\xC9" + std::string(11, '\xCD') + "\xBB") << dumpScreen(s.console);
    EXPECT_EQ(screenText(s.console, 4, 9, 13), "\xC8" + std::string(11, '\xCD') + "\xBC");
}

}  // namespace
}  // namespace kazoot
