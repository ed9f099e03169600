#include "tools/screen_match.h"

#include <algorithm>
#include <cstring>

#include "console/raster.h"

namespace kazoot::picture {

namespace {

// Whether the shot's pixel equals the screen's (colour only).
bool samePixel(const PngPicture& shot, int x, int y, std::span<const std::uint8_t> screen, int sx, int sy) {
    const std::uint8_t* a = shot.rgba.data() + (std::size_t(y) * shot.width + x) * 4;
    const std::uint8_t* b = screen.data() + (std::size_t(sy) * kScreenWidthPixels + sx) * 4;
    return std::memcmp(a, b, 3) == 0;
}

// How many shot pixels differ from the screen at this scale and place.
long differences(const PngPicture& shot, std::span<const std::uint8_t> screen, int scale, int left, int top,
                 long giveUpAfter) {
    long count = 0;
    for (int y = 0; y < kScreenHeightPixels * scale; ++y) {
        for (int x = 0; x < kScreenWidthPixels * scale; ++x) {
            if (!samePixel(shot, left + x, top + y, screen, x / scale, y / scale) && ++count > giveUpAfter) {
                return count;
            }
        }
    }
    return count;
}

// A quick look at a few pixels spread over the screen.
bool sampleMatches(const PngPicture& shot, std::span<const std::uint8_t> screen, int scale, int left, int top) {
    constexpr int kSamples = 97;  // a prime, so the samples do not line up with the cells
    for (int k = 0; k < kSamples; ++k) {
        const int sx = (k * 7919) % kScreenWidthPixels;
        const int sy = (k * 104729) % kScreenHeightPixels;
        if (!samePixel(shot, left + sx * scale, top + sy * scale, screen, sx, sy)) return false;
    }
    return true;
}

}  // namespace

ScreenMatch findScreen(const PngPicture& shot, std::span<const std::uint8_t> screen) {
    ScreenMatch best;
    long fewest = -1;
    const int largest = std::min(shot.width / kScreenWidthPixels, shot.height / kScreenHeightPixels);
    for (int scale = largest; scale >= 1; --scale) {
        for (int top = 0; top + kScreenHeightPixels * scale <= shot.height; ++top) {
            for (int left = 0; left + kScreenWidthPixels * scale <= shot.width; ++left) {
                if (!sampleMatches(shot, screen, scale, left, top)) continue;
                const long count = differences(shot, screen, scale, left, top, fewest < 0 ? 1L << 40 : fewest);
                if (count == 0) return {true, scale, left, top, {}};
                if (fewest < 0 || count < fewest) {
                    fewest = count;
                    best = {false, scale, left, top,
                            std::to_string(count) + " pixels differ at scale " + std::to_string(scale) + " from (" +
                                std::to_string(left) + ", " + std::to_string(top) + ")"};
                }
            }
        }
    }
    if (fewest < 0) best.why = "no place in the screenshot looks like the screen";
    return best;
}

}  // namespace kazoot::picture
