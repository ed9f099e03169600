#include "console/region.h"

namespace kazoot {

namespace {

// Whether a rectangle lies on the screen the right way round.
bool onScreen(int top, int left, int bottom, int right) {
    return top >= 1 && top <= bottom && bottom <= kRows && left >= 1 && left <= right && right <= kColumns;
}

}  // namespace

// Copy a rectangle of cells into the buffer, top row first.
void saveRegion(Console& console, int top, int left, int bottom, int right, SaveBuffer& buffer) {
    if (!onScreen(top, left, bottom, right)) return;
    std::size_t k = 0;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) buffer[k++] = console.cell(row, column);
    }
}

// Copy the buffer back into a rectangle of the same size, top row first.
void restoreRegion(Console& console, int top, int left, int bottom, int right, const SaveBuffer& buffer) {
    if (!onScreen(top, left, bottom, right)) return;
    std::size_t k = 0;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) console.setCell(row, column, buffer[k++]);
    }
}

// Write a text into consecutive cells with one attribute.
void putText(Console& console, std::string_view text, int row, int column, std::uint8_t attribute) {
    int k = (row - 1) * kColumns + (column - 1);
    for (char ch : text) {
        if (k >= 0 && k < kCellCount) {
            console.setCellAt(k, static_cast<Cell>(static_cast<std::uint8_t>(ch) | (attribute << 8)));
        }
        ++k;
    }
}

}  // namespace kazoot
