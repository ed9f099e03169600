#include "players/hard_policy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kazoot {

namespace {

constexpr std::int32_t kStep = 50;  // every score is a multiple of 50
constexpr double kNever = -1.0;     // below any chance: a move that is not there
constexpr double kSettled = 1e-5;   // a pair's values have settled when no chance moves more
constexpr int kMostRounds = 200;
constexpr int kPadRows = 48;  // a choice moves up to 2100 points (a walk's last 1) in steps of 50

// The points a KeepChoice adds, in steps of 50.
int stepsOf(std::int32_t points) { return points / kStep; }

// The fixed point v = max(floor, base + sum of chance * max(keep, v)): the best
// of standing (floor), or rolling where each roll either keeps its best dice
// (keep) or keeps nothing and is as good as rolling again (v itself).
// Newton's steps from the left of a convex, increasing right-hand side.
double settleRollAgain(double floor, double base, const double* chances, const double* keeps, std::size_t count,
                       double& rollValue) {
    double v = floor;
    double h = 0;
    for (int step = 0; step < 20; ++step) {
        // The right-hand side is linear where no keep crosses v: constant + slope * v.
        double constant = base;
        double slope = 0;
        for (std::size_t k = 0; k < count; ++k) {
            if (keeps[k] <= v) {
                slope += chances[k];
            } else {
                constant += chances[k] * keeps[k];
            }
        }
        h = constant + slope * v;
        if (h <= v + 1e-12) break;
        v = constant / (1.0 - slope);
    }
    rollValue = h;
    return std::max(floor, h);
}

// A roll chart's groups made ready for settleRollAgain: each group's best
// keep by `valueOf` (a KeepChoice's value); a forced group (whose dice must be
// kept) adds its chance times that keep to `base`, the others go with their
// chances into `chances` and `keeps`, which are emptied first.
template <typename ValueOf>
void gatherKeeps(const RollChart& chart, ValueOf valueOf, double& base, std::vector<double>& chances,
                 std::vector<double>& keeps) {
    base = 0;
    chances.clear();
    keeps.clear();
    for (const RollGroup& group : chart.groups) {
        double keep = kNever;
        for (const KeepChoice& choice : group.choices) keep = std::max(keep, valueOf(choice));
        if (group.forced) {
            base += group.chance * keep;
        } else {
            chances.push_back(group.chance);
            keeps.push_back(keep);
        }
    }
}

}  // namespace

HardPolicy::HardPolicy(const HardPolicySettings& settings, bool computeNow)
    : settings_(settings),
      charts_(buildRollCharts()) {
    // The charts laid out for the inner loop: each choice as the step it
    // makes through a pair's table (running total and spot at once).
    for (int spot = 0; spot < kSpotCount; ++spot) {
        FlatChart& flat = flat_[spot];
        flat.kazootChance = charts_[spot].kazootChance;
        for (const RollGroup& group : charts_[spot].groups) {
            if (group.forced) {
                flat.forcedChance = group.chance;
                flat.forcedDelta = stepsOf(group.choices.front().points) * kSpotCount + group.choices.front().spot;
                continue;
            }
            for (const KeepChoice& choice : group.choices) {
                flat.delta.push_back(stepsOf(choice.points) * kSpotCount + choice.spot);
            }
            flat.chance.push_back(group.chance);
            flat.end.push_back(static_cast<int>(flat.delta.size()));
        }
    }
    computeAll();
    if (settings.exactTarget > 0) {
        const auto exactOf = [&](std::int32_t target) {
            return std::make_unique<ExactPlay>(ExactPlaySettings{.target = std::min(target, settings.target),
                                                                 .houseRules = settings.houseRules,
                                                                 .marginPoints = settings.exactMarginPoints},
                                               false);
        };
        exact_ = exactOf(settings.exactTarget);
        if (settings.exactFirstTarget > 0 && settings.exactFirstTarget < settings.exactTarget) {
            exactFirst_ = exactOf(settings.exactFirstTarget);
        }
    }
    if (computeNow) {
        while (!computeSome(1 << 20)) {
        }
    }
}

// The banked total of grid point `index`.
double HardPolicy::gridTotal(int index) const { return gridTotals_[static_cast<std::size_t>(index)]; }

// Where a banked total falls between the grid's points, as a fractional index.
double HardPolicy::gridPosition(double total) const {
    const int at = std::clamp(static_cast<int>(total) / kStep, 0, static_cast<int>(positions_.size()) - 1);
    return positions_[static_cast<std::size_t>(at)];
}

