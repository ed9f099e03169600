#include <gtest/gtest.h>

#include "field/roll.h"
#include "field/set_aside.h"
#include "field_support.h"
#include "flow/main_menu.h"
#include "info/help_tables.h"
#include "rules/scoring.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::screenText;
using test::stateThrowing;

// The points help table, as the player reads it: the left side of each line
// and its points.
std::vector<std::pair<std::string, std::int32_t>> pointsTableLines() {
    test::ScriptedConsole s;
    s.host.type(" ");  // the key that closes the table
    showPointsHelp(s.console);
    std::vector<std::pair<std::string, std::int32_t>> lines;
    for (int row = 5; row <= 17; ++row) {
        const std::string line = screenText(s.console, row, 15, 20);
        const std::size_t arrow = line.find("==>");
        if (arrow == std::string::npos) continue;
        std::string left = line.substr(0, arrow);
        while (!left.empty() && left.back() == ' ') left.pop_back();
        lines.emplace_back(left, std::stoi(line.substr(arrow + 3)));
    }
    return lines;
}

// Throw `faces` with the table as it lies, then Space on each die of
// `setAside` in turn; the points that adds to the running total.
std::int32_t pointsOf(DiceTable& table, const std::vector<int>& faces, const std::vector<int>& setAside) {
    ThrownFaces thrown{};
    for (std::size_t die = 0; die < faces.size(); ++die) thrown[die + 1] = static_cast<std::int16_t>(faces[die]);
    const std::int32_t before = table.runningTotal;
    applyRoll(table, thrown);
    for (int die : setAside) {
        table.selectedDie = static_cast<std::int16_t>(die);
        const SetAside space = pressSpace(table);
        EXPECT_TRUE(space.setAside) << "die " << die;
        table = space.after;
    }
    return table.runningTotal - before;
}

// What the help table promises is what playing the dice scores: each
// combination on its own, and each walk on top of its five single dice.
TEST(PointsTable, EveryLineIsWhatTheDiceScore) {
    const auto lines = pointsTableLines();
    ASSERT_EQ(lines.size(), 11u);
    std::int32_t single[7] = {};
    for (const auto& [left, points] : lines) {
        if (left == "1" || left == "5") single[left[0] - '0'] = points;
    }
    for (const auto& [left, points] : lines) {
        SCOPED_TRACE(left);
        DiceTable table;
        if (left.rfind("Walk on ", 0) == 0) {  // one die of the face from each of five rolls
            const int face = left[8] - '0';
            std::int32_t gained = 0;
            for (int dice = 5; dice >= 1; --dice) {
                std::vector<int> faces = {face, 2, 3, 4, 6};
                faces.resize(static_cast<std::size_t>(dice));
                gained += pointsOf(table, faces, {1});
            }
            EXPECT_EQ(gained - 5 * single[face], points);
        } else if (left == "1 2 3 4 5") {  // paid as it is thrown
            EXPECT_EQ(pointsOf(table, {3, 5, 1, 4, 2}, {}), points);
        } else if (left.size() == 1) {
            const int face = left[0] - '0';
            EXPECT_EQ(pointsOf(table, {2, face, 3, 4, 6}, {2}), points);
        } else {  // three of a face from one roll
            const int face = left[0] - '0';
            EXPECT_EQ(pointsOf(table, {face, face, face, face == 2 ? 3 : 2, face == 4 ? 6 : 4}, {1, 2, 3}), points);
        }
    }
}

// Rolls through the real random source and Space on chosen dice.
class Scoring : public ::testing::Test {
protected:
    void SetUp() override { resetTurnVariables(state); }

    // Throw exactly these faces with the dice still in play.
    void roll(const std::vector<int>& faces) {
        ASSERT_EQ(static_cast<int>(faces.size()), state.table.diceToRoll);
        std::vector<std::string> wanted;
        for (int face : faces) wanted.push_back(std::to_string(face));
        s.console.setRandomState(stateThrowing({wanted.begin(), wanted.end()}));
        ASSERT_NE(rollDice(s.console, state), RollKind::kazoot);
    }

    // Move the marker to a die and press Space; the points it added.
    std::int32_t space(int die) {
        state.table.selectedDie = static_cast<std::int16_t>(die);
        const std::int32_t before = state.table.runningTotal;
        setAsideSelectedDie(s.console, state);
        EXPECT_EQ(state.table.diceToRoll + state.table.diceSetAside, 5);
        return state.table.runningTotal - before;
    }

    test::ScriptedConsole s;
    GameState state;
};

// One roll and the dice set aside from it, with the points each adds.
struct Step {
    std::vector<int> faces;
    std::vector<int> dice;    // positions set aside, in order
    std::vector<int> points;  // what each of them adds
};

