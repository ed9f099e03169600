#pragma once

#include "console/console.h"

namespace kazoot {

// The mail-in form of the main menu: print it or view it.
void showMailInForm(Console& console);

}  // namespace kazoot