std::size_t HardPolicy::valueBytes() const {
    std::size_t bytes = lastRoll_.size() * sizeof(float) + (exact_ ? exact_->valueBytes() : 0) +
                        (exactFirst_ ? exactFirst_->valueBytes() : 0);
    for (const PairValues& values : pairs_) bytes += (values.roll.size() + values.best.size()) * sizeof(float);
    return bytes;
}

// One last turn: the chance to gain `need` more by rolling the dice of `spot`
// now (need of 0 or less: any roll that is no KAZOOT, then a pass).
double HardPolicy::lastRollChance(std::int32_t need, int spot) const {
    const int index = std::clamp(need <= 0 ? 0 : need / kStep, 0, needCount_ - 1);
    return lastRoll_[static_cast<std::size_t>(index) * kSpotCount + spot];
}

// One last turn on a table left with `running` points on `spot`: take it over
// or pick up all five, whichever gives the better chance to gain `need`.
double HardPolicy::lastTurnChance(std::int32_t need, std::int32_t running, int spot, bool mustRoll) const {
    const double takeOver = (need - running <= 0 && !mustRoll) ? 1.0 : lastRollChance(need - running, spot);
    return std::max(takeOver, lastRollChance(need, kFreshSpot));
}

// The chance of the player who takes the table over, as it is left to them:
// the house rule makes a running total above 0 need a roll first.
double HardPolicy::receiverValue(const PairValues& values, int r, int spot) const {
    r = std::min(r, values.runningCount - 1);
    const std::size_t at = static_cast<std::size_t>(r) * kSpotCount + spot;
    if (settings_.houseRules && r > 0) return std::max<double>(values.roll[at], values.roll[kFreshSpot]);
    return values.best[at];
}

// Passing from grid totals: the other takes over the table with the mover's
// total grown by it, or has one last turn once the mover reaches the target.
double HardPolicy::passValueOnGrid(int mine, int theirs, int r, int spot) const {
    const double after = gridTotal(mine) + r * kStep;
    if (after >= settings_.target) {
        const auto need = static_cast<std::int32_t>(after - gridTotal(theirs)) + kStep;
        return 1.0 - lastTurnChance(need, r * kStep, spot, settings_.houseRules && r > 0);
    }
    const double x = gridPosition(after);
    int low = static_cast<int>(x);
    // A pass that stays in the mover's own grid step would tie this pair to
    // its mirror's whole table; the two steps above, drawn out, stand in.
    if (low == mine && low + 2 < grid_) low = mine + 1;
    const int high = std::min(low + 1, grid_ - 1);
    const double part = x - low;
    const double other =
        (1 - part) * receiverValue(pair(theirs, low), r, spot) + part * receiverValue(pair(theirs, high), r, spot);
    return 1.0 - other;
}

// Passing from any totals: as on the grid, blending the other's grid totals.
double HardPolicy::passValue(double mine, double theirs, int r, int spot) const {
    const double after = mine + r * kStep;
    if (after >= settings_.target) {
        const auto need = static_cast<std::int32_t>(after - theirs) + kStep;
        return 1.0 - lastTurnChance(need, r * kStep, spot, settings_.houseRules && r > 0);
    }
    const double xa = gridPosition(after);
    const double xb = gridPosition(theirs);
    const int a0 = static_cast<int>(xa), b0 = static_cast<int>(xb);
    const int a1 = std::min(a0 + 1, grid_ - 1), b1 = std::min(b0 + 1, grid_ - 1);
    const double pa = xa - a0, pb = xb - b0;
    // The other moves: its own total (theirs) first, the mover's grown total second.
    const double other =
        (1 - pb) * ((1 - pa) * receiverValue(pair(b0, a0), r, spot) + pa * receiverValue(pair(b0, a1), r, spot)) +
        pb * ((1 - pa) * receiverValue(pair(b1, a0), r, spot) + pa * receiverValue(pair(b1, a1), r, spot));
    return 1.0 - other;
}

