#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/host_choice.h"
#include "app/image_folder.h"
#include "app/options.h"
#include "console/console.h"
#include "console/host.h"
#include "console/program_exit.h"
#include "engine/game_state.h"
#include "flow/startup.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_host.h"

namespace {

constexpr int kUsageStatus = 2;  // the usual status for a program started the wrong way
constexpr int kFaultStatus = 1;
constexpr bool kWindowBuilt = true;  // this build has the window host

// Write one line to standard error.
void reportLine(std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); }

// Print a text on standard output; 0, or 1 when it could not be written.
int printOut(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        reportLine("kazoot: could not write to standard output.");
        return kFaultStatus;
    }
    return 0;
}

// The game on a host: from the opening screen to the menu's quit key.
[[noreturn]] void playOn(kazoot::Host& host, const kazoot::Options& options) {
    kazoot::Console console(host);
    console.setImageFolder(kazoot::findImageFolder());
    kazoot::GameState state;
    state.houseRules = options.houseRules;
    kazoot::startUp(console, state);
}

// The game on the real terminal. The host lives only inside this function,
// so the terminal is restored before anything is reported.
[[noreturn]] void playOnTerminal(const kazoot::Options& options) {
    kazoot::TerminalHost host(options.mute, options.terminalColors);
    playOn(host, options);
}

// The game in a window of its own, as playOnTerminal on the terminal; the
// environment may ask for the PC monitor's shape (KAZOOT_ASPECT=4:3).
[[noreturn]] void playInWindow(const kazoot::Options& options) {
    kazoot::WindowOptions windowOptions = kazoot::windowOptionsFromEnvironment();
    windowOptions.mute = options.mute;
    kazoot::WindowHost host(windowOptions);
    playOn(host, options);
}

// Run the game on the chosen host and turn the way it ended into an exit status.
int play(kazoot::HostKind kind, const kazoot::Options& options) {
    try {
        switch (kind) {
            case kazoot::HostKind::terminal: playOnTerminal(options);
            case kazoot::HostKind::window: playInWindow(options);
            case kazoot::HostKind::windowMissing:
                reportLine(kazoot::noHostMessage(kazoot::HostKind::windowMissing));
                return kFaultStatus;
            case kazoot::HostKind::noTerminal:
            case kazoot::HostKind::noDisplay: reportLine(kazoot::noHostMessage(kind)); return kUsageStatus;
        }
    } catch (const kazoot::ProgramExit& exit) {
        if (!exit.message.empty()) reportLine(exit.message);
        return exit.status;
    } catch (const std::exception& error) {
        reportLine(std::string("kazoot: ") + error.what());
        return kFaultStatus;
    } catch (...) {
        reportLine("kazoot: stopped by an unexpected error.");
        return kFaultStatus;
    }
    return kFaultStatus;
}

}  // namespace

// The program entry: reads the options, picks the host, runs the game and
// turns the way it ended into an exit status.
int main(int argc, char** argv) {
    const kazoot::ParsedOptions parsed = kazoot::parseOptions(std::vector<std::string>(argv, argv + argc));
    if (!parsed.error.empty()) {
        reportLine(parsed.error);
        return kUsageStatus;
    }
    if (parsed.options.help) return printOut(kazoot::helpText());
    if (parsed.options.version) return printOut(kazoot::versionText());
    const kazoot::HostKind kind = kazoot::chooseHost(parsed.options.host, kazoot::currentSurroundings(kWindowBuilt));
    return play(kind, parsed.options);
}
