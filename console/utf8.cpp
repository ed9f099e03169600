/*
 * Decodes one UTF-8 sequence: the lead byte fixes the length, each continuation byte adds six
 * bits, and the finished value is range-checked last.
 */
#include "console/utf8.h"

namespace kazoot {

std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to 0, as
    // continuation bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::optional<char32_t> utf8Decode(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = utf8Length(lead);
    if (length == 0 || bytes.size() != length) return std::nullopt;
    if (length == 1) return lead;
    char32_t point = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(bytes[k]);
        if (!isUtf8Continuation(byte)) return std::nullopt;
        point = (point << 6) | (byte & 0x3Fu);
    }
    // Indexed by length: E0 80 AF passes the byte checks but decodes to 0x2F, below 0x800, and is
    // refused.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kShortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    return point;
}

}  // namespace kazoot
