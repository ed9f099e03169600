#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kazoot {

// The one UTF-8 reader of the game and its hosts (typed text, the spooler's
// messages). Well-formed means: the right number of continuation bytes, the
// shortest form, and a code point of Unicode that is not a surrogate.

// Bytes in the UTF-8 sequence a byte starts: 1 for ASCII, 2-4 for a lead byte
// that can start a well-formed sequence, 0 for any other byte.
std::size_t utf8Length(unsigned char lead);

// Whether a byte continues a UTF-8 sequence (10xxxxxx).
inline bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of `bytes` when they are exactly one well-formed sequence.
std::optional<char32_t> utf8Decode(std::string_view bytes);

}  // namespace kazoot
