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

// Where the pictures live: the images folder beside the executable (a build
// tree), else the data folder of an installed copy.
std::filesystem::path findImageFolder();

// The same for a program at `executable` (empty when unknown): its images
// folder, the data folder of a copy installed beside it (../share/kazoot/images,
// or ../share/games/kazoot/images in the games layout), else `installedFolder`.
// When none is a folder, the first place looked, so a report names it.
std::filesystem::path findImageFolder(const std::filesystem::path& executable,
                                      const std::filesystem::path& installedFolder);

}  // namespace kazoot
