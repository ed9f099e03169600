#include "flow/target_score.h"

#include <algorithm>
#include <string>

#include "console/image_loader.h"

namespace kazoot {

namespace {

constexpr int kFirstRow = 11;  // the row of 1000; 10000 is on row 20
constexpr int kChoices = 10;   // 1000 to 10000 in thousands
constexpr int kLeftPointerColumn = 38;
constexpr int kRightPointerColumn = 46;
constexpr char kRightTriangle = 16;     // points at the row from the left
constexpr char kLeftTriangle = 17;      // and from the right
constexpr int kPointerForeground = 13;  // light magenta
constexpr int kBlue = 1;                // the picture's background
constexpr char kUp = 72;                // scan code of Up, also the letter H
constexpr char kDown = 80;              // scan code of Down, also the letter P

// Draw the two pointers on a row in one foreground on blue.
void drawPointers(Console& console, int row, int foreground) {
    console.setColor(foreground, kBlue);
    console.setCursor(row, kLeftPointerColumn);
    console.printText(std::string(1, kRightTriangle), Ending::stay);
    console.setCursor(row, kRightPointerColumn);
    console.printText(std::string(1, kLeftTriangle), Ending::stay);
}

}  // namespace

// Let the players pick the target score with the pointers.
void chooseTarget(Console& console, std::int32_t& targetScore) {
    int choice = 1;
    int rowOffset = 0;
    loadImage(console, "howhigh.dat");
    drawPointers(console, kFirstRow, kPointerForeground);

    for (std::string key; key != "\r";) {
        key = console.readKey();
        if (key.empty()) continue;
        // Judged by its last character: an arrow by its scan code, a plain
        // key by itself, so capital H and P move the pointers too.
        const char last = key.back();
        if (last != kUp && last != kDown) continue;
        drawPointers(console, kFirstRow + rowOffset, kBlue);
        if (last == kUp) {
            choice = std::max(choice - 1, 1);
            rowOffset = std::max(rowOffset - 1, 0);
        } else {
            choice = std::min(choice + 1, kChoices);
            rowOffset = std::min(rowOffset + 1, kChoices - 1);
        }
        drawPointers(console, kFirstRow + rowOffset, kPointerForeground);
    }
    targetScore = choice * 1000;
}

}  // namespace kazoot
