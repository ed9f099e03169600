#include "engine/play_field.h"

#include <string_view>

#include "console/pc_colors.h"
#include "engine/print_at.h"

namespace kazoot {

namespace {

// The running total can outgrow four digits when players keep taking the
// table over; seven cells hold the sign, five digits and the trailing blank,
// so no digit of a larger total is left behind when it drops back to 0.
constexpr int kTotalFieldWidth = 7;
constexpr int kAsideRowWidth = 14;

constexpr int kMarkerRow = 12;         // the "^" under the roll row
constexpr int kMarkerBaseColumn = 35;  // plus markerOffset: 36, 39, 42, 45, 48

constexpr int kArrowBaseRow = 11;  // plus optionOffset: 11, 13, 15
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
constexpr int kTurnLineForeground = yellow;     // yellow
constexpr int kTurnLineBackground = lightGrey;  // on light grey

constexpr int kPointerBaseRow = 10;  // plus pointerIndex
constexpr int kPointerColumn = 3;
constexpr int kPointerShown = lightCyan;       // light cyan
constexpr std::string_view kPointer = "\x10";  // triangle (16)

constexpr int kListBaseRow = 10;  // plus the player's number
constexpr int kListNameColumn = 5;
constexpr int kListArrowColumn = 15;
constexpr int kListTotalColumn = 18;
constexpr int kListNameForeground = cyan;                // cyan
constexpr int kListCurrentForeground = blinking(white);  // blinking bright white
constexpr std::string_view kListArrow = "\xCD\xCD\x10";  // two double bars (205) and a triangle (16)

}  // namespace

// The running total in yellow on grey.
void showRunningTotal(Console& console, const GameState& state) {
    printNumberAt(console, kTotalRow, kTotalColumn, state.runningTotal, kTotalForeground, kTotalBackground);
}

// Blanks over the running total's field.
void clearRunningTotal(Console& console) {
    blanksAt(console, kTotalRow, kTotalColumn, kTotalFieldWidth, kTotalForeground, kTotalBackground);
}

// Blanks over the roll row.
void clearRollRow(Console& console, int width) {
    blanksAt(console, kRollRow, kDiceColumn, width, kDiceForeground, kDiceBackground);
}

// Blanks over the set-aside row.
void clearAsideRow(Console& console) {
    blanksAt(console, kAsideRow, kDiceColumn, kAsideRowWidth, kDiceForeground, kDiceBackground);
}

// "^" in yellow on red under the selected die.
void drawDieMarker(Console& console, const GameState& state) {
    printAt(console, kMarkerRow, kMarkerBaseColumn + state.markerOffset, "^", kDiceForeground, kDiceBackground);
}

// A blank over the die marker.
void hideDieMarker(Console& console, const GameState& state) {
    printAt(console, kMarkerRow, kMarkerBaseColumn + state.markerOffset, " ", kDiceForeground, kDiceBackground);
}

// The arrow in light magenta, its shadow in black, both on blue.
void drawOptionArrow(Console& console, const GameState& state) {
    printAt(console, kArrowBaseRow + state.optionOffset, kArrowColumn, kArrow, kArrowForeground, kFieldBackground);
    printAt(console, kArrowBaseRow + 1 + state.optionOffset, kShadowColumn, kArrow, kShadowForeground,
            kFieldBackground);
}

// The same characters in blue on blue.
void hideOptionArrow(Console& console, const GameState& state) {
    printAt(console, kArrowBaseRow + state.optionOffset, kArrowColumn, kArrow, kFieldBackground, kFieldBackground);
    printAt(console, kArrowBaseRow + 1 + state.optionOffset, kShadowColumn, kArrow, kFieldBackground, kFieldBackground);
}

// Wipe the arrow where it stands and put it back at option 1.
void resetOptionArrow(Console& console, GameState& state) {
    blanksAt(console, kArrowBaseRow + state.optionOffset, kArrowColumn, kArrowWidth, kDiceForeground, kFieldBackground);
    blanksAt(console, kArrowBaseRow + 1 + state.optionOffset, kShadowColumn, kArrowWidth, kDiceForeground,
             kFieldBackground);
    state.optionOffset = 0;
    state.selectedOption = 1;
    drawOptionArrow(console, state);
}

// Hand the turn to the next player and draw whose turn it is.
void startTurn(Console& console, GameState& state, TurnState& turn) {
    ++state.currentPlayer;
    if (turn.pointerIndex == state.playerCount) {
        printAt(console, kPointerBaseRow + turn.pointerIndex, kPointerColumn, kPointer, kFieldBackground,
                kFieldBackground);
        turn.pointerIndex = 0;
    }

    blanksAt(console, kTurnLineRow, kTurnLineColumn, kTurnLineWidth, kTurnLineForeground, kTurnLineBackground);
    console.setCursor(kTurnLineRow, kTurnLineColumn);
    console.printText(state.playerNames[state.currentPlayer], Ending::stay);
    console.printText(" it's your roll", Ending::stay);

    printAt(console, kPointerBaseRow + turn.pointerIndex, kPointerColumn, kPointer, kFieldBackground, kFieldBackground);
    ++turn.pointerIndex;
    printAt(console, kPointerBaseRow + turn.pointerIndex, kPointerColumn, kPointer, kPointerShown, kFieldBackground);

    for (int player = 1; player <= state.playerCount; ++player) {
        const int row = kListBaseRow + player;
        printAt(console, row, kListNameColumn, state.playerNames[player], kListNameForeground, kFieldBackground);
        printAt(console, row, kListArrowColumn, kListArrow, kArrowForeground, kFieldBackground);
        printNumberAt(console, row, kListTotalColumn, state.playerTotals[player], kArrowForeground, kFieldBackground);
        if (player == turn.pointerIndex) {
            printAt(console, row, kListNameColumn, state.playerNames[player], kListCurrentForeground, kFieldBackground);
        }
    }
}

}  // namespace kazoot
