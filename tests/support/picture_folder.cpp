/*
 * Creates a uniquely named temporary directory, writes files into it on request and deletes it
 * with its contents on destruction; writePicture only builds the image bytes and leaves the disk
 * work to writeFile.
 */
#include "support/picture_folder.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "console/host.h"

namespace kazoot::test {

PictureFolder::PictureFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kazoot-pictures-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

PictureFolder::~PictureFolder() {
    std::error_code ignored;
    // With an error_code, a failed removal is not thrown out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void PictureFolder::writePicture(std::string_view name, char fill, std::uint8_t attribute,
                                 std::string_view text) const {
    std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};  // 4000 bytes from offset 0
    for (int k = 0; k < kCellCount; ++k) {
        // Text beyond kCellCount is dropped.
        bytes += k < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(k)] : fill;
        bytes += static_cast<char>(attribute);
    }
    writeFile(name, bytes);
}

void PictureFolder::writeFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path_ / std::string(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kazoot::test
