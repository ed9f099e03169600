#pragma once

#include <string_view>
#include <vector>

#include "console/console.h"

namespace kazoot {

// A picture file as the page's program carries it (embed_pictures.py): its
// header, its cells as runs of one cell (count, glyph, attribute) and an odd
// last byte if it has one.
struct PackedPicture {
    std::string_view name;
    std::string_view header;
    std::string_view runs;
    std::string_view rest;
};

// Every picture of images/, packed (made by the build).
const std::vector<PackedPicture>& packedPictures();

// The pictures as their files' bytes, for Console::setBuiltInPictures.
std::vector<BuiltInPicture> unpackPictures(const std::vector<PackedPicture>& packed);

}  // namespace kazoot
