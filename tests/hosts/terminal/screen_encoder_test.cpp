/*
 * Checks the bytes a ScreenEncoder returns for successive grids. Many of the tests send a first
 * grid, then a second, and look only at the bytes of the second, so they measure what the encoder
 * remembers of the terminal: the cells shown, the colours in force and the scroll region. A size
 * must be set with resize before the first frame. Comparing bytes cannot show that a long run of
 * scrolls ends in the right picture, so the scrolling test feeds its frames to a small model
 * terminal and compares glyphs.
 */
#include "hosts/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace kazoot {
namespace {

// A cell carries its attribute in the high byte and its character code in the low one: here 0x07
// and 0x20.
constexpr Cell kGreyBlank = 0x0720;

// A grid of grey blanks with a text written at (row, column), from 0.
CellGrid gridWith(int row, int column, const std::string& text, std::uint8_t attribute) {
    CellGrid grid;
    grid.fill(kGreyBlank);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The inner cast keeps a code of 128 or more from being sign-extended into the attribute
        // byte. Nothing clips the text: past column 79 it runs on into the next row, and the
        // caller must keep it inside the grid.
        grid[static_cast<std::size_t>(row * kColumns + column) + i] =
            static_cast<Cell>(attribute << 8 | static_cast<std::uint8_t>(text[i]));
    }
    return grid;
}

// Every SGR sequence in the bytes.
std::vector<std::string> sgrSequences(const std::string& bytes) {
    std::vector<std::string> found;
    // Only digits and semicolons may stand between the bracket and the m, so cursor moves and
    // erases do not match.
    const std::regex sgr("\033\\[[0-9;]*m");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    return found;
}

// Hands back an encoder that has already sent the first grid. Those bytes are dropped, so the next
// frame() returns only what differs from that grid.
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
    // The grid counts from 0 and the cursor move from 1, so row 5, column 16 becomes 6;17. No
    // colour sequence is expected before the 2, which means 0x7E must still be in force from the
    // first frame.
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
        // Columns 0-1 have one attribute and columns 2-5 another, so the row needs two colour
        // changes. The letters come out as e, f, g and h.
        for (int k = 2; k < 6; ++k) grid[3 * kColumns + k] = static_cast<Cell>(0x4F00 | ('c' + k));  // white on red
        ScreenEncoder encoder = drawn(gridWith(0, 0, "", 0x07), {c.mode, true, true});
        const std::string bytes = encoder.frame(grid);
        const auto sequences = sgrSequences(bytes);
        EXPECT_EQ(sequences.size(), 2u) << testing::PrintToString(bytes);
        for (const std::string& sequence : sequences) {
            EXPECT_EQ(sequence.find("m\033["), std::string::npos) << "two sequences for one change";
        }
        // The last glyph drawn is an h, so an m at the very end could only close a colour
        // sequence.
        EXPECT_FALSE(bytes.ends_with("m"))
            << "the frame ends with an attribute change: " << testing::PrintToString(bytes);
    }
}

TEST(ScreenEncoder, RowsThatMovedUpAreScrolledWithinARegion) {
    // The credits: rows 1-24 move up a line, row 25 stays.
    CellGrid before;
    before.fill(kGreyBlank);
    // The row number makes the rows differ, so a row can be recognised at its new place.
    for (int row = 0; row < kRows; ++row) {
        const std::string text = "line " + std::to_string(row) + " of the credits, long enough to be worth it";
        for (std::size_t i = 0; i < text.size(); ++i)
            before[row * kColumns + 10 + i] = static_cast<Cell>(0x0B00 | text[i]);
    }
    CellGrid after = before;
    // Rows 1-23 land on rows 0-22. The ranges overlap, and a forward copy is right because the
    // target starts before the source.
    std::copy(before.begin() + kColumns, before.begin() + 24 * kColumns, after.begin());
    std::fill(after.begin() + 23 * kColumns, after.begin() + 24 * kColumns, kGreyBlank);
    ScreenEncoder encoder = drawn(before);
    const std::string bytes = encoder.frame(after);
    // The region's bounds count from 1 and include both ends: 1;24 is rows 0-23 of the grid, and
    // row 24 lies outside it.
    EXPECT_NE(bytes.find("\033[1;24r"), std::string::npos) << testing::PrintToString(bytes);
    // Without a scroll, the number in 23 rows would have to be redrawn, with a cursor move for
    // each, which does not fit in 40 bytes.
    EXPECT_LT(bytes.size(), 40u) << testing::PrintToString(bytes);

    // And the encoder's picture of the terminal stayed right: moving back is a scroll down.
    const std::string back = encoder.frame(before);
    EXPECT_NE(back.find("\033M"), std::string::npos) << testing::PrintToString(back);
    // Scrolling down brings back rows 1-23, but row 0 was lost and its 49 characters must be sent
    // again, hence the wider limit.
    EXPECT_LT(back.size(), 120u);
}

