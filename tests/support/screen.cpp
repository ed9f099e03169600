/*
 * Reads a console's cells back as text or attributes for assertions, and paints cells before a
 * test. Positions count from 1; a cell keeps its character code in the low byte and its attribute
 * in the high byte.
 */
#include "support/screen.h"

#include "console/cp437.h"

namespace kazoot::test {

std::string screenText(const Console& console, int row, int column, int length) {
    std::string text;
    // A run past the right edge goes on in the next row, and one past the last cell is cut short.
    for (int k = (row - 1) * kColumns + (column - 1), end = k + length; k < end && k < kCellCount; ++k) {
        text += static_cast<char>(console.cellAt(k) & 0xFF);
    }
    return text;
}

std::vector<std::string> screenRows(const Console& console, int top, int left, int bottom, int right) {
    std::vector<std::string> rows;
    for (int row = top; row <= bottom; ++row) rows.push_back(screenText(console, row, left, right - left + 1));
    return rows;
}

std::uint8_t attributeAt(const Console& console, int row, int column) {
    return static_cast<std::uint8_t>(console.cell(row, column) >> 8);
}

std::uint8_t attr(int foreground, int background) {
    // For example, attr(30, 1) gives 0x80 + 16 + 14 = 0x9E, blinking yellow on blue.
    return static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) + (background % 8) * 16 + foreground % 16);
}

std::string dumpScreen(const Console& console) {
    std::string out = "\n";
    for (int row = 1; row <= kRows; ++row) {
        // One-digit row numbers are padded so that the left edge lines up.
        out += row < 10 ? " " : "";
        out += std::to_string(row) + "|";
        for (int column = 1; column <= kColumns; ++column) {
            out += cp437ToUtf8(static_cast<std::uint8_t>(console.cell(row, column) & 0xFF));
        }
        out += "|\n";
    }
    return out;
}

void fillWithX(Console& console, int top, int left, int bottom, int right) {
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column)
            console.setCell(row, column, static_cast<Cell>('X' | (0x0F << 8)));
    }
}

}  // namespace kazoot::test
