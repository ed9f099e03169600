#include <gtest/gtest.h>

#include <string>

#include "console/printable_text.h"

namespace kazoot {

namespace {

TEST(PrintableQuote, KeepsPrintableAsciiAndSpellsEveryOtherByte) {
    struct Case {
        std::string text;
        std::size_t longest;
        std::string quoted;
    };
    const Case cases[] = {
        {"xterm-256color", 200, "xterm-256color"},
        {" ~", 200, " ~"},  // the first and the last printable characters
        {std::string("a\x1F\x7F", 3), 200, "a\\x1F\\x7F"},
        {"\x1B[2J", 200, "\\x1B[2J"},  // an escape sequence cannot act on the terminal
        {"back\\slash", 200, "back\\x5Cslash"},
        {"\xC3\xA9", 200, "\\xC3\\xA9"},
        {std::string("a\0b", 3), 200, "a\\x00b"},
        {"abcdef", 3, "abc..."},
        {"abc", 3, "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(printableQuote(c.text, c.longest), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace kazoot
