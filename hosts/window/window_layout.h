#pragma once

namespace kazoot {

// Where the 720 x 400 screen goes in a window's drawing area.
struct ScreenPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenPlace&, const ScreenPlace&) = default;
};

// How tall the screen is drawn for its 720 pixels of width: 400 shows the
// pixels square; 540 gives the 4:3 shape of the PC's monitor, whose 400 scan
// lines filled a screen three quarters as tall as it was wide.
constexpr int kSquareHeight = 400;
constexpr int kPcMonitorHeight = 540;

// The screen enlarged by the largest whole factor that fits the area and
// centred in it, black bars around; an area too small for factor 1 gets the
// screen shrunk to fit, its shape kept.
ScreenPlace placeScreen(int areaWidth, int areaHeight, bool pcAspect);

// The largest whole factor at which a window of the screen fits in an area
// (a display's usable part); at least 1.
int windowScale(int areaWidth, int areaHeight, bool pcAspect);

}  // namespace kazoot
