#include "hosts/window/window_host.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "console/program_exit.h"
#include "console/raster.h"
#include "hosts/window/sharp_scale.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_layout.h"

namespace kazoot {

namespace {

constexpr const char* kWindowTitle = "Kazoot";  // the window's name, before any reason a key did nothing

// The largest window drawn on either side, whatever the displays say: its
// surface, 4 bytes a pixel, stays far from the 2^31 bytes where SDL's sizes
// overflow.
constexpr int kLargestSidePixels = 16384;
// How much of an environment value a message shows.
constexpr std::size_t kShownValueLimit = 200;
// After a switch to or from the whole display, how long and how often the
// window's size is looked at again (a window manager settles within this).
constexpr double kSettleSeconds = 2.0;
constexpr double kSettleLookSeconds = 0.1;

std::runtime_error sdlFailure(const std::string& what) {
    return std::runtime_error("cannot open a window: " + what + ": " + SDL_GetError());
}

// An environment variable's value, empty when it is not set.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// NAME=value as a message shows it: printable ASCII as it is, other bytes as
// \xNN, cut after 200 characters.
std::string shownSetting(const char* name, const std::string& value) {
    std::string shown = std::string(name) + "=";
    for (std::size_t k = 0; k < value.size(); ++k) {
        if (k == kShownValueLimit) return shown + "...";
        const auto byte = static_cast<unsigned char>(value[k]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return shown;
}

// Whether SDL's video starts on the driver named (x11, wayland).
bool startsOn(const char* driver) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}

// Why no Wayland compositor can be reached at WAYLAND_DISPLAY, empty when
// its socket is there. Looked at first: the Wayland library itself would
// print its complaint on standard error.
std::string waylandSocketMissing(const std::string& name) {
    std::string path = name;
    if (name.front() != '/') {
        const std::string folder = environment("XDG_RUNTIME_DIR");
        if (folder.empty()) return "XDG_RUNTIME_DIR, where its socket would be, is not set";
        path = folder + "/" + name;
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return "no Wayland compositor listens at " + shownSetting("", path).substr(1);
    }
    return {};
}

// Start SDL's video on a driver that shows a window: the one SDL_VIDEODRIVER
// names, when it is set; else X11 on DISPLAY, then Wayland on
// WAYLAND_DISPLAY. Left to itself SDL falls back to its offscreen driver when
// neither answers, and the game would play on where nobody sees it.
void startVideo() {
    const std::string chosen = environment("SDL_VIDEODRIVER");
    if (!chosen.empty()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw std::runtime_error("cannot open a window: the video driver " +
                                     shownSetting("SDL_VIDEODRIVER", chosen) + " does not start");
        }
        return;
    }
    const std::string x11 = environment("DISPLAY");
    const std::string wayland = environment("WAYLAND_DISPLAY");
    if (x11.empty() && wayland.empty()) {
        throw std::runtime_error("cannot open a window: DISPLAY and WAYLAND_DISPLAY are not set");
    }
    std::string where;
    std::string why;
    if (!x11.empty()) {
        if (startsOn("x11")) return;
        where = shownSetting("DISPLAY", x11);
        why = "no X server answers there";
    }
    if (!wayland.empty()) {
        std::string missing = waylandSocketMissing(wayland);
        if (missing.empty() && startsOn("wayland")) return;
        if (missing.empty()) missing = "the Wayland compositor there does not answer";
        if (!where.empty()) {
            where += " or ";
            why = "on DISPLAY, " + why + "; on WAYLAND_DISPLAY, ";
        }
        where += shownSetting("WAYLAND_DISPLAY", wayland);
        why += missing;
    }
    throw std::runtime_error("cannot open a window on " + where + ": " + why);
}

// The largest drawing area the window is given: the box around every
// display, and never more than kLargestSidePixels a side.
SDL_Rect drawingLimit() {
    SDL_Rect box{0, 0, 0, 0};
    for (int k = 0; k < SDL_GetNumVideoDisplays(); ++k) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(k, &bounds) == 0) SDL_UnionRect(&box, &bounds, &box);
    }
    if (box.w <= 0 || box.h <= 0) box = {0, 0, kLargestSidePixels, kLargestSidePixels};
    return {0, 0, std::min(box.w, kLargestSidePixels), std::min(box.h, kLargestSidePixels)};
}

}  // namespace

void showStopReason(const std::string& reason) {
    // The window's own title, for the box's; the box is the program's last
    // word, so nothing follows it but the end.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kazoot", reason.c_str(), nullptr);
}