// Passing `after` as it lies: the other may first set aside scoring dice
// left on its roll row, and equal totals rank the first seat first.
double HardPolicy::passLeaving(double mine, double theirs, const DiceTable& after, bool passerFirst) const {
    const double banked = mine + after.runningTotal;
    double best = 0;
    if (banked >= settings_.target) {
        const auto need = static_cast<std::int32_t>(banked - theirs) + (passerFirst ? kStep : 0);
        for (const ReachedTable& taken : reachableTables(after)) {
            const std::int32_t running = taken.table.runningTotal;
            best = std::max(
                best, lastTurnChance(need, running, spotOfTable(taken.table), settings_.houseRules && running > 0));
        }
        return 1.0 - best;
    }
    const double xa = gridPosition(banked);
    const double xb = gridPosition(theirs);
    const int a0 = static_cast<int>(xa), b0 = static_cast<int>(xb);
    const int a1 = std::min(a0 + 1, grid_ - 1), b1 = std::min(b0 + 1, grid_ - 1);
    const double pa = xa - a0, pb = xb - b0;
    for (const ReachedTable& taken : reachableTables(after)) {
        const int r = std::max(0, taken.table.runningTotal / kStep);
        const int spot = spotOfTable(taken.table);
        // The other moves: its own total (theirs) first, the mover's grown total second.
        const double other =
            (1 - pb) * ((1 - pa) * receiverValue(pair(b0, a0), r, spot) + pa * receiverValue(pair(b0, a1), r, spot)) +
            pb * ((1 - pa) * receiverValue(pair(b1, a0), r, spot) + pa * receiverValue(pair(b1, a1), r, spot));
        best = std::max(best, other);
    }
    return 1.0 - best;
}

// A value of the mover's own table, blended between the four grid pairs around the totals.
double HardPolicy::blended(double mine, double theirs, int r, int spot, bool roll) const {
    const double xa = gridPosition(mine);
    const double xb = gridPosition(theirs);
    const int a0 = static_cast<int>(xa), b0 = static_cast<int>(xb);
    const int a1 = std::min(a0 + 1, grid_ - 1), b1 = std::min(b0 + 1, grid_ - 1);
    const double pa = xa - a0, pb = xb - b0;
    auto at = [&](int a, int b) {
        const PairValues& values = pair(a, b);
        const std::size_t index = static_cast<std::size_t>(std::min(r, values.runningCount - 1)) * kSpotCount + spot;
        return static_cast<double>(roll ? values.roll[index] : values.best[index]);
    };
    return (1 - pa) * ((1 - pb) * at(a0, b0) + pb * at(a0, b1)) + pa * ((1 - pb) * at(a1, b0) + pb * at(a1, b1));
}

double HardPolicy::freshTableChance(std::int32_t mine, std::int32_t theirs, std::int32_t target) const {
    const double shift = std::max(0, settings_.target - target);
    return blended(mine + shift, theirs + shift, 0, kFreshSpot, false);
}

// All pairs from the highest totals down; a pair and its mirror together.
void HardPolicy::computeAll() {
    const std::int32_t target = std::max<std::int32_t>(settings_.target, kStep);
    grid_ = std::clamp(target / kStep, 1, std::max(1, settings_.gridPoints));
    // Grid points closer together towards the target, where a few points
    // change the chances most: total(i) = target * (1 - (1 - i / grid)^bend).
    const double bend = std::max(1.0, settings_.gridBend);
    gridTotals_.clear();
    for (int index = 0; index < grid_; ++index) {
        const double total = target * (1.0 - std::pow(1.0 - static_cast<double>(index) / grid_, bend));
        gridTotals_.push_back(total);
    }
    positions_.clear();
    for (std::int32_t total = 0; total <= target + settings_.marginPoints + kStep; total += kStep) {
        const double inverse =
            grid_ * (1.0 - std::pow(std::max(0.0, 1.0 - static_cast<double>(total) / target), 1.0 / bend));
        positions_.push_back(std::clamp(inverse, 0.0, static_cast<double>(grid_ - 1)));
    }

    // One last turn: the chance to gain d by rolling, d from 0 (any safe roll) up.
    needCount_ = (target + settings_.marginPoints) / kStep + 3;
    lastRoll_.assign(static_cast<std::size_t>(needCount_) * kSpotCount, 0.0f);
    std::vector<double> chances, keeps;
    for (int d = 0; d < needCount_; ++d) {
        for (int spot = 0; spot < kSpotCount; ++spot) {
            const RollChart& chart = charts_[spot];
            double base = 0;  // a KAZOOT ends the last turn with nothing
            auto standing = [&](int left, int to) {
                return left <= 0 ? 1.0
                                 : static_cast<double>(lastRoll_[static_cast<std::size_t>(left) * kSpotCount + to]);
            };
            gatherKeeps(
                chart, [&](const KeepChoice& choice) { return standing(d - stepsOf(choice.points), choice.spot); },
                base, chances, keeps);
            double roll = 0;
            // Rolling on without keeping anything stays at d: a fixed point.
            settleRollAgain(0.0, base, chances.data(), keeps.data(), chances.size(), roll);
            if (d == 0) roll = 1.0 - chart.kazootChance;
            lastRoll_[static_cast<std::size_t>(d) * kSpotCount + spot] = static_cast<float>(roll);
        }
    }

    pairs_.assign(static_cast<std::size_t>(grid_) * grid_, {});
    for (int mine = 0; mine < grid_; ++mine) {
        for (int theirs = 0; theirs < grid_; ++theirs) {
            PairValues& values = pairs_[mine * grid_ + theirs];
            values.runningCount = static_cast<int>((target - gridTotal(mine) + settings_.marginPoints) / kStep) + 1;
            values.roll.assign(static_cast<std::size_t>(values.runningCount) * kSpotCount, 0.5f);
            values.best.assign(static_cast<std::size_t>(values.runningCount + kPadRows) * kSpotCount, 0.5f);
        }
    }
    // The pairs in the order they are worked out: highest sum of totals first.
    order_.clear();
    for (int sum = 2 * (grid_ - 1); sum >= 0; --sum) {
        for (int mine = std::max(0, sum - (grid_ - 1)); mine <= sum / 2; ++mine) order_.emplace_back(mine, sum - mine);
    }
    next_ = 0;
}

