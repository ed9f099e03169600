/*
 * Tests the choice of a target score from ten rows. The first test gives single keys to
 * judgeTargetKey, which turns a key and the current choice into an action and a new choice. The
 * others run chooseTarget over a plain picture, with scripted keys ending in Return, and check the
 * score returned and the pointer cells on both sides of the rows.
 */
#include <gtest/gtest.h>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "flow/target_score.h"
#include "support/keys.h"
#include "support/plain_pictures.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using namespace test;

TEST(TargetKeys, ReturnAcceptsUpAndDownMoveWithinTheTenChoices) {
    struct Case {
        const char* name;
        std::string key;
        int choice;
        TargetKey expected;
    };
    // Choices run from 1 to 10. At either end the action is still a move, with the choice
    // unchanged, and not an ignored key. Capital H and P have the same codes as the Up and Down
    // scan codes and count as arrows even without the extended flag, but Return counts only
    // without it.
    const Case cases[] = {
        {"Return", "\r", 4, {TargetAction::accept, 4}},
        {"Up", extended(scan::up), 4, {TargetAction::move, 3}},
        {"Down", extended(scan::down), 4, {TargetAction::move, 5}},
        {"Up on the first row stays, drawn again", extended(scan::up), 1, {TargetAction::move, 1}},
        {"Down on the last row stays, drawn again", extended(scan::down), 10, {TargetAction::move, 10}},
        {"capital H is Up", "H", 4, {TargetAction::move, 3}},
        {"capital P is Down", "P", 4, {TargetAction::move, 5}},
        {"lower-case p", "p", 4, {TargetAction::ignore, 4}},
        {"Left", extended(scan::left), 4, {TargetAction::ignore, 4}},
        {"Page Down", extended(scan::pageDown), 4, {TargetAction::ignore, 4}},
        {"an extended key with Return's code", extended(ascii::enter), 4, {TargetAction::ignore, 4}},
    };
    for (const Case& c : cases) {
        const TargetKey key = judgeTargetKey(keyOf(c.key), c.choice);
        EXPECT_TRUE(key == c.expected) << c.name << ": action " << static_cast<int>(key.action) << ", choice "
                                       << key.choice;
    }
}

TEST(ChooseTarget, ArrowsAndCapitalHAndPMoveThePointersWithinTheTenRows) {
    struct Case {
        const char* name;
        Keys keys;
        std::int32_t score;
        int row;  // where the pointers stand
    };
    // Choice n stands on row 10 + n and scores 1000 * n: nine Downs from the first choice give 10,
    // so row 20 and 10000. Twelve Downs stop there too, and the surplus isn't remembered, since a
    // single Up then gives 9000.
    const Case cases[] = {
        {"Return at once", Keys{}, 1000, 11},
        {"Up on the first row stays", Keys{kUp}, 1000, 11},
        {"nine Downs reach the last row", times(9, kDown), 10000, 20},
        {"further Downs stay there", times(12, kDown), 10000, 20},
        {"and one Up from there", times(12, kDown) + kUp, 9000, 19},
        {"capital H is Up", Keys{kDown, kDown} + typed("H"), 2000, 12},
        {"capital P is Down", typed("PP"), 3000, 13},
        {"lower-case h and p do nothing", typed("ph"), 1000, 11},
        {"other extended keys do nothing", Keys{kLeft, kRight, kPageDown, kDown}, 2000, 12},
    };
    for (const Case& c : cases) {
        PlainPictures pictures{{"howhigh.dat", ':'}};
        ScriptedConsole s;
        s.console.setImageFolder(pictures.folder());
        pressAll(s.host, c.keys + kReturn);
        // Return at once must give 1000, so this earlier value shows that the selection starts on
        // the first row whatever the caller passes in.
        std::int32_t score = 7000;  // what the last game chose
        chooseTarget(s.console, score);
        EXPECT_EQ(score, c.score) << c.name;
        for (int row = 11; row <= 20; ++row) {
            const bool here = row == c.row;
            // Comparing with `here` checks both ways: the pointer must be on the chosen row and
            // must not be visible on the other nine.
            EXPECT_EQ(s.console.cell(row, 38) == (0x10 | attr(lightMagenta, blue) << 8), here)
                << c.name << ", row " << row;
            EXPECT_EQ(s.console.cell(row, 46) == (0x11 | attr(lightMagenta, blue) << 8), here)
                << c.name << ", row " << row;
        }
        EXPECT_EQ(s.console.cell(5, 5), ':' | PlainPictures::kAttribute << 8) << c.name << ": the picture stays";
    }
}

TEST(ChooseTarget, MovedPointersAreHiddenInBlueOnBlue) {
    PlainPictures pictures{{"howhigh.dat", ':'}};
    ScriptedConsole s;
    s.console.setImageFolder(pictures.folder());
    pressAll(s.host, Keys{kDown, kReturn});
    std::int32_t score = 0;
    chooseTarget(s.console, score);
    // The pointer characters stay in the cells of the row that was left and only their colour
    // changes, so a check on characters alone would still find them there.
    EXPECT_EQ(s.console.cell(11, 38), 0x10 | attr(blue, blue) << 8);
    EXPECT_EQ(s.console.cell(11, 46), 0x11 | attr(blue, blue) << 8);
}

}  // namespace
}  // namespace kazoot
