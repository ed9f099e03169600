/*
 * Judges names and text one code point at a time. A single walk over the UTF-8 serves both the
 * name conversion and the printable check, and each of them ends at the first code point it
 * refuses.
 */
#include "save/limits.h"

#include "console/control_codes.h"
#include "console/cp437.h"
#include "console/utf8.h"

namespace kazoot {

bool nameCodeAllowed(unsigned char code) { return !actsWhenPrinted(code); }

namespace {

// Each code point of well-formed UTF-8 in turn to `each`; false at the first
// ill-formed sequence or when `each` says no.
template <typename Each>
bool eachCodePoint(std::string_view text, Each each) {
    while (!text.empty()) {
        const std::size_t length = utf8Length(static_cast<unsigned char>(text[0]));
        // A length of 0 would keep the loop from advancing; one beyond the rest of the text is a
        // sequence cut short.
        if (length == 0 || length > text.size()) return false;
        const std::optional<char32_t> point = utf8Decode(text.substr(0, length));
        if (!point || !each(*point)) return false;
        text.remove_prefix(length);
    }
    return true;
}

}  // namespace

std::optional<std::string> nameCodesOf(std::string_view utf8) {
    std::string codes;
    const bool good = eachCodePoint(utf8, [&codes](char32_t point) {
        const std::optional<std::uint8_t> code = unicodeToCp437(point);
        // The size is tested before the append, so the tenth glyph still fits and an eleventh
        // refuses the whole name.
        if (!code || !nameCodeAllowed(*code) || codes.size() >= kMostNameGlyphs) return false;
        codes += static_cast<char>(*code);
        return true;
    });
    if (!good) return std::nullopt;
    return codes;
}

bool printableUtf8(std::string_view text) {
    return eachCodePoint(text, [](char32_t point) { return point >= 0x20 && !(point >= 0x7F && point < 0xA0); });
}

}  // namespace kazoot
