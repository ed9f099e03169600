#include "flow/winner.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "console/image_loader.h"
#include "console/pc_colors.h"
#include "field/play_game.h"
#include "field/print_at.h"

namespace kazoot {

namespace {

// One delay unit of the animation. The pauses stand 100 : 2000 : 25 (a row of
// the drop, the rest after it, a column of the slide); at 0.4 ms a unit the
// drop takes 40 ms a row and the slide 10 ms a column, plain to see, and a
// ten-letter name is in place after about 13 seconds.
constexpr double kDelayUnitSeconds = 0.0004;
constexpr int kDropRowUnits = 100;
constexpr int kRestUnits = 2000;
constexpr int kSlideColumnUnits = 25;

constexpr int kNameRow = 7;          // where the letters come to rest
constexpr int kDropColumn = 57;      // the chute the letters drop down
constexpr int kLauncherColumn = 61;  // the launcher's mouth; "(" in 60 or 61
constexpr int kRightBracketColumn = 20;
constexpr std::string_view kBar = "\xB3";        // vertical bar (179)
constexpr std::string_view kDoubleBar = "\xCD";  // double horizontal bar (205)

constexpr int kTotalRow = 9;
constexpr int kTotalColumn = 45;
constexpr int kPlacesBaseRow = 14;  // plus the place: 16 for second, 24 for tenth
constexpr int kPlaceNameColumn = 33;
constexpr int kPlaceTotalColumn = 44;
constexpr int kPromptRow = 11;
constexpr int kPromptColumn = 32;

// Hold the animation for a number of delay units.
void pause(Console& console, int units) { console.delay(units * kDelayUnitSeconds); }

// A letter between two bars: bars light red on red, the letter bright white on red.
void printLetterBox(Console& console, int row, int column, char letter) {
    printAt(console, row, column, kBar, lightRed, red);
    printAt(console, row, column + 1, std::string(1, letter), white, red);
    printAt(console, row, column + 2, kBar, lightRed, red);
}

// Three blanks in white on black over a box's old place.
void wipeBox(Console& console, int row, int column) { printAt(console, row, column, "   ", white, black); }

// Drop one letter down the chute, launch it along row 7 to `startColumn`.
void animateLetter(Console& console, char letter, double& startColumn, int& lettersShown) {
    for (int row = 1; row <= kNameRow; ++row) {
        console.setCursor(row, kDropColumn);
        pause(console, kDropRowUnits);
        printLetterBox(console, row, kDropColumn, letter);
        if (row != 1) wipeBox(console, row - 1, kDropColumn);
    }
    console.playTone(250, 1);  // the letter lands: 250 Hz, one tick
    ++lettersShown;
    pause(console, kRestUnits);

    printAt(console, kNameRow, kLauncherColumn, " ", black, black);  // open the launcher
    printAt(console, kNameRow, kLauncherColumn - 1, "(", lightBlue, black);
    printAt(console, kNameRow, kLauncherColumn, kDoubleBar, lightBlue, black);
    console.playTone(800, 0.5);  // 800 Hz, half a tick

    // The slide stops at the first whole column not left of the start column,
    // which ends in a half for a name of odd length.
    const int stopColumn = static_cast<int>(std::ceil(startColumn));
    for (int column = kDropColumn; column >= stopColumn; --column) {
        pause(console, kSlideColumnUnits);
        printLetterBox(console, kNameRow, column, letter);
        if (column < kDropColumn - 2) wipeBox(console, kNameRow, column + 3);
    }
    if (lettersShown > 1) console.playTone(500, 1);  // 500 Hz, one tick
    startColumn += 2;

    printAt(console, kNameRow, kLauncherColumn - 1, "(", black, black);  // close the launcher
    printAt(console, kNameRow, kLauncherColumn, " ", black, black);
    console.playTone(800, 0.5);  // 800 Hz, half a tick
    printAt(console, kNameRow, kLauncherColumn, "(", lightBlue, black);
}

}  // namespace

// Bubble passes until one exchanges nothing; only a smaller total moves down.
void rankPlayers(GameState& state) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int place = 0; place + 1 < state.playerCount(); ++place) {
            if (state.playerTotals[place] < state.playerTotals[place + 1]) {
                std::swap(state.playerTotals[place], state.playerTotals[place + 1]);
                std::swap(state.playerNames[place], state.playerNames[place + 1]);
                if (static_cast<int>(state.seatPlayers.size()) > place + 1) {
                    std::swap(state.seatPlayers[place], state.seatPlayers[place + 1]);
                }
                swapped = true;
            }
        }
    }
}

// Rank, animate the winner's name, show the totals, wait for a key.
void showWinner(Console& console, GameState& state) {
    console.clearScreen();
    rankPlayers(state);
    loadImage(console, "winner.dat");
    printAt(console, kNameRow, kLauncherColumn, "(", lightBlue, black);
    printAt(console, kNameRow, kRightBracketColumn, ")", lightBlue, black);

    const std::string& name = state.playerNames[0];
    double startColumn = (80.0 - static_cast<double>(name.size())) / 2.0 - 3.0;  // centres the boxes
    int lettersShown = 0;
    for (char letter : name) animateLetter(console, letter, startColumn, lettersShown);

    console.setColor(blinking(white), lightGrey);
    console.setCursor(kTotalRow, kTotalColumn);
    console.printNumber(state.playerTotals[0], Ending::stay);

    console.setColor(black, lightGrey);
    for (int place = 2; place <= state.playerCount(); ++place) {
        console.setCursor(kPlacesBaseRow + place, kPlaceNameColumn);
        console.printText(state.playerNames[place - 1], Ending::stay);
        console.setCursor(kPlacesBaseRow + place, kPlaceTotalColumn);
        console.printNumber(state.playerTotals[place - 1], Ending::stay);
    }

    console.setCursor(kPromptRow, kPromptColumn);
    console.beep();
    console.setColor(blinking(lightRed), black);
    console.printText("Press key for Menu", Ending::stay);
    holdForPlayers(console, state);
}

}  // namespace kazoot
