#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/image_loader.h"
#include "console/program_exit.h"
#include "engine/game_state.h"
#include "flow/startup.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_host.h"

namespace {

constexpr int kUsageStatus = 2;  // the usual status for a program started the wrong way

// Write one line to standard error.
void reportLine(std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); }

// The game on the real terminal: from the opening screen to the menu's quit
// key. The host lives only inside this function, so the terminal is restored
// before anything is reported.
[[noreturn]] void playOnTerminal() {
    kazoot::TerminalHost host;
    kazoot::Console console(host);
    console.setImageFolder(kazoot::findImageFolder());
    kazoot::GameState state;
    kazoot::startUp(console, state);
}

// The game in a window of its own, as playOnTerminal on the terminal.
[[noreturn]] void playInWindow(const kazoot::WindowOptions& options) {
    kazoot::WindowHost host(options);
    kazoot::Console console(host);
    console.setImageFolder(kazoot::findImageFolder());
    kazoot::GameState state;
    kazoot::startUp(console, state);
}

// Whether a desktop (X11 or Wayland) is there to open a window on.
bool haveDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

// The program entry: checks it was started at a terminal, runs the game and
// turns the way it ended into an exit status.
int main(int argc, char** argv) {
    bool window = false;
    bool terminal = false;
    if (argc > 1) {
        const std::string_view argument = argv[1];
        if (argc == 2 && (argument == "--help" || argument == "-h")) {
            std::printf(
                "Usage: kazoot [--window | --terminal]   (a dice game for 1 to 10 players at one keyboard)\n"
                "  --window    play in a window of its own (KAZOOT_ASPECT=4:3 for the PC monitor's shape)\n"
                "  --terminal  play in this terminal\n"
                "With neither: the terminal when started in one, else a window when there is a display.\n");
            return 0;
        }
        window = argc == 2 && argument == "--window";
        terminal = argc == 2 && argument == "--terminal";
        if (!window && !terminal) {
            reportLine("kazoot: unknown arguments (usage: kazoot [--window | --terminal])");
            return kUsageStatus;
        }
    }
    const bool atTerminal = ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0;
    if (!window && !terminal) window = !atTerminal && haveDisplay();
    if (!window && !atTerminal) {
        reportLine("kazoot: needs a terminal: run it with standard input and output on a terminal.");
        return kUsageStatus;
    }
    try {
        if (window) playInWindow(kazoot::windowOptionsFromEnvironment());
        playOnTerminal();
    } catch (const kazoot::ProgramExit& exit) {
        if (!exit.message.empty()) reportLine(exit.message);
        return exit.status;
    } catch (const std::exception& error) {
        reportLine(std::string("kazoot: ") + error.what());
        return 1;
    } catch (...) {
        reportLine("kazoot: stopped by an unexpected error.");
        return 1;
    }
}
