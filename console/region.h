#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace kazoot {

// Scratch storage for the cells under a window: one rectangle at a time,
// row by row from its first word, with no header.
using SaveBuffer = std::array<Cell, 3001>;

// Copy the cells of rows top-bottom, columns left-right into the buffer's
// first words. A rectangle that is inverted or leaves the screen is refused.
void saveRegion(Console& console, int top, int left, int bottom, int right, SaveBuffer& buffer);

// Copy the buffer's first words back into a rectangle of the same size.
void restoreRegion(Console& console, int top, int left, int bottom, int right, const SaveBuffer& buffer);

// Write a text into consecutive cells from (row, column), every cell taking
// `attribute`; past column 80 it goes on in the next row. Nothing is acted on
// as a control code, the cursor and colours stay, and cells past the end of
// the screen are dropped.
void putText(Console& console, std::string_view text, int row, int column, std::uint8_t attribute);

}  // namespace kazoot
