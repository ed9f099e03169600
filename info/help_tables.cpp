#include "info/help_tables.h"

#include <array>
#include <span>
#include <string_view>

#include "console/pc_colors.h"

namespace kazoot {

namespace {

// One line of a table: written at column 15 of its row, trailing blanks included.
struct HelpLine {
    int row;
    std::string_view text;
};

constexpr int kTextColumn = 15;  // one blank column inside the windows' left edge

// What each scoring combination earns, as the scoring counts it.
constexpr std::array<HelpLine, 13> kPointsLines = {{
    {5, "1           ==> 100"},
    {6, "5           ==> 50"},
    {7, "1 1 1       ==> 1000"},
    {8, "5 5 5       ==> 500"},
    {9, "                    "},
    {10, "2 2 2       ==> 200"},
    {11, "3 3 3       ==> 300"},
    {12, "4 4 4       ==> 400"},
    {13, "6 6 6       ==> 600"},
    {14, "                    "},
    {15, "1 2 3 4 5   ==> 1500"},
    {16, "Walk on 1's ==> 2000"},
    {17, "Walk on 5's ==> 1000"},
}};

// The chances of scoring with few dice left; fixed words, nothing computed.
constexpr std::array<HelpLine, 8> kOddsLines = {{
    {5, "1 Dice left: 33%    "},
    {6, "Chance for a 1 or 5 "},
    {7, "                     "},
    {8, "2 Dice left: 56%     "},
    {9, "Chance for a 1 or 5  "},
    {10, "                     "},
    {11, "1 out of 65 chance   "},
    {12, "for a Straight       "},
}};

// Write a table in light grey on black, then wait for any one key.
void showHelpTable(Console& console, std::span<const HelpLine> lines) {
    console.setColor(lightGrey, black);
    for (const HelpLine& line : lines) {
        console.setCursor(line.row, kTextColumn);
        console.printText(line.text, Ending::lineEnd);
    }
    console.waitForKey();
}

}  // namespace

// Fill the open "Points" window and wait for a key.
void showPointsHelp(Console& console) { showHelpTable(console, kPointsLines); }

// Fill the open "Odds" window and wait for a key.
void showOddsHelp(Console& console) { showHelpTable(console, kOddsLines); }

}  // namespace kazoot
