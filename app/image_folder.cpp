/*
 * Builds an ordered list of places where the pictures may be and takes the first that is a folder.
 * The search and the report both go through candidates and firstFolder, so a report names the
 * places the search uses. The overloads without parameters supply the running program's path and
 * KAZOOT_DATA_DIR; nothing is remembered between calls.
 */
#include "app/image_folder.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace kazoot {

namespace {

// The program's own path, or empty when it cannot be read.
std::filesystem::path executablePath() {
    std::error_code error;
    // The link leads to the running binary whatever the working folder or PATH. The error_code
    // form reports a failure in `error` instead of throwing.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe;
}

// Every folder looked in, in order, each once.
std::vector<std::filesystem::path> candidates(const std::filesystem::path& executable,
                                              const std::filesystem::path& installedFolder) {
    std::vector<std::filesystem::path> folders;
    if (!executable.empty()) {
        const auto dir = executable.parent_path();
        for (const auto& candidate : {dir / "images", dir / ".." / "share" / "kazoot" / "images",
                                      dir / ".." / "share" / "games" / "kazoot" / "images"}) {
            // Normalising resolves ".." in the text alone: /usr/bin/kazoot gives /usr/bin/images,
            // /usr/share/kazoot/images and /usr/share/games/kazoot/images.
            folders.push_back(candidate.lexically_normal());
        }
    }
    // A copy run from its configured place has this folder in the list already; a second entry
    // would be named twice in a report.
    if (!installedFolder.empty() && std::find(folders.begin(), folders.end(), installedFolder) == folders.end()) {
        folders.push_back(installedFolder);
    }
    return folders;
}

// The first of the folders that is one, if any.
std::optional<std::filesystem::path> firstFolder(const std::vector<std::filesystem::path>& folders) {
    std::error_code error;
    for (const auto& folder : folders) {
        // With the error_code form a missing or unreadable place is just false, and the search
        // goes on.
        if (std::filesystem::is_directory(folder, error)) return folder;
    }
    return std::nullopt;
}

}  // namespace

// The images folder beside the executable, else the installed data folder.
std::filesystem::path findImageFolder() { return findImageFolder(executablePath(), KAZOOT_DATA_DIR); }

std::filesystem::path findImageFolder(const std::filesystem::path& executable,
                                      const std::filesystem::path& installedFolder) {
    const auto folders = candidates(executable, installedFolder);
    if (const auto found = firstFolder(folders)) return *found;
    // The list is empty only when both paths are; then "images" is relative to the working folder.
    return folders.empty() ? std::filesystem::path("images") : folders.front();
}

std::string imageFoldersLookedIn() { return imageFoldersLookedIn(executablePath(), KAZOOT_DATA_DIR); }

std::string imageFoldersLookedIn(const std::filesystem::path& executable,
                                 const std::filesystem::path& installedFolder) {
    const auto folders = candidates(executable, installedFolder);
    if (const auto found = firstFolder(folders)) return found->string();
    if (folders.empty()) return "images";
    std::string text;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) text += i + 1 == folders.size() ? " or " : ", ";
        text += folders[i].string();
    }
    return text;
}

}  // namespace kazoot
