#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kazoot {

// The limits the two readers of the game's records share: what the saved
// game's reader accepts, played on to the end, is a game the history's reader
// reads back. A count in a history record may reach kMostRecordedCount; the
// saved game's counts stop at a twentieth of it, so even ten seats at the
// limit, summed into the game's counts and played on far past any real game,
// stay below it.
constexpr std::int64_t kMostRecordedCount = 1'000'000'000;
constexpr std::int64_t kMostSavedCount = kMostRecordedCount / 20;

// A name holds at most this many glyphs of the game's character set, as
// player entry takes them.
constexpr std::size_t kMostNameGlyphs = 10;

// Whether a name's code (its code page byte) is one player entry takes:
// none that moves the cursor, beeps or clears when printed.
bool nameCodeAllowed(unsigned char code);

// A name in the history, as UTF-8 glyphs, back as its code page bytes;
// nullopt when it holds more than kMostNameGlyphs glyphs, a glyph outside
// the character set, or a code player entry never takes.
std::optional<std::string> nameCodesOf(std::string_view utf8);

// Whether UTF-8 text is well formed and holds nothing a terminal acts on
// (no C0 or C1 control code, no DEL).
bool printableUtf8(std::string_view text);

// The relation between a seat's counts both readers keep: a KAZOOT ends a
// turn of its own, so there are no more KAZOOTs than turns.
inline bool seatCountsAgree(std::int64_t turns, std::int64_t kazoots) { return kazoots <= turns; }

}  // namespace kazoot
