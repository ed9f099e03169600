#include "flow/target_score.h"

#include <algorithm>
#include <string>

#include "console/image_loader.h"
#include "console/pc_colors.h"
#include "console/pc_keys.h"

namespace kazoot {

namespace {

constexpr int kFirstRow = 11;  // the row of 1000; 10000 is on row 20
constexpr int kLeftPointerColumn = 38;
constexpr int kRightPointerColumn = 46;
constexpr char kRightTriangle = 16;               // points at the row from the left
constexpr char kLeftTriangle = 17;                // and from the right
constexpr int kPointerForeground = lightMagenta;  // light magenta
constexpr int kBackground = blue;                 // the picture's background

// The row of a choice: 11 for 1000 down to 20 for 10000.
int rowOf(int choice) { return kFirstRow + choice - 1; }

// Draw the two pointers on a row in one foreground on blue.
void drawPointers(Console& console, int row, int foreground) {
    console.setColor(foreground, kBackground);
    console.setCursor(row, kLeftPointerColumn);
    console.printText(std::string(1, kRightTriangle), Ending::stay);
    console.setCursor(row, kRightPointerColumn);
    console.printText(std::string(1, kLeftTriangle), Ending::stay);
}

}  // namespace

// Return accepts, Up and Down move within the ten rows.
TargetKey judgeTargetKey(const HostKey& key, int choice) {
    if (key == ordinaryKey(ascii::enter)) return {TargetAction::accept, choice};
    switch (key.code) {
        case scan::up: return {TargetAction::move, std::max(choice - 1, 1)};
        case scan::down: return {TargetAction::move, std::min(choice + 1, kTargetChoices)};
        default: return {TargetAction::ignore, choice};
    }
}

// Let the players pick the target score with the pointers.
void chooseTarget(Console& console, std::int32_t& targetScore) {
    int choice = 1;
    loadImage(console, "howhigh.dat");
    drawPointers(console, rowOf(choice), kPointerForeground);

    for (;;) {
        const TargetKey key = judgeTargetKey(console.waitForKey(), choice);
        if (key.action == TargetAction::accept) break;
        if (key.action != TargetAction::move) continue;
        drawPointers(console, rowOf(choice), kBackground);  // hidden in blue on blue
        choice = key.choice;
        drawPointers(console, rowOf(choice), kPointerForeground);
    }
    targetScore = choice * 1000;
}

}  // namespace kazoot
