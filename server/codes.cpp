/*
 * Draws random codes, checks text for their shape, and turns tokens into digests that can be
 * stored and compared. newCode packs the bytes from fillRandom into base32; tokenDigest and
 * sameDigest work as a pair, one making the hex text and the other comparing two of them. Nothing
 * is kept between calls.
 */
#include "server/codes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kazoot::server {

namespace {

constexpr std::size_t kCodeBytes = 16;  // 128 bits
constexpr std::string_view kBase32 = "abcdefghijklmnopqrstuvwxyz234567";

// Fill `bytes` from the system's generator, retrying after a signal.
void fillRandom(std::uint8_t* bytes, std::size_t count) {
    std::size_t got = 0;
    // getrandom may give fewer bytes than asked, so the loop goes on from where it stopped until
    // the buffer is full.
    while (got < count) {
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("no random bytes from the system: ") + std::strerror(errno));
        got += static_cast<std::size_t>(n);
    }
}

}  // namespace

// Five bits a character, the first bits first; the last character holds the three left over.
std::string newCode() {
    std::array<std::uint8_t, kCodeBytes> bytes{};
    fillRandom(bytes.data(), bytes.size());
    std::string code;
    code.reserve(kCodeLength);
    unsigned buffer = 0;
    int bits = 0;
    for (const std::uint8_t byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            code += kBase32[(buffer >> bits) & 31];
        }
    }
    // 16 bytes make 25 whole characters (125 bits); the last 3 bits move up by 2, so newCode ends
    // in a, e, i, m, q, u, y or 4, while looksLikeCode takes any of the 32 characters there.
    if (bits > 0) code += kBase32[(buffer << (5 - bits)) & 31];
    return code;
}

bool looksLikeCode(std::string_view text) {
    if (text.size() != kCodeLength) return false;
    for (const char c : text) {
        if (kBase32.find(c) == std::string_view::npos) return false;
    }
    return true;
}

std::string tokenDigest(std::string_view token) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

bool sameDigest(std::string_view a, std::string_view b) {
    // An empty digest matches nothing, not even another empty one; CRYPTO_memcmp needs equal
    // lengths.
    if (a.size() != b.size() || a.empty()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kazoot::server