// Work out the next `pairs` pairs with their mirrors; true once all are.
bool HardPolicy::computeSome(int pairs) {
    for (; pairs > 0 && next_ < order_.size(); --pairs, ++next_) settlePairs(order_[next_].first, order_[next_].second);
    if (pairs > 0 && exactFirst_ && !exactFirst_->ready()) {
        exactFirst_->computeSome(pairs);
        return ready();
    }
    if (pairs > 0 && exact_) {
        if (exactFirst_ && !exactAdopted_) {
            exact_->adopt(*exactFirst_);  // a game to 1000 is the end of one to 2000
            exactAdopted_ = true;
        }
        exact_->computeSome(pairs);
        if (exact_->ready()) exactFirst_.reset();  // the larger table serves its games too
    }
    return ready();
}

const ExactPlay* HardPolicy::exactFor(std::int32_t target) const {
    if (exact_ && exact_->ready() && target <= exact_->settings().target) return exact_.get();
    if (exactFirst_ && exactFirst_->ready() && target <= exactFirst_->settings().target) return exactFirst_.get();
    return nullptr;
}

std::vector<std::span<float>> HardPolicy::gridValues() {
    std::vector<std::span<float>> arrays;
    for (PairValues& values : pairs_) {
        arrays.emplace_back(values.roll);
        arrays.emplace_back(values.best);
    }
    return arrays;
}

void HardPolicy::takeValues() {
    next_ = order_.size();
    if (exact_) exact_->takeValues();
    exactFirst_.reset();
}

void HardPolicy::finishGrid() {
    for (; next_ < order_.size(); ++next_) settlePairs(order_[next_].first, order_[next_].second);
}

