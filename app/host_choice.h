#pragma once

#include <string>

#include "app/options.h"

namespace kazoot {

// What the program was started with: whether standard input and output are
// a terminal, whether a display is there, whether this build has a window.
struct Surroundings {
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    bool hasDisplay = false;  // DISPLAY or WAYLAND_DISPLAY set and not empty
    bool windowBuilt = false;
};

// The host to play on, or the reason there is none.
enum class HostKind {
    terminal,
    window,
    noTerminal,     // asked for the terminal, or nothing asked for, with no terminal to play in
    windowMissing,  // asked for the window, which this build lacks
};

// Pick the host: --window and --terminal are obeyed; with neither, the
// terminal when standard input and output are one, else the window when a
// display is there and the window is built, else none.
HostKind chooseHost(HostRequest request, const Surroundings& surroundings);

// The surroundings of this process: isatty on descriptors 0 and 1 and the
// display variables of its environment.
Surroundings currentSurroundings(bool windowBuilt);

// The one line reported when the choice is no host (status 2 or 1).
std::string noHostMessage(HostKind kind);

}  // namespace kazoot
