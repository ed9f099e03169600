#include "players/exact_play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

#include "players/turn_spots.h"

namespace kazoot {

// Every choice of scoring dice on the roll row, through the game's own Space
// rule, setting each face's dice aside from the left.
std::vector<ReachedTable> reachableTables(const DiceTable& table) {
    std::array<std::vector<int>, 7> diceOfFace;
    for (int die = 1; die <= kDice; ++die) {
        if (dieQualifies(table, die)) diceOfFace[table.diceValues[die]].push_back(die);
    }
    std::vector<ReachedTable> out;
    std::array<std::size_t, 7> keep{};
    for (;;) {
        ReachedTable reached{table, 0};
        for (int face = 1; face <= 6; ++face) {
            for (std::size_t k = 0; k < keep[face]; ++k) {
                const int die = diceOfFace[face][k];
                if (reached.firstDie == 0 || die < reached.firstDie) reached.firstDie = die;
                reached.table = setAsideDie(reached.table, die).after;
            }
        }
        out.push_back(reached);
        int face = 1;
        while (face <= 6 && ++keep[face] > diceOfFace[face].size()) keep[face++] = 0;
        if (face > 6) break;
    }
    return out;
}

namespace {

constexpr std::int32_t kStep = 50;  // every score is a multiple of 50
constexpr int kSpots = kSpotCount;
constexpr double kNever = -1.0;     // below any chance: a move that is not there
constexpr double kSettled = 1e-13;  // the fresh-table values have settled when no equation is off by more
// A pair's values are kept as 32-bit floats (7 digits): settled enough then.
constexpr double kPairSettled = 1e-9;
constexpr int kMostNewtonRounds = 60;
constexpr double kCapSettled = 1e-10;  // the row of the largest running total is settled more loosely
constexpr int kMostCapSweeps = 400;
// The spots in the order a running total's values are worked out: a choice
// that adds no points (two of a triple's face) leaves fewer dice, so fewer
// dice come first and five last.
constexpr std::array<int, kSpots> kSpotOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0};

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

int stepsOf(std::int32_t points) { return points / kStep; }

}  // namespace

namespace {

using D = ExactPlay::Derived;
using Reached = ReachedTable;

std::vector<ReachedTable> reachable(const DiceTable& table) { return reachableTables(table); }

const D& larger(const D& x, const D& y) { return y.v > x.v ? y : x; }
D constant(double v) { return {v, 0, 0}; }

// The fixed point x = c + f * sum of chance * max(option, x) over the groups
// of throws, where keeping nothing and rolling again is x itself: Newton's
// steps from the left on a convex, increasing right-hand side whose slope is
// below 1; then the derivatives of the linear piece it lies on.
D settleRollAgain(const D& c, double f, const std::vector<double>& chances, const std::vector<D>& options) {
    double v = c.v;
    for (std::size_t g = 0; g < options.size(); ++g) v += f * chances[g] * options[g].v;
    for (int step = 0; step < 40; ++step) {
        double constant = c.v, slope = 0;
        for (std::size_t g = 0; g < options.size(); ++g) {
            if (options[g].v <= v) {
                slope += f * chances[g];
            } else {
                constant += f * chances[g] * options[g].v;
            }
        }
        const double h = constant + slope * v;
        if (h <= v + 1e-15) break;
        v = constant / (1.0 - slope);
    }
    D result = c;
    double slope = 0;
    for (std::size_t g = 0; g < options.size(); ++g) {
        if (options[g].v <= v) {
            slope += f * chances[g];
        } else {
            result.v += f * chances[g] * options[g].v;
            result.a += f * chances[g] * options[g].a;
            result.b += f * chances[g] * options[g].b;
        }
    }
    const double scale = 1.0 / (1.0 - slope);
    return {result.v * scale, result.a * scale, result.b * scale};
}

}  // namespace

