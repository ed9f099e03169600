#pragma once

namespace kazoot {

// The sixteen colours of the PC's text palette, by their number in an
// attribute (foreground 0-15, background 0-7). A foreground of 16-31 is the
// colour 16 lower, blinking.
enum PcColor : int {
    black = 0,
    blue = 1,
    green = 2,
    cyan = 3,
    red = 4,
    magenta = 5,
    brown = 6,  // dark yellow; the VGA shows it brown
    lightGrey = 7,
    darkGrey = 8,
    lightBlue = 9,
    lightGreen = 10,
    lightCyan = 11,
    lightRed = 12,
    lightMagenta = 13,
    yellow = 14,
    white = 15,
};

// The foreground value that shows `color` blinking.
constexpr int blinking(PcColor color) { return color + 16; }

}  // namespace kazoot
