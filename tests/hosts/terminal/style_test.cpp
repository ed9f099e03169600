/*
 * Checks how a PC text cell becomes something a terminal can show. The colour tests follow the
 * path of an attribute: chooseColorMode picks a mode from what the terminal and the user say,
 * cellInk turns the attribute into an Ink for that mode, and sgrBetween writes the change from one
 * Ink to another. The glyph tests compare cellGlyph with an independent table and check when a
 * glyph has to be left blank.
 */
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

TEST(TerminalColors, TheVgasColoursWhereverTheTerminalCanShowThem) {
    struct Case {
        const char* name;
        ColorCapabilities capabilities;
        ColorMode mode;
    };
    // The cases fix an order of precedence. A non-empty NO_COLOR or fewer than 8 colours gives
    // monochrome, whatever else is set; then the request for the terminal's own colours caps the
    // mode at sixteen; then either sign of direct colour wins, even with a count of 8; last, the
    // count itself decides.
    const Case cases[] = {
        {"xterm-256color", {256, false, nullptr, nullptr, false}, ColorMode::cube256},
        {"xterm-256color, COLORTERM=truecolor", {256, false, "truecolor", nullptr, false}, ColorMode::direct},
        {"xterm-256color, COLORTERM=24bit", {256, false, "24bit", nullptr, false}, ColorMode::direct},
        {"COLORTERM says something else", {256, false, "yes", nullptr, false}, ColorMode::cube256},
        {"the description announces RGB or Tc", {256, true, nullptr, nullptr, false}, ColorMode::direct},
        {"xterm-direct", {0x1000000, true, nullptr, nullptr, false}, ColorMode::direct},
        {"plain xterm with COLORTERM=truecolor", {8, false, "truecolor", nullptr, false}, ColorMode::direct},
        {"a 16-colour terminal keeps its own", {16, false, nullptr, nullptr, false}, ColorMode::sixteen},
        {"xterm, screen, linux", {8, false, nullptr, nullptr, false}, ColorMode::eight},
        {"--terminal-colors on 256 colours", {256, false, nullptr, nullptr, true}, ColorMode::sixteen},
        {"--terminal-colors over direct colour", {256, true, "truecolor", nullptr, true}, ColorMode::sixteen},
        {"--terminal-colors on 8 colours", {8, false, nullptr, nullptr, true}, ColorMode::eight},
        {"no colours", {0, false, nullptr, nullptr, false}, ColorMode::monochrome},
        {"fewer than 8 colours", {4, false, nullptr, nullptr, false}, ColorMode::monochrome},
        {"vt100 (colors absent)", {-1, false, "truecolor", nullptr, false}, ColorMode::monochrome},
        {"NO_COLOR over direct colour", {256, true, "truecolor", "1", false}, ColorMode::monochrome},
        {"NO_COLOR over the terminal's colours", {256, false, nullptr, "yes", true}, ColorMode::monochrome},
        {"NO_COLOR empty asks nothing", {256, false, nullptr, "", false}, ColorMode::cube256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseColorMode(c.capabilities), c.mode);
    }
}

TEST(TerminalColors, EachModeSendsTheColoursOfTheGamesAttributesInOneSequence) {
    struct Case {
        std::uint8_t attribute;
        ColorMode mode;
        const char* sequence;  // from a terminal whose state is not known
    };
    // Bit 7 of an attribute is blink, bits 4-6 the background and bits 0-3 the foreground: 0x96 is
    // blink, background 1, foreground 6. The PC and the terminal number red and blue the other way
    // round, so background 1 is sent as 44 and brown, 6, as 33. Bright 14 becomes 93 with sixteen
    // colours, but bold and 33 with eight.
    const Case cases[] = {
        // 14 on 7, the turn line and the running total
        {0x7E, ColorMode::direct, "\033[0;38;2;255;255;85;48;2;170;170;170m"},
        {0x7E, ColorMode::cube256, "\033[0;38;5;227;48;5;248m"},
        {0x7E, ColorMode::sixteen, "\033[0;93;47m"},
        {0x7E, ColorMode::eight, "\033[0;1;33;47m"},
        {0x7E, ColorMode::monochrome, "\033[0;1;7m"},
        // grey on black: the VGA's, or the terminal's own default colours
        {0x07, ColorMode::direct, "\033[0;38;2;170;170;170;48;2;0;0;0m"},
        {0x07, ColorMode::sixteen, "\033[0m"},
        {0x0F, ColorMode::sixteen, "\033[0;97m"},  // on the theme's background
        {0x0F, ColorMode::eight, "\033[0;1m"},
        {0x07, ColorMode::monochrome, "\033[0m"},
        // blinking brown on blue
        {0x96, ColorMode::cube256, "\033[0;5;38;5;130;48;5;19m"},
        {0x96, ColorMode::sixteen, "\033[0;5;33;44m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attribute " << static_cast<int>(c.attribute) << ", mode "
                                        << static_cast<int>(c.mode));
        // The null pointer means that the state before is unknown, which is why the expected
        // sequences all start with a reset.
        EXPECT_EQ(sgrBetween(nullptr, cellInk(c.attribute, c.mode).ink, c.mode), c.sequence);
    }
}

