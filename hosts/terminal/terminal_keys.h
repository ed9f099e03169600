#pragma once

#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace kazoot {

// The key sequences the current terminal's description (terminfo, through
// curses) names for keys the PC keyboard has, with the PC key of each. Call
// with a curses terminal set up.
std::vector<KnownSequence> describedKeySequences();

}  // namespace kazoot
