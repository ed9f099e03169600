#include "hosts/window/sharp_scale.h"

#include <algorithm>

namespace kazoot {

namespace {

constexpr int kWeightOne = 256;  // the weights' fixed point: 8 bits of fraction

// a and b mixed by weight / 256, byte by byte.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, unsigned weight) {
    if (weight == 0 || a == b) return a;
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned x = (a >> shift) & 0xFF;
        const unsigned y = (b >> shift) & 0xFF;
        const unsigned mixed = (x * (kWeightOne - weight) + y * weight + kWeightOne / 2) / kWeightOne;
        result |= std::uint32_t(mixed) << shift;
    }
    return result;
}

}  // namespace

SharpAxis sharpAxis(int from, int to) {
    from = std::max(from, 1);
    to = std::max(to, 1);
    const long long factor = std::max(1, (to + from - 1) / from);  // the whole factor at or above to / from
    const long long enlarged = factor * from;
    SharpAxis axis;
    axis.first.resize(to);
    axis.second.resize(to);
    axis.weight.resize(to);
    for (int i = 0; i < to; ++i) {
        // The centre of drawn pixel i in the enlarged picture's pixels, less
        // half a pixel: u = ((2i + 1) * enlarged - to) / (2 * to), as a
        // whole part and a fraction, exactly.
        const long long numerator = (2LL * i + 1) * enlarged - to;
        const long long denominator = 2LL * to;
        long long whole = numerator >= 0 ? numerator / denominator : -1;
        long long fraction = numerator >= 0 ? numerator % denominator : 0;
        if (whole < 0) whole = 0, fraction = 0;  // the first pixel's centre lies before the picture's
        const long long next = std::min(whole + 1, enlarged - 1);
        axis.first[i] = static_cast<int>(whole / factor);
        axis.second[i] = static_cast<int>(next / factor);
        const auto weight = static_cast<std::uint16_t>((fraction * kWeightOne + denominator / 2) / denominator);
        axis.weight[i] = axis.first[i] == axis.second[i] ? 0 : weight;
    }
    return axis;
}

PixelSpan drawnSpan(const SharpAxis& columns, const SharpAxis& rows, const PixelSpan& source) {
    // first and second never fall as the drawn pixel moves on, so the drawn
    // pixels touching a run of source pixels are a run too.
    const auto run = [](const SharpAxis& axis, int from, int to) {
        const auto begin = std::lower_bound(axis.second.begin(), axis.second.end(), from) - axis.second.begin();
        const auto end = std::lower_bound(axis.first.begin(), axis.first.end(), to) - axis.first.begin();
        return std::pair{static_cast<int>(begin), static_cast<int>(std::max(begin, end))};
    };
    const auto [left, right] = run(columns, source.left, source.right);
    const auto [top, bottom] = run(rows, source.top, source.bottom);
    return {left, top, right, bottom};
}

void sharpScale(const std::uint32_t* source, int sourcePitch, const SharpAxis& columns, const SharpAxis& rows,
                const PixelSpan& span, std::uint32_t* target, int targetPitch) {
    for (int y = span.top; y < span.bottom; ++y) {
        const std::uint32_t* upper = source + static_cast<std::ptrdiff_t>(rows.first[y]) * sourcePitch;
        const std::uint32_t* lower = source + static_cast<std::ptrdiff_t>(rows.second[y]) * sourcePitch;
        const unsigned down = rows.weight[y];
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * targetPitch;
        for (int x = span.left; x < span.right; ++x) {
            const int a = columns.first[x];
            const int b = columns.second[x];
            const unsigned across = columns.weight[x];
            const std::uint32_t top = mix(upper[a], upper[b], across);
            out[x] = down == 0 ? top : mix(top, mix(lower[a], lower[b], across), down);
        }
    }
}

}  // namespace kazoot
