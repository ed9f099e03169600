#pragma once

#include <array>
#include <cstdint>

namespace kazoot {

// What a code does when the Console prints it: most codes show their glyph;
// a few act instead (Console::printCharacter carries the action out).
enum class PrintedAction : std::uint8_t {
    glyph,     // shows the code page's glyph
    bell,      // sounds the bell
    tab,       // blanks to the next multiple of 8, at least one
    lineEnd,   // line feed and carriage return both end the line
    home,      // row 1, column 1
    formFeed,  // clears the text window and goes home
    right,     // the cursor moves one cell
    left,
    up,
    down,
};

// The codes below 32, one entry each, eight a row; 32 and above are glyphs.
inline constexpr std::array<PrintedAction, 32> kControlActions = {
    PrintedAction::glyph,    PrintedAction::glyph,   PrintedAction::glyph,   PrintedAction::glyph,  // 0-3
    PrintedAction::glyph,    PrintedAction::glyph,   PrintedAction::glyph,   PrintedAction::bell,   // 4-7
    PrintedAction::glyph,    PrintedAction::tab,     PrintedAction::lineEnd, PrintedAction::home,   // 8-11
    PrintedAction::formFeed, PrintedAction::lineEnd, PrintedAction::glyph,   PrintedAction::glyph,  // 12-15
    PrintedAction::glyph,    PrintedAction::glyph,   PrintedAction::glyph,   PrintedAction::glyph,  // 16-19
    PrintedAction::glyph,    PrintedAction::glyph,   PrintedAction::glyph,   PrintedAction::glyph,  // 20-23
    PrintedAction::glyph,    PrintedAction::glyph,   PrintedAction::glyph,   PrintedAction::glyph,  // 24-27
    PrintedAction::right,    PrintedAction::left,    PrintedAction::up,      PrintedAction::down,   // 28-31
};

// What printing `code` does.
constexpr PrintedAction printedAction(std::uint8_t code) {
    return code < kControlActions.size() ? kControlActions[code] : PrintedAction::glyph;
}

// Whether printing `code` acts instead of showing a glyph (the bell, tab, line
// ends, home, form feed and the four cursor moves): such a code is no
// character of a name or of typed text.
constexpr bool actsWhenPrinted(std::uint8_t code) { return printedAction(code) != PrintedAction::glyph; }

}  // namespace kazoot
