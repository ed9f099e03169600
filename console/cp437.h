#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kazoot {

// Unicode glyph that shows the given code page 437 code (0 and 255 show blank).
char32_t cp437ToUnicode(std::uint8_t code);

// Code page 437 code of a Unicode character, if the character set has one.
// A plain blank gives 32.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// UTF-8 form of one code's glyph.
std::string cp437ToUtf8(std::uint8_t code);

}  // namespace kazoot
