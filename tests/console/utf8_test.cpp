#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "console/utf8.h"

namespace kazoot {
namespace {

TEST(Utf8, DecodesExactlyTheWellFormedSequences) {
    struct Case {
        std::string_view bytes;
        std::optional<char32_t> point;
    };
    const Case cases[] = {
        {"A", U'A'},
        {"\xC3\xA9", U'\u00E9'},
        {"\xE2\x98\xBA", U'\u263A'},
        {"\xF0\x9F\x8E\xB2", U'\U0001F3B2'},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF'},  // the last code point
        {"", std::nullopt},
        {"\x80", std::nullopt},              // a continuation byte alone
        {"\xC0\xAF", std::nullopt},          // overlong slash
        {"\xE0\x80\xAF", std::nullopt},      // overlong in three bytes
        {"\xF0\x80\x80\xAF", std::nullopt},  // overlong in four bytes
        {"\xED\xA0\x80", std::nullopt},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // beyond Unicode
        {"\xE2\x98", std::nullopt},          // cut short
        {"\xC3\xA9x", std::nullopt},         // more than one character
        {"\xE2\x41\xBA", std::nullopt},      // a letter where a continuation belongs
        {"\xF5\x80\x80\x80", std::nullopt},  // a lead byte no sequence has
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Decode(c.bytes), c.point) << testing::PrintToString(std::string(c.bytes));
        if (c.point) {
            EXPECT_EQ(utf8Length(static_cast<unsigned char>(c.bytes[0])), c.bytes.size());
        }
    }
}

}  // namespace
}  // namespace kazoot
