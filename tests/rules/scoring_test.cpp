/*
 * Checks pressSpace, which takes a dice table with one die selected and returns the table after
 * Space, together with whether the die was set aside, its face and two placement numbers. Each
 * scoring case pairs a table with a function that edits a copy of it into the expected one. Whole
 * tables are compared, so a side effect that a case does not list makes it fail. The second test
 * passes dice that must be refused and expects the same table back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/scoring.h"

namespace kazoot {
namespace {

// A roll of `faces` with the dice still in play, die `selected` under the
// marker, nothing set aside from it yet.
DiceTable rolled(std::vector<int> faces, int selected) {
    DiceTable table;
    // Positions count from 1, so the list index is shifted by one. A 0 in the list is a die
    // already taken from its position; it lands in faceCounts[0], so a case with such dice must
    // set the count of their real face by hand.
    for (std::size_t die = 0; die < faces.size(); ++die) {
        table.diceValues[die + 1] = static_cast<std::int16_t>(faces[die]);
        ++table.faceCounts[faces[die]];
    }
    table.diceToRoll = static_cast<std::int16_t>(faces.size());
    // Zeros in the list still count as dice of the roll: {0, 0, 1, 4, 6} gives 5 to roll and 0 set
    // aside, which is why the cases built that way expect 4 and 1 afterwards.
    table.diceSetAside = static_cast<std::int16_t>(5 - faces.size());
    table.selectedDie = static_cast<std::int16_t>(selected);
    return table;
}

TEST(PressSpace, SetsAScoringDieAsideAndScoresIt) {
    struct Case {
        const char* name;
        DiceTable before;
        // A plain function pointer accepts only lambdas without captures, so a case cannot depend
        // on anything outside its own table.
        void (*change)(DiceTable&);  // everything Space changes; the rest must stay
        // Equals the new diceSetAside, except when the fifth die goes aside: the place is then 5
        // while the counter is already back at 0.
        int asidePlace;
        // 1 for the faces that score singly (1 and 5), 2 for the others, in the cases below.
        int rollRowBlanks;
    };
    const Case cases[] = {
        {"a single 1 of a fresh five", rolled({2, 1, 3, 4, 6}, 2),
         [](DiceTable& t) {
             t.diceValues[2] = 0;
             t.runningTotal = 100;
             t.pickedThisRoll[1] = 1;
             // The first index is the face, the second the number of the pick within the roll; the
             // slot holds the face itself. faceCounts is not edited here, so it must keep the
             // count of the whole roll.
             t.tripleSlots[1][1] = 1;
             t.onesWalk = 1;
             t.diceSetAside = 1;
             t.diceToRoll = 4;
         },
         1, 1},
        {"a single 5 from three dice", rolled({3, 5, 2}, 2),
         [](DiceTable& t) {
             t.diceValues[2] = 0;
             t.runningTotal = 50;
             t.pickedThisRoll[5] = 1;
             t.tripleSlots[5][1] = 5;
             t.fivesWalk = 1;
             t.diceSetAside = 3;
             t.diceToRoll = 2;
         },
         3, 1},
        {"the third 1 of one roll completes the triple",
         [] {
             DiceTable t = rolled({0, 0, 1, 4, 6}, 3);
             t.faceCounts[1] = 3;
             t.pickedThisRoll[1] = 2;
             t.tripleSlots[1] = {0, 1, 1, 0};
             t.onesWalk = 1;
             t.runningTotal = 200;
             return t;
         }(),
         [](DiceTable& t) {
             t.diceValues[3] = 0;
             // The third 1 adds 800, not 1000: the first two already brought 200, and the triple
             // is worth 1000 in all.
             t.runningTotal = 1000;
             // Ones start over after their triple, in both the pick count and the slots, so that a
             // further 1 can score singly again.
             t.pickedThisRoll[1] = 0;
             t.tripleSlots[1] = {};
             t.diceSetAside = 1;
             t.diceToRoll = 4;
         },
         1, 1},
        {"a fourth 1 of the roll counts again for the walk",
         [] {
             DiceTable t = rolled({0, 0, 0, 1, 2}, 4);
             t.faceCounts[1] = 4;
             t.onesWalk = 1;
             t.runningTotal = 1000;
             return t;
         }(),
         [](DiceTable& t) {
             t.diceValues[4] = 0;
             t.runningTotal = 1100;
             // With the count back at 0 after the triple, this 1 is a first pick again: it adds
             // 100, fills slot 1 and takes the walk from 1 to 2.
             t.pickedThisRoll[1] = 1;
             t.tripleSlots[1][1] = 1;
             t.onesWalk = 2;
             t.diceSetAside = 1;
             t.diceToRoll = 4;
         },
         1, 1},
        {"the first 2 of three scores nothing yet", rolled({2, 2, 2, 5, 3}, 1),
         [](DiceTable& t) {
             t.diceValues[1] = 0;
             // The die may go aside because faceCounts[2] is 3; points come only with the third
             // pick.
             t.pickedThisRoll[2] = 1;
             t.tripleSlots[2][1] = 2;
             t.diceSetAside = 1;
             t.diceToRoll = 4;
         },
         1, 2},
        {"the third 6 of one roll scores 600 and keeps its count",
         [] {
             DiceTable t = rolled({0, 0, 6, 2, 3}, 3);
             t.faceCounts[6] = 3;
             t.pickedThisRoll[6] = 2;
             t.tripleSlots[6] = {0, 6, 6, 0};
             return t;
         }(),
         [](DiceTable& t) {
             t.diceValues[3] = 0;
             t.runningTotal = 600;
             // Unlike ones, a 6 keeps its count after the triple. A reset to 0 would make a fourth
             // 6 look like the first of a new triple.
             t.pickedThisRoll[6] = 3;
             t.tripleSlots[6] = {};
             t.diceSetAside = 1;
             t.diceToRoll = 4;
         },
         1, 2},
        {"a fourth 2 of one roll scores nothing",
         [] {
             DiceTable t = rolled({0, 0, 0, 2, 5}, 4);
             t.faceCounts[2] = 4;
             t.pickedThisRoll[2] = 3;
             t.runningTotal = 200;
             return t;
         }(),
         [](DiceTable& t) {
             t.diceValues[4] = 0;
             // The count moves past 3, so the triple's points are not given twice, and the slots
             // stay empty.
             t.pickedThisRoll[2] = 4;
             t.diceSetAside = 1;
             t.diceToRoll = 4;
         },
         1, 2},
        {"4s left in the slots by an earlier roll make no triple",
         [] {
             DiceTable t = rolled({4, 4, 4}, 1);
             // The slots look like two picks while pickedThisRoll[4] is 0. The count decides, so
             // this 4 is a first pick and brings no 400.
             t.tripleSlots[4] = {0, 4, 4, 0};
             return t;
         }(),
         [](DiceTable& t) {
             t.diceValues[1] = 0;
             t.pickedThisRoll[4] = 1;
             t.diceSetAside = 3;
             t.diceToRoll = 2;
         },
         3, 2},
        {"the fifth 1 of a walk: 2100, and all five are rolled next",
         [] {
             DiceTable t = rolled({1}, 1);
             t.onesWalk = 4;
             t.runningTotal = 400;
             return t;
         }(),
         [](DiceTable& t) {
             t.diceValues[1] = 0;
             // 400 + 2100: the last die of the walk brings far more than the 100 of a single 1.
             t.runningTotal = 2500;
             t.pickedThisRoll[1] = 1;
             t.tripleSlots[1][1] = 1;
             t.onesWalk = 5;  // stays until the next roll of five
             t.diceSetAside = 0;
             t.diceToRoll = 5;
         },
         5, 1},
        {"the fifth 5 of a walk: 1050, and the counter starts over",
         [] {
             DiceTable t = rolled({5}, 1);
             t.fivesWalk = 4;
             t.runningTotal = 200;
             return t;
         }(),
         [](DiceTable& t) {
             t.diceValues[1] = 0;
             t.runningTotal = 1250;
             t.pickedThisRoll[5] = 1;
             t.tripleSlots[5][1] = 5;
             // The fives counter drops to 0 at once, whereas onesWalk above stays at 5.
             t.fivesWalk = 0;
             t.diceSetAside = 0;
             t.diceToRoll = 5;
         },
         5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiceTable expected = c.before;
        c.change(expected);
        const SetAside result = pressSpace(c.before);
        EXPECT_TRUE(result.setAside);
        // The face has to come from the table before the press, since the position holds 0
        // afterwards.
        EXPECT_EQ(result.face, c.before.diceValues[c.before.selectedDie]);
        EXPECT_EQ(result.asidePlace, c.asidePlace);
        EXPECT_EQ(result.rollRowBlanks, c.rollRowBlanks);
        EXPECT_TRUE(result.after == expected)
            << "total " << result.after.runningTotal << " for " << expected.runningTotal << ", dice to roll "
            << result.after.diceToRoll << " for " << expected.diceToRoll;
    }
}

TEST(PressSpace, ADieThatCannotScoreChangesNothing) {
    struct Case {
        const char* name;
        DiceTable before;
    };
    // The refusals differ in cause: a face with fewer than three in the roll that is neither 1 nor
    // 5, a position already emptied, and position 4 when only two dice were rolled.
    const Case cases[] = {
        {"a 3 beside three twos", rolled({2, 2, 2, 5, 3}, 5)},
        {"a 2 of only two", rolled({2, 2, 5, 3, 4}, 1)},
        {"a die already set aside", rolled({0, 2, 3, 4, 6}, 1)},
        {"a position beyond the dice rolled", rolled({1, 5}, 4)},
    };
    for (const Case& c : cases) {
        const SetAside result = pressSpace(c.before);
        EXPECT_FALSE(result.setAside) << c.name;
        EXPECT_TRUE(result.after == c.before) << c.name;
    }
}

}  // namespace
}  // namespace kazoot
