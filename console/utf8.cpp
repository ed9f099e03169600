/*
 * Converts between UTF-8 bytes and code points, keeping no state between calls. Decoding takes the
 * sequence length from the lead byte, folds in six bits per continuation byte, then checks the
 * finished point. Whole-text decoding repeats this from the end of one sequence to the start of
 * the next.
 */
#include "console/utf8.h"

namespace kazoot {

std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only start two-byte forms of points below 0x80, so they fall through to 0.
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
    // Indexed by sequence length: the smallest point that needs that many bytes. E0 80 80 passes
    // the byte tests but yields 0, below 0x800, and is refused.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kShortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    return point;
}

// One sequence after another, each as utf8Decode takes it.
std::optional<std::u32string> utf8DecodeAll(std::string_view text) {
    std::u32string points;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(static_cast<unsigned char>(text[at]));
        // A sequence cut off by the end of the text fails the whole call, discarding the points
        // already read.
        if (length == 0 || at + length > text.size()) return std::nullopt;
        const std::optional<char32_t> point = utf8Decode(text.substr(at, length));
        if (!point) return std::nullopt;
        points += *point;
        at += length;
    }
    return points;
}

// UTF-8 form of one Unicode code point.
std::string utf8Encode(char32_t point) {
    std::string out;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        // U+20AC becomes E2 82 AC, from the bit groups 0x2, 0x02 and 0x2C.
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

}  // namespace kazoot
