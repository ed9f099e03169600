#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kazoot {

// Outside text (an argument, an environment variable) made fit for one line
// of a message: printable ASCII kept, every other byte written as \xNN, and
// cut after `longest` characters of the original with "..." to say so, so a
// name can neither act on the terminal nor flood it.
std::string printableQuote(std::string_view text, std::size_t longest = 200);

}  // namespace kazoot