ExactPlay::ExactPlay(const ExactPlaySettings& settings, bool computeNow) : settings_(settings) {
    if (settings.target < kStep || settings.target % kStep != 0 || settings.marginPoints < 0) {
        throw std::invalid_argument("the exact values need a target in steps of 50");
    }
    target_ = settings.target / kStep;
    margin_ = settings.marginPoints / kStep;
    runs_ = target_ + margin_ + 1;
    needs_ = target_ + runs_ + 50;

    // Every throw of every spot, grouped by the dice it leaves to choose from.
    int flat = 0;
    for (int spot = 0; spot < kSpots; ++spot) {
        Chart& chart = charts_[static_cast<std::size_t>(spot)];
        chart.firstGroup = flat;
        const int dice = diceOfSpot(spot);
        const DiceTable before = tableAtSpot(spot);
        std::vector<std::array<int, 7>> all;
        std::array<int, 7> counts{};
        everyFaceCount(dice, 1, counts, all);
        const double outcomes = std::pow(6.0, dice);
        std::map<std::array<int, 7>, std::size_t> groupOf;
        for (const auto& faceCount : all) {
            double ways = factorial(dice);
            for (int face = 1; face <= 6; ++face) ways /= factorial(faceCount[face]);
            const double chance = ways / outcomes;
            const RolledTable rolled = rollTable(before, facesOf(faceCount));
            if (rolled.kind == RollKind::kazoot) {
                chart.kazoot += chance;
                continue;
            }
            if (rolled.kind == RollKind::straight) {
                if (rolled.table.runningTotal != 1500 || spotOfTable(rolled.table) != kFreshSpot) {
                    throw std::logic_error("a straight should pay 1500 and leave five dice");
                }
                chart.straight += chance;
                continue;
            }
            // The dice that can be set aside; the others play no part.
            std::array<int, 7> scoring{};
            for (int face = 1; face <= 6; ++face) {
                const bool single = face == 1 || face == 5;
                if (single || faceCount[face] >= 3) scoring[face] = faceCount[face];
            }
            const auto found = groupOf.find(scoring);
            if (found != groupOf.end()) {
                chart.groups[found->second].chance += chance;
                continue;
            }
            groupOf[scoring] = chart.groups.size();
            Group group;
            group.chance = chance;
            for (const Reached& reached : reachable(rolled.table)) {
                Node node;
                node.gain = stepsOf(reached.table.runningTotal);
                node.spot = spotOfTable(reached.table);
                for (int die = 1; die <= kDice; ++die) {
                    const int face = rolled.table.diceValues[die];
                    if (face != 0 && reached.table.diceValues[die] == 0) ++node.kept[static_cast<std::size_t>(face)];
                }
                group.nodes.push_back(node);
            }
            for (std::size_t i = 0; i < group.nodes.size(); ++i) {
                for (std::size_t j = 0; j < group.nodes.size(); ++j) {
                    bool includes = true;
                    for (int face = 1; face <= 6; ++face) {
                        includes = includes && group.nodes[j].kept[static_cast<std::size_t>(face)] >=
                                                   group.nodes[i].kept[static_cast<std::size_t>(face)];
                    }
                    if (includes) group.nodes[i].supersets.push_back(static_cast<int>(j));
                }
                if (i > 0) {
                    const std::array<int, 2> onward{group.nodes[i].gain, group.nodes[i].spot};
                    if (std::find(group.onward.begin(), group.onward.end(), onward) == group.onward.end()) {
                        group.onward.push_back(onward);
                    }
                }
            }
            chart.groups.push_back(std::move(group));
        }
        flat += static_cast<int>(chart.groups.size());
    }
    groupsPerState_ = flat;

    // Where each state's values lie: fewer running totals where less is banked.
    stateBase_.assign(static_cast<std::size_t>(target_) * target_ * 2 + 1, 0);
    std::size_t size = 0;
    for (int m = 0; m < target_; ++m) {
        for (int o = 0; o < target_; ++o) {
            for (int s = 0; s < 2; ++s) {
                stateBase_[(static_cast<std::size_t>(m) * target_ + o) * 2 + s] = size;
                size += static_cast<std::size_t>(runsOf(m)) * kSpots;
            }
        }
    }
    stateBase_.back() = size;
    rollValues_.assign(size, 0.5f);
    passValues_.assign(size, static_cast<float>(kNever));
    prepareLastTurns();
    // The work in the order it is done: each last-turn need, then the pairs
    // of banked totals by their sum, highest first (a pass only ever raises
    // the sum; a KAZOOT hands the same pair to the other).
    for (int need = 1; need < needs_; ++need) work_.push_back({-1, need, 0});
    for (int sum = 2 * (target_ - 1); sum >= 0; --sum) {
        for (int m = std::max(0, sum - target_ + 1); m <= std::min(sum, target_ - 1); ++m) {
            const int o = sum - m;
            if (m > o) continue;
            work_.push_back({m, o, 0});
            if (m < o) work_.push_back({m, o, 1});
        }
    }
    if (computeNow) computeSome(static_cast<int>(work_.size()));
}

