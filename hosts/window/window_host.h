#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/host.h"
#include "hosts/signals/stop_signals.h"
#include "hosts/window/sharp_scale.h"
#include "hosts/window/window_layout.h"
#include "hosts/window/window_signals.h"

namespace kazoot {

// How the window starts.
struct WindowOptions {
    bool pcAspect = false;    // draw the screen 4:3, as the PC's monitor showed it
    bool fullscreen = false;  // start on the whole display
};

// The options the environment asks for: KAZOOT_ASPECT=4:3 draws the screen
// in the PC monitor's shape.
WindowOptions windowOptionsFromEnvironment();

// What the window shows, read back from its surface.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // four bytes a pixel, R, G, B, A
};

// Show the player why the game stopped, in a message box of its own with an
// OK button, for a player who started the game from the desktop and never
// sees standard error. Call it once the window host is gone: the box waits
// for the player, and a stop signal then ends the program as it would any
// other. Does nothing where no box can be shown.
void showStopReason(const std::string& reason);

// The host in a window of its own through SDL2's video: the grid drawn as
// the VGA draws text mode 3 (console/raster.h), placed as placeScreen says
// (window_layout.h) with sharp square pixels; keys from the window. The
// clock, tones and printer are the services it is given, as the terminal
// host is; a window has no bell of its own.
//
// Alt+Enter and F11 switch between the window and the whole display; the
// mouse pointer is hidden over the window. Ctrl+C in the window, SIGINT,
// SIGTERM and SIGHUP end the game: the next present, pollKey or idle throws
// ProgramExit (status 128 + the signal, Ctrl+C counting as SIGINT). Closing
// the window ends it with status 0, as the menu's quit does. While a print
// job is out, stopRequested keeps the window drawn and sees those stops.
// There is one WindowHost at a time.
class WindowHost : public Host {
public:
    // Opens the window. Throws std::runtime_error when there is no display
    // or SDL cannot draw on it: unless SDL_VIDEODRIVER names a driver, only
    // a display that shows the window (X11 or Wayland) will do. Build the
    // services first: they outlive the host.
    explicit WindowHost(HostServices services, WindowOptions options = {});
    ~WindowHost() override;

    // Draws only when the grid differs from what is shown.
    void present(const CellGrid& cells) override;
    // Keys struck meanwhile are kept in order, up to kKeyQueueLimit.
    std::optional<HostKey> pollKey() override;
    // Sleeps until the time is up (never, for +infinity), a new key comes or a
    // stop signal arrives, waking on the way only to turn the blink when
    // blinking text is on the screen and to redraw a window that changed.
    void idle(double seconds) override;
    // Nothing: a window has no bell but the tone output's.
    void bell() override;
    // Takes the window's events (a window that changed is redrawn, the blink
    // turns) and says whether a stop signal came, Ctrl+C was struck or the
    // window was closed.
    bool stopRequested() override;
    // In the window's title ("Kazoot: reason") until the next key.
    void keyRefused(std::string_view reason) override;

    // Also ends idle while `fd` is readable.
    bool wakeOnReadable(int fd) override {
        wakeFd_ = fd;
        return true;
    }

    // The window's whole drawing area as it stands: the screen and its black
    // bars. For tests and screenshots.
    WindowPicture picture();
    // Whether the window covers the whole display.
    bool isFullscreen() const;
    // Switch between the window and the whole display.
    void toggleFullscreen();
    void redrawIfMoved();

    static constexpr std::size_t kKeyQueueLimit = 1024;

private:
    struct Sdl;  // the SDL objects, released in order

    bool waitForEvents(int timeoutMs);
    bool wakeReadable() const;
    void throwIfStopped() const;
    bool takeEvents(bool waitFirst, int timeoutMs);
    void handle(const SDL_Event& event);
    void queueKey(HostKey key);
    SDL_Surface* windowSurface();
    std::pair<int, int> shownSize(const SDL_Surface* surface);
    void placeScreenIn(const SDL_Surface* surface);
    void copyPart(SDL_Surface* surface, const SDL_Rect& part, SDL_Rect& target);
    void draw();
    void drawParts(const std::vector<SDL_Rect>& parts);
    void updateScreen(bool blinkOn);

    WindowOptions options_;
    std::unique_ptr<Sdl> sdl_;
    void* x11Display_ = nullptr;  // the X connection when SDL draws through X11
    int x11Fd_ = -1;
    unsigned long x11Window_ = 0;  // the window's X id then
    StopSignals signals_;
    std::optional<SignalEvents> signalEvents_;  // for SDL's own wait, where the host does not sleep on X
    std::deque<HostKey> keys_;
    std::uint64_t keysQueued_ = 0;  // keys ever queued, so an idle sees a new one
    ScreenPlace place_;             // where the screen was last drawn in the surface
    SharpAxis columns_;             // how its columns and rows are drawn there
    SharpAxis rows_;
    int surfaceWidth_ = 0;  // the surface's size then
    int surfaceHeight_ = 0;
    int shownWidth_ = 0;  // and the window's on the display
    int shownHeight_ = 0;
    std::pair<int, int> tooLarge_;  // the size larger than the displays the window was last asked to leave
    double settleUntil_ = 0.0;      // steady time until which a switch of fullscreen may still move the window
    CellGrid shown_{};
    CellGrid drawn_{};  // the grid the window's picture shows
    bool drawnBlinkOn_ = true;
    bool fullRedraw_ = true;  // the window's picture is not the screen's (new, resized, exposed)
    bool haveShown_ = false;
    bool shownBlinkOn_ = true;
    bool blinkMatters_ = false;     // the shown grid has blinking text
    bool dropNextText_ = false;     // the text that follows an Alt key is its letter again
    bool interrupted_ = false;      // Ctrl+C in the window
    bool closed_ = false;           // the window was closed
    bool eventsSeenEmpty_ = false;  // the last idle's wait timed out with no event
    bool lookFirst_ = true;         // SDL or Xlib may hold events the X descriptor does not show
    int wakeFd_ = -1;               // a descriptor whose news ends an idle (wakeOnReadable)
    bool woken_ = false;            // and it was readable at the last wait
    bool titleSaysWhy_ = false;     // the title tells why a key did nothing
};

}  // namespace kazoot
