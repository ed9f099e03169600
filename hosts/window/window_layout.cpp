#include "hosts/window/window_layout.h"

#include <algorithm>

#include "console/raster.h"

namespace kazoot {

namespace {

// The share of the window the frame and the desktop's panels leave the game.
constexpr double kUsableShare = 0.9;
// An area whose shape misses the screen's by less than this many pixels on
// one side is filled whole: a window sized to the screen's shape is a pixel
// off after rounding, and would otherwise show a one-pixel bar.
constexpr long long kNearShapePixels = 2;

}  // namespace

ScreenPlace placeScreen(int areaWidth, int areaHeight, bool pcAspect) {
    const long long shapeWidth = kScreenWidthPixels;
    const long long shapeHeight = pcAspect ? kPcMonitorHeight : kSquareHeight;
    areaWidth = std::max(areaWidth, 1);
    areaHeight = std::max(areaHeight, 1);
    const long long scale = std::min(areaWidth / shapeWidth, areaHeight / shapeHeight);
    long long width = shapeWidth * scale;
    long long height = shapeHeight * scale;
    // Unused: more than a quarter of the width and of the height.
    const bool small = 4 * (areaWidth - width) > areaWidth && 4 * (areaHeight - height) > areaHeight;
    if (scale == 0 || small) {
        // How far the area's shape is from the screen's, in pixels times
        // the screen's sides: below 0 the width limits, above it the height.
        const long long skew = areaWidth * shapeHeight - areaHeight * shapeWidth;
        if (skew <= 0 ? -skew < kNearShapePixels * shapeWidth : skew < kNearShapePixels * shapeHeight) {
            width = areaWidth;  // near enough the shape: filled, the picture off by a few tenths of a percent
            height = areaHeight;
        } else if (skew < 0) {
            width = areaWidth;
            height = std::max(1LL, areaWidth * shapeHeight / shapeWidth);
        } else {
            height = areaHeight;
            width = std::max(1LL, areaHeight * shapeWidth / shapeHeight);
        }
    }
    return {static_cast<int>((areaWidth - width) / 2), static_cast<int>((areaHeight - height) / 2),
            static_cast<int>(width), static_cast<int>(height)};
}

bool isWholeFactor(const ScreenPlace& place) {
    const int scale = place.width / kScreenWidthPixels;
    return scale >= 1 && place.width == scale * kScreenWidthPixels && place.height == scale * kScreenHeightPixels;
}

WindowSize firstWindowSize(int usableWidth, int usableHeight, bool pcAspect) {
    const ScreenPlace place = placeScreen(static_cast<int>(usableWidth * kUsableShare),
                                          static_cast<int>(usableHeight * kUsableShare), pcAspect);
    const int shapeHeight = pcAspect ? kPcMonitorHeight : kSquareHeight;
    // Never below the screen's own size: a window may hang over a tiny display.
    if (place.width < kScreenWidthPixels) return {kScreenWidthPixels, shapeHeight};
    return {place.width, place.height};
}

}  // namespace kazoot
