#pragma once

#include <cstdint>
#include <vector>

namespace kazoot {

// How one axis of a picture `from` pixels long is drawn `to` pixels long
// with square, sharp pixels at any size: the picture is first enlarged by
// the next whole factor at or above to / from (each pixel a block), then
// scaled down to `to` linearly. Each drawn pixel blends at most two
// neighbouring source pixels, and only where a block's edge falls inside it;
// at a whole factor nothing blends. Drawn pixel i shows source pixel
// first[i], mixed with source pixel second[i] by weight[i] / 256.
struct SharpAxis {
    std::vector<int> first;
    std::vector<int> second;
    std::vector<std::uint16_t> weight;  // 0 (only first) to 256 (only second)
};

// The axis for drawing `from` pixels as `to` (both at least 1).
SharpAxis sharpAxis(int from, int to);

// A rectangle of drawn pixels: columns [left, right), rows [top, bottom).
struct PixelSpan {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The drawn pixels that show anything of the source pixels in `source`.
PixelSpan drawnSpan(const SharpAxis& columns, const SharpAxis& rows, const PixelSpan& source);

// Draw the drawn pixels in `span` from a source of 32-bit pixels, blending
// each of their four bytes alone (so any byte order of the channels works).
// Pitches are in pixels.
void sharpScale(const std::uint32_t* source, int sourcePitch, const SharpAxis& columns, const SharpAxis& rows,
                const PixelSpan& span, std::uint32_t* target, int targetPitch);

}  // namespace kazoot
