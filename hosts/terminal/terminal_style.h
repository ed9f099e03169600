#pragma once

#include <cstdint>
#include <string>

#include "console/host.h"

namespace kazoot {

// How the terminal is told a cell's colours, which decides how a PC
// attribute is drawn.
enum class ColorMode {
    direct,      // 24-bit colour: the VGA's sixteen colours exactly
    cube256,     // 256 colours: the nearest of the colours 16-255 to each VGA colour
    sixteen,     // the terminal's own sixteen colours (its theme's)
    eight,       // the terminal's own eight colours, bright foregrounds in bold
    monochrome,  // no colours: bold for bright, reverse for a background
};

// What the terminal and the player say about colour.
struct ColorCapabilities {
    int colors = 0;                   // the terminal description's colour count (0 or less: none)
    bool directFlag = false;          // the description announces 24-bit colour (RGB or Tc)
    const char* colorTerm = nullptr;  // COLORTERM
    const char* noColor = nullptr;    // NO_COLOR: set and not empty asks for no colour
    bool terminalColors = false;      // --terminal-colors: the terminal's own sixteen, not the VGA's
};

// The colour mode a terminal with these capabilities gets.
ColorMode chooseColorMode(const ColorCapabilities& capabilities);

// The colours and attributes a cell is drawn with. A colour is a PC colour
// 0-15 (drawn as the mode draws it) or kDefaultColor, the terminal's own
// foreground or background.
struct Ink {
    std::int8_t foreground = kDefaultColor;
    std::int8_t background = kDefaultColor;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const Ink&, const Ink&) = default;

    static constexpr std::int8_t kDefaultColor = -1;
};

// The ink of a PC attribute byte in the mode, and whether its glyph is drawn:
// without colours a glyph in its background's colour is drawn blank, so
// hidden pointers stay hidden (in colour the terminal hides it by itself).
// With the terminal's own colours black is the theme's background and grey
// on it the theme's foreground; with the VGA's every colour is given.
struct CellInk {
    Ink ink;
    bool blank = false;
};
CellInk cellInk(std::uint8_t attribute, ColorMode mode);

// The ink of the terminal around the game's screen and of a cleared screen:
// VGA black, or the terminal's default.
Ink marginInk(ColorMode mode);

// The SGR parameters that set a colour as foreground or background ("38;5;226", "44", "39").
std::string colorParameters(std::int8_t color, bool background, ColorMode mode);

// The one SGR sequence that turns `from` into `to` (nothing when they are the
// same); with no `from` (the terminal's state unknown) it sets everything.
std::string sgrBetween(const Ink* from, const Ink& to, ColorMode mode);

// The index among colours 16-255 of a 256-colour terminal (the 6 x 6 x 6 cube
// and the grey ramp, which every such terminal shows alike, unlike 0-15)
// nearest to PC colour 0-15 as the VGA shows it.
int cube256Color(int pcColor);

// The curses colour number of PC colour 0-15 on a 16-colour terminal.
short cursesColor(int pcColor);

// The wide character a code page 437 code is drawn with; never a control
// character, always one column wide.
wchar_t cellGlyph(std::uint8_t code);

}  // namespace kazoot
