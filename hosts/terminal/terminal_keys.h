#pragma once

#include <cstdint>
#include <optional>

#include "console/host.h"

namespace kazoot {

// The PC key for what curses' wget_wch read: `isKeyCode` when it returned
// KEY_CODE_YES (then `value` is a KEY_ constant), else `value` is a typed
// character. Nothing for keys the game has no use for.
std::optional<HostKey> hostKeyFromCurses(bool isKeyCode, std::uint32_t value);

// Raw escape sequences some terminals send for Home, End and the arrows that
// their terminal description may not list, with the curses key each means.
struct ExtraKeySequence {
    const char* sequence;
    int keyCode;
};
// The table of those sequences (ends with a null sequence).
const ExtraKeySequence* extraKeySequences();

}  // namespace kazoot
