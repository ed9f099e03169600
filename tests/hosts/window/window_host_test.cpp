// The window host on SDL's dummy video driver: what it draws is read
// back from its surface and compared with the rasterizer's picture.

#include "hosts/window/window_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "console/program_exit.h"
#include "console/raster.h"
#include "hosts/window/window_layout.h"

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

    WindowHost host{WindowOptions{true, false, false}};
};

// Whether the window shows the grid as the rasterizer draws it, placed as
// placeScreen says, black around it.
void expectShowsGrid(WindowHost& host, const CellGrid& grid) {
    const bool before = blinkShownAt(host.steadySeconds());
    host.present(grid);
    const WindowPicture shown = host.picture();
    if (blinkShownAt(host.steadySeconds()) != before) return;  // the blink turned while drawing
    const RgbaImage expected = rasterize(grid, before);

    const ScreenPlace place = placeScreen(shown.width, shown.height, false);
    ASSERT_GE(place.width, kScreenWidthPixels);
    const int scale = place.width / kScreenWidthPixels;
    long wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const std::uint8_t* got = &shown.rgba[(std::size_t(y) * shown.width + x) * 4];
            const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
            const std::uint8_t black[4] = {0, 0, 0, 255};
            const std::uint8_t* want =
                inside
                    ? &expected[(std::size_t((y - place.y) / scale) * kScreenWidthPixels + (x - place.x) / scale) * 4]
                    : black;
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << shown.width << " x " << shown.height << " pixels";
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

TEST_F(WindowHostTest, RedrawsTheBlinkOnlyWhereBlinkingTextIsShown) {
    CellGrid grid;
    grid.fill(static_cast<Cell>((lightGrey << 8) | ' '));
    grid[0] = static_cast<Cell>(((0x80 | yellow) << 8) | 'K');  // a blinking K
    host.present(grid);
    // Across one half period the picture follows the blink phase.
    const double start = host.steadySeconds();
    host.idle(kBlinkHalfPeriodSeconds * 1.1);
    const bool phase = blinkShownAt(host.steadySeconds());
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
    EXPECT_GE(host.steadySeconds() - start, kBlinkHalfPeriodSeconds);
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
    const double start = host.steadySeconds();
    host.idle(0.2);  // a timed hold that reads no keys, as the console's delay
    later.join();
    EXPECT_GE(host.steadySeconds() - start, 0.2);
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

TEST_F(WindowHostTest, ATerminationSignalEndsAWaitWithoutEnd) {
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::raise(SIGTERM);
    });
    const auto start = std::chrono::steady_clock::now();
    const ProgramExit ended = exitOf([&] { host.idle(std::numeric_limits<double>::infinity()); });
    later.join();
    EXPECT_EQ(ended.status, 128 + SIGTERM);
    EXPECT_EQ(ended.message, "Kazoot was ended by a termination signal.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace kazoot

namespace kazoot {
namespace {

TEST(WindowHostWithoutDisplay, SaysSoInsteadOfStarting) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    try {
        WindowHost host(WindowOptions{true, false, false});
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
    EXPECT_NO_THROW(WindowHost(WindowOptions{true, false, false}));
}

}  // namespace
}  // namespace kazoot
