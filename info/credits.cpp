#include "info/credits.h"

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "console/wait.h"
#include "info/credits_list.h"

namespace kazoot {

namespace {

constexpr float kReadablePauseSeconds = 0.5f;  // Return: about 27 seconds for the whole roll
constexpr float kFastPauseSeconds = 0.001f;    // Space: the roll passes almost at once
constexpr int kLabelColumn = 22;
// A label shorter than this ends before the zone at column 29 and needs a
// second zone step to reach the names' column 43.
constexpr std::size_t kOneStepLabelLength = 7;

// Ask for the pace of the roll: Return to read it, Space to hurry it.
float askPace(Console& console) {
    console.clearScreen();
    console.setCursor(10, 25);  // the prompt's two lines from row 10, column 25
    console.printText("Press Return to see the credits.", Ending::lineEnd);
    console.setCursor(11, 25);
    console.printText("Press Space Bar to go on.", Ending::lineEnd);
    for (;;) {
        const HostKey key = console.waitForKey();
        if (key == ordinaryKey(ascii::enter)) return kReadablePauseSeconds;
        if (key == ordinaryKey(' ')) return kFastPauseSeconds;
    }
}

// An empty line on row 24, scrolling the roll up one row.
void blankLine(Console& console) { console.printText("", Ending::lineEnd); }

}  // namespace

// Label at column 22 and name at column 43, reached through the print zones.
void printCreditLine(Console& console, std::string_view label, std::string_view name) {
    console.tabTo(kLabelColumn);
    console.printText("", Ending::stay);
    if (label.empty()) {
        console.printText("", Ending::nextZone);
        console.printText("", Ending::nextZone);
    } else {
        console.printText(label, Ending::nextZone);
        if (label.size() < kOneStepLabelLength) console.printText("", Ending::nextZone);
    }
    console.printText(name, Ending::lineEnd);
}

// The prompt, then the title and the fourteen groups rolling up from row 24.
void showCredits(Console& console) {
    float pause = askPace(console);

    console.clearScreen();
    console.setColor(white, black);
    console.clearScreen();
    console.setColor(yellow, black);  // the title in yellow on black,
    console.setCursor(23, 32);        // one row above the printing row 24
    console.printText("KAZOOT CREDITS", Ending::lineEnd);

    for (int i = 0; i < 3; ++i) {  // three blank lines before the first group
        WAIT(console, pause);
        blankLine(console);
    }
    WAIT(console, pause);

    const auto groups = creditGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const CreditGroup& group = groups[g];
        console.setColor(group.color, black);
        for (std::size_t n = 0; n < group.names.size(); ++n) {
            if (n > 0) WAIT(console, pause);
            printCreditLine(console, n == 0 ? group.label : std::string_view{}, group.names[n]);
        }
        if (g + 1 < groups.size()) {
            WAIT(console, pause);
            blankLine(console);
            WAIT(console, pause);
            blankLine(console);
            WAIT(console, pause);
        }
    }
    WAIT(console, pause);
    blankLine(console);
    WAIT(console, pause);
}

}  // namespace kazoot
