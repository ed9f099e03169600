#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "players/hard_policy.h"
#include "players/headless_game.h"
#include "players/strategy.h"
#include "support/game_view.h"

namespace kazoot {
namespace {

// A table just rolled with `faces` on dice 1, 2, ..., `runningTotal` already
// gathered and the other dice set aside.
DiceTable rolledTable(std::initializer_list<int> faces, std::int32_t runningTotal) {
    DiceTable table;
    table.diceToRoll = static_cast<std::int16_t>(faces.size());
    table.diceSetAside = static_cast<std::int16_t>(5 - faces.size());
    ThrownFaces thrown{};
    int die = 1;
    for (int face : faces) thrown[die++] = static_cast<std::int16_t>(face);
    table = rollTable(table, thrown).table;
    table.runningTotal += runningTotal;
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

TEST(EasyStrategy, PlaysLikeACasualPlayer) {
    struct Case {
        const char* name;
        DiceTable table;
        bool rolled;
        Move expected;
    };
    const Case cases[] = {
        {"a fresh table: roll", DiceTable{}, false, {MoveKind::roll, 0}},
        {"a table taken over: pick up all five", leftTable(3, 600), false, {MoveKind::pickUpAndRoll, 0}},
        {"every scoring die, leftmost first", rolledTable({3, 5, 2, 1, 6}, 0), true, {MoveKind::setAside, 2}},
        {"a triple counts", rolledTable({3, 4, 3, 6, 3}, 0), true, {MoveKind::setAside, 1}},
        {"bank at 300", leftTable(3, 300), true, {MoveKind::pass, 0}},
        {"roll on below 300", leftTable(3, 250), true, {MoveKind::roll, 0}},
        {"bank with two dice left", leftTable(2, 100), true, {MoveKind::pass, 0}},
        {"five fresh dice after all five aside: roll on", leftTable(5, 250), true, {MoveKind::roll, 0}},
    };
    const auto easy = makeEasyStrategy();
    for (const Case& c : cases) {
        const GameView view = viewOf({0, 0}, 0, 5000, c.table, c.rolled, false);
        EXPECT_EQ(describe(easy->chooseMove(view)), describe(c.expected)) << c.name;
    }
}

// The hard player's grid values under each rule set, worked out when first
// needed (each test runs in a process of its own); its exact values for small
// targets are tested with exact play (exact_play_test.cpp).
class HardStrategyTest : public ::testing::Test {
protected:
    static std::shared_ptr<const HardPolicy> policy(bool houseRules) {
        static std::shared_ptr<const HardPolicy> policies[2];
        auto& slot = policies[houseRules ? 1 : 0];
        if (!slot) slot = std::make_shared<HardPolicy>(HardPolicySettings{.houseRules = houseRules, .exactTarget = 0});
        return slot;
    }
    static Move choose(bool houseRules, GameView view) {
        view.houseRules = houseRules;
        return policy(houseRules)->chooseMove(view);
    }
};

TEST_F(HardStrategyTest, InTheLastTurnBanksOnlyAWinningTotal) {
    // The other reached 10000; this seat has 9000 and needs 1050 more (a tie
    // ranks the lower seat first).
    for (const bool house : {false, true}) {
        GameView view = viewOf({10000, 9000}, 1, 10000, DiceTable{}, true, false);
        view.table = rolledTable({1, 2, 3, 4, 5}, 0);  // a straight: 1500 at once, five dice again
        EXPECT_EQ(describe(choose(house, view)), "pass") << "house " << house;
        view.table = leftTable(5, 1000);
        EXPECT_EQ(describe(choose(house, view)), "roll") << "house " << house;
        view.table = rolledTable({1, 1, 1, 2, 3}, 50);  // three 1s make the 1050
        EXPECT_EQ(choose(house, view).kind, MoveKind::setAside) << "house " << house;
    }
}

TEST_F(HardStrategyTest, DoesNotHandALargeTotalToAPlayerAboutToWin) {
    // 1500 on the table with one die left; the other needs 300 for the target
    // and could bank it all at once.
    GameView view = viewOf({3000, 9700}, 0, 10000, leftTable(1, 1500), true, false);
    EXPECT_NE(describe(choose(false, view)), "pass");
}

TEST_F(HardStrategyTest, TakesOverAGoodTable) {
    // 1000 left with five fresh dice: rolling them keeps the 1000 at the same
    // risk as a fresh turn, so picking up all five only throws it away.
    for (const bool house : {false, true}) {
        const GameView view = viewOf({0, 0}, 0, 5000, leftTable(5, 1000), false, false);
        EXPECT_NE(describe(choose(house, view)), "pick up all five") << "house " << house;
    }
    // With the house rule a pass must wait for a roll: the move is a roll.
    const GameView view = viewOf({0, 0}, 0, 5000, leftTable(5, 1000), false, false);
    EXPECT_EQ(describe(choose(true, view)), "roll");
}

TEST_F(HardStrategyTest, KeepsAStraightsPointsAndScoresTripleOnes) {
    // From five dice showing three 1s, a 5 and a 2 the best keeps a 1 first.
    const GameView view = viewOf({0, 0}, 0, 10000, rolledTable({2, 1, 5, 1, 1}, 0), true, false);
    const Move move = choose(false, view);
    EXPECT_EQ(move.kind, MoveKind::setAside);
    EXPECT_EQ(view.table.diceValues[move.die], 1);
}

TEST_F(HardStrategyTest, ChoosesOnlyLegalMovesThroughWholeGames) {
    const auto easy = makeEasyStrategy();
    for (const bool house : {false, true}) {
        const HardStrategy hard(policy(house));
        // playMatch stops with an exception on an illegal move.
        const MatchResult result = playMatch(hard, *easy, 2000, house, 200, 5);
        EXPECT_EQ(result.stopped, 0) << "house " << house;
        EXPECT_EQ(result.wins[0] + result.wins[1], 200) << "house " << house;
        EXPECT_GT(result.wins[0], result.wins[1]) << "house " << house;
    }
}

// Small fixed-seed tournaments: a change to the rules model, the threshold
// rules, the policy or the games' dice shows here first.
TEST(Tournament, FixedSeedFiguresStayPut) {
    const ThresholdStrategy easy(300, 2), bold(600, 1);
    const MatchResult rules = playMatch(easy, bold, 3000, false, 400, 1);
    EXPECT_EQ(rules.games, 400);
    EXPECT_EQ(rules.wins[0] + rules.wins[1], 400);
    const auto small = std::make_shared<HardPolicy>(HardPolicySettings{.gridPoints = 8, .exactTarget = 0});
    const HardStrategy hard(small);
    const MatchResult match = playMatch(hard, easy, 1000, true, 200, 1);
    EXPECT_EQ(rules.wins[0], 209);
    EXPECT_EQ(rules.points[0], 1104000);
    EXPECT_EQ(match.wins[0], 154);
    EXPECT_EQ(match.points[0], 271300);
}

}  // namespace
}  // namespace kazoot
