/*
 * Compares a screenshot with a rendered screen in two ways. The exact search slides the screen
 * over the shot at each whole scale, rejects most places by a few sample pixels and counts
 * differences only where the samples agree. The scaled check is told the rectangle and allows for
 * smoothing, testing each pixel against the colour range around the screen pixel beneath it. Both
 * read tightly packed RGBA rows and ignore alpha.
 */
#include "tools/screen_match.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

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
            // The count goes up only for a differing pixel. With a limit of 10 the scan stops at
            // the eleventh difference and returns 11, which the caller sees as no better than its
            // best.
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
        // Only the top left pixel of each sampled block is read, and one mismatch rejects the
        // place; a match here still needs the full count.
        if (!samePixel(shot, left + sx * scale, top + sy * scale, screen, sx, sy)) return false;
    }
    return true;
}

}  // namespace

ScreenMatch findScreen(const PngPicture& shot, std::span<const std::uint8_t> screen) {
    ScreenMatch best;
    long fewest = -1;
    // The largest factor that fits both ways: a 2560 x 1440 shot gives min(3, 3) = 3. A shot
    // smaller than the screen gives 0, so the loop does not run and the result is not found.
    const int largest = std::min(shot.width / kScreenWidthPixels, shot.height / kScreenHeightPixels);
    for (int scale = largest; scale >= 1; --scale) {
        for (int top = 0; top + kScreenHeightPixels * scale <= shot.height; ++top) {
            for (int left = 0; left + kScreenWidthPixels * scale <= shot.width; ++left) {
                if (!sampleMatches(shot, screen, scale, left, top)) continue;
                // The best count so far is the limit, so later places cost less. Before there is
                // one, the limit is far above the pixel count.
                const long count = differences(shot, screen, scale, left, top, fewest < 0 ? 1L << 40 : fewest);
                if (count == 0) return {true, scale, left, top, {}};
                // Strictly fewer, so on a tie the earlier place stays, which is the one with the
                // larger scale.
                if (fewest < 0 || count < fewest) {
                    fewest = count;
                    best = {false, scale, left, top,
                            std::to_string(count) + " pixels differ at scale " + std::to_string(scale) + " from (" +
                                std::to_string(left) + ", " + std::to_string(top) + ")"};
                }
            }
        }
    }
    // Reached with no candidate when every place failed the samples or none fitted.
    if (fewest < 0) best.why = "no place in the screenshot looks like the screen";
    return best;
}

ScaledMatch matchScaledScreen(const PngPicture& shot, std::span<const std::uint8_t> screen, int left, int top,
                              int width, int height) {
    ScaledMatch match;
    // Sets of 24-bit colours as one bit each: quick enough for a 2560 x 1440 shot.
    std::vector<bool> screenColours(1 << 24);
    for (std::size_t k = 0; k + 3 < screen.size(); k += 4) {
        screenColours[std::uint32_t(screen[k]) << 16 | std::uint32_t(screen[k + 1]) << 8 | screen[k + 2]] = true;
    }
    // For each screen pixel, the least and greatest of each channel among it
    // and its eight neighbours: the colours a pixel drawn over it may have.
    std::vector<std::array<std::uint8_t, 6>> bounds(std::size_t(kScreenWidthPixels) * kScreenHeightPixels);
    for (int y = 0; y < kScreenHeightPixels; ++y) {
        for (int x = 0; x < kScreenWidthPixels; ++x) {
            // The minimums start at 255 and the maximums at 0, so the first neighbour sets all
            // six.
            std::array<std::uint8_t, 6> box = {255, 255, 255, 0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // At the edges the nearest pixel inside stands in for the missing neighbour,
                    // which leaves the range unaffected.
                    const int nx = std::clamp(x + dx, 0, kScreenWidthPixels - 1);
                    const int ny = std::clamp(y + dy, 0, kScreenHeightPixels - 1);
                    const std::uint8_t* pixel = screen.data() + (std::size_t(ny) * kScreenWidthPixels + nx) * 4;
                    for (int c = 0; c < 3; ++c) {
                        box[c] = std::min(box[c], pixel[c]);
                        box[3 + c] = std::max(box[3 + c], pixel[c]);
                    }
                }
            }
            bounds[std::size_t(y) * kScreenWidthPixels + x] = box;
        }
    }
    std::vector<bool> seen(1 << 24);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* got = shot.rgba.data() + (std::size_t(y) * shot.width + x) * 4;
            const std::uint32_t colour = std::uint32_t(got[0]) << 16 | std::uint32_t(got[1]) << 8 | got[2];
            // Counted before the rectangle test, so the surroundings add to the number of colours
            // too.
            if (!seen[colour]) {
                seen[colour] = true;
                ++match.colours;
            }
            if (x < left || x >= left + width || y < top || y >= top + height) {
                match.wrong += colour != 0 ? 1 : 0;
                continue;
            }
            ++match.inside;
            // Looked up among the colours of the whole screen, so a pixel can be wrong for its
            // place and still not count as blended.
            match.blended += screenColours[colour] ? 0 : 1;
            // The screen pixel under this pixel's centre.
            const int sx = int(((2LL * (x - left) + 1) * kScreenWidthPixels) / (2LL * width));
            // Doubling keeps the half pixel of the centre in whole numbers. With a height of 1000,
            // the last row gives 1999 * 400 / 2000 = 399, so the index stays below 400. An empty
            // rectangle never gets here, so there is no division by zero.
            const int sy = int(((2LL * (y - top) + 1) * kScreenHeightPixels) / (2LL * height));
            const auto& box = bounds[std::size_t(sy) * kScreenWidthPixels + sx];
            for (int c = 0; c < 3; ++c) {
                if (got[c] < box[c] || got[c] > box[3 + c]) {
                    ++match.wrong;
                    // One channel out of range is enough; a pixel counts as wrong once.
                    break;
                }
            }
        }
    }
    return match;
}

}  // namespace kazoot::picture
