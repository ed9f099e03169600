#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kazoot {

// Where the pictures live: the images folder beside the executable (a build
// tree), else the data folder of an installed copy.
std::filesystem::path findImageFolder();

// The same for a program at `executable` (empty when unknown): its images
// folder, the data folder of a copy installed beside it (../share/kazoot/images,
// or ../share/games/kazoot/images in the games layout), else `installedFolder`.
// When none is a folder, the first place looked, so a report names it.
std::filesystem::path findImageFolder(const std::filesystem::path& executable,
                                      const std::filesystem::path& installedFolder);

// What a report of a missing picture names as looked in: the folder found,
// or where none was found every folder looked in, in order ("A, B or C").
std::string imageFoldersLookedIn();
std::string imageFoldersLookedIn(const std::filesystem::path& executable, const std::filesystem::path& installedFolder);

}  // namespace kazoot