// A pair and its mirror: the chance of picking up all five (which is also
// the chance of a fresh table) of each, iterated to a fixed point. The
// iteration converges linearly, so every third round jumps ahead to where the
// last three rounds point (Aitken's extrapolation).
void HardPolicy::settlePairs(int mine, int theirs) {
    // Start from the pairs just worked out with one more grid step for the other.
    auto guess = [&](int a, int b) {
        return b + 1 < grid_ ? static_cast<double>(pair(a, b + 1).roll[kFreshSpot]) : 0.5;
    };
    std::array<double, 2> pick{guess(mine, theirs), guess(theirs, mine)};
    // The rounds as a map from the two chances put in to the two that come
    // out; secant steps through the last three rounds find its fixed point.
    using Pair = std::array<double, 2>;
    std::vector<Pair> inputs, residuals;
    for (int round = 0; round < kMostRounds; ++round) {
        computePair(mine, theirs, 1.0 - pick[1], pick[0]);
        const double newMine = pair(mine, theirs).roll[kFreshSpot];
        double newTheirs = newMine;
        if (theirs != mine) {
            computePair(theirs, mine, 1.0 - newMine, pick[1]);
            newTheirs = pair(theirs, mine).roll[kFreshSpot];
        }
        const Pair residual{newMine - pick[0], newTheirs - pick[1]};
        if (std::max(std::abs(residual[0]), std::abs(residual[1])) < kSettled) break;
        inputs.push_back(pick);
        residuals.push_back(residual);
        Pair next{newMine, newTheirs};
        const std::size_t n = inputs.size();
        if (theirs == mine && n >= 2) {
            const double dx = inputs[n - 1][0] - inputs[n - 2][0];
            const double dg = residuals[n - 1][0] - residuals[n - 2][0];
            if (std::abs(dg) > 1e-12) next[0] = next[1] = pick[0] - residual[0] * dx / dg;
        } else if (theirs != mine && n >= 3) {
            // dX and dG: the last two steps in what went in and in the residual.
            const double x00 = inputs[n - 1][0] - inputs[n - 2][0], x01 = inputs[n - 2][0] - inputs[n - 3][0];
            const double x10 = inputs[n - 1][1] - inputs[n - 2][1], x11 = inputs[n - 2][1] - inputs[n - 3][1];
            const double g00 = residuals[n - 1][0] - residuals[n - 2][0],
                         g01 = residuals[n - 2][0] - residuals[n - 3][0];
            const double g10 = residuals[n - 1][1] - residuals[n - 2][1],
                         g11 = residuals[n - 2][1] - residuals[n - 3][1];
            const double det = g00 * g11 - g01 * g10;
            if (std::abs(det) > 1e-14) {
                // c = dG^-1 residual; the step is -dX c.
                const double c0 = (g11 * residual[0] - g01 * residual[1]) / det;
                const double c1 = (-g10 * residual[0] + g00 * residual[1]) / det;
                next = {pick[0] - (x00 * c0 + x01 * c1), pick[1] - (x10 * c0 + x11 * c1)};
            }
        }
        pick = {std::clamp(next[0], 0.0, 1.0), std::clamp(next[1], 0.0, 1.0)};
    }
}

// One pass over a pair's table, from the largest running total down; a
// KAZOOT is worth kazootValue and picking up all five pickUpValue.
void HardPolicy::computePair(int mine, int theirs, double kazootValue, double pickUpValue) {
    PairValues& values = pairs_[mine * grid_ + theirs];
    const int top = values.runningCount - 1;
    float* best = values.best.data();
    // Beyond the top running total the mover stops: passes or picks up.
    for (int spot = 0; spot < kSpotCount; ++spot) {
        const auto stop = static_cast<float>(std::max(passValueOnGrid(mine, theirs, top, spot), pickUpValue));
        for (int r = top + 1; r < top + 1 + kPadRows; ++r) best[r * kSpotCount + spot] = stop;
    }
    std::array<double, 64> chances{}, keeps{};
    for (int r = top; r >= 0; --r) {
        const float* row = best + r * kSpotCount;
        for (int spot = 0; spot < kSpotCount; ++spot) {
            const FlatChart& chart = flat_[spot];
            const double pass = r > 0 ? passValueOnGrid(mine, theirs, r, spot) : kNever;
            const double floor = std::max(pass, pickUpValue);
            double base = chart.kazootChance * kazootValue;
            if (chart.forcedDelta >= 0) base += chart.forcedChance * row[chart.forcedDelta];
            const std::size_t groups = chart.chance.size();
            int choice = 0;
            for (std::size_t group = 0; group < groups; ++group) {
                float keep = -1.0f;
                for (const int end = chart.end[group]; choice < end; ++choice) {
                    keep = std::max(keep, row[chart.delta[static_cast<std::size_t>(choice)]]);
                }
                chances[group] = chart.chance[group];
                keeps[group] = keep;
            }
            double roll = 0;
            const double value = settleRollAgain(floor, base, chances.data(), keeps.data(), groups, roll);
            const std::size_t at = static_cast<std::size_t>(r) * kSpotCount + spot;
            values.roll[at] = static_cast<float>(roll);
            best[at] = static_cast<float>(value);
        }
    }
}

