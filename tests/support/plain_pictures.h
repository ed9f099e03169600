#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>

#include "console/console.h"
#include "support/picture_folder.h"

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
        for (const Picture& p : pictures) pictures_.writePicture(p.name, p.fill, kAttribute);
    }

    const std::filesystem::path& folder() const { return pictures_.path(); }

    static constexpr std::uint8_t kAttribute = 0x12;  // green on blue: no colour the game writes

private:
    PictureFolder pictures_;
};

}  // namespace kazoot::test
