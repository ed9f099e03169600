#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace kazoot {

// The terminal description curses should draw with, when it is not TERM's
// own: null to use TERM. Under tmux (TERM tmux or tmux-256color, or screen
// and screen-256color with TMUX set) that is screen-bce or
// screen-256color-bce: tmux fills erased and scrolled-in cells with the
// current background (tried: tmux 3.3), but its descriptions leave that
// ability (bce) out, so curses would write every scrolled-in row of blanks
// itself. Those descriptions match tmux's in everything the game draws with
// (cursor moves, the colours, bold, blink, reverse, the alternate screen).
const char* descriptionToDrawWith(const char* term, const char* tmux);

// What the terminal's terminfo description says, as far as the host uses it.
struct TerminalDescription {
    std::string cursorMove;       // cup, unexpanded
    std::string enterScreen;      // smcup: the alternate screen
    std::string leaveScreen;      // rmcup
    std::string hideCursor;       // civis
    std::string showCursor;       // cnorm
    std::string keypadOn;         // smkx: the keypad's application mode
    std::string keypadOff;        // rmkx
    std::string bell;             // bel
    bool scrollRegion = false;    // csr
    bool backColorErase = false;  // bce
    int colors = 0;
    bool directColor = false;  // RGB or Tc
    int lines = 0;
    int columns = 0;
    std::vector<KnownSequence> keys;  // the key sequences it names
};

// The description of terminal `name` (padding taken out of its strings), or
// nothing when terminfo has none.
std::optional<TerminalDescription> describeTerminal(const char* name);

}  // namespace kazoot
