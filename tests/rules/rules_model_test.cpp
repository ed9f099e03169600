#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rules_model.h"
#include "support/game_view.h"

namespace kazoot {
namespace {

// Rolls and set-asides from one fresh table, with the points and dice they
// leave: the rules' own cases, through the same functions Space and a roll use.
TEST(RulesModel, ScoresTheRulesOwnCases) {
    struct Step {
        ThrownFaces faces;
        std::vector<int> keep;  // a list that outlives the table's initialiser, as an initializer_list would not
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::int32_t runningTotal;
        int diceToRoll;
    };
    const Case cases[] = {
        {"three 1s from one roll make 1000", {{thrown({1, 1, 1, 4, 6}), {1, 2, 3}}}, 1000, 2},
        {"three 2s score with the third only", {{thrown({2, 2, 2, 5, 3}), {1, 2}}}, 0, 3},
        {"three 2s and a 5", {{thrown({2, 2, 2, 5, 3}), {1, 2, 3, 4}}}, 250, 1},
        {"two 1s from two rolls are no triple", {{thrown({1, 1, 3, 4, 6}), {1, 2}}, {thrown({1, 2, 3}), {1}}}, 300, 2},
        {"the fourth and fifth 1 score 100 each", {{thrown({1, 1, 1, 1, 1}), {1, 2, 3, 4, 5}}}, 1200, 5},
        {"a fourth 2 scores nothing", {{thrown({2, 2, 2, 2, 1}), {1, 2, 3, 4}}}, 200, 1},
        {"a walk on 1s: 100 four times, 2100 with the fifth",
         {{thrown({1, 2, 3, 4, 6}), {1}},
          {thrown({1, 2, 3, 4}), {1}},
          {thrown({1, 2, 3}), {1}},
          {thrown({2, 1}), {2}},
          {thrown({1}), {1}}},
         2500,
         5},
        {"a walk on 5s: 50 four times, 1050 with the fifth",
         {{thrown({5, 2, 3, 4, 6}), {1}},
          {thrown({5, 2, 3, 4}), {1}},
          {thrown({5, 2, 3}), {1}},
          {thrown({5, 2}), {1}},
          {thrown({5}), {1}}},
         1250,
         5},
        {"a 1 and a 5 from one roll end the walk",
         {{thrown({1, 5, 3, 4, 6}), {1, 2}}, {thrown({1, 2, 3}), {1}}, {thrown({1, 2}), {1}}, {thrown({1}), {1}}},
         450,
         5},
        {"a straight pays at once and leaves five dice", {{thrown({3, 1, 5, 2, 4}), {}}}, 1500, 5},
    };
    for (const Case& c : cases) {
        DiceTable table = freshTable();
        for (const Step& step : c.steps) {
            const RolledTable rolled = rollTable(table, step.faces);
            ASSERT_NE(rolled.kind, RollKind::kazoot) << c.name;
            table = setAside(rolled.table, step.keep);
        }
        EXPECT_EQ(table.runningTotal, c.runningTotal) << c.name;
        EXPECT_EQ(table.diceToRoll, c.diceToRoll) << c.name;
        EXPECT_EQ(table.diceToRoll + table.diceSetAside, 5) << c.name;
    }
}

TEST(RulesModel, AStraightLeavesNothingToSetAside) {
    const RolledTable rolled = rollTable(freshTable(), thrown({1, 2, 3, 4, 5}));
    EXPECT_EQ(rolled.kind, RollKind::straight);
    GameView view = viewOf({0, 0}, 0, 1000, rolled.table, true, false);
    for (const Move& move : legalMoves(view)) EXPECT_NE(move.kind, MoveKind::setAside);
}

TEST(RulesModel, AKazootLosesTheRunningTotalAndLeavesAFreshTable) {
    DiceTable table = setAside(rollTable(freshTable(), thrown({1, 1, 1, 4, 6})).table, {1, 2, 3});
    const RolledTable rolled = rollTable(table, thrown({2, 3}));
    EXPECT_EQ(rolled.kind, RollKind::kazoot);
    const DiceTable after = afterKazoot(rolled.table);
    EXPECT_EQ(after.runningTotal, 0);
    EXPECT_EQ(after.diceToRoll, 5);
    EXPECT_TRUE(isFreshTable(after));
    EXPECT_FALSE(isFreshTable(table));
}

// The next player takes the table over as it lies: the dice left on the roll
// row still qualify, and the third of a face the passer took two of completes
// the triple for the next player.
TEST(RulesModel, ATakenOverTableKeepsItsRollRow) {
    const DiceTable passed = setAside(rollTable(freshTable(), thrown({2, 2, 2, 5, 3})).table, {4, 1, 2});
    EXPECT_EQ(passed.runningTotal, 50);
    GameView next = viewOf({50, 0}, 1, 1000, passed, false, false);
    const std::vector<Move> moves = legalMoves(next);
    EXPECT_EQ(moves,
              (std::vector<Move>{
                  {MoveKind::setAside, 3}, {MoveKind::roll, 0}, {MoveKind::pass, 0}, {MoveKind::pickUpAndRoll, 0}}));
    EXPECT_EQ(setAsideDie(passed, 3).after.runningTotal, 250);
    EXPECT_EQ(takeUpAllFive(passed).runningTotal, 0);
    EXPECT_EQ(takeUpAllFive(passed).diceToRoll, 5);
}

TEST(RulesModel, TheHouseRuleNeedsARollBeforePassingATakenOverTotal) {
    struct Case {
        bool houseRules;
        bool rolled;
        std::int32_t runningTotal;
        bool passes;
    };
    const Case cases[] = {
        {false, false, 600, true},  // the rules as they stand: pass at once
        {true, false, 600, false},  // taken over, not rolled yet
        {true, true, 600, true},    // rolled (or picked up and rolled) in this turn
        {true, false, 0, true},     // nothing to bank: as today
    };
    for (const Case& c : cases) {
        DiceTable table;
        table.runningTotal = c.runningTotal;
        const GameView view = viewOf({0, 0}, 0, 1000, table, c.rolled, c.houseRules);
        EXPECT_EQ(passAllowed(view), c.passes)
            << "house " << c.houseRules << " rolled " << c.rolled << " total " << c.runningTotal;
    }
}

// Each kind of move on a table of three seats: what it leaves, who moves
// next, what it banks; a move the table does not allow changes nothing.
TEST(RulesModel, ApplyMoveCarriesOutEachMoveAndItsTurnsEnd) {
    const DiceTable open = setAside(rollTable(freshTable(), thrown({1, 2, 2, 2, 6})).table, {1});  // 100, a 2 2 2 left
    struct Case {
        const char* name;
        int seat;
        bool rolled;
        bool houseRules;
        Move move;
        ThrownFaces faces;
        MoveOutcome outcome;
        int seatAfter;
        std::int32_t runningTotalAfter;
        std::vector<std::int32_t> totalsAfter;
    };
    const Case cases[] = {
        {"Space on the three 2s' first", 0, true, false, {MoveKind::setAside, 2}, {}, {true}, 0, 100, {0, 0, 0}},
        {"Space on a die that cannot score", 0, true, false, {MoveKind::setAside, 5}, {}, {false}, 0, 100, {0, 0, 0}},
        {"Space past the dice", 0, true, false, {MoveKind::setAside, 6}, {}, {false}, 0, 100, {0, 0, 0}},
        {"a pass banks and hands on",
         1,
         true,
         false,
         {MoveKind::pass},
         {},
         {true, RollKind::scoring, true, 100},
         2,
         100,
         {0, 100, 0}},
        {"the last seat's pass goes round to the first",
         2,
         true,
         false,
         {MoveKind::pass},
         {},
         {true, RollKind::scoring, true, 100},
         0,
         100,
         {0, 0, 100}},
        {"the house rule's pass before a roll", 1, false, true, {MoveKind::pass}, {}, {false}, 1, 100, {0, 0, 0}},
        {"a roll that scores", 0, false, false, {MoveKind::roll}, thrown({5, 3, 4, 6}), {true}, 0, 100, {0, 0, 0}},
        {"a roll that is a KAZOOT",
         1,
         true,
         false,
         {MoveKind::roll},
         thrown({2, 3, 4, 6}),
         {true, RollKind::kazoot, true},
         2,
         0,
         {0, 0, 0}},
        {"option 3 rolls all five from 0",
         0,
         false,
         true,
         {MoveKind::pickUpAndRoll},
         thrown({1, 1, 1, 3, 4}),
         {true},
         0,
         0,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        GameView view = viewOf({0, 0, 0}, c.seat, 1000, open, c.rolled, c.houseRules);
        const GameView before = view;
        const MoveOutcome outcome = applyMove(view, c.move, c.faces);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(view.seat, c.seatAfter) << c.name;
        EXPECT_EQ(view.table.runningTotal, c.runningTotalAfter) << c.name;
        EXPECT_EQ(view.totals, c.totalsAfter) << c.name;
        if (!outcome.legal) {
            EXPECT_EQ(view.table, before.table) << c.name;
        }
        if (outcome.legal && c.move.kind != MoveKind::setAside) {  // a roll counts until the turn's end
            EXPECT_EQ(view.rolledThisTurn, !outcome.turnEnded) << c.name;
        }
    }
    // How many dice each move throws: the dice in play, all five, or none.
    EXPECT_EQ(diceThrown(open, {MoveKind::roll}), 4);
    EXPECT_EQ(diceThrown(open, {MoveKind::pickUpAndRoll}), 5);
    EXPECT_EQ(diceThrown(open, {MoveKind::pass}), 0);
    EXPECT_EQ(diceThrown(open, {MoveKind::setAside, 2}), 0);
}

}  // namespace
}  // namespace kazoot
