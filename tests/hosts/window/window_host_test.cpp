// The window host on SDL's dummy video driver: what it draws is read
// back from its surface and compared with the rasterizer's picture.

#include "hosts/window/window_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "console/program_exit.h"
#include "console/raster.h"
#include "hosts/window/window_layout.h"
#include "support/machine_services.h"

namespace kazoot {
namespace {

// A screen with a bit of everything, a blinking word among it.
CellGrid sampleGrid() {
    CellGrid grid;
    for (int k = 0; k < kCellCount; ++k) grid[k] = static_cast<Cell>(((k % 128) << 8) | (k * 7 % 256));
    return grid;
}

class WindowHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The dummy driver draws into plain memory. The offscreen driver
        // would load the GL driver, whose allocations the leak checker
        // reports once it is unloaded, and its GL surfaces keep their first
        // size when the window goes fullscreen.
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
    }

    // Push a key press (and its text, if any) as the window system would.
    static void strike(SDL_Keycode key, Uint16 modifiers = KMOD_NONE, const char* text = nullptr) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
        if (text != nullptr) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
            SDL_PushEvent(&typed);
        }
    }

    // The status and message a call ends the game with; -1 if it does not.
    template <typename Call>
    static ProgramExit exitOf(Call call) {
        try {
            call();
        } catch (const ProgramExit& exit) {
            return exit;
        }
        return {-1, {}};
    }

    test::MachineServices services_;
    WindowHost host{services_.forHost(), WindowOptions{false, false}};
};

