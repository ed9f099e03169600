#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/host.h"

namespace kazoot {

// The VGA's text mode 3: 80 x 25 character cells of 9 x 16 pixels.
constexpr int kCellWidthPixels = 9;
constexpr int kCellHeightPixels = 16;
constexpr int kScreenWidthPixels = kColumns * kCellWidthPixels;  // 720
constexpr int kScreenHeightPixels = kRows * kCellHeightPixels;   // 400
constexpr int kBytesPerPixel = 4;                                // R, G, B, A
constexpr std::size_t kScreenBytes = std::size_t{kScreenWidthPixels} * kScreenHeightPixels * kBytesPerPixel;

// One colour as the display shows it.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The sixteen text colours as the VGA's DAC puts them out after the BIOS sets
// mode 3: 6-bit DAC levels 0, 42, 21 and 63 scaled to 8 bits (0x00, 0xAA,
// 0x55, 0xFF). Colour 6 is brown, not dark yellow: the PC halves its green.
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},  //  0 black
    {0x00, 0x00, 0xAA},  //  1 blue
    {0x00, 0xAA, 0x00},  //  2 green
    {0x00, 0xAA, 0xAA},  //  3 cyan
    {0xAA, 0x00, 0x00},  //  4 red
    {0xAA, 0x00, 0xAA},  //  5 magenta
    {0xAA, 0x55, 0x00},  //  6 brown
    {0xAA, 0xAA, 0xAA},  //  7 light grey
    {0x55, 0x55, 0x55},  //  8 dark grey
    {0x55, 0x55, 0xFF},  //  9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 bright white
}};

// Text mode 3 refreshes 70.087 times a second (a 28.322 MHz dot clock over
// 900 dots a line and 449 lines a frame), and the VGA turns blinking text on
// or off every 16th frame: about 0.228 s shown, 0.228 s hidden.
constexpr double kVgaFrameHz = 28'322'000.0 / (900.0 * 449.0);
constexpr double kBlinkHalfPeriodSeconds = 16.0 / kVgaFrameHz;

// A 720 x 400 picture, row after row, four bytes a pixel: R, G, B, A.
using RgbaImage = std::vector<std::uint8_t>;

// Draws the cell grid as the VGA shows it: each code's glyph from the 8 x 16
// font in the foreground colour on the background colour; the ninth pixel
// column repeats the eighth for codes 192-223 (the frame pieces that reach
// the right edge) and shows background for every other code; a cell with the
// blink bit shows only its background while `blinkOn` is false. `rgba` must
// hold exactly kScreenBytes bytes.
void rasterize(const CellGrid& cells, bool blinkOn, std::span<std::uint8_t> rgba);

// The same into a new picture.
RgbaImage rasterize(const CellGrid& cells, bool blinkOn);

// Whether the blinking text is shown at `seconds` of a steady clock: the
// phases alternate every kBlinkHalfPeriodSeconds from its origin, shown first.
bool blinkShownAt(double seconds);

// Seconds of the same clock at which the blink phase after `seconds` begins.
double nextBlinkToggle(double seconds);

// Whether any cell looks different in the two blink phases: a blinking cell
// whose glyph has ink in a foreground unlike its background.
bool hasVisibleBlink(const CellGrid& cells);

}  // namespace kazoot