TEST(ScreenEncoder, BlanksThatEndARowAreErasedToItsEndWhereTheTerminalFillsThemRight) {
    const CellGrid full = gridWith(7, 0, std::string(80, '#'), 0x1F);
    CellGrid cleared = gridWith(7, 0, std::string(10, '#'), 0x1F);
    for (int k = 10; k < kColumns; ++k) cleared[7 * kColumns + k] = 0x1F20;  // blue blanks to the end
    struct Case {
        const char* name;
        // The second setting is the one varied here, and stands for bce: whether an erase fills
        // with the current background.
        EncoderSettings settings;
        int columns;
        bool erases;
    };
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
        // Columns 10-79 turn into blue blanks. Where the erase is ruled out, those 70 cells have
        // to reach the screen some other way.
        EXPECT_EQ(bytes.find("\033[K") != std::string::npos, c.erases) << testing::PrintToString(bytes);
    }
}

TEST(ScreenEncoder, AHugeTerminalIsClearedOnceAndOnlyTheGameIsDrawn) {
    ScreenEncoder encoder({ColorMode::direct, true, true});
    encoder.resize(9999, 9999);
    const std::string bytes = encoder.frame(gridWith(0, 0, "Kazoot", 0x1E));
    EXPECT_LT(bytes.size(), 200u);
    // The margins are (9999 - 25) / 2 = 4987 rows and (9999 - 80) / 2 = 4959 columns, rounded
    // down. Counted from 1, the first cell is at 4988;4960.
    EXPECT_TRUE(std::regex_search(bytes, std::regex("\033\\[4988;4960H(\033\\[[0-9;]*m)?Kazoot")))
        << "not centred: " << testing::PrintToString(bytes);
}

// The glyphs a terminal shows after the encoder's bytes: a model of the
// sequences the encoder sends (cursor moves, erases, scroll regions, line
// feeds and reverse index), colours left out.
class GlyphTerminal {
public:
    GlyphTerminal() { screen_.assign(kRows, std::u32string(kColumns, U' ')); }

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == '\033') {
                i = escape(bytes, i + 1);
            } else if (b == '\n') {
                lineFeed();
                ++i;
            } else {
                int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                // The mask keeps the payload bits of the lead byte, 0x0F for three bytes. E2 96 88
                // gives 2, then 0x96, then 0x2588, the full block.
                char32_t glyph = length == 1 ? b : b & (0x3F >> (length - 1));
                for (int k = 1; k < length; ++k) glyph = glyph << 6 | (bytes[i + k] & 0x3F);
                // There is no wrapping: after column 79 the cursor rests at kColumns, and further
                // glyphs are dropped until it is moved.
                if (column_ < kColumns) screen_[row_][column_++] = glyph;
                i += length;
            }
        }
    }
    // The screen against the grid's glyphs; empty when they agree.
    std::string differences(const CellGrid& grid) const {
        std::string report;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const auto code = static_cast<std::uint8_t>(grid[r * kColumns + c] & 0xFF);
                // Codes 0, 32 and 255 all count as a blank. Other codes are compared through the
                // glyph table.
                const char32_t want = code == 0 || code == 32 || code == 255 ? U' ' : cellGlyph(code);
                if (screen_[r][c] != want) {
                    report += "row " + std::to_string(r) + " column " + std::to_string(c) + "; ";
                    // One entry per row is enough, so the report stays short when a whole row is
                    // off.
                    break;
                }
            }
        }
        return report;
    }

