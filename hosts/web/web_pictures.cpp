/*
 * Rebuilds the bytes of each picture file by writing its runs out in full between header and rest.
 */
#include "hosts/web/web_pictures.h"

namespace kazoot {

std::vector<BuiltInPicture> unpackPictures(const std::vector<PackedPicture>& packed) {
    std::vector<BuiltInPicture> pictures;
    for (const PackedPicture& picture : packed) {
        std::string bytes(picture.header);
        // Stops before an incomplete last triple.
        for (std::size_t k = 0; k + 2 < picture.runs.size(); k += 3) {
            // Unsigned, so a run of 200 cells stays 200 where plain char is signed.
            const auto count = static_cast<unsigned char>(picture.runs[k]);
            for (unsigned i = 0; i < count; ++i) bytes.append(picture.runs.substr(k + 1, 2));
        }
        bytes.append(picture.rest);
        pictures.push_back({std::string(picture.name), std::move(bytes)});
    }
    return pictures;
}

}  // namespace kazoot
