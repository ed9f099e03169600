#pragma once

#include "console/console.h"

namespace kazoot {

// Show the rules in the open "Help Menu" window, 15 lines at a time, until
// the player closes it with "c".
void showInstructions(Console& console);

}  // namespace kazoot