// Whether the window shows the grid as the rasterizer draws it, placed as
// placeScreen says, black around it: at a whole factor each screen pixel a
// block of its colour; at a fractional one each pixel the colour of the
// screen pixel under it or a mix of it and its neighbours'.
void expectShowsGrid(WindowHost& host, const CellGrid& grid) {
    const bool before = blinkShownAt(host.clock().steadySeconds());
    host.present(grid);
    const WindowPicture shown = host.picture();
    if (blinkShownAt(host.clock().steadySeconds()) != before) return;  // the blink turned while drawing
    const RgbaImage expected = rasterize(grid, before);
    const auto at = [&expected](int x, int y, int channel) {
        x = std::clamp(x, 0, kScreenWidthPixels - 1);
        y = std::clamp(y, 0, kScreenHeightPixels - 1);
        return expected[(std::size_t(y) * kScreenWidthPixels + x) * 4 + channel];
    };

    const ScreenPlace place = placeScreen(shown.width, shown.height, false);
    const bool whole = isWholeFactor(place);
    long wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const std::uint8_t* got = &shown.rgba[(std::size_t(y) * shown.width + x) * 4];
            const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
            if (!inside) {
                wrong += got[0] != 0 || got[1] != 0 || got[2] != 0 ? 1 : 0;
                continue;
            }
            const int sx = int((long long)(x - place.x) * kScreenWidthPixels / place.width);
            const int sy = int((long long)(y - place.y) * kScreenHeightPixels / place.height);
            for (int channel = 0; channel < 3; ++channel) {
                int low = at(sx, sy, channel);
                int high = low;
                for (int dy = -1; dy <= 1 && !whole; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        low = std::min<int>(low, at(sx + dx, sy + dy, channel));
                        high = std::max<int>(high, at(sx + dx, sy + dy, channel));
                    }
                }
                if (got[channel] < low || got[channel] > high) {
                    ++wrong;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << shown.width << " x " << shown.height << " pixels, the screen " << place.width
                        << " x " << place.height << " at (" << place.x << ", " << place.y << ")";
}

// The host's one window.
SDL_Window* theWindow() {
    for (Uint32 id = 1; id < 10000; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

TEST_F(WindowHostTest, ShowsTheRasterizersPictureEnlargedAndLetterboxed) {
    expectShowsGrid(host, sampleGrid());
    host.toggleFullscreen();
    host.pollKey();  // the window's change of size arrives as an event
    const WindowPicture whole = host.picture();
    EXPECT_NE(placeScreen(whole.width, whole.height, false), (ScreenPlace{0, 0, whole.width, whole.height}))
        << "the display's shape differs from the screen's, so bars show";
    CellGrid other = sampleGrid();
    other[0] = static_cast<Cell>((white << 8) | 219);
    expectShowsGrid(host, other);
}

TEST_F(WindowHostTest, AWindowLargerThanAnyDisplayIsDrawnNoLargerThanTheDisplay) {
    // 32768 x 32768 pixels of 4 bytes are 2^32 bytes: SDL's sizes overflow.
    SDL_Window* window = theWindow();
    ASSERT_NE(window, nullptr);
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    SDL_SetWindowSize(window, 32768, 32768);
    host.pollKey();  // the change of size arrives as an event
    const WindowPicture asked = host.picture();
    EXPECT_LE(asked.width, display.w);
    EXPECT_LE(asked.height, display.h);
    expectShowsGrid(host, sampleGrid());
}

TEST_F(WindowHostTest, RedrawsTheBlinkOnlyWhereBlinkingTextIsShown) {
    CellGrid grid;
    grid.fill(static_cast<Cell>((lightGrey << 8) | ' '));
    grid[0] = static_cast<Cell>(((0x80 | yellow) << 8) | 'K');  // a blinking K
    host.present(grid);
    // Across one half period the picture follows the blink phase.
    const double start = host.clock().steadySeconds();
    host.idle(kBlinkHalfPeriodSeconds * 1.1);
    const bool phase = blinkShownAt(host.clock().steadySeconds());
    const WindowPicture after = host.picture();
    const RgbaImage expected = rasterize(grid, phase);
    const ScreenPlace place = placeScreen(after.width, after.height, false);
    const int scale = place.width / kScreenWidthPixels;
    bool same = true;
    for (int y = 0; y < kCellHeightPixels; ++y) {
        for (int x = 0; x < kCellWidthPixels; ++x) {
            const std::uint8_t* got =
                &after.rgba[(std::size_t(place.y + y * scale) * after.width + place.x + x * scale) * 4];
            const std::uint8_t* want = &expected[(std::size_t(y) * kScreenWidthPixels + x) * 4];
            same = same && got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
        }
    }
    EXPECT_GE(host.clock().steadySeconds() - start, kBlinkHalfPeriodSeconds);
    EXPECT_TRUE(same) << "the K should be " << (phase ? "shown" : "hidden");
}

TEST_F(WindowHostTest, DeliversKeysAndTypedTextInOrder) {
    strike(SDLK_a, KMOD_NONE, "a");
    strike(SDLK_UP);
    strike(SDLK_RETURN);
    strike(SDLK_x, KMOD_LALT, "x");  // the text of an Alt key is not typed
    strike(SDLK_e, KMOD_NONE, "\xC3\xA9");
    const std::vector<HostKey> expected = {
        {false, 'a'}, {true, scan::up}, {false, ascii::enter}, *pcAltKey(U'x'), {false, 130}};
    std::vector<HostKey> got;
    while (auto key = host.pollKey()) got.push_back(*key);
    EXPECT_EQ(got, expected);
}

TEST_F(WindowHostTest, TheTitleSaysWhyAKeyDidNothingUntilTheNextKey) {
    SDL_Window* window = nullptr;  // this test's window: the one opened last
    for (Uint32 id = 1; id < 256; ++id) {
        if (SDL_Window* open = SDL_GetWindowFromID(id)) window = open;
    }
    ASSERT_NE(window, nullptr);
    host.keyRefused("House rule: roll once before passing on a table you took over");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Kazoot: House rule: roll once before passing on a table you took over");
    strike(SDLK_a, KMOD_NONE, "a");
    while (host.pollKey()) {
    }
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Kazoot");
}

TEST_F(WindowHostTest, AWaitWithoutEndReturnsWhenAKeyComes) {
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        strike(SDLK_SPACE, KMOD_NONE, " ");
    });
    host.idle(std::numeric_limits<double>::infinity());
    later.join();
    EXPECT_EQ(host.pollKey(), (HostKey{false, ' '}));
}

TEST_F(WindowHostTest, AKeyAlreadyWaitingDoesNotEndAnIdle) {
    strike(SDLK_a, KMOD_NONE, "a");
    strike(SDLK_b, KMOD_NONE, "b");
    ASSERT_EQ(host.pollKey(), (HostKey{false, 'a'}));  // b waits in the host now
    std::thread later([] {                             // an event that is not a key wakes the wait on the way
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_Event exposed{};
        exposed.type = SDL_WINDOWEVENT;
        exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&exposed);
    });
    const double start = host.clock().steadySeconds();
    host.idle(0.2);  // a timed hold that reads no keys, as the console's delay
    later.join();
    EXPECT_GE(host.clock().steadySeconds() - start, 0.2);
    EXPECT_EQ(host.pollKey(), (HostKey{false, 'b'}));
}

TEST_F(WindowHostTest, FullscreenGoesAndComesBack) {
    EXPECT_FALSE(host.isFullscreen());
    strike(SDLK_F11);
    host.pollKey();
    EXPECT_TRUE(host.isFullscreen());
    strike(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(host.pollKey(), std::nullopt) << "Alt+Enter is not a key for the game";
    EXPECT_FALSE(host.isFullscreen());
}

TEST_F(WindowHostTest, CtrlCEndsTheGameAsAnInterrupt) {
    strike(SDLK_c, KMOD_LCTRL);
    const ProgramExit interrupted = exitOf([&] { host.pollKey(); });
    EXPECT_EQ(interrupted.status, 128 + SIGINT);
    EXPECT_EQ(interrupted.message, "Kazoot was interrupted (Ctrl+C).");
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheGameAsQuitting) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    const ProgramExit closed = exitOf([&] { host.idle(1.0); });
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.message, "");
}

