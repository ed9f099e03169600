#pragma once

#include "console/host.h"

namespace kazoot::picture {

// Show a picture on the terminal through the game's own console until a key
// is pressed; returns the exit status for the tool.
int showPicture(const CellGrid& cells);

}  // namespace kazoot::picture
