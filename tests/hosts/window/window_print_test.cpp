// Printing from the window: while the spooler has the form, every way of
// ending the game still ends it at once, and the window stays drawn.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "console/console.h"
#include "console/pc_colors.h"
#include "console/program_exit.h"
#include "console/raster.h"
#include "hosts/window/window_host.h"
#include "support/machine_services.h"
#include "support/stand_in_spoolers.h"

namespace kazoot {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// A window on SDL's dummy driver with a console on it, and a stand-in lp on
// a PATH of its own that takes the form and never finishes.
class WindowPrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
    }

    // The stand-in lp: notes its pid, runs `step` once it has started, and sleeps.
    void slowSpooler(const std::string& step) {
        spoolers_.write("lp", "echo $$ > spooler; " + step + "; exec sleep 1000");
    }
    bool exists(const std::string& name) const { return fs::exists(folder_ / name); }
    pid_t spoolerPid() const {
        std::ifstream in(folder_ / "spooler");
        int pid = 0;
        in >> pid;
        return pid;
    }

    test::StandInSpoolers spoolers_{"kazoot-window-print"};
    const fs::path& folder_ = spoolers_.folder();
};

// A game in a window: the services, the host and the console on it.
struct WindowGame {
    test::MachineServices services;
    WindowHost host{services.forHost()};
    Console console{host};
};

// Whether process `pid` is gone, looking for up to two seconds.
bool gone(pid_t pid) {
    const auto deadline = SteadyClock::now() + std::chrono::seconds(2);
    while (::kill(pid, 0) == 0) {
        if (SteadyClock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// An SDL event for the window, as the window system would send it.
SDL_Event closeEvent() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    return event;
}
SDL_Event ctrlCEvent() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_c;
    event.key.keysym.scancode = SDL_SCANCODE_C;
    event.key.keysym.mod = KMOD_LCTRL;
    return event;
}

TEST_F(WindowPrintTest, EveryStopEndsAPrintWithinASecond) {
    struct Case {
        const char* how;
        const char* spoolerStep;            // a signal the spooler sends the game, or ""
        std::function<SDL_Event()> window;  // else an event the window gets once the spooler runs
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"SIGTERM", "kill -TERM $PPID", nullptr, 128 + SIGTERM, "Kazoot was ended by a termination signal."},
        {"SIGINT", "kill -INT $PPID", nullptr, 128 + SIGINT, "Kazoot was interrupted (Ctrl+C)."},
        {"SIGHUP", "kill -HUP $PPID", nullptr, 128 + SIGHUP, "Kazoot stopped: the window's session ended."},
        {"Ctrl+C in the window", "touch started", ctrlCEvent, 128 + SIGINT, "Kazoot was interrupted (Ctrl+C)."},
        {"the window closed", "touch started", closeEvent, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        WindowGame game;  // one per case: a stop, once seen, stays
        slowSpooler(c.spoolerStep);
        fs::remove(folder_ / "started");
        std::thread window;
        if (c.window) {
            window = std::thread([&] {
                const auto deadline = SteadyClock::now() + std::chrono::seconds(10);
                while (!exists("started") && SteadyClock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                SDL_Event event = c.window();
                SDL_PushEvent(&event);
            });
        }
        const auto start = SteadyClock::now();
        ProgramExit ended{-1, {}};
        try {
            game.console.printerLine("Kazoot mail-in form");
            game.console.finishPrintJob();
        } catch (const ProgramExit& exit) {
            ended = exit;
        }
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (window.joinable()) window.join();
        EXPECT_EQ(ended.status, c.status);
        EXPECT_EQ(ended.message, c.message);
        EXPECT_LT(seconds, 1.0) << "the print held the game after the stop";
        EXPECT_TRUE(gone(spoolerPid())) << "the spooler is still running";
    }
}

// While the spooler has the form the print's wait asks the host whether to
// stop, every tenth of a second; the window takes its events and turns the
// blink meanwhile, so it stays drawn (a window uncovered is drawn again the
// same way).
TEST_F(WindowPrintTest, AskingWhetherToStopKeepsTheWindowDrawn) {
    WindowGame game;
    game.console.setCellAt(0, static_cast<Cell>(((0x80 | yellow) << 8) | 'K'));  // a blinking K
    game.console.present();
    Clock& clock = game.host.clock();
    // Just past the blink's next turn, ask, and read the window back: the
    // phase the picture shows then, and the picture.
    const auto askAfterTheNextTurn = [&] {
        const double turn = nextBlinkToggle(clock.steadySeconds());
        std::this_thread::sleep_for(std::chrono::duration<double>(turn - clock.steadySeconds() + 0.01));
        const bool phase = blinkShownAt(clock.steadySeconds());
        EXPECT_FALSE(game.host.stopRequested());
        return std::pair{phase, game.host.picture().rgba};
    };
    const auto [firstPhase, first] = askAfterTheNextTurn();
    auto [secondPhase, second] = askAfterTheNextTurn();
    // A sleep that overran a whole phase on a busy machine lands in the same one.
    for (int k = 0; k < 3 && secondPhase == firstPhase; ++k) std::tie(secondPhase, second) = askAfterTheNextTurn();
    ASSERT_NE(secondPhase, firstPhase);
    EXPECT_NE(second, first) << "the blink did not turn while the game was held";
}

}  // namespace
}  // namespace kazoot