// The next `units` pieces of work: a last-turn need or a pair and its mirror.
bool ExactPlay::computeSome(int units) {
    for (; units > 0 && next_ < work_.size(); ++next_) {
        if (!adopted_.empty() && adopted_[next_]) continue;
        const auto [m, o, s] = work_[next_];
        if (m < 0) {
            solveLastTurn(o);
        } else {
            solveGroup(m, o, s);
        }
        --units;
    }
    while (next_ < work_.size() && !adopted_.empty() && adopted_[next_]) ++next_;
    return ready();
}

// A game to the smaller target is the end of a game to this one: its pairs
// are this one's with both totals higher by the difference, and the last
// turns are the same, so their values are taken over instead of worked out.
bool ExactPlay::adopt(const ExactPlay& smaller) {
    const int shift = target_ - smaller.target_;
    if (next_ != 0 || !smaller.ready() || shift < 0 || smaller.margin_ != margin_ ||
        smaller.settings_.houseRules != settings_.houseRules || smaller.settings_.discount != settings_.discount) {
        return false;
    }
    adopted_.assign(work_.size(), false);
    for (std::size_t k = 0; k < work_.size(); ++k) {
        const auto [m, o, s] = work_[k];
        if (m < 0) {
            const int need = o;
            if (need >= smaller.needs_) continue;
            const std::size_t size = static_cast<std::size_t>(need) * kSpots;
            std::copy_n(&smaller.lastRoll_[smaller.needAt_[static_cast<std::size_t>(need)]], size,
                        &lastRoll_[needAt_[static_cast<std::size_t>(need)]]);
            adopted_[k] = true;
            continue;
        }
        if (m < shift || o < shift) continue;
        for (const auto& [sm, so, ss] : {std::array<int, 3>{m, o, s}, std::array<int, 3>{o, m, 1 - s}}) {
            const std::size_t from = smaller.stateIndex(sm - shift, so - shift, ss);
            const std::size_t size = static_cast<std::size_t>(runsOf(sm)) * kSpots;
            std::copy_n(&smaller.rollValues_[from], size, &rollValues_[stateIndex(sm, so, ss)]);
            std::copy_n(&smaller.passValues_[from], size, &passValues_[stateIndex(sm, so, ss)]);
        }
        adopted_[k] = true;
    }
    return true;
}

// ---- The last turn: one player, needing a number of points ----

// Rolling now in a last turn that needs `need` points with `r` running on
// `spot` (r at or past need: any roll that is no KAZOOT, then a pass).
double ExactPlay::lastRoll(int need, int r, int spot) const {
    if (need <= 0 || r >= need) return 1.0 - charts_[static_cast<std::size_t>(spot)].kazoot;
    if (need >= needs_) {  // beyond the table: the same distance from its edge
        r = std::max(0, r - (need - (needs_ - 1)));
        need = needs_ - 1;
    }
    return lastRoll_[needAt_[static_cast<std::size_t>(need)] + static_cast<std::size_t>(r) * kSpots +
                     static_cast<std::size_t>(spot)];
}

