#pragma once

#include <string_view>

#include "console/console.h"

namespace kazoot {

// Draw a framed window whose interior is rows top-bottom, columns left-right:
// frame style 0 blank, 1 single, 2 double, 3 double sides, 4 double top and
// bottom (any other style draws as 0); colours foreground on background; an
// optional title in brackets in the top edge; optionally growing out of its
// centre; optionally with a shadow two columns to its left and one row below.
// Reports back through its arguments: explode is 0 afterwards, style 0 if it
// was out of range, shadow 0 if no shadow was drawn. The caller saves the
// rows top-1 to bottom+2 and columns left-3 to right+1 first.
void MAKEWIND(Console& console, int top, int left, int bottom, int right, int& style, int foreground, int background,
              int& explode, int& shadow, std::string_view title);

}  // namespace kazoot
