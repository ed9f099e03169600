#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "players/exact_play.h"
#include "players/hard_policy.h"
#include "players/hard_values.h"
#include "players/headless_game.h"
#include "support/game_view.h"
#include "support/picture_folder.h"

namespace kazoot {
namespace {

// A table with `dice` to roll (the others aside, `onesWalk` of them single
// 1s of a walk) and `runningTotal` gathered, after a roll of `faces` on dice
// 1, 2, ... and Space on each die of `aside`.
DiceTable playedTable(int dice, int onesWalk, std::int32_t runningTotal, std::initializer_list<int> faces,
                      std::initializer_list<int> aside) {
    DiceTable table;
    table.diceToRoll = static_cast<std::int16_t>(dice);
    table.diceSetAside = static_cast<std::int16_t>(dice == 5 ? 0 : 5 - dice);
    table.onesWalk = static_cast<std::int16_t>(onesWalk);
    table.runningTotal = runningTotal;
    ThrownFaces thrown{};
    int die = 1;
    for (int face : faces) thrown[die++] = static_cast<std::int16_t>(face);
    table = rollTable(table, thrown).table;
    for (int each : aside) table = setAsideDie(table, each).after;
    return table;
}

// A table left with nothing on the roll row and `dice` to roll.
DiceTable leftTable(int dice, std::int32_t runningTotal) {
    DiceTable table;
    table.diceToRoll = static_cast<std::int16_t>(dice);
    table.diceSetAside = static_cast<std::int16_t>(dice == 5 ? 0 : 5 - dice);
    table.runningTotal = runningTotal;
    return table;
}

std::string describe(const Move& move) {
    switch (move.kind) {
        case MoveKind::setAside: return "set aside die " + std::to_string(move.die);
        case MoveKind::roll: return "roll";
        case MoveKind::pass: return "pass";
        case MoveKind::pickUpAndRoll: return "pick up all five";
    }
    return "?";
}

// Games to 1000 as the rules stand give the first seat two thirds: the
// second can always be made to hold a third. With the house rule it is
// about 55.4 %. Exact play against itself must agree within its interval.
TEST(ExactPlay, FirstSeatChancesAtATargetOf1000AgreeWithTheirSimulation) {
    struct Case {
        bool houseRules;
        double firstSeat;
        double within;  // the margin and the discount move the last digits
    };
    for (const Case& c : {Case{false, 2.0 / 3.0, 2e-5}, Case{true, 0.5542, 3e-4}}) {
        const auto play = std::make_shared<ExactPlay>(
            ExactPlaySettings{.target = 1000, .houseRules = c.houseRules, .marginPoints = 1000});
        EXPECT_NEAR(play->firstSeatChance(), c.firstSeat, c.within) << "house " << c.houseRules;
        EXPECT_LT(play->bellmanResidual(), 1e-6) << "house " << c.houseRules;
        const ExactStrategy a(play), b(play);
        const long games = 6000;
        const MatchResult played = playMatch(a, b, 1000, c.houseRules, games, 11);
        ASSERT_EQ(played.stopped, 0);
        const double share = static_cast<double>(played.winsFirstSeat[0] + played.winsFirstSeat[1]) / games;
        const double halfWidth = 1.96 * std::sqrt(share * (1 - share) / games);
        EXPECT_NEAR(share, play->firstSeatChance(), halfWidth) << "house " << c.houseRules;
    }
}

// A game to 500 is the end of a game to 1000: a table for 1000 that takes
// over the values of one for 500 has the values worked out from scratch.
TEST(ExactPlay, ATableTakesOverTheValuesOfASmallerTarget) {
    const ExactPlaySettings small{.target = 500, .houseRules = true, .marginPoints = 500};
    ExactPlaySettings large = small;
    large.target = 1000;
    const ExactPlay smaller(small), whole(large);
    ExactPlay adopting(large, false);
    ASSERT_TRUE(adopting.adopt(smaller));
    int pieces = 0;
    while (!adopting.computeSome(1)) ++pieces;
    EXPECT_LT(pieces, 400) << "fewer pieces than pairs and needs, some are taken over";
    for (const std::int32_t mine : {0, 450, 500, 950}) {
        for (const std::int32_t theirs : {0, 600, 900}) {
            for (const int seat : {0, 1}) {
                EXPECT_NEAR(adopting.freshChance(mine, theirs, seat), whole.freshChance(mine, theirs, seat), 1e-6)
                    << mine << " " << theirs << " seat " << seat;
            }
        }
    }
    EXPECT_LT(adopting.bellmanResidual(), 1e-6);
    ExactPlaySettings otherRules = large;
    otherRules.houseRules = false;
    ExactPlay mismatched(otherRules, false);
    EXPECT_FALSE(mismatched.adopt(smaller)) << "values of the other rule set";
}

// Positions where the best move is worth much more than a tempting one that
// a model without the rule in question makes: hard must make a best move.
TEST(ExactPlay, HardMakesTheBestMoveWhereAWrongOneCostsMuch) {
    struct Case {
        const char* name;
        bool houseRules;
        std::vector<std::int32_t> totals;
        int seat;
        std::int32_t target;
        DiceTable table;
        bool rolled;
        Move wrong;
    };
    const Move roll{MoveKind::roll, 0}, pass{MoveKind::pass, 0};
    const std::vector<Case> cases = {
        // A pass hands on the dice left on the roll row: the other sets the 5
        // aside to make the target and more.
        {"a pass leaves the taker its last die",
         false,
         {0, 0},
         0,
         1000,
         playedTable(2, 1, 1000, {1, 5}, {1}),
         true,
         pass},
        {"a pass leaves the taker its last die, house rule",
         true,
         {0, 0},
         0,
         1000,
         playedTable(2, 1, 1000, {1, 5}, {1}),
         true,
         pass},
        // Handed 850 and a 1 on the roll row: the 1 brings five fresh dice.
        {"a roll-row die worth taking over",
         false,
         {950, 950},
         0,
         1000,
         playedTable(5, 0, 350, {1, 4, 1, 4, 4}, {1, 2, 4, 5}),
         false,
         pass},
        // The other banked 1100 and left a 5 lying: it makes 1150, enough to pass.
        {"a last turn made by the die left on the roll row",
         false,
         {1100, 0},
         1,
         1000,
         playedTable(2, 0, 1100, {5, 3}, {}),
         false,
         roll},
        // 350 of the 400 needed, one die left: 50 from it is a third; five
        // fresh dice for 400 are better.
        {"an exact last turn picks up all five", false, {1000, 650}, 1, 1000, leftTable(1, 350), true, roll},
        {"an exact last turn picks up all five, house rule", true, {1000, 650}, 1, 1000, leftTable(1, 350), true, roll},
        {"an exact last turn picks up all five, to 5000", false, {5000, 4650}, 1, 5000, leftTable(1, 350), true, roll},
        // Equal totals rank the first seat first.
        {"a tie wins for the first seat", false, {600, 1000}, 0, 1000, leftTable(3, 400), false, roll},
        {"a tie wins for the first seat after a roll", true, {600, 1000}, 0, 1000, leftTable(1, 400), true, roll},
        {"a tie wins for the first seat, to 5000", false, {4600, 5000}, 0, 5000, leftTable(3, 400), false, roll},
        {"a tie loses for the second seat", false, {1000, 600}, 1, 1000, leftTable(3, 400), false, pass},
    };
    // Hard's own exact values for games to 1000 judge the moves; at 5000 hard
    // plays by its grid. A copy of its values read back from their file makes
    // the same moves.
    std::shared_ptr<HardPolicy> hard[2], fromFile[2];
    const test::PictureFolder folder;
    for (const Case& c : cases) {
        const int rules = c.houseRules ? 1 : 0;
        if (!hard[rules]) {
            const HardPolicySettings settings{.houseRules = c.houseRules, .exactTarget = 1000};
            hard[rules] = std::make_shared<HardPolicy>(settings);
            const auto file = folder.path() / hardValuesFileName(c.houseRules);
            std::string error;
            ASSERT_TRUE(saveHardValues(*hard[rules], file, error)) << error;
            fromFile[rules] = std::make_shared<HardPolicy>(settings, false);
            ASSERT_TRUE(loadHardValues(*fromFile[rules], file, error)) << error;
        }
        const ExactPlay* exact = hard[rules]->exactPlay();
        ASSERT_NE(exact, nullptr);
        const GameView view = viewOf(c.totals, c.seat, c.target, c.table, c.rolled, c.houseRules);
        double best = -1, wrong = -1;
        const std::vector<ExactPlay::MoveValue> values = exact->moveValues(view);
        for (const auto& value : values) best = std::max(best, value.chance);
        for (const auto& value : values) {
            if (value.move == c.wrong) wrong = value.chance;
        }
        ASSERT_GE(wrong, 0) << c.name << ": the wrong move is one the table allows";
        EXPECT_GT(best - wrong, 0.2) << c.name << ": " << describe(c.wrong) << " costs much";
        const Move chosen = hard[rules]->chooseMove(view);
        double chance = -1;
        for (const auto& value : values) {
            if (value.move == chosen) chance = value.chance;
        }
        EXPECT_GT(chance, best - 1e-6) << c.name << ": hard chose " << describe(chosen);
        // Read back, the values are rounded to 16 bits: between moves as good
        // as equal (setting the 5 aside before the roll or not) either may come
        // first, but never one that costs more than the rounding.
        const Move fromFileChosen = fromFile[rules]->chooseMove(view);
        double fromFileChance = -1;
        for (const auto& value : values) {
            if (value.move == fromFileChosen) fromFileChance = value.chance;
        }
        EXPECT_GT(fromFileChance, best - 1e-4)
            << c.name << ": hard by the file's values chose " << describe(fromFileChosen);
    }
}

}  // namespace
}  // namespace kazoot
