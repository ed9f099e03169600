#pragma once

#include <string_view>
#include <vector>

#include "hosts/scripted/scripted_host.h"

namespace kazoot::test {

// A run of keys for a script.
using Keys = std::vector<HostKey>;

// Ordinary keys, one per character.
inline Keys typed(std::string_view characters) {
    Keys keys;
    for (char ch : characters) keys.push_back(HostKey{false, static_cast<std::uint8_t>(ch)});
    return keys;
}

inline Keys operator+(Keys keys, const Keys& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}
inline Keys operator+(Keys keys, HostKey key) {
    keys.push_back(key);
    return keys;
}
// The same key n times.
inline Keys times(int n, HostKey key) { return Keys(static_cast<std::size_t>(n), key); }

// Extended keys by their PC scan codes.
constexpr HostKey kUp{true, 72};
constexpr HostKey kDown{true, 80};
constexpr HostKey kLeft{true, 75};
constexpr HostKey kRight{true, 77};
constexpr HostKey kHome{true, 71};
constexpr HostKey kPageDown{true, 81};
constexpr HostKey kInsert{true, 82};
constexpr HostKey kDelete{true, 83};
// Ordinary keys the game treats specially.
constexpr HostKey kReturn{false, 13};
constexpr HostKey kEscape{false, 27};
constexpr HostKey kBackspace{false, 8};

// Put a run of keys into the script.
inline void pressAll(ScriptedHost& host, const Keys& keys) {
    for (const HostKey& key : keys) host.press(key);
}

}  // namespace kazoot::test