WindowOptions windowOptionsFromEnvironment() {
    WindowOptions options;
    const char* aspect = std::getenv("KAZOOT_ASPECT");
    options.pcAspect = aspect != nullptr && std::string_view(aspect) == "4:3";
    return options;
}

// The SDL objects, released in the reverse order of their making.
struct WindowHost::Sdl {
    SDL_Window* window = nullptr;
    RgbaImage pixels = RgbaImage(kScreenBytes);  // the screen as the rasterizer draws it
    SDL_Surface* screen = nullptr;               // those pixels, for SDL
    SDL_Surface* native = nullptr;               // the same in the window's own pixel format

    Sdl() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the game handles its own signals
        // The window's surface in plain memory: a text screen changes a few
        // cells at a time, which go to the display alone. Through a GL
        // context (Mesa's software GL on a machine without a graphics card)
        // the blink alone cost a fifth of a core. The environment may still
        // ask for it (SDL_FRAMEBUFFER_ACCELERATION).
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        startVideo();
        screen = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kScreenWidthPixels, kScreenHeightPixels, 32,
                                                    kScreenWidthPixels * kBytesPerPixel, SDL_PIXELFORMAT_RGBA32);
        if (screen == nullptr) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw sdlFailure("no memory for the screen");
        }
    }
    ~Sdl() {
        if (native != nullptr) SDL_FreeSurface(native);
        SDL_FreeSurface(screen);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Sdl(const Sdl&) = delete;
    Sdl& operator=(const Sdl&) = delete;
};

WindowHost::WindowHost(HostServices services, WindowOptions options)
    : Host(services),
      options_(options),
      sdl_(std::make_unique<Sdl>()) {
    SDL_Rect usable{0, 0, kScreenWidthPixels, kScreenHeightPixels};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const WindowSize size = firstWindowSize(usable.w, usable.h, options_.pcAspect);
    const int height = options_.pcAspect ? kPcMonitorHeight : kSquareHeight;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl_->window =
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (sdl_->window == nullptr) throw sdlFailure("no window");
    SDL_SetWindowMinimumSize(sdl_->window, kScreenWidthPixels / 2, height / 2);
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(sdl_->window, &system) == SDL_TRUE && system.subsystem == SDL_SYSWM_X11) {
        x11Display_ = system.info.x11.display;
        x11Fd_ = XConnectionNumber(system.info.x11.display);
        x11Window_ = system.info.x11.window;
        // The X window's own changes of size, which SDL does not pass on
        // when it already believes the new size (fullscreen).
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    } else {
        signalEvents_.emplace(signals_.wakeFd());
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    std::fill(sdl_->pixels.begin(), sdl_->pixels.end(), std::uint8_t{0});
    draw();
}

WindowHost::~WindowHost() { signalEvents_.reset(); }

// End the game if a stop signal came, Ctrl+C was struck or the window closed.
void WindowHost::throwIfStopped() const {
    if (const int signal = signals_.pendingStop()) throw exitForSignal(signal, PlayedIn::window);
    if (interrupted_) throw exitForSignal(SIGINT, PlayedIn::window);
    if (closed_) throw ProgramExit{0, {}};
}

// Sleep up to `timeoutMs` (-1: without end) until events may be waiting;
// false when the time ran out with none. On X11 the sleep is on the X
// connection and the signal pipe themselves: SDL's own wait looks at its
// input a dozen times on each wake, which at the menu's hundred short waits
// a second costs more than the terminal's whole host.
bool WindowHost::waitForEvents(int timeoutMs) {
    if (x11Display_ == nullptr) {
        if (wakeFd_ < 0) return SDL_WaitEventTimeout(nullptr, timeoutMs) != 0;
        // SDL's own wait sees no descriptor of ours: look at it between short waits.
        constexpr int kWakeLookMs = 20;
        const int wait = timeoutMs < 0 ? kWakeLookMs : std::min(timeoutMs, kWakeLookMs);
        const bool events = SDL_WaitEventTimeout(nullptr, wait) != 0;
        woken_ = wakeReadable();
        return events || woken_;
    }
    auto* display = static_cast<Display*>(x11Display_);
    // Drawing, switching to fullscreen and handling events talk to the X
    // server: they may queue SDL events, or take events off the connection
    // with a reply, neither of which makes the descriptor readable. XPending
    // flushes, takes those in and reads what the descriptor holds.
    if (lookFirst_) {
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || XPending(display) > 0) return true;
        lookFirst_ = false;
    }
    pollfd wake[3] = {{x11Fd_, POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = ::poll(wake, wakeFd_ >= 0 ? 3 : 2, timeoutMs);
    if (ready > 0 && (wake[1].revents & POLLIN) != 0) signals_.drainWake();
    if (ready > 0 && wakeFd_ >= 0 && wake[2].revents != 0) woken_ = true;
    return ready != 0;  // an interrupted sleep looks again
}

// Whether the wake descriptor has news now.
bool WindowHost::wakeReadable() const {
    pollfd wake{wakeFd_, POLLIN, 0};
    return wakeFd_ >= 0 && ::poll(&wake, 1, 0) > 0;
}

// Handle the events that are waiting, first waiting up to `timeoutMs` for
// one (-1: until one comes) when `waitFirst`. Returns whether there was any.
bool WindowHost::takeEvents(bool waitFirst, int timeoutMs) {
    if (waitFirst && timeoutMs != 0 && !waitForEvents(timeoutMs)) return false;
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event) != 0) {
        handle(event);
        any = true;
    }
    lookFirst_ = true;
    return any;
}