// Every way to play on from the table as it lies: keep some of the dice that
// qualify (any number of each face), then roll, pass or pick up all five.
Move HardPolicy::chooseMove(const GameView& view) const {
    if (const ExactPlay* exact = exactFor(view.target)) return exact->chooseMove(view);
    const DiceTable& table = view.table;
    // Only the distances to the target count, so a smaller target is the
    // end of the policy's own game: both totals move up by the difference.
    const double shift = std::max(0, settings_.target - view.target);
    const double mine = view.totals[static_cast<std::size_t>(view.seat)] + shift;
    double theirs = 0;
    int leader = -1;  // the seat of the others' highest total
    bool lastTurn = false;
    std::int32_t need = 0;  // in a last turn: the points to gain to win
    for (std::size_t seat = 0; seat < view.totals.size(); ++seat) {
        if (static_cast<int>(seat) == view.seat) continue;
        const std::int32_t total = view.totals[seat];
        if (leader < 0 || total + shift > theirs) leader = static_cast<int>(seat);
        theirs = std::max<double>(theirs, total + shift);
        if (total >= view.target) lastTurn = true;
        // Equal totals rank the lower seat first.
        const std::int32_t beat = total + (static_cast<int>(seat) < view.seat ? kStep : 0);
        need = std::max<std::int32_t>(need, beat - view.totals[static_cast<std::size_t>(view.seat)]);
    }

    // The dice that may be kept, grouped by face.
    std::array<std::vector<int>, 7> diceOfFace;
    for (int die = 1; die <= 5; ++die) {
        if (dieQualifies(table, die)) diceOfFace[table.diceValues[die]].push_back(die);
    }

    double bestValue = -2.0;
    Move bestMove{MoveKind::roll, 0};
    auto consider = [&](double value, Move move) {
        if (value > bestValue + 1e-12) {
            bestValue = value;
            bestMove = move;
        }
    };

    std::array<std::size_t, 7> keep{};
    for (;;) {
        DiceTable after = table;
        int firstDie = 0;
        for (int face = 1; face <= 6; ++face) {
            for (std::size_t k = 0; k < keep[face]; ++k) {
                const int die = diceOfFace[face][k];
                if (firstDie == 0 || die < firstDie) firstDie = die;
                after = setAsideDie(after, die).after;
            }
        }
        // The die to set aside first when this keep is best: the leftmost of it.
        const int r = std::max(0, after.runningTotal / kStep);
        const int spot = spotOfTable(after);
        GameView afterView = view;
        afterView.table = after;
        const bool canPass = passAllowed(afterView) && after.runningTotal > 0;
        const Move rollMove = firstDie ? Move{MoveKind::setAside, firstDie} : Move{MoveKind::roll, 0};
        const Move passMove = firstDie ? Move{MoveKind::setAside, firstDie} : Move{MoveKind::pass, 0};
        if (lastTurn) {
            consider(lastRollChance(need - after.runningTotal, spot), rollMove);
            if (canPass) consider(after.runningTotal >= need ? 1.0 : 0.0, passMove);
        } else {
            consider(blended(mine, theirs, r, spot, true), rollMove);
            if (canPass) consider(passLeaving(mine, theirs, after, leader < 0 || view.seat < leader), passMove);
        }
        int face = 1;
        while (face <= 6 && ++keep[face] > diceOfFace[face].size()) keep[face++] = 0;
        if (face > 6) break;
    }
    const double pickUp = lastTurn ? lastRollChance(need, kFreshSpot) : blended(mine, theirs, 0, kFreshSpot, true);
    consider(pickUp, {MoveKind::pickUpAndRoll, 0});
    return bestMove;
}

// Bank when the running total is worth more than rolling on, by expected points.
double bestExpectedTurnPoints() {
    const auto charts = buildRollCharts();
    constexpr int kTop = 600;  // 30000 points: beyond, every table banks
    std::vector<double> best(static_cast<std::size_t>(kTop + 1) * kSpotCount, 0.0);
    std::vector<double> chances, keeps;
    double freshRoll = 0;
    for (int r = kTop; r >= 0; --r) {
        for (int spot = 0; spot < kSpotCount; ++spot) {
            const RollChart& chart = charts[spot];
            double base = 0;
            gatherKeeps(
                chart,
                [&](const KeepChoice& choice) {
                    const int to = std::min(r + stepsOf(choice.points), kTop);
                    return best[static_cast<std::size_t>(to) * kSpotCount + choice.spot];
                },
                base, chances, keeps);
            double roll = 0;
            const double bank = r * kStep;
            best[static_cast<std::size_t>(r) * kSpotCount + spot] =
                r == kTop ? bank : settleRollAgain(bank, base, chances.data(), keeps.data(), chances.size(), roll);
            if (r == 0 && spot == kFreshSpot) freshRoll = roll;
        }
    }
    return freshRoll;
}

}  // namespace kazoot
