#include "hosts/terminal/terminal_style.h"

#include <array>

#include "console/cp437.h"

namespace kazoot {

namespace {

// The PC's colour order (black, blue, green, cyan, red, magenta, brown, grey)
// against curses' (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<short, 8> kCursesOrder = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kGrey = 7;  // the PC's default foreground, drawn by pair 0

// Pair numbers run background by background; the foreground is flipped with
// grey so that grey on black, the terminal's default pair 0, comes first.
int foregroundSlot(int pcForeground) { return pcForeground ^ kGrey; }

}  // namespace

// The colour mode a terminal with these capabilities gets.
ColorMode chooseColorMode(bool hasColors, int colors, int pairs) {
    if (!hasColors) return ColorMode::monochrome;
    if (colors >= 16 && pairs >= pairCount(ColorMode::sixteen)) return ColorMode::sixteen;
    if (colors >= 8 && pairs >= pairCount(ColorMode::eight)) return ColorMode::eight;
    return ColorMode::monochrome;
}

// The curses colour number of PC colour 0-15 on a 16-colour terminal.
short cursesColor(int pcColor) {
    const short bright = (pcColor & 8) != 0 ? 8 : 0;  // curses 8-15 are the bright set
    return static_cast<short>(kCursesOrder[pcColor & 7] + bright);
}

// Number of colour pairs the mode uses, pair 0 included.
int pairCount(ColorMode mode) {
    switch (mode) {
        case ColorMode::sixteen: return 16 * 8;  // 16 foregrounds on 8 backgrounds
        case ColorMode::eight: return 8 * 8;
        case ColorMode::monochrome: return 1;
    }
    return 1;
}

// The colours of a pair of the mode (pair 0 is grey on black).
PairColors pairColors(int pair, ColorMode mode) {
    const int foregrounds = mode == ColorMode::sixteen ? 16 : 8;
    if (mode == ColorMode::monochrome) pair = 0;
    const int foreground = foregroundSlot(pair % foregrounds);
    const int background = pair / foregrounds;
    return {cursesColor(foreground), cursesColor(background)};
}

// The pair and attributes that draw a cell with this PC attribute byte.
CellStyle cellStyle(std::uint8_t attribute, ColorMode mode) {
    const int foreground = attribute & 0x0F;         // bits 0-3
    const int background = (attribute >> 4) & 0x07;  // bits 4-6
    CellStyle style;
    style.blink = (attribute & 0x80) != 0;  // bit 7
    switch (mode) {
        case ColorMode::sixteen: style.pair = static_cast<short>(background * 16 + foregroundSlot(foreground)); break;
        case ColorMode::eight:
            style.pair = static_cast<short>(background * 8 + foregroundSlot(foreground & 7));
            style.bold = (foreground & 8) != 0;
            break;
        case ColorMode::monochrome:
            style.bold = (foreground & 8) != 0;
            style.reverse = background != 0;
            style.blank = foreground == background;
            break;
    }
    return style;
}

// Blanks drawn as cheaply as the terminal allows.
CellGrid cellsToDraw(const CellGrid& cells) {
    const auto isBlank = [](Cell cell) {
        const int code = cell & 0xFF;
        return code == 0 || code == 32 || code == 255;
    };
    const auto background = [](Cell cell) { return (cell >> 12) & 0x07; };
    CellGrid drawn = cells;
    for (int row = 0; row < kRows; ++row) {
        const int first = row * kColumns;
        int left = -1;  // the glyph before the blanks, on their background
        for (int k = first; k < first + kColumns; ++k) {
            if (!isBlank(cells[k])) {
                left = k;
                continue;
            }
            int right = k;  // the glyph after the run of blanks
            while (right < first + kColumns && isBlank(cells[right]) &&
                   background(cells[right]) == background(cells[k])) {
                ++right;
            }
            const bool between = left >= 0 && right < first + kColumns && !isBlank(cells[right]) &&
                                 (cells[left] >> 8) == (cells[right] >> 8) &&
                                 background(cells[left]) == background(cells[k]);
            const Cell attribute = between ? static_cast<Cell>(cells[left] & 0xFF00)
                                           : static_cast<Cell>((cells[k] & 0x7000) | (kGrey << 8));
            for (int j = k; j < right; ++j) drawn[j] = static_cast<Cell>(attribute | (cells[j] & 0xFF));
            k = right - 1;
            left = -1;
        }
    }
    return drawn;
}

// The wide character a code page 437 code is drawn with.
wchar_t cellGlyph(std::uint8_t code) {
    const char32_t glyph = cp437ToUnicode(code);
    // C0 and C1 control characters and DEL would act on the terminal instead
    // of showing: never send one.
    if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) return L' ';
    return static_cast<wchar_t>(glyph);
}

}  // namespace kazoot
