#include "app/image_folder.h"

#include <system_error>

namespace kazoot {

// The images folder beside the executable, else the installed data folder.
std::filesystem::path findImageFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return findImageFolder(error ? std::filesystem::path() : exe, KAZOOT_DATA_DIR);
}

std::filesystem::path findImageFolder(const std::filesystem::path& executable,
                                      const std::filesystem::path& installedFolder) {
    std::error_code error;
    std::filesystem::path first;
    if (!executable.empty()) {
        const auto dir = executable.parent_path();
        for (const auto& candidate : {dir / "images", dir / ".." / "share" / "kazoot" / "images",
                                      dir / ".." / "share" / "games" / "kazoot" / "images"}) {
            if (first.empty()) first = candidate;
            if (std::filesystem::is_directory(candidate, error)) return candidate.lexically_normal();
        }
    }
    if (!installedFolder.empty() && std::filesystem::is_directory(installedFolder, error)) return installedFolder;
    return first.empty() ? std::filesystem::path("images") : first.lexically_normal();
}

}  // namespace kazoot
