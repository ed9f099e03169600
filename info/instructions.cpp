#include "info/instructions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "console/pc_colors.h"
#include "console/pc_keys.h"

namespace kazoot {

namespace {

constexpr int kViewTopRow = 5;                        // first interior row of the "Help Menu" window
constexpr int kTextColumn = 15;                       // one blank column inside the window's left edge
constexpr int kPageStep = kInstructionViewLines - 1;  // one line of the last page stays in sight

constexpr std::array<std::string_view, kInstructionLineCount> kLines = {
    "INSTRUCTIONS",
    "The game is KAZOOT!  It is played with 5 dice",
    "and up to 10 players. The object is to roll the",
    "dice and collect points to reach the set Score.",
    "When a player reaches the set score the remaining",
    "players have one opportunity to excede the top score.",
    "",
    "To roll the dice, press Return.",
    "To Select the dice with point value use arrow keys",
    "and then press Space Bar.",
    "You continue rolling as long as points are gained",
    "on remaining dice.  When you've rolled without",
    "getting point values, you KAZOOT, and the next",
    "player gets a chance to roll and accumulate points.",
    "",
    "To Play:",
    "Player 1 Rolls dice by pressing Return",
    "Player 1 Selects dice to keep and adds to running",
    "total. If Player 1 wishes to continue rolling he may.",
    "But if a roll has occured where no points are rolled",
    "then Player 1  KAZOOT, and running score is set back",
    "to zero, and Player 2 then gets to roll all 5 dice",
    "But if Player 1 wishes to pass then running total is",
    "added to Player 1 total.",
    "Player 2 then has the option of rolling those dice",
    "and adding to running score or picking them up and",
    " rolling all 5 dice.",
    "",
    "How to obtain points:",
    "1 = 100",
    "5 = 50",
    "1 1 1 = 1000",
    "2 2 2 = 200",
    "3 3 3 = 300",
    "4 4 4 = 400",
    "5 5 5 = 500",
    "6 6 6 = 600",
    "1 2 3 4 5 = 1500",
    "Walk on 1 = 2000",
    "Walk on 5 = 1000",
    "Walk ==>  Starting with 5 dice,",
    "Rolling 5 consecuative 1's or 5's one per roll.",
    "For example:",
    "1 roll   2 3 5 1 6  Keep the one out",
    "2 roll   1 1 4 5    Keep a one out",
    "3 roll   2 6 1      Keep the one out",
    "4 roll   1 5        Keep the one out",
    "5 roll   1          Keep the one",
    "A Walk has occured and you score 2000 points",
    "The same rules apply for 5's",
    "",
    "A 1 2 3 4 5 in any order in one roll is a",
    "straight and you get 1500 points.",
};

static_assert(std::all_of(kLines.begin(), kLines.end(),
                          [](std::string_view line) { return line.size() <= kInstructionLineWidth; }),
              "every line of the rules fits the window");

// Show lines topLine+1 to topLine+15 in rows 5-19, each padded to its full width.
void showView(Console& console, int topLine) {
    console.setColor(lightGrey, black);
    for (int k = 0; k < kInstructionViewLines; ++k) {
        std::string line(kLines[topLine + k]);
        line.resize(kInstructionLineWidth, ' ');
        console.setCursor(kViewTopRow + k, kTextColumn);
        console.printText(line, Ending::lineEnd);
    }
}

}  // namespace

// Judge a key by its code; only the ordinary "c" closes.
ViewerMove judgeViewerKey(const HostKey& key, int topLine) {
    if (key == ordinaryKey('c')) return {ViewerAction::close, topLine};
    // Judged by the code alone, so the capitals of the scan codes ("H", "P",
    // "G", "O", "I", "Q") act alike.
    switch (key.code) {
        case scan::down:
            if (topLine < kInstructionLastTop) return {ViewerAction::show, topLine + 1};
            break;
        case scan::up:
            if (topLine > 0) return {ViewerAction::show, topLine - 1};
            break;
        case scan::home: return {ViewerAction::show, 0};
        case scan::end: return {ViewerAction::show, kInstructionLastTop};
        case scan::pageDown: return {ViewerAction::show, std::min(topLine + kPageStep, kInstructionLastTop)};
        case scan::pageUp: return {ViewerAction::show, std::max(topLine - kPageStep, 0)};
        default: break;
    }
    return {ViewerAction::ignore, topLine};
}

// Show the rules from the top and scroll them on the player's keys until "c".
void showInstructions(Console& console) {
    int topLine = 0;
    showView(console, topLine);
    for (;;) {
        const ViewerMove move = judgeViewerKey(console.waitForKey(), topLine);
        if (move.action == ViewerAction::close) return;
        if (move.action == ViewerAction::show) {
            topLine = move.topLine;
            showView(console, topLine);
        }
    }
}

}  // namespace kazoot