double ExactPlay::lastTurnChance(std::int32_t need) const { return lastRoll(need / kStep, 0, kFreshSpot); }

// A last turn on a table handed over after a roll whose choices are `group`,
// `node` of them set aside, `r` running before that roll: set aside more of
// the roll row, then pass if it is enough (and allowed) or roll; or pick up.
double ExactPlay::lastTakeOver(int need, int r, const Group& group, const Node& node, bool canPass) const {
    double best = lastRoll(need, 0, kFreshSpot);
    for (const int index : node.supersets) {
        const Node& more = group.nodes[static_cast<std::size_t>(index)];
        const int running = r + more.gain;
        best = std::max(best, running >= need && canPass ? 1.0 : lastRoll(need, running, more.spot));
    }
    return best;
}

// Where each need's values lie.
void ExactPlay::prepareLastTurns() {
    needAt_.assign(static_cast<std::size_t>(needs_), 0);
    std::size_t size = 0;
    for (int need = 1; need < needs_; ++need) {
        needAt_[static_cast<std::size_t>(need)] = size;
        size += static_cast<std::size_t>(need) * kSpots;
    }
    lastRoll_.assign(size, 0.0);
}

// One need: running totals from the highest down, with Newton's steps on
// the pick-up's value (rolling afresh from 0). Smaller needs come first.
void ExactPlay::solveLastTurn(int need) {
    std::vector<D> cur(static_cast<std::size_t>(need) * kSpots);
    std::vector<double> chances;
    std::vector<D> options;
    double pickUp = need > 1 ? lastRoll(need - 1, 0, kFreshSpot) : 1.0;
    auto at = [&](int r, int spot) -> D& {
        return cur[static_cast<std::size_t>(r) * kSpots + static_cast<std::size_t>(spot)];
    };
    for (int round = 0; round < kMostNewtonRounds; ++round) {
        const D h{pickUp, 1, 0};
        for (int r = need - 1; r >= 0; --r) {
            for (const int spot : kSpotOrder) {
                const Chart& chart = charts_[static_cast<std::size_t>(spot)];
                D base{};
                if (chart.straight > 0) {
                    const D after = r + 30 >= need ? constant(1.0) : larger(at(r + 30, kFreshSpot), h);
                    base = {chart.straight * after.v, chart.straight * after.a, 0};
                }
                chances.clear();
                options.clear();
                for (const Group& group : chart.groups) {
                    // From a fresh table at 0, picking all five up is rolling again.
                    D option = r == 0 && spot == kFreshSpot ? constant(0.0) : h;
                    for (const auto& [gain, next] : group.onward) {
                        option = larger(option, r + gain >= need ? constant(1.0) : at(r + gain, next));
                    }
                    chances.push_back(group.chance);
                    options.push_back(option);
                }
                at(r, spot) = settleRollAgain(base, 1.0, chances, options);
            }
        }
        const D fresh = at(0, kFreshSpot);
        const double off = fresh.v - pickUp;
        if (std::abs(off) < kSettled) break;
        pickUp = std::clamp(pickUp - off / (fresh.a - 1.0), 0.0, 1.0);
    }
    for (std::size_t k = 0; k < cur.size(); ++k) lastRoll_[needAt_[static_cast<std::size_t>(need)] + k] = cur[k].v;
}

// ---- The game of two ----

std::size_t ExactPlay::stateIndex(int m, int o, int s) const {
    return stateBase_[(static_cast<std::size_t>(m) * static_cast<std::size_t>(target_) + static_cast<std::size_t>(o)) *
                          2 +
                      static_cast<std::size_t>(s)];
}

