#include "hosts/window/window_host.h"

#include <SDL_syswm.h>
#include <poll.h>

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
#include "hosts/clock/clock.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_layout.h"

namespace kazoot {

namespace {

// The window's frame and the desktop's panels take some of the display.
constexpr double kUsableShare = 0.9;

// The one line that says why a stop signal ended the game.
ProgramExit exitForSignal(int signal) {
    const int status = 128 + signal;  // the shell's convention for a death by signal
    switch (signal) {
        case SIGINT: return {status, "Kazoot was interrupted (Ctrl+C)."};
        case SIGTERM: return {status, "Kazoot was ended by a termination signal."};
        default: return {status, "Kazoot lost its terminal."};
    }
}

std::runtime_error sdlFailure(const std::string& what) {
    return std::runtime_error("cannot open a window: " + what + ": " + SDL_GetError());
}

}  // namespace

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
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw sdlFailure("no display");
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

WindowHost::WindowHost(WindowOptions options) : options_(options), sdl_(std::make_unique<Sdl>()) {
    signals_.emplace();
    if (!options_.mute) sound_.emplace();

    SDL_Rect usable{0, 0, kScreenWidthPixels, kScreenHeightPixels};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const int scale = windowScale(static_cast<int>(usable.w * kUsableShare), static_cast<int>(usable.h * kUsableShare),
                                  options_.pcAspect);
    const int height = options_.pcAspect ? kPcMonitorHeight : kSquareHeight;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl_->window = SDL_CreateWindow("Kazoot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    kScreenWidthPixels * scale, height * scale, flags);
    if (sdl_->window == nullptr) throw sdlFailure("no window");
    SDL_SetWindowMinimumSize(sdl_->window, kScreenWidthPixels / 2, height / 2);
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(sdl_->window, &system) == SDL_TRUE && system.subsystem == SDL_SYSWM_X11) {
        x11Display_ = system.info.x11.display;
        x11Fd_ = XConnectionNumber(system.info.x11.display);
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    std::fill(sdl_->pixels.begin(), sdl_->pixels.end(), std::uint8_t{0});
    draw();
}

WindowHost::~WindowHost() {
    sound_.reset();
    signals_.reset();
}

// End the game if a stop signal came, Ctrl+C was struck or the window closed.
void WindowHost::throwIfStopped() const {
    if (const int signal = signals_->pendingStop()) throw exitForSignal(signal);
    if (interrupted_) throw exitForSignal(SIGINT);
    if (closed_) throw ProgramExit{0, {}};
}

// Sleep up to `timeoutMs` (-1: without end) until events may be waiting;
// false when the time ran out with none. On X11 the sleep is on the X
// connection and the signal pipe themselves: SDL's own wait looks at its
// input a dozen times on each wake, which at the menu's hundred short waits
// a second costs more than the terminal's whole host.
bool WindowHost::waitForEvents(int timeoutMs) {
    if (x11Display_ == nullptr) return SDL_WaitEventTimeout(nullptr, timeoutMs) != 0;
    auto* display = static_cast<Display*>(x11Display_);
    // Drawing, switching to fullscreen and handling events talk to the X
    // server: they may queue SDL events, or take events off the connection
    // with a reply, neither of which makes the descriptor readable. XPending
    // flushes, takes those in and reads what the descriptor holds.
    if (lookFirst_) {
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || XPending(display) > 0) return true;
        lookFirst_ = false;
    }
    pollfd wake[2] = {{x11Fd_, POLLIN, 0}, {signals_->wakeFd(), POLLIN, 0}};
    const int ready = ::poll(wake, 2, timeoutMs);
    if (ready > 0 && (wake[1].revents & POLLIN) != 0) signals_->drainWake();
    return ready != 0;  // an interrupted sleep looks again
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

// The screen's place in the window's surface, and whether each of its
// pixels is a whole block there (then parts of it can be drawn alone).
std::pair<ScreenPlace, bool> WindowHost::placeIn(SDL_Surface* surface) const {
    const ScreenPlace place = placeScreen(surface->w, surface->h, options_.pcAspect);
    const int scale = place.width / kScreenWidthPixels;
    const bool blocks =
        scale >= 1 && place.width == scale * kScreenWidthPixels && place.height == scale * kScreenHeightPixels;
    return {place, blocks};
}

// Copy a part of the screen (720 x 400 pixels) to its place in the surface.
void WindowHost::copyPart(SDL_Surface* surface, const ScreenPlace& place, const SDL_Rect& part, SDL_Rect& target) {
    SDL_Rect from = part;
    SDL_Rect into = part;
    SDL_BlitSurface(sdl_->screen, &from, sdl_->native, &into);  // into the window's pixel format, one to one
    const long long x0 = part.x, y0 = part.y, x1 = part.x + part.w, y1 = part.y + part.h;
    const int left = place.x + static_cast<int>(x0 * place.width / kScreenWidthPixels);
    const int top = place.y + static_cast<int>(y0 * place.height / kScreenHeightPixels);
    const int right = place.x + static_cast<int>(x1 * place.width / kScreenWidthPixels);
    const int bottom = place.y + static_cast<int>(y1 * place.height / kScreenHeightPixels);
    target = {left, top, right - left, bottom - top};
    from = part;
    // Square pixels as blocks; the 4:3 shape (about 1.35 lines a scan line)
    // or a screen shrunk to fit show evenly only smoothed.
    if (placeIn(surface).second || SDL_SoftStretchLinear(sdl_->native, &from, surface, &target) != 0) {
        SDL_Rect into2 = target;
        SDL_BlitScaled(sdl_->native, &from, surface, &into2);
    }
}

// The window's surface, with the screen's copy in its pixel format ready.
SDL_Surface* WindowHost::windowSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_->window);
    if (surface == nullptr) return nullptr;
    if (sdl_->native == nullptr || sdl_->native->format->format != surface->format->format) {
        if (sdl_->native != nullptr) SDL_FreeSurface(sdl_->native);
        sdl_->native = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidthPixels, kScreenHeightPixels,
                                                      surface->format->BitsPerPixel, surface->format->format);
        fullRedraw_ = true;
    }
    return sdl_->native != nullptr ? surface : nullptr;
}

