#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/png_file.h"

namespace kazoot::picture {

// Where a screen picture was found inside a larger screenshot.
struct ScreenMatch {
    bool found = false;
    int scale = 0;  // each screen pixel is a block of scale x scale
    int left = 0;   // the screen's top left corner in the screenshot
    int top = 0;
    std::string why;  // when not found: the closest try, in words
};

// Look for the 720 x 400 RGBA `screen` in `shot`, enlarged by a whole factor
// and placed anywhere: every pixel of each block must equal its screen pixel.
// Larger factors are tried first.
ScreenMatch findScreen(const PngPicture& shot, std::span<const std::uint8_t> screen);

}  // namespace kazoot::picture
