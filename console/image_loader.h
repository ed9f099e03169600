#pragma once

#include <filesystem>
#include <string_view>

#include "console/console.h"

namespace kazoot {

// Load a screen image file from the console's image folder onto the grid:
// a 7-byte header (kind, segment, offset, length, little-endian) and `length`
// bytes placed from grid byte `offset` on. A missing, unreadable or short file
// ends the program with the fatal error report.
void loadImage(Console& console, std::string_view fileName);

}  // namespace kazoot