TEST(TerminalColors, AChangeOfColoursSendsOnlyWhatChangesOrAResetWhicheverIsShorter) {
    const Ink yellowOnGrey = cellInk(0x7E, ColorMode::cube256).ink;
    const Ink whiteOnGrey = cellInk(0x7F, ColorMode::cube256).ink;
    const Ink whiteOnBlue = cellInk(0x1F, ColorMode::cube256).ink;
    EXPECT_EQ(sgrBetween(&yellowOnGrey, yellowOnGrey, ColorMode::cube256), "");
    EXPECT_EQ(sgrBetween(&yellowOnGrey, whiteOnGrey, ColorMode::cube256), "\033[38;5;231m");
    EXPECT_EQ(sgrBetween(&yellowOnGrey, whiteOnBlue, ColorMode::cube256), "\033[38;5;231;48;5;19m");
    const Ink bright = cellInk(0x0E, ColorMode::eight).ink;  // yellow in bold
    const Ink plain = cellInk(0x06, ColorMode::eight).ink;
    // With eight colours, 14 and 6 share the foreground 33 and differ only in bold. Ending bold
    // with 22 takes 5 bytes, while a reset followed by 33 would take 7.
    EXPECT_EQ(sgrBetween(&bright, plain, ColorMode::eight), "\033[22m");
    const Ink blinking = cellInk(0x9E, ColorMode::sixteen).ink;
    const Ink grey = cellInk(0x07, ColorMode::sixteen).ink;
    // Ending blink and both colours one by one, 25;39;49, would be longer than the reset, and the
    // reset already gives the default pair.
    EXPECT_EQ(sgrBetween(&blinking, grey, ColorMode::sixteen), "\033[0m") << "the default pair is a reset";
}

TEST(TerminalColors, TheNearestOfTheCubeToEachVgaColourIsNoneOfTheThemesSixteen) {
    // Worked out by hand from the cube's levels 0, 95, 135, 175, 215, 255
    // and the ramp's greys 8 + 10n: light grey AAAAAA is ramp grey A8A8A8
    // (248), dark grey 555555 is 585858 (240).
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    // A cube entry is 16 + 36r + 6g + b with levels from 0 to 5. Brown AA5500 is nearest to levels
    // 3, 1, 0, so 16 + 108 + 6 = 130. Black is 16 and not 0 because themes recolour the first
    // sixteen entries.
    for (int color = 0; color < 16; ++color) {
        SCOPED_TRACE(color);
        EXPECT_EQ(cube256Color(color), expected[color]);
    }
}

TEST(TerminalColors, MonochromeShowsBrightInBoldAndBackgroundsReversed) {
    const Ink yellowOnRed = cellInk(0x4E, ColorMode::monochrome).ink;
    EXPECT_TRUE(yellowOnRed.bold);
    EXPECT_TRUE(yellowOnRed.reverse);
    // With the default foreground there is no colour number to send, so bright yellow survives
    // only as bold.
    EXPECT_EQ(yellowOnRed.foreground, Ink::kDefaultColor);
    const Ink greyOnBlack = cellInk(0x07, ColorMode::monochrome).ink;
    EXPECT_FALSE(greyOnBlack.bold || greyOnBlack.reverse);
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
    // Handled apart because the converter would return the control character DEL.
    if (code == 127) return L'\u2302';  // the house
    iconv_t converter = iconv_open("WCHAR_T", "CP437");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    char in = static_cast<char>(code);
    wchar_t out = 0;
    char* inPointer = &in;
    // iconv advances both pointers and counts down both lengths, so it is given variables of its
    // own. The target WCHAR_T is the machine's own wchar_t, so the result can be written straight
    // into out: code 219 gives U+2588, the full block.
    char* outPointer = reinterpret_cast<char*>(&out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    return out;
}

TEST(TerminalGlyphs, EveryCodeShowsItsPcGlyphInOneColumn) {
    // wcwidth follows the locale of the process, and in the plain C locale it would report -1 for
    // glyphs outside ASCII.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const wchar_t glyph = cellGlyph(static_cast<std::uint8_t>(code));
        EXPECT_EQ(glyph, expectedGlyph(code));
        // A glyph of any other width would shift the rest of its row.
        EXPECT_EQ(wcwidth(glyph), 1);
    }
}

TEST(TerminalGlyphs, WithoutColoursAGlyphInItsBackgroundsColourIsBlank) {
    struct Case {
        std::uint8_t attribute;
        bool blank;
    };
    // The four foreground bits are compared with the three background bits, and blink is left out:
    // 0x91 has 1 on 1 and is blank, 0x19 has 9 on 1 and is not. Without colours, text hidden this
    // way would become readable.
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
        EXPECT_EQ(cellInk(c.attribute, ColorMode::monochrome).blank, c.blank);
        EXPECT_FALSE(cellInk(c.attribute, ColorMode::cube256).blank) << "in colour the terminal hides it itself";
    }
}

}  // namespace
}  // namespace kazoot