// Running totals are told apart up to the margin past the target; a larger
// one counts as the largest.
double ExactPlay::rollAt(int m, int o, int s, int r, int spot) const {
    r = std::min(r, runsOf(m) - 1);
    return rollValues_[stateIndex(m, o, s) + static_cast<std::size_t>(r) * kSpots + static_cast<std::size_t>(spot)];
}

double ExactPlay::passAt(int m, int o, int s, int r, int spot) const {
    r = std::min(r, runsOf(m) - 1);
    return passValues_[stateIndex(m, o, s) + static_cast<std::size_t>(r) * kSpots + static_cast<std::size_t>(spot)];
}

// The player who takes over a table with nothing on its roll row, before
// rolling: roll on, pick up all five, or (as the rules stand) pass again.
double ExactPlay::entryAt(int m, int o, int s, int r, int spot) const {
    double best = std::max(rollAt(m, o, s, r, spot), freshAt(m, o, s));
    if (!settings_.houseRules && r > 0) best = std::max(best, passAt(m, o, s, r, spot));
    return best;
}

// Passing `r` with nothing left on the roll row.
double ExactPlay::passNoLeftover(int m, int o, int s, int r, int spot) const {
    if (r <= 0) return kNever;
    const int banked = m + r;
    if (banked >= target_) {
        const int need = banked - o + tieStep(s);
        const bool canPass = !settings_.houseRules;
        return 1.0 - std::max(lastRoll(need, 0, kFreshSpot), r >= need && canPass ? 1.0 : lastRoll(need, r, spot));
    }
    return 1.0 - entryAt(o, banked, 1 - s, r, spot);
}

// Passing after a roll from `r` with `node` of its choices set aside: the
// other may set aside more of what lies on the roll row before moving.
double ExactPlay::passAtNode(int m, int o, int s, int r, const Group& group, const Node& node) const {
    const int running = r + node.gain;
    if (running <= 0) return kNever;
    const int banked = m + running;
    if (banked >= target_) {
        return 1.0 - lastTakeOver(banked - o + tieStep(s), r, group, node, !settings_.houseRules);
    }
    // The other's values, looked up once for all the choices.
    const std::size_t base = stateIndex(o, banked, 1 - s);
    const int top = runsOf(o) - 1;
    const float* roll = &rollValues_[base];
    const float* pass = &passValues_[base];
    double best = roll[kFreshSpot];
    for (const int index : node.supersets) {
        const Node& more = group.nodes[static_cast<std::size_t>(index)];
        const std::size_t at =
            static_cast<std::size_t>(std::min(r + more.gain, top)) * kSpots + static_cast<std::size_t>(more.spot);
        best = std::max(best, static_cast<double>(roll[at]));
        if (!settings_.houseRules) best = std::max(best, static_cast<double>(pass[at]));
    }
    return 1.0 - best;
}

