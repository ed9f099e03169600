#include "hosts/window/window_layout.h"

#include <algorithm>

#include "console/raster.h"

namespace kazoot {

ScreenPlace placeScreen(int areaWidth, int areaHeight, bool pcAspect) {
    const int shapeWidth = kScreenWidthPixels;
    const int shapeHeight = pcAspect ? kPcMonitorHeight : kSquareHeight;
    areaWidth = std::max(areaWidth, 1);
    areaHeight = std::max(areaHeight, 1);
    const int scale = std::min(areaWidth / shapeWidth, areaHeight / shapeHeight);
    int width = shapeWidth * scale;
    int height = shapeHeight * scale;
    if (scale == 0) {
        // Too small even for factor 1: as large as fits, the shape kept.
        if (static_cast<long>(areaWidth) * shapeHeight <= static_cast<long>(areaHeight) * shapeWidth) {
            width = areaWidth;
            height = std::max(1, static_cast<int>(static_cast<long>(areaWidth) * shapeHeight / shapeWidth));
        } else {
            height = areaHeight;
            width = std::max(1, static_cast<int>(static_cast<long>(areaHeight) * shapeWidth / shapeHeight));
        }
    }
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

int windowScale(int areaWidth, int areaHeight, bool pcAspect) {
    const int shapeHeight = pcAspect ? kPcMonitorHeight : kSquareHeight;
    return std::max(1, std::min(areaWidth / kScreenWidthPixels, areaHeight / shapeHeight));
}

}  // namespace kazoot
