#pragma once

#include <cstdint>

#include "console/host.h"

namespace kazoot {

// How many colours the terminal can show, which decides how a PC attribute
// is drawn.
enum class ColorMode {
    sixteen,     // 16 colours and at least 128 pairs: every PC colour exact
    eight,       // 8 colours and at least 64 pairs: bright foregrounds in bold
    monochrome,  // no usable colours: bold for bright, reverse for a background
};

// What curses needs to draw one cell: a colour pair and the extra attributes.
struct CellStyle {
    short pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool blank = false;  // the glyph is not drawn: it is the colour of its background
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The foreground and background curses colours a pair is set up with.
struct PairColors {
    short foreground = 0;
    short background = 0;
    friend bool operator==(const PairColors&, const PairColors&) = default;
};

// The colour mode a terminal with these capabilities gets.
ColorMode chooseColorMode(bool hasColors, int colors, int pairs);

// The curses colour number of PC colour 0-15 on a 16-colour terminal.
short cursesColor(int pcColor);

// Number of colour pairs the mode uses, pair 0 included.
int pairCount(ColorMode mode);

// The colours of a pair of the mode (pair 0 is grey on black).
PairColors pairColors(int pair, ColorMode mode);

// The pair and attributes that draw a cell with this PC attribute byte. In
// colour the terminal hides a glyph in its background's colour by itself;
// without colours such a cell is drawn blank, so hidden pointers stay hidden.
CellStyle cellStyle(std::uint8_t attribute, ColorMode mode);

// The grid as the terminal is given it: a blank (code 0, 32 or 255) shows
// only its background, so its foreground is chosen to cost the terminal
// least: that of the glyphs on either side when they share it and the
// background (a gap between words), else grey and steady (the terminal's
// own blank on black, which it can clear and scroll in for nothing).
CellGrid cellsToDraw(const CellGrid& cells);

// The wide character a code page 437 code is drawn with; never a control
// character, always one column wide.
wchar_t cellGlyph(std::uint8_t code);

}  // namespace kazoot
