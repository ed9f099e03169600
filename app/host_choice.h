#pragma once

#include <string>

#include "app/options.h"

namespace kazoot {

// What the program was started with: whether standard input and output are
// a terminal, whether a display is there.
struct Surroundings {
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    bool hasDisplay = false;         // DISPLAY or WAYLAND_DISPLAY set and not empty
    bool videoDriverChosen = false;  // SDL_VIDEODRIVER set: the window may open without a display
};

// The host to play on, or the reason there is none.
enum class HostKind {
    terminal,
    window,
    noTerminal,  // asked for the terminal, or nothing asked for, with no terminal to play in
    noDisplay,   // asked for the window with no display to show it on
};

// Pick the host: --window and --terminal are obeyed where they can be; with
// neither, the terminal when standard input and output are one, else the
// window when a display is there, else none. Without
// a display SDL would open an invisible window, so the window needs one
// unless SDL_VIDEODRIVER names a driver.
HostKind chooseHost(HostRequest request, const Surroundings& surroundings);

// The surroundings of this process: isatty on descriptors 0 and 1 and the
// display and video driver variables of its environment.
Surroundings currentSurroundings();

// The one line reported when the choice is no host.
std::string noHostMessage(HostKind kind);

}  // namespace kazoot