// One window event: keys into the queue, a changed window redrawn.
void WindowHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    fullRedraw_ = true;
                    draw();
                    break;
                default: break;
            }
            break;
        case SDL_SYSWMEVENT: {
            const XEvent& x = event.syswm.msg->msg.x11.event;
            if (event.syswm.msg->subsystem == SDL_SYSWM_X11 && x.type == ConfigureNotify &&
                x.xconfigure.window == x11Window_ &&
                (x.xconfigure.width != shownWidth_ || x.xconfigure.height != shownHeight_)) {
                fullRedraw_ = true;
                draw();
            }
            break;
        }
        case SDL_KEYDOWN: {
            dropNextText_ = false;
            const WindowKey key = windowKey(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod);
            switch (key.action) {
                case WindowKey::Action::key:
                    queueKey(key.key);
                    // Alt with a letter may also type the letter: that text is not a key.
                    dropNextText_ = (event.key.keysym.mod & KMOD_ALT) != 0;
                    break;
                case WindowKey::Action::toggleFullscreen: toggleFullscreen(); break;
                case WindowKey::Action::interrupt: interrupted_ = true; break;
                case WindowKey::Action::none: break;
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (std::exchange(dropNextText_, false)) break;
            for (const HostKey key : typedKeys(event.text.text)) queueKey(key);
            break;
        default: break;
    }
}

void WindowHost::queueKey(HostKey key) {
    if (keys_.size() < kKeyQueueLimit) keys_.push_back(key);
    ++keysQueued_;
    if (titleSaysWhy_) {
        SDL_SetWindowTitle(sdl_->window, kWindowTitle);
        titleSaysWhy_ = false;
    }
}

void WindowHost::keyRefused(std::string_view reason) {
    SDL_SetWindowTitle(sdl_->window, (std::string(kWindowTitle) + ": " + std::string(reason)).c_str());
    titleSaysWhy_ = true;
}

// Rasterize the shown grid in a blink phase, and bring what changed since
// the last drawing to the window.
void WindowHost::updateScreen(bool blinkOn) {
    rasterize(shown_, blinkOn, sdl_->pixels);
    // For each row of cells, the columns that look different now.
    std::vector<SDL_Rect> changed;
    for (int row = 0; row < kRows && !fullRedraw_; ++row) {
        int first = kColumns;
        int last = -1;
        for (int column = 0; column < kColumns; ++column) {
            const int k = row * kColumns + column;
            const bool blinks = (shown_[k] & 0x8000) != 0 || (drawn_[k] & 0x8000) != 0;
            if (shown_[k] != drawn_[k] || (blinks && blinkOn != drawnBlinkOn_)) {
                first = std::min(first, column);
                last = column;
            }
        }
        if (last >= 0) {
            changed.push_back({first * kCellWidthPixels, row * kCellHeightPixels, (last - first + 1) * kCellWidthPixels,
                               kCellHeightPixels});
        }
    }
    drawn_ = shown_;
    drawnBlinkOn_ = blinkOn;
    shownBlinkOn_ = blinkOn;
    if (fullRedraw_) {
        draw();
    } else if (!changed.empty()) {
        drawParts(changed);
    }
}

