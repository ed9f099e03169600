#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kazoot::test {

// A temporary image folder for one test, removed when it goes: stand-in
// pictures, or any bytes a loader test needs, written into it.
class PictureFolder {
public:
    PictureFolder();
    ~PictureFolder();
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // A full-screen picture: every cell `fill` in `attribute`, with `text`
    // over the first cells.
    void writePicture(std::string_view name, char fill, std::uint8_t attribute, std::string_view text = {}) const;

    // A file holding exactly these bytes.
    void writeFile(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace kazoot::test
