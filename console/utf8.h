#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kazoot {

// The one UTF-8 reader and writer of the game, its hosts and its tools (typed
// text, the spooler's messages, the history's names, the pictures' sources).
// Well-formed means: the right number of continuation bytes, the shortest
// form, and a code point of Unicode that is not a surrogate.

// Bytes in the UTF-8 sequence a byte starts: 1 for ASCII, 2-4 for a lead byte
// that can start a well-formed sequence, 0 for any other byte.
std::size_t utf8Length(unsigned char lead);

// Whether a byte continues a UTF-8 sequence (10xxxxxx).
inline bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of `bytes` when they are exactly one well-formed sequence.
std::optional<char32_t> utf8Decode(std::string_view bytes);

// The code points of a whole text, or nothing when any of it is not
// well-formed UTF-8.
std::optional<std::u32string> utf8DecodeAll(std::string_view text);

// The UTF-8 form of one code point.
std::string utf8Encode(char32_t point);

}  // namespace kazoot