struct ScoringCase {
    const char* name;
    std::vector<Step> steps;
};

TEST_F(Scoring, AddsThePointsOfEachDieSetAside) {
    const ScoringCase cases[] = {
        {"single one and single five", {{{1, 2, 3, 5, 6}, {1, 4}, {100, 50}}}},
        {"three ones", {{{1, 1, 1, 4, 6}, {1, 2, 3}, {100, 100, 800}}}},
        {"three ones in another order", {{{4, 1, 6, 1, 1}, {5, 2, 4}, {100, 100, 800}}}},
        {"three fives", {{{5, 5, 2, 5, 3}, {1, 2, 4}, {50, 50, 400}}}},
        {"three twos then a five", {{{2, 2, 2, 5, 3}, {1, 2, 3, 4}, {0, 0, 200, 50}}}},
        {"three threes", {{{3, 6, 3, 3, 4}, {1, 3, 4}, {0, 0, 300}}}},
        {"three fours", {{{4, 4, 4, 2, 6}, {1, 2, 3}, {0, 0, 400}}}},
        {"three sixes", {{{6, 6, 6, 2, 3}, {3, 2, 1}, {0, 0, 600}}}},
        {"four twos: the fourth scores nothing", {{{2, 2, 2, 2, 5}, {1, 2, 3, 4}, {0, 0, 200, 0}}}},
        {"five ones", {{{1, 1, 1, 1, 1}, {1, 2, 3, 4, 5}, {100, 100, 800, 100, 100}}}},
        {"five fives", {{{5, 5, 5, 5, 5}, {1, 2, 3, 4, 5}, {50, 50, 400, 50, 50}}}},
        {"ones from two rolls are no triple", {{{1, 1, 3, 4, 6}, {1, 2}, {100, 100}}, {{1, 2, 3}, {1}, {100}}}},
        {"fives from two rolls are no triple", {{{5, 5, 2, 3, 4}, {1, 2}, {50, 50}}, {{5, 2, 3}, {1}, {50}}}},
        {"fives from two rolls, then three from one",
         {{{5, 5, 2, 3, 4}, {1, 2}, {50, 50}}, {{5, 5, 5}, {1, 2, 3}, {50, 50, 400}}}},
        {"twos from two rolls are no triple", {{{2, 2, 2, 3, 4}, {1, 2}, {0, 0}}, {{2, 2, 2}, {1}, {0}}}},
        {"walk on ones",
         {{{1, 2, 3, 4, 6}, {1}, {100}},
          {{2, 1, 3, 4}, {2}, {100}},
          {{6, 6, 1}, {3}, {100}},
          {{1, 4}, {1}, {100}},
          {{1}, {1}, {2100}}}},
        {"walk on fives",
         {{{5, 2, 3, 4, 6}, {1}, {50}},
          {{2, 5, 3, 4}, {2}, {50}},
          {{6, 6, 5}, {3}, {50}},
          {{5, 4}, {1}, {50}},
          {{5}, {1}, {1050}}}},
        {"walk with rolls that set nothing aside",
         {{{1, 2, 3, 4, 6}, {1}, {100}},
          {{1, 2, 3, 4}, {1}, {100}},
          {{1, 2, 3}, {1}, {100}},
          {{1, 3}, {}, {}},
          {{1, 3}, {1}, {100}},
          {{1}, {1}, {2100}}}},
        {"two dice from one roll spoil the walk",
         {{{1, 5, 2, 3, 6}, {1, 2}, {100, 50}}, {{1, 2, 3}, {1}, {100}}, {{1, 3}, {1}, {100}}, {{1}, {1}, {100}}}},
        {"the fourth one of a roll counts for the walk",
         {{{1, 1, 1, 1, 2}, {1, 2, 3, 4}, {100, 100, 800, 100}}, {{1}, {1}, {100}}}},
        {"all five aside, then five more",
         {{{1, 1, 1, 5, 5}, {1, 2, 3, 4, 5}, {100, 100, 800, 50, 50}}, {{1, 1, 1, 3, 4}, {1, 2, 3}, {100, 100, 800}}}},
    };
    for (const ScoringCase& c : cases) {
        SCOPED_TRACE(c.name);
        state = GameState{};
        resetTurnVariables(state);
        std::int32_t expectedTotal = 0;  // what the table says the dice are worth
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            roll(c.steps[step].faces);
            for (std::size_t k = 0; k < c.steps[step].dice.size(); ++k) {
                const std::int32_t added = space(c.steps[step].dice[k]);
                EXPECT_EQ(added, c.steps[step].points[k]) << "roll " << step + 1 << ", die " << c.steps[step].dice[k];
                expectedTotal += c.steps[step].points[k];
            }
        }
        // The rolls between the dice must leave the total alone, also the roll
        // of a fresh five after all five were set aside.
        EXPECT_EQ(state.table.runningTotal, expectedTotal);
        const std::string shown = " " + std::to_string(expectedTotal) + " ";
        EXPECT_EQ(screenText(s.console, 21, 40, static_cast<int>(shown.size())), shown) << "the running total shown";
    }
}

