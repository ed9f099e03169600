#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"

namespace kazoot {

constexpr int kMailInFormLines = 17;

// The maker's texts on the form: the name, the postal address on one line
// and the phone number.
struct MakerTexts {
    std::string_view name;
    std::string_view address;
    std::string_view phone;
};

// The maker's texts set when the game was built.
MakerTexts builtInMaker();

// The form's 17 lines with the maker's texts, the same on paper and on the screen.
std::array<std::string, kMailInFormLines> mailInFormLines(const MakerTexts& maker);

// The mail-in form of the main menu: print it or view it.
void showMailInForm(Console& console);

}  // namespace kazoot