// One state and its mirror: (m, o, s) and (o, m, 1 - s), the other to move
// after a KAZOOT. Their fresh-table values are settled by Newton's steps.
void ExactPlay::solveGroup(int m, int o, int s) {
    ++pairGroups_;
    const std::array<std::array<int, 3>, 2> sides{{{m, o, s}, {o, m, 1 - s}}};
    const std::array<int, 2> runs{runsOf(m), runsOf(o)};
    // What a pass is worth: only pairs with higher sums come into it.
    std::array<std::vector<double>, 2> passBest;
    for (std::size_t x = 0; x < 2; ++x) {
        const auto [sm, so, ss] = sides[x];
        const std::size_t base = stateIndex(sm, so, ss);
        for (int r = 0; r < runs[x]; ++r) {
            for (int spot = 0; spot < kSpots; ++spot) {
                passValues_[base + static_cast<std::size_t>(r) * kSpots + static_cast<std::size_t>(spot)] =
                    static_cast<float>(passNoLeftover(sm, so, ss, r, spot));
            }
        }
        passBest[x].assign(static_cast<std::size_t>(runs[x]) * groupsPerState_, kNever);
        for (int r = 0; r < runs[x]; ++r) {
            for (int spot = 0; spot < kSpots; ++spot) {
                const Chart& chart = charts_[static_cast<std::size_t>(spot)];
                for (std::size_t g = 0; g < chart.groups.size(); ++g) {
                    double best = kNever;
                    for (const Node& node : chart.groups[g].nodes) {
                        best = std::max(best, passAtNode(sm, so, ss, r, chart.groups[g], node));
                    }
                    passBest[x][static_cast<std::size_t>(r) * groupsPerState_ +
                                static_cast<std::size_t>(chart.firstGroup) + g] = best;
                }
            }
        }
    }

    const double f = 1.0 - settings_.discount;
    std::array<std::vector<D>, 2> cur;
    for (std::size_t x = 0; x < 2; ++x) cur[x].assign(static_cast<std::size_t>(runs[x]) * kSpots, D{0.5, 0, 0});
    std::vector<double> chances;
    std::vector<D> options;
    // A start for Newton's steps: the pairs one point above, worked out already.
    std::array<double, 2> fresh = lastFresh_;
    if (o + 1 < target_) fresh = {freshAt(m, o + 1, s), freshAt(o + 1, m, 1 - s)};
    for (int round = 0; round < kMostNewtonRounds; ++round) {
        ++newtonRounds_;
        std::array<D, 2> phi;
        for (std::size_t x = 0; x < 2; ++x) {
            const D pickUp = x == 0 ? D{fresh[0], 1, 0} : D{fresh[1], 0, 1};
            const D afterKazoot = x == 0 ? D{1.0 - fresh[1], 0, -1} : D{1.0 - fresh[0], -1, 0};
            const std::size_t base = stateIndex(sides[x][0], sides[x][1], sides[x][2]);
            const int top = runs[x] - 1;
            // A running total past the largest told apart counts as that one.
            auto at = [&](int r, int spot) -> D& {
                return cur[x][static_cast<std::size_t>(std::min(r, top)) * kSpots + static_cast<std::size_t>(spot)];
            };
            // One state: a roll's chance from r on spot, by the values above it.
            auto settle = [&](int r, int spot) {
                const Chart& chart = charts_[static_cast<std::size_t>(spot)];
                D c{chart.kazoot * afterKazoot.v, chart.kazoot * afterKazoot.a, chart.kazoot * afterKazoot.b};
                if (chart.straight > 0) {
                    const int r2 = std::min(r + 30, top);
                    const D after =
                        larger(larger(at(r + 30, kFreshSpot),
                                      constant(passValues_[base + static_cast<std::size_t>(r2) * kSpots + kFreshSpot])),
                               pickUp);
                    c.v += chart.straight * after.v;
                    c.a += chart.straight * after.a;
                    c.b += chart.straight * after.b;
                }
                c = {settings_.discount * 0.5 + f * c.v, f * c.a, f * c.b};
                chances.clear();
                options.clear();
                const double* pass = &passBest[x][static_cast<std::size_t>(r) * groupsPerState_ +
                                                  static_cast<std::size_t>(chart.firstGroup)];
                // From a fresh table at 0, picking all five up is rolling again.
                const bool pickUpIsRoll = r == 0 && spot == kFreshSpot;
                for (std::size_t g = 0; g < chart.groups.size(); ++g) {
                    D option = pickUpIsRoll ? constant(pass[g]) : larger(pickUp, constant(pass[g]));
                    for (const auto& [gain, next] : chart.groups[g].onward) option = larger(option, at(r + gain, next));
                    chances.push_back(chart.groups[g].chance);
                    options.push_back(option);
                }
                const D value = settleRollAgain(c, f, chances, options);
                const double change = std::abs(value.v - at(r, spot).v);
                at(r, spot) = value;
                return change;
            };
            // The largest running total stands for all larger ones, so its row
            // leads back into itself (five dice, fewer, all five again): sweep
            // it until it settles. Its values differ little from the row below.
            for (int sweep = 0; sweep < kMostCapSweeps; ++sweep) {
                double change = 0;
                for (const int spot : kSpotOrder) change = std::max(change, settle(top, spot));
                if (change < kCapSettled) break;
            }
            for (int r = top - 1; r >= 0; --r) {
                for (const int spot : kSpotOrder) settle(r, spot);
            }
            phi[x] = at(0, kFreshSpot);
        }
        const double off0 = phi[0].v - fresh[0], off1 = phi[1].v - fresh[1];
        if (std::max(std::abs(off0), std::abs(off1)) < kPairSettled) break;
        // Newton's step on phi(F) - F = 0.
        const double j00 = phi[0].a - 1, j01 = phi[0].b, j10 = phi[1].a, j11 = phi[1].b - 1;
        const double det = j00 * j11 - j01 * j10;
        if (std::abs(det) < 1e-300) {
            fresh = {phi[0].v, phi[1].v};
            continue;
        }
        fresh[0] = std::clamp(fresh[0] - (j11 * off0 - j01 * off1) / det, 0.0, 1.0);
        fresh[1] = std::clamp(fresh[1] - (-j10 * off0 + j00 * off1) / det, 0.0, 1.0);
    }
    lastFresh_ = fresh;
    for (std::size_t x = 0; x < 2; ++x) {
        const std::size_t base = stateIndex(sides[x][0], sides[x][1], sides[x][2]);
        for (std::size_t k = 0; k < cur[x].size(); ++k) rollValues_[base + k] = static_cast<float>(cur[x][k].v);
    }
}

