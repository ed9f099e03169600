#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace kazoot {

// Set the colours, place the cursor and print a text that stays on its row.
void printAt(Console& console, int row, int column, std::string_view text, int foreground, int background);

// Set the colours, place the cursor and print a number (sign, digits, blank).
void printNumberAt(Console& console, int row, int column, std::int32_t value, int foreground, int background);

// Set the colours, place the cursor and print `count` blanks.
void blanksAt(Console& console, int row, int column, int count, int foreground, int background);

}  // namespace kazoot
