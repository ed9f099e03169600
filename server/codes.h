#pragma once

#include <string>
#include <string_view>

namespace kazoot::server {

// Room codes and seat tokens: 128 random bits from the system's generator
// (getrandom), written as 26 characters of lower-case base32 (a-z, 2-7).
constexpr std::size_t kCodeLength = 26;

// A fresh code or token. Throws std::runtime_error when the system gives no
// random bytes.
std::string newCode();

// Whether `text` has a code's shape: 26 characters of a-z and 2-7.
bool looksLikeCode(std::string_view text);

// The digest a token is kept as (SHA-256, in hex): the state folder never
// holds a token itself, so a copy of it gives no seat away.
std::string tokenDigest(std::string_view token);

// Whether two digests are equal, in a time that does not depend on where
// they differ.
bool sameDigest(std::string_view a, std::string_view b);

}  // namespace kazoot::server
