#pragma once

#include <string>

#include "console/host.h"

namespace kazoot::server {

// The binary frames that carry the screen to a device: byte 0 the kind,
// then cells of 2 bytes, little-endian (character low, attribute high).
constexpr char kWholeScreenFrame = 1;
constexpr char kChangesFrame = 2;

// The whole screen: kind 1 and the 2000 cells.
std::string wholeScreenFrame(const CellGrid& cells);

// The cells of `now` that differ from `before`: kind 2 and runs of start (2
// bytes), count (2 bytes) and the cells; runs split by a short stretch of
// unchanged cells are joined, as repeating a few cells costs less than a new
// run's header. Empty when nothing changed.
std::string changesFrame(const CellGrid& before, const CellGrid& now);

// Apply a screen frame to `cells`, as a device does; false when the frame is
// not a well-formed one (then `cells` may be partly changed).
bool applyScreenFrame(std::string_view frame, CellGrid& cells);

}  // namespace kazoot::server
