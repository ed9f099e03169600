#pragma once

#include <optional>

#include "console/host.h"

namespace kazoot {

// Something other than the keyboard that strikes the game's keys: a computer
// player at the keys for its seat's turn. While a source is set on the
// Console (Console::setKeySource), the game reads its keys from the source;
// of the keyboard's keys only those the source lets through get to the game.
class KeySource {
public:
    virtual ~KeySource() = default;

    // The key struck now, or none when none is due yet. `nowSeconds` is the
    // host's steady clock.
    virtual std::optional<HostKey> strike(double nowSeconds) = 0;
    // The steady-clock time of the next key, so the Console's waits sleep
    // until then and no longer.
    virtual double nextStrikeAt() const = 0;
    // Whether a key a person pressed during the source's turn reaches the
    // game; every other key is read and dropped.
    virtual bool letsThrough(const HostKey& key) const = 0;
};

}  // namespace kazoot
