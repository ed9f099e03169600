/*
 * Escapes a string byte by byte after cutting it, so the result can be up to four times `longest`
 * plus three dots.
 */
#include "console/printable_text.h"

namespace kazoot {

std::string printableQuote(std::string_view text, std::size_t longest) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted;
    const std::string_view kept = text.substr(0, longest);
    for (const char c : kept) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5C, so a literal \x41 in the input stays distinct
        // from an escaped byte.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            quoted += c;
        } else {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 15];
        }
    }
    if (kept.size() < text.size()) quoted += "...";
    return quoted;
}

}  // namespace kazoot
