#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_keys.h"
#include "hosts/scripted/scripted_host.h"

namespace kazoot {

// A key in a failure message: its kind and code.
inline std::ostream& operator<<(std::ostream& out, const HostKey& key) {
    return out << (key.extended ? "extended key " : "key ") << static_cast<int>(key.code);
}
inline void PrintTo(const HostKey& key, std::ostream* out) { *out << key; }

}  // namespace kazoot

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
constexpr HostKey kUp{true, scan::up};
constexpr HostKey kDown{true, scan::down};
constexpr HostKey kLeft{true, scan::left};
constexpr HostKey kRight{true, scan::right};
constexpr HostKey kHome{true, scan::home};
constexpr HostKey kPageDown{true, scan::pageDown};
constexpr HostKey kInsert{true, scan::insert};
constexpr HostKey kDelete{true, scan::del};
// Ordinary keys the game treats specially.
constexpr HostKey kReturn{false, ascii::enter};
constexpr HostKey kEscape{false, ascii::escape};
constexpr HostKey kBackspace{false, ascii::backspace};

// A key written as a table of cases writes it: one character for an ordinary
// key, NUL and the scan code for an extended one (see `extended`).
inline HostKey keyOf(std::string_view written) {
    if (written.size() == 2 && written[0] == '\0') return HostKey{true, static_cast<std::uint8_t>(written[1])};
    return HostKey{false, static_cast<std::uint8_t>(written.empty() ? 0 : written[0])};
}
// An extended key written so.
inline std::string extended(std::uint8_t scanCode) { return {'\0', static_cast<char>(scanCode)}; }

// Put a run of keys into the script.
inline void pressAll(ScriptedHost& host, const Keys& keys) {
    for (const HostKey& key : keys) host.press(key);
}

}  // namespace kazoot::test