TEST_F(Scoring, ThreeOnesCountOnceForTheWalk) {
    roll({1, 1, 1, 4, 6});
    for (int die : {1, 2, 3}) space(die);
    EXPECT_EQ(state.table.onesWalk, 1);
}

TEST_F(Scoring, WalkCountersAfterAWalk) {
    // The ones counter stays at 5 until the next roll of five; the fives counter goes back to 0.
    for (const std::vector<int>& faces : {std::vector<int>{1, 2, 3, 4, 6}, {1, 2, 3, 4}, {1, 2, 3}, {1, 2}, {1}}) {
        roll(faces);
        space(1);
    }
    EXPECT_EQ(state.table.onesWalk, 5);
    for (const std::vector<int>& faces : {std::vector<int>{5, 2, 3, 4, 6}, {5, 2, 3, 4}, {5, 2, 3}, {5, 2}, {5}}) {
        roll(faces);
        space(1);
    }
    EXPECT_EQ(state.table.fivesWalk, 0);
    EXPECT_EQ(state.table.diceToRoll, 5);
}

TEST_F(Scoring, SetsDiceAsideInOrderAndStartsAFreshFive) {
    roll({1, 5, 1, 5, 1});
    space(4);
    space(1);
    EXPECT_EQ(screenText(s.console, 10, 35, 15), "    5  1     1 ");
    EXPECT_EQ(screenText(s.console, 16, 35, 9), " 5  1    ");
    EXPECT_EQ(state.table.diceToRoll, 3);
    EXPECT_EQ(screenText(s.console, 21, 40, 5), " 150 ");
    for (int die : {2, 3, 5}) space(die);
    EXPECT_EQ(screenText(s.console, 16, 35, 15), " 5  1  5  1  1 ");  // kept until the next roll
    EXPECT_EQ(state.table.diceToRoll, 5);
    EXPECT_EQ(state.table.diceSetAside, 0);
    roll({2, 3, 4, 5, 5});
    EXPECT_EQ(screenText(s.console, 16, 35, 15), std::string(15, ' '));
}

TEST_F(Scoring, PlaysTheSetAsideTonesTwice) {
    roll({1, 2, 3, 4, 6});
    const std::size_t before = s.host.tones().size();
    space(1);
    std::vector<double> hz;
    for (std::size_t k = before; k < s.host.tones().size(); ++k) {
        hz.push_back(s.host.tones()[k].frequencyHz);
        EXPECT_NEAR(s.host.tones()[k].seconds, 0.5 / 18.2, 1e-9);
    }
    EXPECT_EQ(hz, (std::vector<double>{800, 1100, 1500, 800, 1100, 1500}));
}

TEST_F(Scoring, SpaceOnADieThatCannotScoreDoesNothing) {
    struct Case {
        const char* name;
        std::vector<int> faces;
        std::vector<int> first;  // set aside before the Space that must do nothing
        int die;
    };
    const Case cases[] = {
        {"a lone 3 beside three twos", {2, 2, 2, 5, 3}, {}, 5},
        {"a 2 of only two", {2, 2, 5, 3, 4}, {}, 1},
        {"the same die twice", {1, 2, 3, 4, 6}, {1}, 1},
        {"a position beyond the dice rolled", {1, 5}, {}, 4},
        {"an empty position after a straight", {1, 2, 3, 4, 5}, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = GameState{};
        resetTurnVariables(state);
        state.table.diceToRoll = static_cast<std::int16_t>(c.faces.size());
        state.table.diceSetAside = static_cast<std::int16_t>(5 - state.table.diceToRoll);
        roll(c.faces);
        for (int die : c.first) space(die);
        DiceTable before = state.table;
        before.selectedDie = static_cast<std::int16_t>(c.die);  // only the marker moves
        const CellGrid screen = s.console.cells();
        const std::size_t tones = s.host.tones().size();
        EXPECT_EQ(space(c.die), 0);
        EXPECT_TRUE(state.table == before);
        EXPECT_TRUE(s.console.cells() == screen) << test::dumpScreen(s.console);
        EXPECT_EQ(s.host.tones().size(), tones);
    }
}

}  // namespace
}  // namespace kazoot
