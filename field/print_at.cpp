#include "field/print_at.h"

#include <string>

namespace kazoot {

// Colours, cursor, then the text with the cursor left after it.
void printAt(Console& console, int row, int column, std::string_view text, int foreground, int background) {
    console.setColor(foreground, background);
    console.setCursor(row, column);
    console.printText(text, Ending::stay);
}

// Colours, cursor, then the number in the console's number format.
void printNumberAt(Console& console, int row, int column, std::int32_t value, int foreground, int background) {
    console.setColor(foreground, background);
    console.setCursor(row, column);
    console.printNumber(value, Ending::stay);
}

// Colours, cursor, then a run of blanks.
void blanksAt(Console& console, int row, int column, int count, int foreground, int background) {
    printAt(console, row, column, std::string(static_cast<std::size_t>(count), ' '), foreground, background);
}

}  // namespace kazoot
