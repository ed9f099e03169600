#include "players/turn_spots.h"

#include <algorithm>
#include <map>

namespace kazoot {

namespace {

// n! as a double, for the chance of a set of faces.
double factorial(int n) {
    double result = 1;
    for (int k = 2; k <= n; ++k) result *= k;
    return result;
}

// Every way to share `dice` dice out over faces 1-6, as counts [1-6].
void everyFaceCount(int dice, int face, std::array<int, 7>& counts, std::vector<std::array<int, 7>>& out) {
    if (face == 6) {
        counts[6] = dice;
        out.push_back(counts);
        return;
    }
    for (int k = 0; k <= dice; ++k) {
        counts[face] = k;
        everyFaceCount(dice - k, face + 1, counts, out);
    }
    counts[face] = 0;
}

// The faces of the counts in ascending order, as thrown onto dice 1, 2, ...
ThrownFaces facesOf(const std::array<int, 7>& counts) {
    ThrownFaces faces{};
    int die = 1;
    for (int face = 1; face <= 6; ++face) {
        for (int k = 0; k < counts[face]; ++k) faces[die++] = static_cast<std::int16_t>(face);
    }
    return faces;
}

// How many of a face a choice may keep: any number of 1s and 5s; of another
// face, none or three and more (fewer than three score nothing).
std::vector<int> keepCounts(int face, int shown) {
    std::vector<int> counts{0};
    const bool single = face == 1 || face == 5;
    for (int k = single ? 1 : 3; k <= shown; ++k) counts.push_back(k);
    return counts;
}

// Drop every choice that another with the same spot and at least its points beats.
std::vector<KeepChoice> undominated(std::vector<KeepChoice> choices) {
    std::sort(choices.begin(), choices.end(), [](const KeepChoice& x, const KeepChoice& y) {
        return x.spot != y.spot ? x.spot < y.spot : x.points > y.points;
    });
    std::vector<KeepChoice> kept;
    for (const KeepChoice& choice : choices) {
        if (!kept.empty() && kept.back().spot == choice.spot) continue;
        kept.push_back(choice);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Every choice of dice to keep from a scoring roll on `rolled`.
std::vector<KeepChoice> choicesOf(const DiceTable& rolled, const std::array<int, 7>& counts) {
    std::vector<KeepChoice> choices;
    std::array<std::vector<int>, 7> options;
    for (int face = 1; face <= 6; ++face) options[face] = keepCounts(face, counts[face]);
    std::array<int, 7> pick{};
    // Walk through the product of the six faces' options like an odometer.
    std::array<std::size_t, 7> at{};
    for (;;) {
        for (int face = 1; face <= 6; ++face) pick[face] = options[face][at[face]];
        bool any = false;
        DiceTable table = rolled;
        int firstDie = 1;
        // Every die kept qualifies: a 1 or a 5, or one of three or more of a
        // face in the roll, whose count the set-asides leave as it is.
        for (int face = 1; face <= 6; ++face) {
            for (int k = 0; k < pick[face]; ++k) {
                table = setAsideDie(table, firstDie + k).after;
                any = true;
            }
            firstDie += counts[face];
        }
        if (any) {
            choices.push_back(
                {table.runningTotal - rolled.runningTotal, static_cast<std::uint8_t>(spotOfTable(table))});
        }
        int face = 1;
        while (face <= 6 && ++at[face] == options[face].size()) at[face++] = 0;
        if (face > 6) break;
    }
    return undominated(choices);
}

}  // namespace

// Five dice, or the dice left and whether every die aside since the last roll
// of five was a counted 1 (or 5): a walk counter as large as the dice aside.
int spotOfTable(const DiceTable& table) {
    if (table.diceToRoll >= kDice || table.diceToRoll < 1) return kFreshSpot;
    Walk walk = Walk::none;
    if (table.diceSetAside > 0 && table.onesWalk == table.diceSetAside) walk = Walk::ones;
    if (table.diceSetAside > 0 && table.fivesWalk == table.diceSetAside) walk = Walk::fives;
    return spotOf(table.diceToRoll, walk);
}

// A table as play leaves it on a spot: the dice aside, and the walk's counter.
DiceTable tableAtSpot(int spot) {
    DiceTable table;
    const int dice = diceOfSpot(spot);
    table.diceToRoll = static_cast<std::int16_t>(dice);
    table.diceSetAside = static_cast<std::int16_t>(kDice - dice);
    if (walkOfSpot(spot) == Walk::ones) table.onesWalk = table.diceSetAside;
    if (walkOfSpot(spot) == Walk::fives) table.fivesWalk = table.diceSetAside;
    return table;
}

// Roll every set of faces on every spot and keep what the choices can lead to.
std::array<RollChart, kSpotCount> buildRollCharts() {
    std::array<RollChart, kSpotCount> charts;
    for (int spot = 0; spot < kSpotCount; ++spot) {
        const int dice = diceOfSpot(spot);
        const DiceTable before = tableAtSpot(spot);
        std::vector<std::array<int, 7>> all;
        std::array<int, 7> counts{};
        everyFaceCount(dice, 1, counts, all);
        std::map<std::vector<KeepChoice>, double> byChoices;
        std::map<std::vector<KeepChoice>, double> forced;
        double outcomes = 1;
        for (int k = 0; k < dice; ++k) outcomes *= 6;
        for (const auto& faceCount : all) {
            double ways = factorial(dice);
            for (int face = 1; face <= 6; ++face) ways /= factorial(faceCount[face]);
            const double chance = ways / outcomes;
            const RolledTable rolled = rollTable(before, facesOf(faceCount));
            if (rolled.kind == RollKind::kazoot) {
                charts[spot].kazootChance += chance;
            } else if (rolled.kind == RollKind::straight) {
                const KeepChoice paid{rolled.table.runningTotal - before.runningTotal,
                                      static_cast<std::uint8_t>(spotOfTable(rolled.table))};
                forced[{paid}] += chance;
            } else {
                byChoices[choicesOf(rolled.table, faceCount)] += chance;
            }
        }
        for (const auto& [choices, chance] : forced) charts[spot].groups.push_back({chance, true, choices});
        for (const auto& [choices, chance] : byChoices) charts[spot].groups.push_back({chance, false, choices});
    }
    return charts;
}

}  // namespace kazoot
