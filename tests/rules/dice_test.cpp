#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "rules/dice.h"

namespace kazoot {
namespace {

// Face counts of a list of dice.
std::array<std::int16_t, 7> countsOf(std::initializer_list<int> faces) {
    std::array<std::int16_t, 7> counts{};
    for (int face : faces) ++counts[face];
    return counts;
}

TEST(RollClassification, JudgesEveryKindOfRoll) {
    struct Case {
        std::initializer_list<int> faces;
        RollKind kind;
    };
    const Case cases[] = {
        {{2, 2, 3, 4, 6}, RollKind::kazoot},
        {{2, 2, 2, 3, 4}, RollKind::scoring},  // three twos can be set aside
        {{6, 6, 6, 2, 3}, RollKind::scoring},
        {{4, 4, 4, 4, 2}, RollKind::scoring},
        {{2, 3, 4, 6, 1}, RollKind::scoring},  // a single 1 anywhere saves the roll
        {{5, 2, 3, 4, 6}, RollKind::scoring},  // so does a single 5
        {{3, 3, 6, 6, 4}, RollKind::kazoot},
        {{1, 2, 3, 4, 5}, RollKind::straight},
        {{5, 3, 1, 4, 2}, RollKind::straight},
        {{2, 3, 4, 5, 6}, RollKind::scoring},  // no straight, but the 5 scores
        {{1, 1, 3, 4, 5}, RollKind::scoring},
        {{1}, RollKind::scoring},
        {{5}, RollKind::scoring},
        {{2}, RollKind::kazoot},
        {{3}, RollKind::kazoot},
        {{4}, RollKind::kazoot},
        {{6}, RollKind::kazoot},
        {{6, 6}, RollKind::kazoot},
        {{3, 3, 3}, RollKind::scoring},
    };
    for (const Case& c : cases) {
        std::string name;
        for (int face : c.faces) name += std::to_string(face) + " ";
        EXPECT_EQ(classifyRoll(countsOf(c.faces)), c.kind) << "roll " << name;
    }
}

}  // namespace
}  // namespace kazoot
