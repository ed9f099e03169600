#include "field/play_field.h"

#include <string>
#include <string_view>

#include "console/pc_colors.h"
#include "field/print_at.h"

namespace kazoot {

namespace {

// The running total can outgrow four digits when players keep taking the
// table over; seven cells hold the sign, five digits and the trailing blank,
// so no digit of a larger total is left behind when it drops back to 0.
constexpr int kTotalFieldWidth = 7;

constexpr int kMarkerRow = 12;  // the "^" under the digit of the selected die

constexpr int kArrowFirstRow = 11;  // beside option 1; options 2 and 3 at rows 13 and 15
constexpr int kArrowStep = 2;
constexpr int kArrowColumn = 60;
constexpr int kShadowColumn = 59;               // one row below, one column left
constexpr int kArrowForeground = lightMagenta;  // light magenta: the option arrow, the list's arrows and totals
constexpr int kShadowForeground = black;        // black: the option arrow's shadow
constexpr int kFieldBackground = blue;          // the blue of the play field's panels
constexpr int kArrowWidth = 5;                  // the blanks that wipe an arrow or its shadow
constexpr std::string_view kArrow = "\xCD\xCD\xCD\x10";  // three double bars (205) and a triangle (16)

constexpr int kTurnLineRow = 5;
constexpr int kTurnLineColumn = 33;
// A ten-character name and " it's your roll" fill 25 cells; the whole run is
// blanked so a shorter name leaves nothing of a longer one behind.
constexpr int kTurnLineWidth = 25;
constexpr int kTurnLineForeground = yellow;
constexpr int kTurnLineBackground = lightGrey;

constexpr int kPointerBaseRow = 10;  // plus the list row carrying the pointer
constexpr int kPointerColumn = 3;
constexpr int kPointerShown = lightCyan;       // light cyan
constexpr std::string_view kPointer = "\x10";  // triangle (16)

constexpr int kListBaseRow = 10;  // plus the player's number, counted from 1
constexpr int kListNameColumn = 5;
constexpr int kListArrowColumn = 15;
constexpr int kListTotalColumn = 18;
constexpr int kListNameForeground = cyan;
constexpr int kListCurrentForeground = blinking(white);  // blinking bright white
constexpr std::string_view kListArrow = "\xCD\xCD\x10";  // two double bars (205) and a triangle (16)

// The row of the option arrow beside option 1-3; its shadow is one row lower.
constexpr int arrowRow(int option) { return kArrowFirstRow + kArrowStep * (option - 1); }

}  // namespace

// The running total in yellow on grey.
void showRunningTotal(Console& console, const GameState& state) {
    printNumberAt(console, kTotalRow, kTotalColumn, state.table.runningTotal, kTotalForeground, kTotalBackground);
}

// Blanks over the running total's field.
void clearRunningTotal(Console& console) {
    blanksAt(console, kTotalRow, kTotalColumn, kTotalFieldWidth, kTotalForeground, kTotalBackground);
}

// Blanks over the roll row.
void clearRollRow(Console& console) {
    blanksAt(console, kRollRow, kDiceColumn, kDiceRowWidth, kDiceForeground, kDiceBackground);
}

// Blanks over the set-aside row.
void clearAsideRow(Console& console) {
    blanksAt(console, kAsideRow, kDiceColumn, kDiceRowWidth, kDiceForeground, kDiceBackground);
}

// "^" in yellow on red under the selected die.
void drawDieMarker(Console& console, const DiceTable& table) {
    printAt(console, kMarkerRow, digitColumn(table.selectedDie), "^", kDiceForeground, kDiceBackground);
}

// A blank over the die marker.
void hideDieMarker(Console& console, const DiceTable& table) {
    printAt(console, kMarkerRow, digitColumn(table.selectedDie), " ", kDiceForeground, kDiceBackground);
}

// The arrow in light magenta, its shadow in black, both on blue.
void drawOptionArrow(Console& console, const GameState& state) {
    const int row = arrowRow(state.selectedOption);
    printAt(console, row, kArrowColumn, kArrow, kArrowForeground, kFieldBackground);
    printAt(console, row + 1, kShadowColumn, kArrow, kShadowForeground, kFieldBackground);
}

// The same characters in blue on blue.
void hideOptionArrow(Console& console, const GameState& state) {
    const int row = arrowRow(state.selectedOption);
    printAt(console, row, kArrowColumn, kArrow, kFieldBackground, kFieldBackground);
    printAt(console, row + 1, kShadowColumn, kArrow, kFieldBackground, kFieldBackground);
}

// Wipe the arrow where it stands and put it back at option 1.
void resetOptionArrow(Console& console, GameState& state) {
    const int row = arrowRow(state.selectedOption);
    blanksAt(console, row, kArrowColumn, kArrowWidth, kDiceForeground, kFieldBackground);
    blanksAt(console, row + 1, kShadowColumn, kArrowWidth, kDiceForeground, kFieldBackground);
    state.selectedOption = 1;
    drawOptionArrow(console, state);
}

// Draw whose turn it is: the turn line, the pointer, the player list.
void startTurn(Console& console, const GameState& state, TurnState& turn) {
    const int listRow = state.currentPlayer + 1;  // the screen counts players from 1
    if (turn.pointerIndex == state.playerCount()) {
        printAt(console, kPointerBaseRow + turn.pointerIndex, kPointerColumn, kPointer, kFieldBackground,
                kFieldBackground);
        turn.pointerIndex = 0;
    }

    const std::string& name = state.playerNames[state.currentPlayer];
    blanksAt(console, kTurnLineRow, kTurnLineColumn, kTurnLineWidth, kTurnLineForeground, kTurnLineBackground);
    console.setCursor(kTurnLineRow, kTurnLineColumn);
    console.printText(name, Ending::stay);
    console.printText(" it's your roll", Ending::stay);

    // The pointer leaves the row it stood on (the list's heading before the
    // first turn) for the current player's.
    printAt(console, kPointerBaseRow + turn.pointerIndex, kPointerColumn, kPointer, kFieldBackground, kFieldBackground);
    turn.pointerIndex = static_cast<std::int16_t>(listRow);
    printAt(console, kPointerBaseRow + turn.pointerIndex, kPointerColumn, kPointer, kPointerShown, kFieldBackground);

    for (int player = 0; player < state.playerCount(); ++player) {
        const int row = kListBaseRow + player + 1;
        printAt(console, row, kListNameColumn, state.playerNames[player], kListNameForeground, kFieldBackground);
        printAt(console, row, kListArrowColumn, kListArrow, kArrowForeground, kFieldBackground);
        printNumberAt(console, row, kListTotalColumn, state.playerTotals[player], kArrowForeground, kFieldBackground);
        if (player == state.currentPlayer) {
            printAt(console, row, kListNameColumn, state.playerNames[player], kListCurrentForeground, kFieldBackground);
        }
    }
}

}  // namespace kazoot
