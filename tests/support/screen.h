#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "hosts/scripted/scripted_host.h"

namespace kazoot::test {

// The raw codes of `length` cells from (row, column) on, as a string.
std::string screenText(const Console& console, int row, int column, int length);

// Rows top-bottom, columns left-right as raw code strings, one per row.
std::vector<std::string> screenRows(const Console& console, int top, int left, int bottom, int right);

// The attribute byte of a cell.
std::uint8_t attributeAt(const Console& console, int row, int column);

// The attribute of foreground on background (foreground 16 and up blink).
std::uint8_t attr(int foreground, int background);

// The whole screen as 25 lines of UTF-8 glyphs, for failure messages.
std::string dumpScreen(const Console& console);

// Paint rows top-bottom, columns left-right with a bright white X on black, so
// that every cell a screen leaves out shows.
void fillWithX(Console& console, int top, int left, int bottom, int right);

// A scripted host and a console on it, the usual pair of a screen test.
struct ScriptedConsole {
    explicit ScriptedConsole(double startSecondsSinceMidnight = 36000.0)
        : host(startSecondsSinceMidnight),
          console(host) {}
    ScriptedHost host;
    Console console;
};

}  // namespace kazoot::test
