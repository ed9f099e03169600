#pragma once

#include <string_view>

namespace kazoot {

// The number a typed text stands for, read the way the count of players is:
// blanks anywhere are skipped, then an optional sign and digits with at most
// one decimal point; reading stops at the first character that does not
// belong to the number. A text holding no number gives 0.
double numberFromText(std::string_view text);

}  // namespace kazoot
