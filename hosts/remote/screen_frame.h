#pragma once

#include <cstdint>
#include <string_view>

#include "console/host.h"

namespace kazoot {

// The screen as the room sends it, in binary messages: kind 1 is the whole
// screen (2000 cells after the kind), kind 2 the changes since the last one
// (runs of a start cell, a count and that many cells). Numbers and cells are
// two bytes, little-endian; a cell has its character in the low byte.
enum class ScreenFrameKind : std::uint8_t { whole = 1, changes = 2 };

// Apply one screen message to `screen`. Changes need a whole screen first
// (`haveScreen`). A message that is short, runs past the last cell, is of an
// unknown kind, or brings changes before any whole screen changes nothing
// and gives false: the screen stays as it was, never half-applied.
bool applyScreenFrame(std::string_view message, CellGrid& screen, bool& haveScreen);

}  // namespace kazoot
