#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "players/strategy.h"

namespace kazoot {

// A table after setting aside some of the scoring dice of its roll row, and
// the first die of them (0: none), the move that starts the way there.
struct ReachedTable {
    DiceTable table;
    int firstDie = 0;
};

// Every table that setting aside scoring dice from the roll row can lead to,
// the table itself first.
std::vector<ReachedTable> reachableTables(const DiceTable& table);

// What the exact two-player values are worked out for.
struct ExactPlaySettings {
    std::int32_t target = 1000;  // 1000-2000 keeps the tables to tens of megabytes
    bool houseRules = false;
    // Running totals are told apart up to the target plus this many points;
    // a larger one counts as the largest (the only use of more points is a
    // pick-up by the other, whose chance of making them in one turn is tiny).
    std::int32_t marginPoints = 3000;
    // Each roll's chance is drawn this far towards one half, so that "both
    // roll until a KAZOOT for ever" is not a second solution of the equations.
    double discount = 1e-6;
};

// The chance of winning a game of two from every state of a turn, worked
// out exactly on the game's own scoring (every throw of the dice, every
// choice of dice to set aside, equal totals ranked to the first seat, the
// last turn after a player reaches the target, the dice a pass leaves on the
// roll row). A state is the mover's and the other's banked totals, the
// mover's seat, the running total and the spot (dice to roll and an open
// walk). Pairs of totals are worked out from the highest sums down; a pair
// and its mirror (the other to move after a KAZOOT) hang together through
// their fresh-table values, which Newton's method with exact derivatives
// settles in a few rounds. One simplification: when the player who takes a
// table over passes it on again, the dice left on the roll row are not
// offered a second time.
class ExactPlay {
public:
    // The values worked out at once, or (computeNow false) only set up, to
    // be worked out a piece at a time by computeSome.
    explicit ExactPlay(const ExactPlaySettings& settings, bool computeNow = true);

    // Work out the next `units` pieces (a few milliseconds each at 2000);
    // true when every value is worked out.
    bool computeSome(int units);
    bool ready() const { return next_ >= work_.size(); }
    // Before any work: take over the values of a ready table for a smaller
    // target (the same rules, margin and discount); false if it does not fit.
    bool adopt(const ExactPlay& smaller);

    // The first seat's chance to win from the start of a game.
    double firstSeatChance() const { return freshChance(0, 0, 0); }
    // The mover's chance from a fresh table with banked totals `mine` and
    // `theirs` (points, both below the target), the mover in seat 0 or 1.
    double freshChance(std::int32_t mine, std::int32_t theirs, int seat) const;
    // The chance of gaining at least `need` points in one last turn from a
    // fresh table.
    double lastTurnChance(std::int32_t need) const;

    // The largest change one more Bellman update makes to any roll value.
    double bellmanResidual() const;
    // The move with the best chance; more than two players are played as
    // two, against the leader among the others.
    Move chooseMove(const GameView& view) const;
    // Each move the table allows and the mover's chance of winning after it
    // (played on by these values).
    struct MoveValue {
        Move move;
        double chance = 0;
    };
    std::vector<MoveValue> moveValues(const GameView& view) const;

    const ExactPlaySettings& settings() const { return settings_; }
    std::size_t valueBytes() const;

    // The values as they are kept, for a file of them: the chances of
    // rolling and of passing from every state and of every last turn.
    struct Values {
        std::span<float> roll, pass;
        std::span<double> lastTurns;
    };
    Values values() { return {rollValues_, passValues_, lastRoll_}; }
    // Before any work: the values have been filled in from a file; nothing is
    // left to work out.
    void takeValues() { next_ = work_.size(); }
    std::size_t stateCount() const { return rollValues_.size(); }
    int newtonRounds() const { return newtonRounds_; }
    int pairGroups() const { return pairGroups_; }

    // A value with its derivatives by a pair's fresh-table value (a) and by
    // its mirror's (b): enough for Newton's steps on the two.
    struct Derived {
        double v = 0, a = 0, b = 0;
    };

    // One choice of dice set aside from a roll: the points it adds (in 50s,
    // since the roll), the spot it leaves and which others include it.
    struct Node {
        int gain = 0;
        int spot = 0;
        std::array<std::int8_t, 7> kept{};
        std::vector<int> supersets;  // node indices, itself included
    };
    // The throws of one spot that leave the same dice to choose from.
    struct Group {
        double chance = 0;
        std::vector<Node> nodes;                 // [0]: nothing set aside
        std::vector<std::array<int, 2>> onward;  // distinct (gain, spot) of the other nodes
    };
    struct Chart {
        double kazoot = 0;
        double straight = 0;  // paid at once: 1500 and five dice again
        std::vector<Group> groups;
        int firstGroup = 0;  // where this spot's groups start in a flat per-state array
    };

private:
    void prepareLastTurns();
    void solveLastTurn(int need);
    void solveGroup(int m, int o, int s);
    int runsOf(int m) const { return std::min(runs_, target_ - m + margin_ + 1); }
    double lastRoll(int need, int r, int spot) const;
    double lastTakeOver(int need, int r, const Group& group, const Node& node, bool canPass) const;
    std::size_t stateIndex(int m, int o, int s) const;
    double rollAt(int m, int o, int s, int r, int spot) const;
    double passAt(int m, int o, int s, int r, int spot) const;
    double freshAt(int m, int o, int s) const { return rollAt(m, o, s, 0, 0); }
    double entryAt(int m, int o, int s, int r, int spot) const;
    double passNoLeftover(int m, int o, int s, int r, int spot) const;
    double passAtNode(int m, int o, int s, int r, const Group& group, const Node& node) const;
    int tieStep(int s) const { return s == 0 ? 1 : 0; }
    double takerValue(int m, int o, int s, const DiceTable& table) const;

    ExactPlaySettings settings_;
    int target_ = 0;  // in 50s
    int margin_ = 0;  // in 50s
    int runs_ = 0;    // running totals 0 .. runs_ - 1 (in 50s) with nothing banked; fewer with more
    int needs_ = 0;   // last-turn needs 1 .. needs_ - 1
    std::array<Chart, 13> charts_;
    int groupsPerState_ = 0;
    std::vector<double> lastRoll_;          // [needOffset(need) + r * 13 + spot], r < need
    std::vector<std::size_t> needAt_;       // where each need's values start
    std::vector<std::size_t> stateBase_;    // where each state's values start
    std::vector<float> rollValues_;         // [stateIndex][r * 13 + spot]: the chance if the mover rolls now
    std::vector<float> passValues_;         // the same if the mover passes now, nothing left on the roll row
    std::vector<std::array<int, 3>> work_;  // last-turn needs (-1, need, 0), then pairs (m, o, s)
    std::size_t next_ = 0;
    std::vector<bool> adopted_;                  // [work_] pieces taken over from a smaller table
    std::array<double, 2> lastFresh_{0.5, 0.5};  // the last pair's fresh values, a start for the next
    int newtonRounds_ = 0;
    int pairGroups_ = 0;
};

// A player that plays by exact values (shared: they are large).
class ExactStrategy : public Strategy {
public:
    explicit ExactStrategy(std::shared_ptr<const ExactPlay> play) : play_(std::move(play)) {}
    Move chooseMove(const GameView& view) const override { return play_->chooseMove(view); }
    std::string name() const override { return "exact"; }

private:
    std::shared_ptr<const ExactPlay> play_;
};

}  // namespace kazoot
