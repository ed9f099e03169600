#pragma once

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

}  // namespace kazoot
