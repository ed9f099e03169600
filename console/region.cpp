#include "console/region.h"

#include <algorithm>

namespace kazoot {

namespace {

// Whether a rectangle lies on the screen the right way round.
bool onScreen(int top, int left, int bottom, int right) {
    return top >= 1 && top <= bottom && bottom <= kRows && left >= 1 && left <= right && right <= kColumns;
}

// Grid word of cell (row, column), both counted from 1; a row is 80 words.
int wordOf(int row, int column) { return (row - 1) * kColumns + (column - 1); }

}  // namespace

// Copy a rectangle of cells into the buffer, one row as one block, top row first.
void saveRegion(Console& console, int top, int left, int bottom, int right, SaveBuffer& buffer) {
    if (!onScreen(top, left, bottom, right)) return;
    const CellGrid& grid = console.cells();
    const int width = right - left + 1;
    auto out = buffer.begin();
    for (int row = top; row <= bottom; ++row) {
        const auto from = grid.begin() + wordOf(row, left);
        out = std::copy(from, from + width, out);
    }
}

// Copy the buffer back into a rectangle of the same size, top row first.
void restoreRegion(Console& console, int top, int left, int bottom, int right, const SaveBuffer& buffer) {
    if (!onScreen(top, left, bottom, right)) return;
    std::size_t k = 0;
    for (int row = top; row <= bottom; ++row) {
        for (int word = wordOf(row, left), end = wordOf(row, right); word <= end; ++word) {
            console.setCellAt(word, buffer[k++]);
        }
    }
}

// Write a text into consecutive cells with one attribute; cells past either
// end of the screen are dropped.
void putText(Console& console, std::string_view text, int row, int column, std::uint8_t attribute) {
    long k = static_cast<long>(row - 1) * kColumns + (column - 1);
    for (char ch : text) {
        if (k >= 0 && k < kCellCount) {
            console.setCellAt(static_cast<int>(k), static_cast<Cell>(static_cast<std::uint8_t>(ch) | (attribute << 8)));
        }
        ++k;
    }
}

}  // namespace kazoot