// The window's surface with the screen's copy in its pixel format ready, and
// the part of it that shows (`area_`); nullptr while the window is larger
// than any display, which it then is asked to leave.
SDL_Surface* WindowHost::windowSurface() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(sdl_->window, &width, &height);  // the size SDL makes the surface
    const SDL_Rect limit = drawingLimit();
    if (width > limit.w || height > limit.h) {
        // A surface that size would be gigabytes (and past 2^32 bytes SDL's
        // own sizes overflow): draw nothing until the window is back.
        // Asked once for each such size: the events that come before the
        // window's answer would otherwise ask again after a later resize.
        if (!isFullscreen() && std::pair{width, height} != tooLarge_) {
            SDL_SetWindowSize(sdl_->window, std::min(width, limit.w), std::min(height, limit.h));
        }
        tooLarge_ = {width, height};
        fullRedraw_ = true;
        return nullptr;
    }
    tooLarge_ = {};
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_->window);
    if (surface == nullptr) return nullptr;
    if (sdl_->native == nullptr || sdl_->native->format->format != surface->format->format) {
        if (sdl_->native != nullptr) SDL_FreeSurface(sdl_->native);
        sdl_->native = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidthPixels, kScreenHeightPixels,
                                                      surface->format->BitsPerPixel, surface->format->format);
        fullRedraw_ = true;
    }
    if (sdl_->native == nullptr) return nullptr;
    if (surface->w != surfaceWidth_ || surface->h != surfaceHeight_) fullRedraw_ = true;
    return surface;
}

// The size the window has on the display, at most the surface's. SDL's idea
// of it can be wrong: switched to the whole display without a window
// manager, the X window keeps its size while SDL takes the display's.
std::pair<int, int> WindowHost::shownSize(const SDL_Surface* surface) {
    shownWidth_ = surface->w;
    shownHeight_ = surface->h;
    if (x11Display_ != nullptr) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(static_cast<Display*>(x11Display_), x11Window_, &attributes) != 0) {
            shownWidth_ = attributes.width;
            shownHeight_ = attributes.height;
        }
    }
    return {std::min(surface->w, shownWidth_), std::min(surface->h, shownHeight_)};
}

// Set the screen's place in the part of the surface that shows, and how each
// axis of the screen is drawn there.
void WindowHost::placeScreenIn(const SDL_Surface* surface) {
    const auto [width, height] = shownSize(surface);
    place_ = placeScreen(width, height, options_.pcAspect);
    columns_ = sharpAxis(kScreenWidthPixels, place_.width);
    rows_ = sharpAxis(kScreenHeightPixels, place_.height);
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
}

