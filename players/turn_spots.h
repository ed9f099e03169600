#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/rules_model.h"

namespace kazoot {

// What of a table matters for the rest of a turn, once the dice to keep from
// a roll are chosen: the running total, the dice the next roll throws, and
// whether a walk can still come of the dice set aside since the last roll of
// five (every one of them the single 1, or the single 5, of its roll). The
// spot is that without the running total; 13 of them.
enum class Walk : std::uint8_t { none = 0, ones = 1, fives = 2 };

constexpr int kSpotCount = 13;  // five dice, or 1-4 dice with each of three walks
constexpr int kFreshSpot = 0;   // five dice to roll

// The spot of `diceToRoll` dice with a walk still open.
constexpr int spotOf(int diceToRoll, Walk walk) {
    return diceToRoll == 5 ? kFreshSpot : 1 + (diceToRoll - 1) * 3 + static_cast<int>(walk);
}
constexpr int diceOfSpot(int spot) { return spot == kFreshSpot ? 5 : (spot - 1) / 3 + 1; }
constexpr Walk walkOfSpot(int spot) { return spot == kFreshSpot ? Walk::none : static_cast<Walk>((spot - 1) % 3); }

// The spot a table stands on.
int spotOfTable(const DiceTable& table);

// A table before a roll on `spot` with no points and an empty roll row.
DiceTable tableAtSpot(int spot);

// One way to keep dice from a roll: the points it adds and the spot it leaves.
struct KeepChoice {
    std::int32_t points = 0;
    std::uint8_t spot = 0;
    friend auto operator<=>(const KeepChoice&, const KeepChoice&) = default;
};

// The rolls from one spot that leave the same choices, and their chance.
struct RollGroup {
    double chance = 0;
    bool forced = false;              // a straight: nothing to choose, no die left to roll again
    std::vector<KeepChoice> choices;  // none of them dominated by another
};

// Everything a roll from one spot can lead to.
struct RollChart {
    double kazootChance = 0;
    std::vector<RollGroup> groups;
};

// The chart of every spot, worked out by rolling every set of faces on a
// table of that spot and setting dice aside with the game's own rules. From
// a roll, a choice keeps all the 1s and 5s it wants and, of a face shown
// three times or more, none or three or more.
std::array<RollChart, kSpotCount> buildRollCharts();

}  // namespace kazoot
