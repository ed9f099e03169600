#pragma once

#include <string>

namespace kazoot {

// Thrown to end the program: by the menu's quit key (status 0), by the fatal
// error report (status 1), or by a host that was interrupted or lost its
// terminal. It unwinds to the program entry, which restores the terminal,
// writes `message` (if any) to standard error and exits with `status`.
// Nothing else in the program catches it.
struct ProgramExit {
    int status = 0;
    std::string message;
};

}  // namespace kazoot
