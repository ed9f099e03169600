#pragma once

#include <array>
#include <string>

#include "console/console.h"

namespace kazoot {

constexpr int kMailInFormLines = 17;

// The form's 17 lines, the same on paper and on the screen.
std::array<std::string, kMailInFormLines> mailInFormLines();

// The mail-in form of the main menu: print it or view it.
void showMailInForm(Console& console);

}  // namespace kazoot
