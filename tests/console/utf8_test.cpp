#include <gtest/gtest.h>

#include <optional>
#include <string>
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
            EXPECT_EQ(utf8Encode(*c.point), c.bytes) << "the encoder writes what the decoder reads";
        }
    }
}

// A whole text is read when every sequence in it is well-formed, and not at
// all when one is not, wherever it stands.
TEST(Utf8, AWholeTextDecodesOnlyWhenEverySequenceIsWellFormed) {
    EXPECT_EQ(utf8DecodeAll("a\xC3\xA9\xE2\x98\xBA\xF0\x9F\x8E\xB2"), std::u32string(U"a\u00E9\u263A\U0001F3B2"));
    EXPECT_EQ(utf8DecodeAll(""), std::u32string());
    for (std::string_view broken : {"ab\xC0\xAF", "\xE2\x98",
                                    "a\x80"
                                    "b",
                                    "\xED\xA0\x80z"}) {
        EXPECT_EQ(utf8DecodeAll(broken), std::nullopt) << testing::PrintToString(std::string(broken));
    }
}

}  // namespace
}  // namespace kazoot