double ExactPlay::freshChance(std::int32_t mine, std::int32_t theirs, int seat) const {
    return freshAt(std::clamp(mine / kStep, 0, target_ - 1), std::clamp(theirs / kStep, 0, target_ - 1), seat);
}

// One more update of every roll value from the stored ones, against them.
double ExactPlay::bellmanResidual() const {
    double largest = 0;
    const double f = 1.0 - settings_.discount;
    std::vector<double> chances;
    std::vector<D> options;
    for (int m = 0; m < target_; ++m) {
        for (int o = 0; o < target_; ++o) {
            for (int s = 0; s < 2; ++s) {
                const double pickUp = freshAt(m, o, s);
                const double afterKazoot = 1.0 - freshAt(o, m, 1 - s);
                for (int r = 0; r < runsOf(m); ++r) {
                    for (int spot = 0; spot < kSpots; ++spot) {
                        const Chart& chart = charts_[static_cast<std::size_t>(spot)];
                        double c = chart.kazoot * afterKazoot;
                        if (chart.straight > 0) {
                            c += chart.straight * std::max({rollAt(m, o, s, r + 30, kFreshSpot),
                                                            passAt(m, o, s, r + 30, kFreshSpot), pickUp});
                        }
                        chances.clear();
                        options.clear();
                        for (const Group& group : chart.groups) {
                            double option = r == 0 && spot == kFreshSpot ? kNever : pickUp;
                            for (const Node& node : group.nodes) {
                                option = std::max(option, passAtNode(m, o, s, r, group, node));
                            }
                            for (const auto& [gain, next] : group.onward) {
                                option = std::max(option, rollAt(m, o, s, r + gain, next));
                            }
                            chances.push_back(group.chance);
                            options.push_back(constant(option));
                        }
                        const D value =
                            settleRollAgain(constant(settings_.discount * 0.5 + f * c), f, chances, options);
                        largest = std::max(largest, std::abs(value.v - rollAt(m, o, s, r, spot)));
                    }
                }
            }
        }
    }
    return largest;
}

std::size_t ExactPlay::valueBytes() const {
    return (rollValues_.size() + passValues_.size()) * sizeof(float) + lastRoll_.size() * sizeof(double);
}

