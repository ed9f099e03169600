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

// How a screenshot shows the 720 x 400 RGBA `screen` drawn into a rectangle
// of it at any size (a window filled by an exact fit, not a whole factor).
struct ScaledMatch {
    long wrong = 0;    // pixels that are neither the screen's colour there nor a mix of it and its neighbours'
                       // (in the rectangle), or not black (around it)
    long blended = 0;  // pixels in the rectangle whose colour is none of the screen's own
    long inside = 0;   // pixels in the rectangle
    int colours = 0;   // distinct colours in the whole screenshot
};

// Check every pixel: each in the rectangle must have the colour of the screen
// pixel under its centre, or a mix of that pixel's and its neighbours'
// colours (each channel between their least and greatest).
ScaledMatch matchScaledScreen(const PngPicture& shot, std::span<const std::uint8_t> screen, int left, int top,
                              int width, int height);

}  // namespace kazoot::picture
