/*
 * Checks the drawing of a cell grid as a 720 by 400 RGBA picture, in which each cell takes 9 by 16
 * pixels, and the timing of blinking text. The helpers build a grid with one chosen cell, and the
 * tests draw it and read pixels back, either singly or as a picture of marks. The second argument
 * of rasterize is the blink phase: true shows blinking foregrounds, false hides them. The last
 * tests cover the phase as a function of time and whether a grid holds a blink that can be seen at
 * all.
 */
#include "console/raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc_colors.h"

namespace kazoot {
namespace {

// A cell of `code` in foreground on background (foreground 16 and up blink).
Cell cellOf(int code, int foreground, int background) {
    // Bit 7 is the blink bit, so the background is cut to three bits to keep it from setting that
    // bit. Foreground 31 on background 1 gives 0x80 | 0x10 | 0x0F = 0x9F.
    const int attribute = (foreground >= 16 ? 0x80 : 0) | ((background & 7) << 4) | (foreground & 15);
    return static_cast<Cell>((attribute << 8) | code);
}

// A black screen of blanks with one cell set at (row, column), 1-based.
CellGrid gridWith(int row, int column, Cell cell) {
    // The grid is stored row by row from index 0, so cell (3, 7) is word 2 * 80 + 6 = 166.
    CellGrid grid;
    grid.fill(cellOf(' ', lightGrey, black));
    grid[(row - 1) * kColumns + (column - 1)] = cell;
    return grid;
}

// The colour of one pixel, x 0-719, y 0-399.
Rgb pixelAt(const RgbaImage& image, int x, int y) {
    // Widened to size_t before multiplying, as the result is a byte offset into the whole picture.
    // The fourth byte, alpha, is left out here.
    const std::size_t at = (std::size_t(y) * kScreenWidthPixels + x) * kBytesPerPixel;
    return {image[at], image[at + 1], image[at + 2]};
}

// The cell at (row, column) as 16 lines of 9 marks: '#' where the pixel has
// the colour `ink`, '.' where it has `paper`, '?' for anything else.
std::vector<std::string> cellPicture(const RgbaImage& image, int row, int column, Rgb ink, Rgb paper) {
    std::vector<std::string> lines;
    for (int y = 0; y < kCellHeightPixels; ++y) {
        std::string line;
        for (int x = 0; x < kCellWidthPixels; ++x) {
            // Cell (3, 7) has its top left pixel at x = 6 * 9 = 54, y = 2 * 16 = 32.
            const Rgb colour = pixelAt(image, (column - 1) * kCellWidthPixels + x, (row - 1) * kCellHeightPixels + y);
            // Ink is tested first, so if ink and paper were the same colour every such pixel would
            // read as '#'. Callers need two different colours.
            line += colour == ink ? '#' : colour == paper ? '.' : '?';
        }
        lines.push_back(line);
    }
    return lines;
}

const Rgb kWhite{0xFF, 0xFF, 0xFF};
const Rgb kBlack{0x00, 0x00, 0x00};

// For codes 192 to 223 the ninth column repeats the eighth, which lets line pieces join across
// cells. For the others it is background, which keeps letters apart.
TEST(Rasterizer, DrawsThePcGlyphsWithTheNinthColumnOnlyForTheLinePieces) {
    struct Case {
        int code;
        std::vector<std::string> rows;  // all 16 rows of the 9 x 16 cell
    };
    const std::vector<Case> cases = {
        {'A',
         {".........", ".........", "...#.....", "..###....", ".##.##...", "##...##..", "##...##..", "#######..",
          "##...##..", "##...##..", "##...##..", "##...##..", ".........", ".........", ".........", "........."}},
        // 196, a horizontal line: carried on through the ninth column.
        {196,
         {".........", ".........", ".........", ".........", ".........", ".........", ".........", "#########",
          ".........", ".........", ".........", ".........", ".........", ".........", ".........", "........."}},
        // 218, the top left corner: its line runs on to the right edge.
        {218,
         {".........", ".........", ".........", ".........", ".........", ".........", ".........", "...######",
          "...##....", "...##....", "...##....", "...##....", "...##....", "...##....", "...##....", "...##...."}},
        // 219, the full block: solid, ninth column included.
        {219,
         {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
          "#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########"}},
        // 178, the dark shade, lies outside 192-223: its ninth column stays blank.
        {178,
         {"##.###.#.", ".###.###.", "##.###.#.", ".###.###.", "##.###.#.", ".###.###.", "##.###.#.", ".###.###.",
          "##.###.#.", ".###.###.", "##.###.#.", ".###.###.", "##.###.#.", ".###.###.", "##.###.#.", ".###.###."}},
        // 16, the game's right-pointing pointer.
        {16,
         {".........", "#........", "##.......", "###......", "####.....", "#####....", "#######..", "#####....",
          "####.....", "###......", "##.......", "#........", ".........", ".........", ".........", "........."}},
    };
    // A cell away from the edges, in a row and column that differ, exposes swapped coordinates and
    // wrong offsets.
    for (const Case& c : cases) {
        const RgbaImage image = rasterize(gridWith(3, 7, cellOf(c.code, white, black)), true);
        EXPECT_EQ(cellPicture(image, 3, 7, kWhite, kBlack), c.rows) << "code " << c.code;
    }
}

// Looks for any ink at all rather than for shapes, so an entry missing from the font shows up.
// Codes 0, 32 and 255 must stay empty.
TEST(Rasterizer, EveryCodeButTheThreeBlanksHasAGlyph) {
    for (int code = 0; code < 256; ++code) {
        const RgbaImage image = rasterize(gridWith(1, 1, cellOf(code, white, black)), true);
        bool inked = false;
        for (const std::string& line : cellPicture(image, 1, 1, kWhite, kBlack)) {
            inked = inked || line.find('#') != std::string::npos;
        }
        const bool blank = code == 0 || code == 32 || code == 255;
        EXPECT_EQ(inked, !blank) << "code " << code;
    }
}

// Colours 8 to 15 are 0 to 7 with 0x55 added to each channel, except that 6 has its green halved
// to 0x55 while 14 has the regular 0xFF.
TEST(Rasterizer, ShowsEachColourAsTheVgaDacDoes) {
    const std::vector<Rgb> expected = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    // colour ^ 7 flips the three low bits, so the block's background always differs from its
    // foreground and a pixel taken from the wrong one is noticed.
    for (int colour = 0; colour < 16; ++colour) {
        // A full block shows only its foreground, a blank only its background;
        // a background takes bits 4-6 alone, so 8-15 show as 0-7.
        const RgbaImage block = rasterize(gridWith(25, 80, cellOf(219, colour, colour ^ 7)), true);
        // The block fills the last cell and the blank the first, so the pixels read below are the
        // two opposite corners of the picture.
        const RgbaImage blank = rasterize(gridWith(1, 1, cellOf(' ', white, colour)), true);
        EXPECT_EQ(pixelAt(block, 719, 399), expected[colour]) << "foreground " << colour;
        EXPECT_EQ(pixelAt(blank, 0, 0), expected[colour & 7]) << "background " << colour;
        EXPECT_EQ(block[(std::size_t(399) * kScreenWidthPixels + 719) * kBytesPerPixel + 3], 0xFF) << "opaque";
    }
}

// Hiding means drawing the foreground in the background colour; the background itself stays blue
// in both phases.
TEST(Rasterizer, HidesABlinkingForegroundInTheOffPhaseOnly) {
    const Rgb yellowInk = kVgaPalette[yellow];
    const Rgb blueBackground = kVgaPalette[blue];
    CellGrid grid = gridWith(12, 40, cellOf('A', blinking(yellow), blue));
    grid[0] = cellOf('A', yellow, blue);  // the same cell, not blinking, at (1, 1)
    const RgbaImage shown = rasterize(grid, true);
    const RgbaImage hidden = rasterize(grid, false);
    // The steady letter serves as the reference for both phases, so the test needs no glyph rows
    // of its own.
    const std::vector<std::string> letter = cellPicture(shown, 1, 1, yellowInk, blueBackground);
    EXPECT_EQ(cellPicture(shown, 12, 40, yellowInk, blueBackground), letter);
    EXPECT_EQ(cellPicture(hidden, 12, 40, yellowInk, blueBackground), std::vector<std::string>(16, "........."));
    EXPECT_EQ(cellPicture(hidden, 1, 1, yellowInk, blueBackground), letter) << "a steady cell ignores the phase";
}

// The three-argument form draws into the caller's buffer. One four-byte pixel too few must throw,
// since drawing would otherwise run past its end.
TEST(Rasterizer, RefusesAPictureOfTheWrongSize) {
    std::vector<std::uint8_t> small(kScreenBytes - 4);
    CellGrid grid{};
    EXPECT_THROW(rasterize(grid, true, small), std::invalid_argument);
}

// Text shows in the first half period, hides in the second, and so on. nextBlinkToggle gives the
// next multiple of the half period strictly after the given time: 0.1 leads to one half period,
// 1.5 half periods lead to two.
TEST(Blink, AlternatesEveryHalfPeriodFromShown) {
    EXPECT_NEAR(kBlinkHalfPeriodSeconds, 0.228, 0.001);
    EXPECT_TRUE(blinkShownAt(0.0));
    EXPECT_TRUE(blinkShownAt(kBlinkHalfPeriodSeconds * 0.99));
    EXPECT_FALSE(blinkShownAt(kBlinkHalfPeriodSeconds * 1.01));
    EXPECT_TRUE(blinkShownAt(kBlinkHalfPeriodSeconds * 2.01));
    EXPECT_DOUBLE_EQ(nextBlinkToggle(0.1), kBlinkHalfPeriodSeconds);
    EXPECT_DOUBLE_EQ(nextBlinkToggle(kBlinkHalfPeriodSeconds * 1.5), 2 * kBlinkHalfPeriodSeconds);
    EXPECT_GT(nextBlinkToggle(1000.0), 1000.0);
}

// A blink is visible when the blink bit is set, the glyph has ink, and the ink differs from the
// background. The ink is compared with all four of its bits: light red (12) on red (4) shares the
// low three, yet its blink can be seen.
TEST(Blink, MattersOnlyForACellThatLooksDifferentInTheTwoPhases) {
    struct Case {
        const char* what;
        Cell cell;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"a blinking letter", cellOf('K', blinking(yellow), red), true},
        {"a steady letter", cellOf('K', yellow, red), false},
        {"a blinking blank", cellOf(' ', blinking(yellow), red), false},
        {"a blinking letter in its background colour", cellOf('K', blinking(red), red), false},
        {"a blinking letter whose bright ink differs from the background", cellOf('K', blinking(lightRed), red), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasVisibleBlink(gridWith(5, 5, c.cell)), c.visible) << c.what;
    }
}

}  // namespace
}  // namespace kazoot