// The player taking over `table` after a pass that left the passer `banked`
// (in 50s) and the taker at `o` in seat `s`.
double ExactPlay::takerValue(int banked, int o, int s, const DiceTable& table) const {
    const std::vector<Reached> options = reachable(table);
    if (banked >= target_) {
        const int need = banked - o + tieStep(1 - s);
        double best = lastRoll(need, 0, kFreshSpot);
        for (const Reached& reached : options) {
            const int running = stepsOf(reached.table.runningTotal);
            best = std::max(best, running >= need && !settings_.houseRules
                                      ? 1.0
                                      : lastRoll(need, running, spotOfTable(reached.table)));
        }
        return best;
    }
    double best = freshAt(o, banked, s);
    for (const Reached& reached : options) {
        const int running = stepsOf(reached.table.runningTotal);
        const int spot = spotOfTable(reached.table);
        best = std::max(best, rollAt(o, banked, s, running, spot));
        if (!settings_.houseRules && running > 0) best = std::max(best, passAt(o, banked, s, running, spot));
    }
    return best;
}

// Every move the table allows with its chance: a die's is the best of the
// ways that start by setting it aside.
std::vector<ExactPlay::MoveValue> ExactPlay::moveValues(const GameView& view) const {
    // Only the distances to the target count: a smaller target is the end
    // of a game to this one.
    const int shift = std::max(0, target_ - view.target / kStep);
    const int mover = view.seat;
    int other = -1;
    for (int seat = 0; seat < static_cast<int>(view.totals.size()); ++seat) {
        if (seat == mover) continue;
        if (other < 0 || view.totals[static_cast<std::size_t>(seat)] > view.totals[static_cast<std::size_t>(other)]) {
            other = seat;
        }
    }
    const int mine = view.totals[static_cast<std::size_t>(mover)] / kStep;
    const int theirs = other < 0 ? 0 : view.totals[static_cast<std::size_t>(other)] / kStep;
    const int s = other < 0 || mover < other ? 0 : 1;
    const bool lastTurn = other >= 0 && theirs >= view.target / kStep;
    const int m = std::min(mine + shift, target_ - 1);
    const int o = std::min(theirs + shift, target_ - 1);
    // Equal totals rank the lower seat first.
    const int need = theirs - mine + (s == 1 ? 1 : 0);

    std::vector<MoveValue> values;
    auto consider = [&](Move move, double value) {
        for (MoveValue& known : values) {
            if (known.move == move) {
                known.chance = std::max(known.chance, value);
                return;
            }
        }
        values.push_back({move, value});
    };
    for (const Reached& reached : reachable(view.table)) {
        const DiceTable& after = reached.table;
        const int running = stepsOf(after.runningTotal);
        const int spot = spotOfTable(after);
        const Move rollMove = reached.firstDie ? Move{MoveKind::setAside, reached.firstDie} : Move{MoveKind::roll, 0};
        const Move passMove = reached.firstDie ? Move{MoveKind::setAside, reached.firstDie} : Move{MoveKind::pass, 0};
        const bool canPass = running > 0 && passAllowed(view.houseRules, view.rolledThisTurn, after.runningTotal);
        if (lastTurn) {
            consider(rollMove, lastRoll(need, running, spot));
            if (canPass) consider(passMove, running >= need ? 1.0 : 0.0);
        } else {
            consider(rollMove, rollAt(m, o, s, running, spot));
            if (canPass) consider(passMove, 1.0 - takerValue(m + running, o, 1 - s, after));
        }
    }
    consider({MoveKind::pickUpAndRoll, 0}, lastTurn ? lastRoll(need, 0, kFreshSpot) : freshAt(m, o, s));
    return values;
}

Move ExactPlay::chooseMove(const GameView& view) const {
    const std::vector<MoveValue> values = moveValues(view);
    // The first of equal chances: the table as it lies before a die set aside,
    // a roll before picking all five up.
    const MoveValue* best = &values.front();
    for (const MoveValue& value : values) {
        if (value.chance > best->chance + 1e-12) best = &value;
    }
    return best->move;
}

}  // namespace kazoot