private:
    // Takes the index just after the ESC and returns the index just after the sequence, where
    // feed() goes on.
    std::size_t escape(const std::string& bytes, std::size_t i) {
        if (bytes[i] == 'M') {  // reverse index
            if (row_ == top_) {
                // At the top of the region the rows move down: the bottom row drops out and a
                // blank one enters at the top. Rows outside the region keep their places.
                screen_.erase(screen_.begin() + bottom_);
                screen_.insert(screen_.begin() + top_, std::u32string(kColumns, U' '));
            } else if (row_ > 0) {
                --row_;
            }
            return i + 1;
        }
        std::vector<int> numbers{0};
        std::size_t k = i + 1;  // past '['
        for (; bytes[k] == ';' || (bytes[k] >= '0' && bytes[k] <= '9'); ++k) {
            if (bytes[k] == ';') {
                numbers.push_back(0);
            } else {
                numbers.back() = numbers.back() * 10 + (bytes[k] - '0');
            }
        }
        // A parameter that is absent or zero takes its default, so a bare ESC[r gives the whole
        // screen, rows 0 to kRows - 1.
        const auto at = [&](std::size_t n, int otherwise) {
            return n < numbers.size() && numbers[n] != 0 ? numbers[n] : otherwise;
        };
        switch (bytes[k]) {
            case 'H':
                row_ = at(0, 1) - 1;
                column_ = at(1, 1) - 1;
                break;
            case 'C': column_ = std::min(kColumns, column_ + at(0, 1)); break;
            // The cursor may rest at kColumns after a full row. The erase then covers nothing
            // here.
            case 'K': std::fill(screen_[row_].begin() + std::min(column_, kColumns), screen_[row_].end(), U' '); break;
            case 'J': screen_.assign(kRows, std::u32string(kColumns, U' ')); break;
            case 'r':
                top_ = at(0, 1) - 1;
                bottom_ = at(1, kRows) - 1;
                // Setting a region also sends the cursor home, so the encoder has to position it
                // again before it draws.
                row_ = column_ = 0;
                break;
            default: break;  // colours
        }
        return k + 1;
    }
    void lineFeed() {
        if (row_ == bottom_) {
            // Once the top row is gone, the old bottom row sits at bottom_ - 1, so inserting at
            // bottom_ puts the blank row last in the region.
            screen_.erase(screen_.begin() + top_);
            screen_.insert(screen_.begin() + bottom_, std::u32string(kColumns, U' '));
        } else if (row_ < kRows - 1) {
            ++row_;
        }
    }

    std::vector<std::u32string> screen_;
    int row_ = 0;
    int column_ = 0;
    // The scroll region, counted from 0 with both ends included.
    int top_ = 0;
    int bottom_ = kRows - 1;
};

TEST(ScreenEncoder, TheTerminalShowsTheGridAfterEveryScrollWithTheRegionKeptBetweenFrames) {
    // A roll of credits lines up through rows 1-24 (row 25 stays), then
    // down again, then a change of the last row and a redraw.
    const auto line = [](int n) {
        // The tail of stars changes length from line to line, so leftovers of a longer line would
        // show up as a difference.
        return "credit line " + std::to_string(n) + std::string(static_cast<std::size_t>(n % 30), '*');
    };
    std::vector<CellGrid> frames;
    CellGrid grid = gridWith(24, 0, "Press Space to hurry", 0x70);
    for (int n = 0; n < 40; ++n) {
        std::copy(grid.begin() + kColumns, grid.begin() + 24 * kColumns, grid.begin());
        std::fill(grid.begin() + 23 * kColumns, grid.begin() + 24 * kColumns, kGreyBlank);
        const std::string text = line(n);
        for (std::size_t i = 0; i < text.size(); ++i)
            grid[23 * kColumns + 20 + i] = static_cast<Cell>(0x0E00 | text[i]);
        frames.push_back(grid);
    }
    for (int n = 0; n < 5; ++n) {
        // The rows move down over themselves, so they are copied from the end. A forward copy
        // would repeat row 0 all the way down.
        std::copy_backward(grid.begin(), grid.begin() + 23 * kColumns, grid.begin() + 24 * kColumns);
        std::fill(grid.begin(), grid.begin() + kColumns, kGreyBlank);
        frames.push_back(grid);
    }
    grid[24 * kColumns + 79] = 0x4F00 | 'x';
    frames.push_back(grid);

    ScreenEncoder encoder({ColorMode::cube256, true, true});
    encoder.resize(kRows, kColumns);
    GlyphTerminal terminal;
    std::size_t regionsSet = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const std::string bytes = encoder.frame(frames[f]);
        terminal.feed(bytes);
        ASSERT_EQ(terminal.differences(frames[f]), "") << "frame " << f << ": " << testing::PrintToString(bytes);
        const std::regex region("\033\\[[0-9;]*r");
        regionsSet += static_cast<std::size_t>(
            std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), region), std::sregex_iterator()));
    }
    // There are 46 frames, 45 of them scrolls. Setting the region for each would go far beyond
    // this limit.
    EXPECT_LT(regionsSet, 10u) << "the scroll region is set again for every line";
    encoder.forget();
    const std::string redraw = encoder.frame(frames.back());
    // After forget() the encoder may assume nothing about the terminal. A region left in force
    // would confine the scrolling of later line feeds, so it is lifted first.
    EXPECT_TRUE(redraw.starts_with("\033[r")) << "a redraw keeps the last scroll region";
    terminal.feed(redraw);
    EXPECT_EQ(terminal.differences(frames.back()), "");
}

}  // namespace
}  // namespace kazoot
