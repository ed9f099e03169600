#pragma once

#include <string>

namespace kazoot {

// Something other than the keyboard that strikes the game's keys: a computer
// player at the keys for its seat's turn. While a source is set on the
// Console (Console::setKeySource), the game reads its keys from the source;
// of the keyboard's keys only those a person may always use get through.
class KeySource {
public:
    virtual ~KeySource() = default;

    // The key struck now, as a key string, or "" when none is due yet.
    // `nowSeconds` is the host's steady clock.
    virtual std::string strike(double nowSeconds) = 0;
    // The steady-clock time of the next key, so the Console's waits sleep
    // until then and no longer.
    virtual double nextStrikeAt() const = 0;
};

}  // namespace kazoot
