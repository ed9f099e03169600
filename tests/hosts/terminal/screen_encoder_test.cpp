/*
 * Feeds grids of cells to a ScreenEncoder and checks the escape bytes that come back. The encoder
 * keeps a picture of what the terminal shows, so the tests draw one grid, ignore its bytes and
 * judge those of the next; only the huge terminal is judged by its first frame. The encoder is
 * told the terminal's size before that first frame.
 */
#include "hosts/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace kazoot {
namespace {

// A cell holds the attribute in its high byte and the character code in its low byte: 0x07 is grey
// on black, 0x20 a space.
constexpr Cell kGreyBlank = 0x0720;

// A grid of grey blanks with a text written at (row, column), from 0.
CellGrid gridWith(int row, int column, const std::string& text, std::uint8_t attribute) {
    CellGrid grid;
    grid.fill(kGreyBlank);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Row 5, column 10 is cell 5 * 80 + 10 = 410. The character goes through an unsigned byte
        // because a negative char would be sign-extended and set the attribute's bits too.
        grid[static_cast<std::size_t>(row * kColumns + column) + i] =
            static_cast<Cell>(attribute << 8 | static_cast<std::uint8_t>(text[i]));
    }
    return grid;
}

// Every SGR sequence in the bytes.
std::vector<std::string> sgrSequences(const std::string& bytes) {
    std::vector<std::string> found;
    const std::regex sgr("\033\\[[0-9;]*m");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    return found;
}

// The bytes of the first frame are dropped: what the caller needs is the picture of the screen
// that frame leaves in the encoder.
ScreenEncoder drawn(const CellGrid& first, EncoderSettings settings = {ColorMode::cube256, true, true}) {
    ScreenEncoder encoder(settings);
    encoder.resize(kRows, kColumns);
    encoder.frame(first);
    return encoder;
}

TEST(ScreenEncoder, SendsOnlyTheCellsThatLookDifferent) {
    const CellGrid before = gridWith(5, 10, "Player 1 total", 0x7E);
    ScreenEncoder encoder = drawn(before);
    EXPECT_EQ(encoder.frame(before), "") << "an unchanged grid was sent again";

    CellGrid after = before;
    after[5 * kColumns + 16] = 0x7E00 | '2';  // "Player 2 total"
    // The terminal counts from 1, so row 5, column 16 is sent as 6;17. The expected bytes name no
    // colours, so they rely on the first frame having left 0x7E in force.
    EXPECT_EQ(encoder.frame(after), "\033[6;17H2");

    // A blank shows only its background: another foreground is no change.
    CellGrid recoloured = after;
    recoloured[20 * kColumns + 3] = 0x0C20;  // a light red blank on black
    EXPECT_EQ(encoder.frame(recoloured), "");
}

TEST(ScreenEncoder, EachChangeOfColoursIsOneSequenceAndFramesEndWithoutAReset) {
    struct Case {
        const char* name;
        ColorMode mode;
    };
    for (const Case c : {Case{"direct", ColorMode::direct}, Case{"256", ColorMode::cube256},
                         Case{"sixteen", ColorMode::sixteen}, Case{"eight", ColorMode::eight}}) {
        SCOPED_TRACE(c.name);
        CellGrid grid = gridWith(3, 0, "ab", 0x1E);                                                  // yellow on blue
        // These cells follow the text directly, so the row holds two runs, 0x1E and then 0x4F, and
        // needs exactly two changes of colours.
        for (int k = 2; k < 6; ++k) grid[3 * kColumns + k] = static_cast<Cell>(0x4F00 | ('c' + k));  // white on red
        ScreenEncoder encoder = drawn(gridWith(0, 0, "", 0x07), {c.mode, true, true});
        const std::string bytes = encoder.frame(grid);
        const auto sequences = sgrSequences(bytes);
        EXPECT_EQ(sequences.size(), 2u) << testing::PrintToString(bytes);
        for (const std::string& sequence : sequences) {
            EXPECT_EQ(sequence.find("m\033["), std::string::npos) << "two sequences for one change";
        }
        EXPECT_FALSE(bytes.ends_with("m"))
            << "the frame ends with an attribute change: " << testing::PrintToString(bytes);
    }
}

