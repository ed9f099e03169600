#include <gtest/gtest.h>

#include "players/turn_spots.h"
#include "support/game_view.h"

namespace kazoot {
namespace {

// The chart of every spot: the chances of a KAZOOT are the known ones, and
// every roll is counted once.
TEST(RollCharts, CountEveryRollOnce) {
    const auto charts = buildRollCharts();
    const double kazoot[6] = {0, 4.0 / 6, 16.0 / 36, 60.0 / 216, 204.0 / 1296, 600.0 / 7776};
    for (int spot = 0; spot < kSpotCount; ++spot) {
        double total = charts[spot].kazootChance;
        for (const RollGroup& group : charts[spot].groups) {
            total += group.chance;
            EXPECT_FALSE(group.choices.empty()) << "spot " << spot;
        }
        EXPECT_NEAR(total, 1.0, 1e-12) << "spot " << spot;
        EXPECT_NEAR(charts[spot].kazootChance, kazoot[diceOfSpot(spot)], 1e-12) << "spot " << spot;
    }
}

// Where a table stands for the rest of the turn: the dice left and an open walk.
TEST(RollCharts, SpotsFollowTheWalks) {
    const DiceTable oneOne = setAside(rollTable(freshTable(), thrown({1, 2, 3, 4, 6})).table, {1});
    EXPECT_EQ(spotOfTable(oneOne), spotOf(4, Walk::ones));
    const DiceTable twoOnes = setAside(rollTable(freshTable(), thrown({1, 1, 3, 4, 6})).table, {1, 2});
    EXPECT_EQ(spotOfTable(twoOnes), spotOf(3, Walk::none));
    const DiceTable oneFive = setAside(rollTable(freshTable(), thrown({5, 2, 3, 4, 6})).table, {1});
    EXPECT_EQ(spotOfTable(oneFive), spotOf(4, Walk::fives));
    const DiceTable threes = setAside(rollTable(freshTable(), thrown({3, 3, 3, 4, 6})).table, {1, 2, 3});
    EXPECT_EQ(spotOfTable(threes), spotOf(2, Walk::none));
    EXPECT_EQ(spotOfTable(tableAtSpot(spotOf(2, Walk::ones))), spotOf(2, Walk::ones));
}

}  // namespace
}  // namespace kazoot
