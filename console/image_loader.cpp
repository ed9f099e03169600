#include "console/image_loader.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace kazoot {

namespace {

constexpr int kHeaderBytes = 7;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// Load a screen image onto the grid, or end with the fatal error report.
void loadImage(Console& console, std::string_view fileName) {
    const std::filesystem::path path = console.imageFolder() / std::string(fileName);
    const std::string where = " (looked in " + console.imageFolder().string() + ")";
    const std::string name(fileName);

    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        console.fatalError("File not found", FaultPlace::imageLoader,
                           "Kazoot could not find its picture file " + name + where + ".");
    }
    File file{std::filesystem::is_directory(status) ? nullptr : std::fopen(path.c_str(), "rb")};
    if (!file) {
        console.fatalError("Path/File access error", FaultPlace::imageLoader,
                           "Kazoot could not open its picture file " + name + where + ".");
    }

    std::array<unsigned char, kHeaderBytes> header{};
    if (std::fread(header.data(), 1, header.size(), file.get()) != header.size()) {
        file.reset();
        console.fatalError("Bad file mode", FaultPlace::imageLoader,
                           "Kazoot's picture file " + name + " is damaged: it is too short" + where + ".");
    }
    // Byte 0 is the kind and bytes 1-2 the segment; neither is looked at.
    const int offset = header[3] | (header[4] << 8);
    const int length = header[5] | (header[6] << 8);

    std::array<unsigned char, 4096> chunk{};
    int placed = 0;
    while (placed < length) {
        const std::size_t want = std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(length - placed));
        const std::size_t got = std::fread(chunk.data(), 1, want, file.get());
        for (std::size_t i = 0; i < got; ++i) console.setGridByte(offset + placed + static_cast<int>(i), chunk[i]);
        placed += static_cast<int>(got);
        if (got < want) {
            file.reset();
            console.fatalError("Bad file mode", FaultPlace::imageLoader,
                               "Kazoot's picture file " + name + " is damaged: it ends early" + where + ".");
        }
    }
}

// The images folder beside the executable, else the installed data folder.
std::filesystem::path findImageFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
#ifdef KAZOOT_DATA_DIR
    const std::filesystem::path installed = KAZOOT_DATA_DIR;
#else
    const std::filesystem::path installed;
#endif
    return findImageFolder(error ? std::filesystem::path() : exe, installed);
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
