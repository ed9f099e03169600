#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "console/console.h"

namespace kazoot::test {

// A folder of stand-in pictures, each one character over the whole screen on
// blue, so a test sees exactly which cells the game wrote and which picture
// is up. Removed when the test ends.
class PlainPictures {
public:
    struct Picture {
        const char* name;
        char fill;
    };

    PlainPictures(std::initializer_list<Picture> pictures) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kazoot-pictures-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        for (const Picture& p : pictures) {
            std::ofstream out(folder_ / p.name, std::ios::binary);
            const unsigned char header[] = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};  // 4000 bytes from offset 0
            out.write(reinterpret_cast<const char*>(header), sizeof header);
            for (int k = 0; k < kCellCount; ++k) {
                out.put(p.fill);
                out.put(static_cast<char>(kAttribute));
            }
        }
    }
    ~PlainPictures() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PlainPictures(const PlainPictures&) = delete;
    PlainPictures& operator=(const PlainPictures&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    static constexpr std::uint8_t kAttribute = 0x12;  // green on blue: no colour the game writes

private:
    std::filesystem::path folder_;
};

}  // namespace kazoot::test
