#pragma once

#include <array>
#include <cstdint>

namespace kazoot {

constexpr int kGlyphRows = 16;  // the VGA's text mode 3 draws 16 scan lines a row

// The PC's 8x16 VGA text font for the 256 codes of code page 437: 16 rows a
// glyph, top row first, leftmost pixel in the top bit (0x80). Generated from
// a TrueType conversion of the ROM font by font/regenerate.sh.
extern const std::array<std::array<std::uint8_t, kGlyphRows>, 256> kVgaFont;

}  // namespace kazoot
