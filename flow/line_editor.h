#pragma once

#include <string>

#include "console/console.h"

namespace kazoot {

// The one-line editor of player entry. The caller places the cursor where the
// field starts and sets its colours. The text starts empty and may grow to
// `maxLength` characters; the editor starts in overwrite mode, Insert switches
// to inserting, the arrows, Delete and Backspace move and remove, and a
// character that does not fit is refused with a beep. Return ends it: the
// field is drawn again, blanks to its full width, and the cursor goes to
// column 1 of the next row.
void editLine(Console& console, std::string& text, int maxLength);

}  // namespace kazoot
