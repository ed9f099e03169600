/*
 * Checks that a HardPolicy filled from a saved values file matches one that worked its values out.
 * A computed policy is saved, a second one is built unworked and loaded from the file, and the two
 * are compared number by number and then decision by decision in played games. Files that are
 * missing, altered or saved under other settings must be refused and leave the policy able to work
 * itself out. When KAZOOT_BUILT_VALUES is defined, the files in that directory are held to the
 * run's own settings as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "players/computer_seat.h"
#include "players/hard_policy.h"
#include "players/hard_values.h"
#include "players/headless_game.h"
#include "support/picture_folder.h"

namespace kazoot {
namespace {

// Half a step of the file's 16 bits, and a float's rounding on top.
constexpr double kHalfStep = (1.0 + 1.0 / 32) / 65534 / 2 + 1e-6;

// Binary mode keeps line ends untranslated, so offsets into the string are offsets into the file.
// A file that cannot be opened gives an empty string.
std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The largest difference between two policies' values (laid out alike).
double largestDifference(HardPolicy& a, HardPolicy& b) {
    double largest = 0;
    // A size mismatch is reported but does not stop the test, so the loop is bounded by the
    // shorter side. Both elements become doubles before the subtraction, which keeps it from being
    // rounded to a narrower type.
    auto compare = [&](auto one, auto other) {
        EXPECT_EQ(one.size(), other.size());
        for (std::size_t i = 0; i < one.size() && i < other.size(); ++i) {
            largest = std::max(largest, std::abs(static_cast<double>(one[i]) - static_cast<double>(other[i])));
        }
    };
    const auto gridA = a.gridValues(), gridB = b.gridValues();
    EXPECT_EQ(gridA.size(), gridB.size());
    for (std::size_t k = 0; k < gridA.size() && k < gridB.size(); ++k) compare(gridA[k], gridB[k]);
    // Either both policies hold exact values or neither does. With neither, the grid alone decides
    // the result.
    EXPECT_EQ(a.exactValues() != nullptr, b.exactValues() != nullptr);
    if (a.exactValues() && b.exactValues()) {
        const auto valuesA = a.exactValues()->values(), valuesB = b.exactValues()->values();
        compare(valuesA.roll, valuesB.roll);
        compare(valuesA.pass, valuesB.pass);
        compare(valuesA.lastTurns, valuesB.lastTurns);
    }
    return largest;
}

// A player that plays as one policy and checks every decision against
// another: where they differ, the chances of the two moves (by the first
// policy's exact values) must be as good as equal.
class ComparedPlayer : public Strategy {
public:
    // Only references are kept, so both policies must outlive the player.
    ComparedPlayer(const HardPolicy& played, const HardPolicy& other) : played_(played), other_(other) {}
    Move chooseMove(const GameView& view) const override {
        const Move chosen = played_.chooseMove(view);
        const Move alternative = other_.chooseMove(view);
        ++decisions;
        if (!(chosen == alternative)) {
            ++differences;
            double a = -1, b = -1;
            // The policy played must hold exact values for the view's target, as the pointer is
            // used unchecked. A move not in the list keeps its -1, so if just one of the two is
            // missing the gap far exceeds the tolerance.
            for (const auto& value : played_.exactFor(view.target)->moveValues(view)) {
                if (value.move == chosen) a = value.chance;
                if (value.move == alternative) b = value.chance;
            }
            // If rounding shifts each of two moves by up to one half step, they can change places
            // only when within two half steps of each other. Four, about 3.5e-5, leaves room
            // beyond that.
            EXPECT_NEAR(a, b, 4 * kHalfStep) << "a decision the file's rounding cannot explain";
            largestGap = std::max(largestGap, std::abs(a - b));
        }
        return chosen;
    }
    std::string name() const override { return "compared"; }
    // Mutable because chooseMove is const, yet has to count.
    mutable long decisions = 0, differences = 0;
    mutable double largestGap = 0;

private:
    const HardPolicy& played_;
    const HardPolicy& other_;
};

// Games to 1000: the grid, and the exact values (no smaller table first).
HardPolicySettings smallSettings(bool houseRules, std::int32_t exactTarget = 1000) {
    return {.target = 1000, .houseRules = houseRules, .exactTarget = exactTarget, .exactFirstTarget = 0};
}

TEST(HardValues, APolicyReadFromItsFileHoldsTheSameValuesAndPlaysTheSame) {
    for (const bool houseRules : {false, true}) {
        SCOPED_TRACE(houseRules ? "house rule" : "as written");
        const test::PictureFolder folder;
        const auto file = folder.path() / hardValuesFileName(houseRules);
        HardPolicy computed(smallSettings(houseRules));
        std::string error;
        ASSERT_TRUE(saveHardValues(computed, file, error)) << error;
        // The false leaves the policy unworked, so the values compared below come from the file.
        HardPolicy loaded(smallSettings(houseRules), false);
        ASSERT_TRUE(loadHardValues(loaded, file, error)) << error;
        EXPECT_TRUE(loaded.ready());
        ASSERT_NE(loaded.exactFor(1000), nullptr) << "games to 1000 play by the exact values at once";
        // A value rounded to the nearest step is off by at most 7.9e-6, and the float allowance
        // brings the limit to about 8.9e-6.
        EXPECT_LE(largestDifference(computed, loaded), kHalfStep);
        EXPECT_NEAR(loaded.exactFor(1000)->firstSeatChance(), computed.exactFor(1000)->firstSeatChance(), kHalfStep);

        const ComparedPlayer player(computed, loaded);
        // The same player takes both seats, so its counters cover the decisions of both.
        playMatch(player, player, 1000, houseRules, 300, 7);
        // Guards against a comparison that passes because hardly anything was compared: 300 games
        // must give more than 5000 decisions.
        EXPECT_GT(player.decisions, 5000);
        std::printf("%ld of %ld decisions differ, each between moves within %.1e of each other\n", player.differences,
                    player.decisions, player.largestGap);
    }
}

// A file that cannot be the policy's values is never read into it: the
// policy stays unworked, and working it out then gives the usual values.
TEST(HardValues, AMissingDamagedOrMismatchedFileLeavesThePolicyToBeWorkedOut) {
    const test::PictureFolder folder;
    const auto good = folder.path() / "good.values";
    const HardPolicySettings settings = smallSettings(false, 0);
    HardPolicy computed(settings);
    std::string error;
    ASSERT_TRUE(saveHardValues(computed, good, error)) << error;
    const std::string bytes = readBytes(good);
    // Offset of the first byte after the first line. With the line end at 40, body is 41 and body
    // - 2 is 39, the line's last character.
    const std::size_t body = bytes.find('\n') + 1;
    HardPolicy houseRules(smallSettings(true, 0));
    ASSERT_TRUE(saveHardValues(houseRules, folder.path() / "house.values", error)) << error;
    HardPolicy otherTarget(HardPolicySettings{.target = 2000, .exactTarget = 0});
    ASSERT_TRUE(saveHardValues(otherTarget, folder.path() / "2000.values", error)) << error;

    auto flipped = [&](std::size_t at) {
        std::string copy = bytes;
        // Flipping one bit always changes the byte and keeps the length, so only the content can
        // give the file away.
        copy[at] = static_cast<char>(copy[at] ^ 0x10);
        return copy;
    };
    struct Case {
        const char* name;
        std::function<std::string()> file;  // the file's bytes, or its name in the folder
        bool written = true;
    };
    // Offset 5 from "grid" skips its four letters and the character after them.
    const std::vector<Case> cases = {
        {"missing", [] { return std::string("none.values"); }, false},
        {"for the other rule set", [] { return std::string("house.values"); }, false},
        {"for another target", [] { return std::string("2000.values"); }, false},
        {"empty", [] { return std::string(); }},
        {"its first line only", [&] { return bytes.substr(0, body); }},
        {"cut short", [&] { return bytes.substr(0, body + (bytes.size() - body) / 2); }},
        {"a byte of the values changed", [&] { return flipped(body + (bytes.size() - body) / 2); }},
        {"its checksum changed", [&] { return flipped(body - 2); }},
        {"a setting in its first line changed", [&] { return flipped(bytes.find("grid") + 5); }},
        {"more bytes after the values", [&] { return bytes + "more"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = folder.path() / "case.values";
        if (c.written) {
            folder.writeFile("case.values", c.file());
        } else {
            file = folder.path() / c.file();
        }
        HardPolicy policy(settings, false);
        EXPECT_FALSE(loadHardValues(policy, file, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(policy.gridReady());
        // computeSome returns true once the work is done, so the loop needs no body.
        while (!policy.computeSome(64)) {
        }
        // No tolerance here: both sides are worked out from the same settings, so anything a
        // refused file left behind would show.
        EXPECT_EQ(largestDifference(policy, computed), 0.0);
    }
    // The undamaged file loads under the same settings, so the refusals above come from what was
    // changed in each case.
    HardPolicy policy(settings, false);
    EXPECT_TRUE(loadHardValues(policy, good, error)) << error;
}

#ifdef KAZOOT_BUILT_VALUES
// The files the build works out are the game's own: they fit its settings,
// and hold the values the game would work out for itself.
TEST(HardValues, TheBuiltFilesServeTheGame) {
    for (const bool houseRules : {false, true}) {
        SCOPED_TRACE(houseRules ? "house rule" : "as written");
        HardPolicy loaded(hardSettingsOfRun(houseRules), false);
        std::string error;
        ASSERT_TRUE(
            loadHardValues(loaded, std::filesystem::path(KAZOOT_BUILT_VALUES) / hardValuesFileName(houseRules), error))
            << error;
        EXPECT_NE(loaded.exactFor(2000), nullptr);
        // Only the rules as written are worked out afresh and compared; for the house rule the
        // test asks that the file loads and serves games to 2000.
        if (!houseRules) {
            HardPolicy computed(hardSettingsOfRun(houseRules));
            EXPECT_LE(largestDifference(computed, loaded), kHalfStep);
        }
    }
}
#endif

}  // namespace
}  // namespace kazoot
