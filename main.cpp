#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/image_loader.h"
#include "console/program_exit.h"
#include "engine/game_state.h"
#include "flow/startup.h"
#include "hosts/terminal/terminal_host.h"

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

}  // namespace

// The program entry: checks it was started at a terminal, runs the game and
// turns the way it ended into an exit status.
int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view argument = argv[1];
        if (argc == 2 && (argument == "--help" || argument == "-h")) {
            std::printf("Usage: kazoot   (a dice game for 1 to 10 players at one terminal; no options)\n");
            return 0;
        }
        reportLine("kazoot: takes no arguments (usage: kazoot)");
        return kUsageStatus;
    }
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        reportLine("kazoot: needs a terminal: run it with standard input and output on a terminal.");
        return kUsageStatus;
    }
    try {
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
