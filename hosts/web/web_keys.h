#pragma once

#include <optional>

#include "console/host.h"
#include "console/pc_keys.h"

namespace kazoot {

// A key of the page's keyboard as page.js reads it from a keydown event.
struct PageKey {
    enum class Kind {
        typed,    // a character the key types: `value` is its Unicode code point
        control,  // Return, Escape or Backspace: `value` is the ASCII code
        named,    // an arrow, an editing key, Tab or F1-F12: `value` is the PcKeyName
        alt,      // Alt with a letter or digit key: `value` is the key's unshifted character
    };
    Kind kind = Kind::typed;
    char32_t value = 0;
    PcModifiers modifiers;
};

// The PC key a page key stands for, if it has one: typed characters through
// code page 437, named keys and Alt keys through the PC keyboard's table.
std::optional<HostKey> webKeyFor(const PageKey& key);

}  // namespace kazoot
