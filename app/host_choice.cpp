/*
 * Decides where the game is played in two steps. currentSurroundings reads the process's
 * descriptors and environment into a plain struct, and chooseHost works from that struct and the
 * request alone, so it can be tried with made-up surroundings. A result of noDisplay or noTerminal
 * is turned into a line for the player by noHostMessage.
 */
#include "app/host_choice.h"

#include <unistd.h>

#include <cstdlib>

namespace kazoot {

namespace {

// Whether an environment variable is set to something.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

HostKind chooseHost(HostRequest request, const Surroundings& surroundings) {
    const bool atTerminal = surroundings.inputIsTerminal && surroundings.outputIsTerminal;
    switch (request) {
        case HostRequest::window:
            return surroundings.hasDisplay || surroundings.videoDriverChosen ? HostKind::window : HostKind::noDisplay;
        case HostRequest::terminal: return atTerminal ? HostKind::terminal : HostKind::noTerminal;
        case HostRequest::automatic: break;
    }
    if (atTerminal) return HostKind::terminal;
    // SDL_VIDEODRIVER alone does not count here: with no terminal and no display it gives
    // noTerminal, where an explicit --window would give window.
    if (surroundings.hasDisplay) return HostKind::window;
    return HostKind::noTerminal;
}

Surroundings currentSurroundings() {
    return {.inputIsTerminal = ::isatty(STDIN_FILENO) != 0,
            .outputIsTerminal = ::isatty(STDOUT_FILENO) != 0,
            .hasDisplay = isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"),
            .videoDriverChosen = isSet("SDL_VIDEODRIVER")};
}

std::string noHostMessage(HostKind kind) {
    if (kind == HostKind::noDisplay) {
        return "kazoot: no display to open the window on: DISPLAY and WAYLAND_DISPLAY are not set.";
    }
    // Every kind but noDisplay gets this line, so ask only when the choice was no host.
    return "kazoot: needs a terminal: run it with standard input and output on a terminal.";
}

}  // namespace kazoot