// Draw the whole window: the screen in its place, black around it.
void WindowHost::draw() {
    lookFirst_ = true;
    SDL_Surface* surface = windowSurface();
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const ScreenPlace place = placeIn(surface).first;
    SDL_Rect target;
    copyPart(surface, place, SDL_Rect{0, 0, kScreenWidthPixels, kScreenHeightPixels}, target);
    SDL_UpdateWindowSurface(sdl_->window);
    fullRedraw_ = false;
}

// Draw only the given parts of the screen, where each pixel is a block;
// anything else is drawn whole.
void WindowHost::drawParts(const std::vector<SDL_Rect>& parts) {
    lookFirst_ = true;
    SDL_Surface* surface = windowSurface();
    if (surface == nullptr) return;
    const auto [place, blocks] = placeIn(surface);
    if (!blocks || fullRedraw_) {
        draw();
        return;
    }
    std::vector<SDL_Rect> targets(parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) copyPart(surface, place, parts[k], targets[k]);
    SDL_UpdateWindowSurfaceRects(sdl_->window, targets.data(), static_cast<int>(targets.size()));
}

void WindowHost::present(const CellGrid& cells) {
    throwIfStopped();
    const bool blinkOn = blinkShownAt(steadySeconds());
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
    double now = steadySeconds();
    const std::uint64_t queuedBefore = keysQueued_;
    const double deadline = now + std::max(seconds, 0.0);
    for (;;) {
        if (blinkMatters_ && blinkShownAt(now) != shownBlinkOn_) {
            updateScreen(blinkShownAt(now));
        }
        if (now >= deadline) return;
        double wakeAt = deadline;
        if (blinkMatters_) wakeAt = std::min(wakeAt, nextBlinkToggle(now));
        const double ms = std::ceil((wakeAt - now) * 1000.0);
        eventsSeenEmpty_ =
            !takeEvents(true, std::isfinite(ms) && ms < INT_MAX ? std::max(1, static_cast<int>(ms)) : -1);
        throwIfStopped();
        if (keysQueued_ != queuedBefore) return;  // a new key; one already waiting does not end the idle
        now = steadySeconds();
    }
}

// Local time of day in seconds since midnight, with its fraction.
double WindowHost::secondsSinceMidnight() { return localSecondsSinceMidnight(); }

// Seconds on the monotonic clock.
double WindowHost::steadySeconds() { return monotonicSeconds(); }

void WindowHost::startTone(double frequencyHz, double seconds) {
    if (sound_) sound_->tone(frequencyHz, seconds);
}

void WindowHost::silence() {
    if (sound_) sound_->silence();
}

// The bell through the sound card; a window has no bell of its own.
void WindowHost::bell() {
    if (sound_) sound_->bell();
}

PrinterResult WindowHost::printerSend(std::string_view bytes) { return spooler_.send(bytes); }

PrinterResult WindowHost::printerFinish() { return spooler_.finish(); }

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
    draw();  // and look for the events the switch queued
}

}  // namespace kazoot
