#include "hosts/window/sharp_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kazoot {
namespace {

// How many drawn pixels of an axis blend two source pixels.
int blends(const SharpAxis& axis) {
    int count = 0;
    for (std::size_t i = 0; i < axis.first.size(); ++i) count += axis.weight[i] != 0 ? 1 : 0;
    return count;
}

TEST(SharpAxis, BlendsOnlyNeighboursAndAtMostOncePerEdge) {
    struct Case {
        int from, to;
        int mostBlends;  // a whole factor blends nothing; otherwise at most one drawn pixel at each edge
    };
    const std::vector<Case> cases = {
        {720, 720, 0},    {720, 1440, 0},   {400, 1200, 0},                     // whole factors: blocks, nothing mixed
        {720, 1366, 719}, {400, 758, 399},  {720, 1280, 719}, {400, 711, 399},  // exact fits on laptops
        {400, 540, 399},  {400, 1080, 399},                                     // the 4:3 shape's scan lines
        {720, 721, 719},  {720, 1439, 719},                                     // just above one, just below two
        {720, 500, 719},  {400, 200, 399},                                      // a window smaller than the screen
    };
    for (const Case& c : cases) {
        const SharpAxis axis = sharpAxis(c.from, c.to);
        const std::string what = std::to_string(c.from) + " as " + std::to_string(c.to);
        ASSERT_EQ(axis.first.size(), std::size_t(c.to)) << what;
        EXPECT_EQ(axis.first.front(), 0) << what;
        EXPECT_EQ(axis.second.back(), c.from - 1) << what;
        for (int i = 0; i < c.to; ++i) {
            ASSERT_TRUE(axis.second[i] == axis.first[i] || axis.second[i] == axis.first[i] + 1) << what << " at " << i;
            ASSERT_LE(axis.weight[i], 256) << what << " at " << i;
            if (i > 0) {
                ASSERT_GE(axis.first[i], axis.first[i - 1]) << what << " at " << i;
            }
        }
        EXPECT_LE(blends(axis), c.mostBlends) << what;
    }
    // A plain linear step would mix nearly every line of the 4:3 shape.
    EXPECT_LT(blends(sharpAxis(400, 540)), 540 / 2);
}

TEST(SharpScale, MixesTwoColoursOnlyWhereTheirBlocksMeet) {
    // Two pixels, red and blue, drawn three wide: red, half and half, blue.
    const std::vector<std::uint32_t> source = {0xFF0000FF, 0xFFFF0000};
    const SharpAxis columns = sharpAxis(2, 3);
    const SharpAxis rows = sharpAxis(1, 2);
    std::vector<std::uint32_t> target(6, 0);
    sharpScale(source.data(), 2, columns, rows, {0, 0, 3, 2}, target.data(), 3);
    const std::vector<std::uint32_t> expected = {0xFF0000FF, 0xFF800080, 0xFFFF0000,
                                                 0xFF0000FF, 0xFF800080, 0xFFFF0000};
    EXPECT_EQ(target, expected);
}

TEST(SharpScale, RedrawingOnlyTheChangedSpanMatchesDrawingEverything) {
    constexpr int kWidth = 720;
    constexpr int kHeight = 400;
    std::vector<std::uint32_t> source(kWidth * kHeight);
    for (std::size_t k = 0; k < source.size(); ++k) source[k] = 0xFF000000u | std::uint32_t(k * 2654435761u >> 8);
    for (const auto& [width, height] : {std::pair{1366, 758}, {1024, 768}, {1440, 800}, {500, 300}}) {
        const SharpAxis columns = sharpAxis(kWidth, width);
        const SharpAxis rows = sharpAxis(kHeight, height);
        std::vector<std::uint32_t> drawn(std::size_t(width) * height);
        sharpScale(source.data(), kWidth, columns, rows, {0, 0, width, height}, drawn.data(), width);
        // A cell changes (9 x 16 pixels at column 31, row 7): only its span is drawn again.
        std::vector<std::uint32_t> changed = source;
        for (int y = 7 * 16; y < 8 * 16; ++y) {
            for (int x = 31 * 9; x < 32 * 9; ++x) changed[std::size_t(y) * kWidth + x] ^= 0x00FFFFFF;
        }
        const PixelSpan span = drawnSpan(columns, rows, {31 * 9, 7 * 16, 32 * 9, 8 * 16});
        sharpScale(changed.data(), kWidth, columns, rows, span, drawn.data(), width);
        std::vector<std::uint32_t> whole(drawn.size());
        sharpScale(changed.data(), kWidth, columns, rows, {0, 0, width, height}, whole.data(), width);
        EXPECT_TRUE(drawn == whole) << "at " << width << " x " << height << ": a seam or a stale pixel";
    }
}

}  // namespace
}  // namespace kazoot
