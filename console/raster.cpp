/*
 * Turns the grid of character cells into RGBA pixels and works out when blinking text changes
 * phase. The drawing reads no clock: blinkShownAt turns a time into the flag that rasterize takes,
 * and hasVisibleBlink tells whether a redraw at nextBlinkToggle would change any pixel. Nothing is
 * kept between calls.
 */
#include "console/raster.h"

#include <cmath>
#include <stdexcept>

#include "console/vga_font.h"

namespace kazoot {

namespace {

constexpr int kBlinkBit = 0x80;
constexpr int kFirstLineCode = 0xC0;  // 192-223: the VGA stretches these into the ninth column
constexpr int kLastLineCode = 0xDF;

// The glyph row as 9 pixels, leftmost in bit 8.
unsigned nineDotRow(std::uint8_t code, int row) {
    const unsigned eight = kVgaFont[code][row];
    const bool stretch = code >= kFirstLineCode && code <= kLastLineCode;
    // The shift frees bit 0 for the ninth dot: a row of 0xFF becomes 0x1FF under code 196 but
    // 0x1FE under code 65.
    return (eight << 1) | (stretch ? (eight & 1U) : 0U);
}

// Whether a cell's glyph has any ink, ninth column included.
bool hasInk(std::uint8_t code) {
    for (int row = 0; row < kGlyphRows; ++row) {
        if (kVgaFont[code][row] != 0) return true;
    }
    return false;
}

}  // namespace

void rasterize(const CellGrid& cells, bool blinkOn, std::span<std::uint8_t> rgba) {
    if (rgba.size() != kScreenBytes)
        throw std::invalid_argument("rasterize: the picture must hold 720 x 400 RGBA pixels");
    for (int cell = 0; cell < kCellCount; ++cell) {
        const auto code = static_cast<std::uint8_t>(cells[cell] & 0xFF);
        const int attribute = cells[cell] >> 8;
        // Bit 7 is the blink flag, which leaves three bits for the background: attribute 0x9F is
        // blinking bright white on blue (1), not on light blue (9).
        const Rgb background = kVgaPalette[(attribute >> 4) & 7];
        const bool hidden = (attribute & kBlinkBit) != 0 && !blinkOn;
        const Rgb foreground = hidden ? background : kVgaPalette[attribute & 15];
        const int left = (cell % kColumns) * kCellWidthPixels;
        const int top = (cell / kColumns) * kCellHeightPixels;
        for (int row = 0; row < kCellHeightPixels; ++row) {
            const unsigned dots = nineDotRow(code, row);
            std::uint8_t* pixel = rgba.data() + (std::size_t(top + row) * kScreenWidthPixels + left) * kBytesPerPixel;
            for (int column = 0; column < kCellWidthPixels; ++column) {
                const Rgb& colour = (dots >> (kCellWidthPixels - 1 - column)) & 1U ? foreground : background;
                pixel[0] = colour.r;
                pixel[1] = colour.g;
                pixel[2] = colour.b;
                pixel[3] = 0xFF;
                pixel += kBytesPerPixel;
            }
        }
    }
}

RgbaImage rasterize(const CellGrid& cells, bool blinkOn) {
    RgbaImage image(kScreenBytes);
    rasterize(cells, blinkOn, image);
    return image;
}

bool blinkShownAt(double seconds) {
    // At 0.3 s the quotient is about 1.31, so the phase is 1, which is odd and hidden.
    const auto phase = static_cast<long long>(std::floor(seconds / kBlinkHalfPeriodSeconds));
    return (phase & 1) == 0;
}

double nextBlinkToggle(double seconds) {
    // A time on a boundary gives the following one: 0 yields about 0.228, not 0.
    return (std::floor(seconds / kBlinkHalfPeriodSeconds) + 1.0) * kBlinkHalfPeriodSeconds;
}

bool hasVisibleBlink(const CellGrid& cells) {
    for (const Cell cell : cells) {
        const int attribute = cell >> 8;
        if ((attribute & kBlinkBit) == 0) continue;
        // Attribute 0x91 blinks blue on blue, so both phases look the same.
        if ((attribute & 15) == ((attribute >> 4) & 7)) continue;
        if (hasInk(static_cast<std::uint8_t>(cell & 0xFF))) return true;
    }
    return false;
}

}  // namespace kazoot
