#include <curses.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <clocale>
#include <cwchar>
#include <set>

#include "hosts/terminal/terminal_style.h"

namespace kazoot {
namespace {

// The PC palette in curses' own names, black to grey, then the same bright.
constexpr std::array<short, 8> kPcInCurses = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short expectedColor(int pc, bool brightAvailable) {
    return static_cast<short>(kPcInCurses[pc & 7] + (brightAvailable && (pc & 8) ? 8 : 0));
}

TEST(TerminalColors, EveryAttributeDrawsItsOwnColoursOnSixteenColourTerminals) {
    std::set<short> pairs;
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(attribute);
        const int foreground = attribute & 15;
        const int background = (attribute >> 4) & 7;
        const CellStyle style = cellStyle(static_cast<std::uint8_t>(attribute), ColorMode::sixteen);
        ASSERT_GE(style.pair, 0);
        ASSERT_LT(style.pair, pairCount(ColorMode::sixteen));
        EXPECT_EQ(pairColors(style.pair, ColorMode::sixteen),
                  (PairColors{expectedColor(foreground, true), expectedColor(background, true)}));
        EXPECT_FALSE(style.bold);
        EXPECT_FALSE(style.reverse);
        EXPECT_EQ(style.blink, attribute >= 128);
        if (attribute < 128) pairs.insert(style.pair);
    }
    EXPECT_EQ(pairs.size(), 128u) << "two colour combinations share a pair";
}

TEST(TerminalColors, EightColourTerminalsShowBrightForegroundsInBoldWithinSixtyFourPairs) {
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(attribute);
        const int foreground = attribute & 15;
        const int background = (attribute >> 4) & 7;
        const CellStyle style = cellStyle(static_cast<std::uint8_t>(attribute), ColorMode::eight);
        ASSERT_GE(style.pair, 0);
        ASSERT_LT(style.pair, 64);
        EXPECT_EQ(pairColors(style.pair, ColorMode::eight),
                  (PairColors{expectedColor(foreground, false), expectedColor(background, false)}));
        EXPECT_EQ(style.bold, foreground >= 8);
        EXPECT_EQ(style.blink, attribute >= 128);
    }
}

TEST(TerminalColors, GreyOnBlackIsPairZeroTheTerminalsDefault) {
    for (ColorMode mode : {ColorMode::sixteen, ColorMode::eight, ColorMode::monochrome}) {
        EXPECT_EQ(cellStyle(0x07, mode).pair, 0);
        EXPECT_EQ(pairColors(0, mode), (PairColors{COLOR_WHITE, COLOR_BLACK}));
    }
}

TEST(TerminalColors, SpotChecksOfTheGamesColours) {
    struct Case {
        std::uint8_t attribute;
        PairColors colors;
    };
    const Case cases[] = {
        {0x4E, {COLOR_YELLOW + 8, COLOR_RED}},   // 14 on 4: yellow on red
        {0x1F, {COLOR_WHITE + 8, COLOR_BLUE}},   // 15 on 1: bright white on blue
        {0x08, {COLOR_BLACK + 8, COLOR_BLACK}},  // dark grey on black
        {0x30, {COLOR_BLACK, COLOR_CYAN}},       // black on cyan
        {0x66, {COLOR_YELLOW, COLOR_YELLOW}},    // brown on brown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attribute));
        EXPECT_EQ(pairColors(cellStyle(c.attribute, ColorMode::sixteen).pair, ColorMode::sixteen), c.colors);
    }
}

TEST(TerminalColors, MonochromeKeepsBrightAndBackgroundsVisible) {
    EXPECT_EQ(cellStyle(0x0F, ColorMode::monochrome), (CellStyle{0, true, false, false}));
    EXPECT_EQ(cellStyle(0x17, ColorMode::monochrome), (CellStyle{0, false, false, true}));
    EXPECT_EQ(cellStyle(0x87, ColorMode::monochrome), (CellStyle{0, false, true, false}));
}

