/*
 * Runs numberFromText over short strings and compares each result with the number expected.
 */
#include <gtest/gtest.h>

#include "flow/count_text.h"

namespace kazoot {
namespace {

TEST(NumberFromText, SkipsBlanksReadsSignDigitsAndOnePointStopsAtAnythingElse) {
    struct Case {
        const char* text;
        double value;
    };
    // Blanks are dropped even between digits, so "1 1" reads 11; a second point ends the number,
    // so "1.5.7" reads 1.5.
    const Case cases[] = {
        {"10", 10},     {"7", 7},   {" 7", 7},   {"7a", 7}, {"a7", 0},  {"", 0},          {"  ", 0}, {"1 1", 11},
        {" 1 0 ", 10},  {"-3", -3}, {"- 3", -3}, {"+4", 4}, {"-", 0},   {"--3", 0},       {"1.", 1}, {".5", 0.5},
        {"1.5.7", 1.5}, {"..", 0},  {"3-", 3},   {"0", 0},  {"1e1", 1}, {"12345", 12345},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(numberFromText(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kazoot