// Each stop signal ends a wait without end at once, with a line that fits a
// window: it has no terminal to lose.
TEST(WindowHostSignals, EachStopSignalEndsAWaitWithoutEndInAWindowsWords) {
    struct Case {
        int signal;
        const char* message;
    };
    const Case cases[] = {
        {SIGTERM, "Kazoot was ended by a termination signal."},
        {SIGINT, "Kazoot was interrupted (Ctrl+C)."},
        {SIGHUP, "Kazoot stopped: the window's session ended."},
    };
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        test::MachineServices services;
        WindowHost host(services.forHost());
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::raise(c.signal);
        });
        const auto start = std::chrono::steady_clock::now();
        ProgramExit ended{-1, {}};
        try {
            host.idle(std::numeric_limits<double>::infinity());
        } catch (const ProgramExit& exit) {
            ended = exit;
        }
        later.join();
        EXPECT_EQ(ended.status, 128 + c.signal);
        EXPECT_EQ(ended.message, c.message);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

}  // namespace
}  // namespace kazoot

namespace kazoot {
namespace {

// Sets environment variables for a while (nullptr: unset), and puts them back.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> settings) {
        for (const auto& [name, value] : settings) {
            const char* before = std::getenv(name);
            saved_.push_back({name, before != nullptr, before != nullptr ? before : ""});
            if (value != nullptr) {
                ::setenv(name, value, 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ~ScopedEnvironment() {
        for (const Saved& saved : saved_) {
            if (saved.wasSet) {
                ::setenv(saved.name, saved.value.c_str(), 1);
            } else {
                ::unsetenv(saved.name);
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Saved {
        const char* name;
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// The reason the window does not open, empty if it does.
std::string whyNoWindow() {
    try {
        test::MachineServices services;
        WindowHost host(services.forHost());
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

TEST(WindowHostWithoutDisplay, OpensOnlyWhereAWindowShowsUnlessADriverIsNamed) {
    // Without a display that answers, SDL would fall back to its offscreen
    // driver, and the game would play on where nobody sees it.
    struct Case {
        const char* display;
        const char* wayland;
        const char* runtimeFolder;
        std::string message;
    };
    const std::string longName = ":" + std::string(300, '9');
    const std::vector<Case> cases = {
        {":nowhere", nullptr, nullptr, "cannot open a window on DISPLAY=:nowhere: no X server answers there"},
        {"garbage", nullptr, nullptr, "cannot open a window on DISPLAY=garbage: no X server answers there"},
        {nullptr, "wayland-nowhere", "/nonexistent",
         "cannot open a window on WAYLAND_DISPLAY=wayland-nowhere: no Wayland compositor listens at "
         "/nonexistent/wayland-nowhere"},
        {nullptr, "wayland-nowhere", nullptr,
         "cannot open a window on WAYLAND_DISPLAY=wayland-nowhere: XDG_RUNTIME_DIR, where its socket would be, is not "
         "set"},
        {"\x1b]0;x\a", nullptr, nullptr,
         "cannot open a window on DISPLAY=\\x1b]0;x\\x07: no X server answers there"},  // control bytes shown, not sent
        {longName.c_str(), nullptr, nullptr,
         "cannot open a window on DISPLAY=" + longName.substr(0, 200) + "...: no X server answers there"},
        {nullptr, nullptr, nullptr, "cannot open a window: DISPLAY and WAYLAND_DISPLAY are not set"},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment environment{{"SDL_VIDEODRIVER", nullptr},
                                            {"DISPLAY", c.display},
                                            {"WAYLAND_DISPLAY", c.wayland},
                                            {"XDG_RUNTIME_DIR", c.runtimeFolder}};
        EXPECT_EQ(whyNoWindow(), c.message);
    }
    const ScopedEnvironment named{{"SDL_VIDEODRIVER", "dummy"}, {"DISPLAY", ":nowhere"}};
    EXPECT_EQ(whyNoWindow(), "") << "a driver named on purpose is used as it is";
}

TEST(WindowHostWithoutDisplay, SaysSoInsteadOfStarting) {
    test::MachineServices services;
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    try {
        WindowHost host(services.forHost(), WindowOptions{false, false});
        ADD_FAILURE() << "a window opened without a display";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cannot open a window"), std::string::npos) << error.what();
    }
    if (before != nullptr) {
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("SDL_VIDEODRIVER");
    }
    // The signal handling was given back: a second host can start.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_NO_THROW(WindowHost(services.forHost(), WindowOptions{false, false}));
}

}  // namespace
}  // namespace kazoot