TEST(ScreenEncoder, RowsThatMovedUpAreScrolledWithinARegion) {
    // The credits: rows 1-24 move up a line, row 25 stays.
    CellGrid before;
    before.fill(kGreyBlank);
    for (int row = 0; row < kRows; ++row) {
        const std::string text = "line " + std::to_string(row) + " of the credits, long enough to be worth it";
        for (std::size_t i = 0; i < text.size(); ++i)
            before[row * kColumns + 10 + i] = static_cast<Cell>(0x0B00 | text[i]);
    }
    CellGrid after = before;
    std::copy(before.begin() + kColumns, before.begin() + 24 * kColumns, after.begin());
    std::fill(after.begin() + 23 * kColumns, after.begin() + 24 * kColumns, kGreyBlank);
    ScreenEncoder encoder = drawn(before);
    const std::string bytes = encoder.frame(after);
    EXPECT_NE(bytes.find("\033[1;24r"), std::string::npos) << testing::PrintToString(bytes);
    EXPECT_LT(bytes.size(), 40u) << testing::PrintToString(bytes);

    // And the encoder's picture of the terminal stayed right: moving back is a scroll down.
    const std::string back = encoder.frame(before);
    // ESC M at the top of the region scrolls it down a line. Rows 1-23 are then right again and
    // only row 0, 49 characters long, has to be drawn, which the limit of 120 bytes allows for.
    EXPECT_NE(back.find("\033M"), std::string::npos) << testing::PrintToString(back);
    EXPECT_LT(back.size(), 120u);
}

TEST(ScreenEncoder, BlanksThatEndARowAreErasedToItsEndWhereTheTerminalFillsThemRight) {
    const CellGrid full = gridWith(7, 0, std::string(80, '#'), 0x1F);
    CellGrid cleared = gridWith(7, 0, std::string(10, '#'), 0x1F);
    for (int k = 10; k < kColumns; ++k) cleared[7 * kColumns + k] = 0x1F20;  // blue blanks to the end
    struct Case {
        const char* name;
        EncoderSettings settings;
        int columns;
        bool erases;
    };
    // The first flag says whether an erase fills with the current background (bce). The erase is
    // expected only when that holds and the game's last column is also the terminal's last.
    const Case cases[] = {
        {"a terminal with bce", {ColorMode::cube256, true, true}, 80, true},
        {"without bce a coloured erase would be the default colour", {ColorMode::cube256, false, true}, 80, false},
        {"a wider terminal: the erase would paint the margin", {ColorMode::cube256, true, true}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenEncoder encoder(c.settings);
        encoder.resize(kRows, c.columns);
        encoder.frame(full);
        const std::string bytes = encoder.frame(cleared);
        EXPECT_EQ(bytes.find("\033[K") != std::string::npos, c.erases) << testing::PrintToString(bytes);
    }
}

TEST(ScreenEncoder, AHugeTerminalIsClearedOnceAndOnlyTheGameIsDrawn) {
    ScreenEncoder encoder({ColorMode::direct, true, true});
    encoder.resize(9999, 9999);
    const std::string bytes = encoder.frame(gridWith(0, 0, "Kazoot", 0x1E));
    EXPECT_LT(bytes.size(), 200u);
    // Half the spare room goes before the game: (9999 - 25) / 2 = 4987 rows and (9999 - 80) / 2 =
    // 4959 columns, plus 1 each because the terminal counts from 1.
    EXPECT_TRUE(std::regex_search(bytes, std::regex("\033\\[4988;4960H(\033\\[[0-9;]*m)?Kazoot")))
        << "not centred: " << testing::PrintToString(bytes);
}

}  // namespace
}  // namespace kazoot
