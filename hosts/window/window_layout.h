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

// The screen centred in an area, black bars around: enlarged by the largest
// whole factor that fits, unless that leaves more than a quarter of both the
// area's width and its height unused (720 x 400 on a 1366 x 768 display);
// then, and in an area too small for factor 1, as large as fits, its shape
// kept (an area less than two pixels off that shape is filled whole).
ScreenPlace placeScreen(int areaWidth, int areaHeight, bool pcAspect);

// Whether the screen is drawn at that place with each of its pixels a
// square block of whole display pixels.
bool isWholeFactor(const ScreenPlace& place);

// The size of the window the game opens with in a display's usable part:
// the screen as placeScreen puts it in nine tenths of that part (the
// window's frame and the desktop's panels take some of the rest).
struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
WindowSize firstWindowSize(int usableWidth, int usableHeight, bool pcAspect);

}  // namespace kazoot