// Copy a part of the screen (720 x 400 pixels) to its place in the surface,
// each pixel a sharp square (sharp_scale.h); `target` is what changed there.
void WindowHost::copyPart(SDL_Surface* surface, const SDL_Rect& part, SDL_Rect& target) {
    SDL_Rect from = part;
    SDL_Rect into = part;
    SDL_BlitSurface(sdl_->screen, &from, sdl_->native, &into);  // into the window's pixel format, one to one
    const PixelSpan span = drawnSpan(columns_, rows_, {part.x, part.y, part.x + part.w, part.y + part.h});
    target = {place_.x + span.left, place_.y + span.top, span.right - span.left, span.bottom - span.top};
    if (surface->format->BytesPerPixel != 4) {
        // Not 32 bits a pixel (rare these days): SDL's own blocks, nothing blended.
        from = {0, 0, kScreenWidthPixels, kScreenHeightPixels};
        SDL_Rect whole{place_.x, place_.y, place_.width, place_.height};
        SDL_BlitScaled(sdl_->native, &from, surface, &whole);
        target = whole;
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* origin = static_cast<std::uint32_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(place_.y) * (surface->pitch / 4) + place_.x;
    sharpScale(static_cast<const std::uint32_t*>(sdl_->native->pixels), sdl_->native->pitch / 4, columns_, rows_, span,
               origin, surface->pitch / 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// Draw the whole window: the screen in its place, black around it.
void WindowHost::draw() {
    lookFirst_ = true;
    SDL_Surface* surface = windowSurface();
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    placeScreenIn(surface);
    SDL_Rect target;
    copyPart(surface, SDL_Rect{0, 0, kScreenWidthPixels, kScreenHeightPixels}, target);
    SDL_UpdateWindowSurface(sdl_->window);
    fullRedraw_ = false;
}

// Draw only the given parts of the screen, or all of it when the window
// changed since it was last drawn.
void WindowHost::drawParts(const std::vector<SDL_Rect>& parts) {
    lookFirst_ = true;
    SDL_Surface* surface = windowSurface();
    if (surface == nullptr) return;
    if (fullRedraw_) {
        draw();
        return;
    }
    std::vector<SDL_Rect> targets(parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) copyPart(surface, parts[k], targets[k]);
    SDL_UpdateWindowSurfaceRects(sdl_->window, targets.data(), static_cast<int>(targets.size()));
}

void WindowHost::present(const CellGrid& cells) {
    throwIfStopped();
    const bool blinkOn = blinkShownAt(clock().steadySeconds());
    if (haveShown_ && cells == shown_ && (!blinkMatters_ || blinkOn == shownBlinkOn_)) return;
    shown_ = cells;
    haveShown_ = true;
    blinkMatters_ = hasVisibleBlink(cells);
    updateScreen(blinkOn);
}

std::optional<HostKey> WindowHost::pollKey() {
    throwIfStopped();
    // Right after a wait that timed out there is nothing new: skip the look,
    // which would cost as much as the wait itself at the menu.
    if (keys_.empty() && !eventsSeenEmpty_) takeEvents(false, 0);
    eventsSeenEmpty_ = false;
    throwIfStopped();
    if (keys_.empty()) return std::nullopt;
    const HostKey key = keys_.front();
    keys_.pop_front();
    return key;
}

void WindowHost::idle(double seconds) {
    throwIfStopped();
    double now = clock().steadySeconds();
    const std::uint64_t queuedBefore = keysQueued_;
    const double deadline = now + std::max(seconds, 0.0);
    for (;;) {
        if (blinkMatters_ && blinkShownAt(now) != shownBlinkOn_) {
            updateScreen(blinkShownAt(now));
        }
        if (now < settleUntil_) redrawIfMoved();
        if (now >= deadline) return;
        double wakeAt = deadline;
        if (blinkMatters_) wakeAt = std::min(wakeAt, nextBlinkToggle(now));
        if (now < settleUntil_) wakeAt = std::min(wakeAt, now + kSettleLookSeconds);
        const double ms = std::ceil((wakeAt - now) * 1000.0);
        eventsSeenEmpty_ =
            !takeEvents(true, std::isfinite(ms) && ms < INT_MAX ? std::max(1, static_cast<int>(ms)) : -1);
        throwIfStopped();
        if (keysQueued_ != queuedBefore) return;  // a new key; one already waiting does not end the idle
        if (woken_) {
            woken_ = false;
            return;
        }
        now = clock().steadySeconds();
    }
}

void WindowHost::bell() {}

// Keep the window alive while the game is held elsewhere (a print job):
// events taken, a changed window redrawn, the blink turned.
bool WindowHost::stopRequested() {
    takeEvents(false, 0);
    eventsSeenEmpty_ = false;
    const bool blinkOn = blinkShownAt(clock().steadySeconds());
    if (blinkMatters_ && blinkOn != shownBlinkOn_) updateScreen(blinkOn);
    return signals_.pendingStop() != 0 || interrupted_ || closed_;
}

WindowPicture WindowHost::picture() {
    SDL_Surface* surface = windowSurface();
    if (surface == nullptr) throw std::runtime_error(std::string("cannot read the window back: ") + SDL_GetError());
    WindowPicture picture{surface->w, surface->h,
                          std::vector<std::uint8_t>(std::size_t(surface->w) * surface->h * kBytesPerPixel)};
    if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGBA32, picture.rgba.data(), surface->w * kBytesPerPixel) != 0) {
        throw std::runtime_error(std::string("cannot read the window back: ") + SDL_GetError());
    }
    return picture;
}

bool WindowHost::isFullscreen() const { return (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN) != 0; }

void WindowHost::toggleFullscreen() {
    SDL_SetWindowFullscreen(sdl_->window, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    fullRedraw_ = true;
    draw();  // at the size the window has now, and look for the events the switch queued
    // A window manager may pass the window through sizes of its own (its
    // frame's) before the last one, and an event for that last size can come
    // before the window has it: look again for a moment after the switch.
    settleUntil_ = clock().steadySeconds() + kSettleSeconds;
}

// Redraw when the X window's size is no longer the one last drawn for.
void WindowHost::redrawIfMoved() {
    if (x11Display_ == nullptr) return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(static_cast<Display*>(x11Display_), x11Window_, &attributes) == 0) return;
    if (attributes.width != shownWidth_ || attributes.height != shownHeight_) {
        fullRedraw_ = true;
        draw();
    }
}

}  // namespace kazoot