TEST(TerminalColors, ModeFollowsWhatTheTerminalOffers) {
    struct Case {
        bool hasColors;
        int colors;
        int pairs;
        ColorMode mode;
    };
    const Case cases[] = {
        {true, 256, 65536, ColorMode::sixteen},  // xterm-256color, tmux-256color
        {true, 16, 256, ColorMode::sixteen},
        {true, 16, 64, ColorMode::eight},  // 16 colours but too few pairs for them all
        {true, 8, 64, ColorMode::eight},   // xterm, screen, linux
        {true, 8, 63, ColorMode::monochrome},
        {false, 0, 0, ColorMode::monochrome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colors << " colours, " << c.pairs << " pairs");
        EXPECT_EQ(chooseColorMode(c.hasColors, c.colors, c.pairs), c.mode);
    }
}

// What each code shows, from a source other than the game's table: ASCII
// itself, glibc's CP437 converter for 128-254, and for the codes the PC shows
// as pictures where a converter gives control characters, the pictures.
wchar_t expectedGlyph(int code) {
    static constexpr wchar_t kPictures[32] = {
        L' ',      L'\u263A', L'\u263B', L'\u2665', L'\u2666', L'\u2663', L'\u2660', L'\u2022',
        L'\u25D8', L'\u25CB', L'\u25D9', L'\u2642', L'\u2640', L'\u266A', L'\u266B', L'\u263C',
        L'\u25BA', L'\u25C4', L'\u2195', L'\u203C', L'\u00B6', L'\u00A7', L'\u25AC', L'\u21A8',
        L'\u2191', L'\u2193', L'\u2192', L'\u2190', L'\u221F', L'\u2194', L'\u25B2', L'\u25BC',
    };
    if (code < 32) return kPictures[code];  // 0 shows blank
    if (code < 127) return static_cast<wchar_t>(code);
    if (code == 127) return L'\u2302';  // the house
    iconv_t converter = iconv_open("WCHAR_T", "CP437");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    char in = static_cast<char>(code);
    wchar_t out = 0;
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(&out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    return out;
}

TEST(TerminalGlyphs, EveryCodeShowsItsPcGlyphInOneColumn) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const wchar_t glyph = cellGlyph(static_cast<std::uint8_t>(code));
        EXPECT_EQ(glyph, expectedGlyph(code));
        EXPECT_EQ(wcwidth(glyph), 1);
    }
}

TEST(TerminalGlyphs, WithoutColoursAGlyphInItsBackgroundsColourIsBlank) {
    struct Case {
        std::uint8_t attribute;
        bool blank;
    };
    const Case cases[] = {
        {0x00, true},   // black on black: the hidden markers
        {0x11, true},   // blue on blue
        {0x91, true},   // blinking blue on blue
        {0x19, false},  // light blue on blue is another colour
        {0x17, false},  // grey on blue
        {0x07, false},  // grey on black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attribute));
        EXPECT_EQ(cellStyle(c.attribute, ColorMode::monochrome).blank, c.blank);
        EXPECT_FALSE(cellStyle(c.attribute, ColorMode::sixteen).blank) << "in colour the terminal hides it itself";
    }
}

TEST(TerminalColors, BlanksAreDrawnInTheColoursThatCostLeastAndKeepTheirBackground) {
    // Row 1: "ab" in light cyan, a gap, "cd" in light cyan, a blank in
    // yellow, "e" in red, then blanks in light cyan on blue to the end.
    CellGrid cells{};
    cells.fill(static_cast<Cell>(0x1B00 | ' '));
    const Cell cyan = 0x0B00;
    const Cell yellow = 0x0E00;
    const Cell red = 0x0400;
    const Cell row[] = {cyan | 'a', cyan | ' ', cyan | 0, cyan | 'b', yellow | ' ', red | 'c', cyan | 255};
    std::copy(std::begin(row), std::end(row), cells.begin());
    const CellGrid drawn = cellsToDraw(cells);
    const Cell expected[] = {
        cyan | 'a', cyan | ' ',   cyan | 0,  // a gap between glyphs of one colour takes it
        cyan | 'b', 0x0700 | ' ',            // between two colours: grey
        red | 'c',  0x0700 | 255,            // before the row's blue blanks: grey on black
    };
    for (std::size_t k = 0; k < std::size(expected); ++k) EXPECT_EQ(drawn[k], expected[k]) << "column " << k + 1;
    EXPECT_EQ(drawn[10], static_cast<Cell>(0x1700 | ' ')) << "a blank keeps its background";
    EXPECT_EQ(drawn[kColumns], static_cast<Cell>(0x1700 | ' '));
}

}  // namespace
}  // namespace kazoot
