#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "players/exact_play.h"
#include "players/strategy.h"
#include "players/turn_spots.h"

namespace kazoot {

// What the hard player's values are worked out for.
struct HardPolicySettings {
    // The largest target the values serve: a game to a smaller one is the
    // end of a game to this one, as only the distances to the target count.
    std::int32_t target = 10000;
    bool houseRules = false;
    // Banked totals are told apart on a grid of at most this many points per
    // player (every 50 points for small targets); in between, the values of
    // the grid's neighbours are blended.
    int gridPoints = 20;
    // How much closer the grid's points lie towards the target (1: evenly).
    double gridBend = 2.0;
    // Running totals are told apart up to this far beyond what the mover
    // still needs to reach the target; a larger total counts as this one.
    std::int32_t marginPoints = 1000;
    // Games to this target or less are played by exact values (ExactPlay,
    // worked out for this target after the grid's); 0: never.
    std::int32_t exactTarget = 2000;
    // How far past the target the exact values tell running totals apart.
    std::int32_t exactMarginPoints = 1000;
    // A smaller exact table worked out first (a fifth of the work), for games
    // to it while the larger one is not ready; 0: none.
    std::int32_t exactFirstTarget = 1000;
};

// The chance of winning a two-player game from every state of a turn, by
// dynamic programming: for each pair of banked totals (the mover's and the
// other's), each running total and each spot (dice to roll and an open walk),
// the chance that the mover wins if both play on by these values. Pairs are
// worked out from the highest totals down; a pair and its mirror (the other
// to move after a KAZOOT) are iterated together until their values settle,
// and within a spot the roll that keeps nothing and rolls again is solved as
// a fixed point. A pass hands the table on: it is valued as the next player's
// chance from the table it leaves (roll on, pass again, or pick up all five),
// and a pass that reaches the target as the other's one last turn. When a
// move is chosen, a pass is valued with what it leaves on the roll row and
// with the tie rule. Games to small targets are played by exact values
// (ExactPlay) once those are worked out, after the grid's.
class HardPolicy {
public:
    // The values worked out at once, or (computeNow false) only set up, to be
    // worked out a few pairs at a time by computeSome.
    explicit HardPolicy(const HardPolicySettings& settings, bool computeNow = true);

    // Work out the next `pairs` pairs of grid totals (with their mirrors), or
    // as many pieces of the exact values once the grid is done; true when
    // everything is done. A few take some milliseconds.
    bool computeSome(int pairs);
    // Work out what is left of the grid (not of the exact values).
    void finishGrid();
    // Whether the grid's values are worked out: chooseMove needs them, and
    // plays by the exact values for small targets once they are ready too.
    bool gridReady() const { return next_ >= order_.size(); }
    // Whether every value is worked out.
    bool ready() const { return gridReady() && (!exact_ || exact_->ready()); }
    // The exact values that serve a game to `target` now, if any.
    const ExactPlay* exactFor(std::int32_t target) const;

    // The move with the best chance of winning; more than two players are
    // played as two, against the leader among the others. Games to the
    // exact values' target or less are played by them.
    Move chooseMove(const GameView& view) const;

    // The mover's chance of winning from a fresh table before its first roll,
    // both players banked as given and playing by these values, in a game to
    // `target` (at most the policy's own).
    double freshTableChance(std::int32_t mine, std::int32_t theirs, std::int32_t target) const;

    const HardPolicySettings& settings() const { return settings_; }
    // The exact values for small targets (null without them), ready or not.
    const ExactPlay* exactPlay() const { return exact_.get(); }
    // The memory the values take.
    std::size_t valueBytes() const;

    // The grid's values as they are kept (each pair's chances of rolling and
    // of the best move), and the exact values (null without them), for a
    // file of them; takeValues, before any work, says they have all been
    // filled in from one, so nothing is left to work out.
    std::vector<std::span<float>> gridValues();
    ExactPlay* exactValues() { return exact_.get(); }
    void takeValues();

private:
    // The values for one pair of grid totals: [r * kSpotCount + spot], r the
    // running total in steps of 50.
    struct PairValues {
        int runningCount = 0;
        std::vector<float> roll;  // the chance if the mover rolls the dice in play now
        std::vector<float> best;  // the chance if the mover makes the best move now (may pass)
    };

    void computeAll();
    void settlePairs(int mine, int theirs);
    void computePair(int mine, int theirs, double kazootValue, double pickUpValue);
    double gridTotal(int index) const;
    double gridPosition(double total) const;
    const PairValues& pair(int mine, int theirs) const { return pairs_[mine * grid_ + theirs]; }
    double receiverValue(const PairValues& values, int r, int spot) const;
    double passValueOnGrid(int mine, int theirs, int r, int spot) const;
    double passValue(double mine, double theirs, int r, int spot) const;
    double passLeaving(double mine, double theirs, const DiceTable& after, bool passerFirst) const;
    double lastTurnChance(std::int32_t need, std::int32_t running, int spot, bool mustRoll) const;
    double lastRollChance(std::int32_t need, int spot) const;
    double blended(double mine, double theirs, int r, int spot, bool roll) const;

    // A RollChart for the inner loop (see the constructor).
    struct FlatChart {
        double kazootChance = 0;
        double forcedChance = 0;
        int forcedDelta = -1;        // the straight's step through the table, if the spot has one
        std::vector<double> chance;  // each group of rolls that leave a choice
        std::vector<int> end;        // where each group's choices end in delta
        std::vector<int> delta;      // each choice: steps of 50 times kSpotCount, plus its spot
    };

    HardPolicySettings settings_;
    std::unique_ptr<ExactPlay> exact_;       // for games to small targets
    std::unique_ptr<ExactPlay> exactFirst_;  // for games to smaller ones until exact_ is ready
    bool exactAdopted_ = false;              // exact_ has taken over exactFirst_'s values
    std::array<RollChart, kSpotCount> charts_;
    std::array<FlatChart, kSpotCount> flat_;
    int grid_ = 0;                    // grid points per player
    std::vector<double> gridTotals_;  // the banked total of each grid point
    std::vector<double> positions_;   // [total / 50]: gridPosition
    std::vector<PairValues> pairs_;
    std::vector<std::pair<int, int>> order_;  // the pairs in the order they are worked out
    std::size_t next_ = 0;                    // the first of order_ not yet worked out
    int needCount_ = 0;
    std::vector<float> lastRoll_;  // [need step * kSpotCount + spot]: one last turn's chance of gaining need by rolling
};

// The hard computer player: plays by a HardPolicy (shared, it is large).
class HardStrategy : public Strategy {
public:
    explicit HardStrategy(std::shared_ptr<const HardPolicy> policy) : policy_(std::move(policy)) {}
    Move chooseMove(const GameView& view) const override { return policy_->chooseMove(view); }
    std::string name() const override { return "hard"; }

private:
    std::shared_ptr<const HardPolicy> policy_;
};

// The expected points of one turn from a fresh table, banking to make the
// most points on average (nothing else in view), and the turn's first move
// values; for comparing turn policies.
double bestExpectedTurnPoints();

}  // namespace kazoot
