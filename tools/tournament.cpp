// kazoot-tournament: whole games between computer players on the rules model,
// without a console: win rates with 95 % intervals, points per turn, games a
// second. See --help.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>

#include "players/computer_seat.h"
#include "players/exact_play.h"
#include "players/hard_policy.h"
#include "players/hard_values.h"
#include "players/headless_game.h"

namespace {

using namespace kazoot;
using Clock = std::chrono::steady_clock;

// Passed to C output functions through data(), which works because the view covers a whole string
// literal with its closing zero.
constexpr std::string_view kUsage =
    "Usage: kazoot-tournament [OPTION]... COMMAND\n"
    "Play whole games of Kazoot between computer players, without a screen.\n"
    "\n"
    "Commands:\n"
    "  match A B   A against B; each is easy, hard, exact or bank:T/K (bank at T\n"
    "              points or with K dice or fewer left, never take over a table)\n"
    "  first       hard against hard: how often the first seat wins\n"
    "  sweep       hard against every threshold rule: bank:T/K for T from 200 to\n"
    "              2000 in steps of 50 and K from 0 to 3\n"
    "  turn        the points of one fresh turn: the most a turn can make on\n"
    "              average, hard's turn, and the best threshold rule's\n"
    "  report      first, match hard easy, sweep and turn as one table, with exact\n"
    "              play's first seat and exact against hard up to 5000\n"
    "  decide      how long hard's decisions take: the median and the slowest\n"
    "              of every move of --games games of hard against hard\n"
    "  exact       the exact chances of a game of two (targets up to 2000): the\n"
    "              first seat's, their Bellman residual, the time and memory\n"
    "              they take, and --games games of exact play against itself\n"
    "  values FILE  work out the game's hard values for the rule set (--house-rules\n"
    "              or not) and write them to FILE, which the game reads instead\n"
    "  read FILE   read those values back as the game does, --games times (default\n"
    "              here 9): the median and slowest time, the memory at most\n"
    "\n"
    "Options:\n"
    "  --games N        games per pairing (default 20000; the sweep plays more\n"
    "                   where the interval still holds 50 %)\n"
    "  --seed S         the dice's seed (default 1)\n"
    "  --target T,...   the target scores (default 10000)\n"
    "  --players N      match with N players (3 to 10): A against N - 1 of B,\n"
    "                   A's seat going round the table\n"
    "  --house-rules    a taken-over running total needs a roll before a pass\n"
    "  --both-rules     every figure under the rules as they stand and the house rule\n"
    "  --discount E     exact play: each roll's chance drawn E towards one half\n"
    "                   (default 1e-6; smaller ones show the values converge)\n"
    "  --help           show this and exit\n"
    "\n"
    "Games alternate the first seat. Win rates carry 95 % Wilson intervals.\n";

// A strategy that times each decision of another.
class TimedStrategy : public Strategy {
public:
    // Keeps a reference and no copy, so the wrapped strategy has to outlive this object.
    explicit TimedStrategy(const Strategy& inner) : inner_(inner) {}
    Move chooseMove(const GameView& view) const override {
        const auto start = Clock::now();
        const Move move = inner_.chooseMove(view);
        // The clock is read before push_back runs, so the time the vector takes to grow is not
        // counted as part of the decision.
        microseconds_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        return move;
    }
    std::string name() const override { return inner_.name(); }
    // Gives out the list itself, not a copy: the decide command appends to it and sorts it in
    // place.
    std::vector<double>& microseconds() const { return microseconds_; }

private:
    const Strategy& inner_;
    // Mutable because chooseMove is const in the Strategy interface, yet has to record its time
    // here.
    mutable std::vector<double> microseconds_;
};

// A fraction and its 95 % Wilson score interval.
struct Rate {
    double share = 0, low = 0, high = 0;
};

Rate wilson(long wins, long games) {
    // Without games there is no share to compute; zeros are returned instead of dividing by 0.
    if (games == 0) return {};
    constexpr double z = 1.959964;  // the normal quantile of 97.5 %
    const double n = static_cast<double>(games);
    const double p = static_cast<double>(wins) / n;
    // The centre is drawn from the plain share towards one half, the more so the fewer the games.
    // 60 wins in 100 give a centre of 0.596 and a half width of 0.094, so percent() shows "60.0 %
    // [50.2, 69.1]".
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    return {p, centre - half, centre + half};
}

std::string percent(const Rate& rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %% [%.1f, %.1f]", 100 * rate.share, 100 * rate.low, 100 * rate.high);
    return text;
}

struct Options {
    long games = 20000;
    // Tells a --games that was typed from the default, since the read command has a default of its
    // own.
    bool gamesGiven = false;
    std::uint64_t seed = 1;
    std::vector<std::int32_t> targets{10000};
    // One entry for each rule set to go through: false is the rules as they stand, true the house
    // rule.
    std::vector<bool> ruleSets{false};
    // The arguments that are not options, in order: the command itself first, then its players or
    // its file.
    std::vector<std::string> command;
    // Taken from ExactPlaySettings, so the default here follows the one the exact player has.
    double discount = ExactPlaySettings{}.discount;
    int players = 2;
};

// The hard player's values, worked out once per rule set: they serve every target.
class Policies {
public:
    std::shared_ptr<const HardPolicy> get(bool houseRules) {
        // The lookup creates an empty entry when there is none. The reference stays good while the
        // values are worked out, because a std::map does not move its entries.
        auto& slot = cache_[houseRules];
        if (!slot) {
            const auto start = Clock::now();
            auto policy = std::make_shared<HardPolicy>(HardPolicySettings{.houseRules = houseRules}, false);
            policy->finishGrid();
            // The three times share one start, so they are cumulative and must not be added up:
            // the ready time contains the grid's time.
            gridMs_[houseRules] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // Works in batches until computeSome reports that nothing is left, which leaves room
            // between them to see how far the policy has come.
            while (!policy->computeSome(64)) {
                // A new map entry holds 0, which here means "not noted yet", so a later batch does
                // not overwrite the time. It is taken at the end of a batch and is no finer than
                // that.
                if (firstMs_[houseRules] == 0 && policy->exactFor(1000)) {
                    firstMs_[houseRules] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                }
            }
            readyMs_[houseRules] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // Stored after the last batch, so the cache does not hand out a policy that is still
            // being worked out.
            slot = policy;
        }
        return slot;
    }
    // Filled by get(); asked earlier for a rule set, it gives 0. The lookup may add an entry,
    // which is why these methods are not const.
    double readyMs(bool houseRules) { return readyMs_[houseRules]; }
    // The part of it the game waits for: the grid's values.
    double gridMs(bool houseRules) { return gridMs_[houseRules]; }
    // Until hard plays games to 1000 by exact values.
    double firstMs(bool houseRules) { return firstMs_[houseRules]; }

private:
    std::map<bool, std::shared_ptr<const HardPolicy>> cache_;
    std::map<bool, double> readyMs_;
    std::map<bool, double> gridMs_;
    std::map<bool, double> firstMs_;
};

// The exact values, worked out once per target and rule set.
class ExactTables {
public:
    explicit ExactTables(double discount) : discount_(discount) {}
    std::shared_ptr<const ExactPlay> get(std::int32_t target, bool houseRules) {
        // The key holds the target as well as the rule set, unlike in Policies, because these
        // tables are worked out for one target.
        auto& slot = cache_[{target, houseRules}];
        if (!slot) {
            // Checked before any work starts. It ends the program, so a caller that wants to carry
            // on with larger targets, as the report does, has to compare with kLargestExactTarget
            // first.
            if (target > kLargestExactTarget) {
                std::fprintf(stderr, "kazoot-tournament: exact play is worked out for targets up to %d\n",
                             kLargestExactTarget);
                std::exit(2);
            }
            const auto start = Clock::now();
            // Beyond 2000 a margin of 1000 keeps the tables to about 150 MB.
            const std::int32_t margin = target > 2000 ? 1000 : ExactPlaySettings{}.marginPoints;
            slot = std::make_shared<ExactPlay>(ExactPlaySettings{
                .target = target, .houseRules = houseRules, .marginPoints = margin, .discount = discount_});
            seconds_[{target, houseRules}] = std::chrono::duration<double>(Clock::now() - start).count();
        }
        return slot;
    }
    double seconds(std::int32_t target, bool houseRules) { return seconds_[{target, houseRules}]; }

    // Beyond this the tables outgrow a reasonable memory (about 150 MB at 5000).
    static constexpr std::int32_t kLargestExactTarget = 5000;

private:
    double discount_;
    std::map<std::pair<std::int32_t, bool>, std::shared_ptr<const ExactPlay>> cache_;
    std::map<std::pair<std::int32_t, bool>, double> seconds_;
};

// A strategy by its name on the command line.
std::unique_ptr<Strategy> strategyNamed(const std::string& name, bool houseRules, Policies& policies,
                                        ExactTables& exact, std::int32_t target) {
    // The target matters to the exact player alone. Asking for "hard" or "exact" can take long the
    // first time, as the caches then work out their values; later calls share them. No null comes
    // back: an unknown name ends the program.
    if (name == "easy") return makeEasyStrategy();
    if (name == "hard") return std::make_unique<HardStrategy>(policies.get(houseRules));
    if (name == "exact") return std::make_unique<ExactStrategy>(exact.get(target, houseRules));
    int bankAt = 0, diceLeft = 0;
    // Both numbers must be read and in range: "bank:300/2" banks at 300 points or with 2 dice
    // left, while "bank:0/2" falls through to the message.
    if (std::sscanf(name.c_str(), "bank:%d/%d", &bankAt, &diceLeft) == 2 && bankAt > 0 && diceLeft >= 0 &&
        diceLeft <= 5) {
        return std::make_unique<ThresholdStrategy>(bankAt, diceLeft);
    }
    std::fprintf(stderr, "kazoot-tournament: unknown player \"%s\" (easy, hard, exact or bank:T/K)\n", name.c_str());
    std::exit(2);
}

const char* rulesName(bool houseRules) { return houseRules ? "house rule" : "rules as they stand"; }

// A match and the time it took.
struct Timed {
    MatchResult result;
    double seconds = 0;
};

Timed timedMatch(const Strategy& first, const Strategy& second, std::int32_t target, bool houseRules, long games,
                 std::uint64_t seed) {
    const auto start = Clock::now();
    // The match is played inside this initialiser, between the two readings of the clock; the 0 is
    // a placeholder until the next line.
    Timed timed{playMatch(first, second, target, houseRules, games, seed), 0};
    timed.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return timed;
}

double pointsPerTurn(const MatchResult& result, std::size_t who) {
    // A strategy that had no turn gets 0, which avoids a division by zero.
    return result.turns[who] ? static_cast<double>(result.points[who]) / static_cast<double>(result.turns[who]) : 0;
}

void printMatch(const Strategy& first, const Strategy& second, const Timed& timed) {
    const MatchResult& r = timed.result;
    for (std::size_t who = 0; who < 2; ++who) {
        const Strategy& s = who == 0 ? first : second;
        // The second rate is over the games a player opened. Seats alternate from the first
        // strategy on, so with an odd number it opened one more: of 5 games, 3 belong to the first
        // and 2 to the second.
        std::printf("  %-14s wins %-24s first seat %-24s points/turn %.1f\n", s.name().c_str(),
                    percent(wilson(r.wins[who], r.games)).c_str(),
                    percent(wilson(r.winsFirstSeat[who], (r.games + (who == 0 ? 1 : 0)) / 2)).c_str(),
                    pointsPerTurn(r, who));
    }
    std::printf("  %ld games in %.2f s: %.0f games a second on one core%s\n", r.games, timed.seconds,
                static_cast<double>(r.games) / timed.seconds, r.stopped ? " (some games cut off!)" : "");
}

// Hard against one threshold rule, with more games while the interval holds 50 %.
MatchResult sweepOne(const Strategy& hard, const ThresholdStrategy& rule, std::int32_t target, bool houseRules,
                     long games, std::uint64_t seed) {
    MatchResult total;
    // At most eight rounds, so a pairing too even to decide still ends: with 20000 games a round
    // it stops at 160000.
    for (int round = 0; round < 8; ++round) {
        // Each round gets its own seed, for instance 1, 1000004 and 2000007 when starting from 1.
        // With one seed for all of them, the rounds would repeat the same games and narrow the
        // interval without new evidence.
        const MatchResult more = playMatch(hard, rule, target, houseRules, games, seed + 1000003ull * round);
        total.games += more.games;
        for (std::size_t k = 0; k < 2; ++k) {
            total.wins[k] += more.wins[k];
            total.winsFirstSeat[k] += more.winsFirstSeat[k];
            total.turns[k] += more.turns[k];
            total.points[k] += more.points[k];
        }
        total.stopped += more.stopped;
        // Judged on the sum of the rounds so far, not on the latest round by itself.
        const Rate rate = wilson(total.wins[0], total.games);
        // Stops as soon as the interval lies wholly on one side of one half, whether hard wins or
        // loses. An interval such as 50.2 to 69.1 % is enough.
        if (rate.low > 0.5 || rate.high < 0.5) break;
    }
    return total;
}

struct SweepSummary {
    std::string weakest;  // the rule hard beats least often
    // A share of 2 is above any real one, so the first rule tried replaces it.
    Rate weakestRate{2, 2, 2};
    int beaten = 0, rules = 0;
    long games = 0;
};

SweepSummary sweep(const Strategy& hard, std::int32_t target, bool houseRules, long games, std::uint64_t seed,
                   bool print) {
    SweepSummary summary;
    // Four dice limits times 37 bank limits make 148 rules. They start from the same seed, so the
    // pairings differ in the rule and not in the seed.
    for (int diceLeft = 0; diceLeft <= 3; ++diceLeft) {
        for (std::int32_t bankAt = 200; bankAt <= 2000; bankAt += 50) {
            const ThresholdStrategy rule(bankAt, diceLeft);
            const MatchResult r = sweepOne(hard, rule, target, houseRules, games, seed);
            const Rate rate = wilson(r.wins[0], r.games);
            ++summary.rules;
            summary.games += r.games;
            // The whole interval has to lie above one half. A rule still undecided after the last
            // round counts as not beaten, even if hard won more than half of the games.
            if (rate.low > 0.5) ++summary.beaten;
            // The strict comparison keeps the earlier rule on a tie: the one with fewer dice left,
            // then the one with the lower bank limit.
            if (rate.share < summary.weakestRate.share) {
                summary.weakestRate = rate;
                summary.weakest = rule.name();
            }
            if (print) std::printf("  hard against %-14s %s\n", rule.name().c_str(), percent(rate).c_str());
        }
    }
    return summary;
}

// Mean points of one fresh turn at the start of a game (both totals 0).
double freshTurnPoints(const Strategy& strategy, std::int32_t target, bool houseRules, long turns, std::uint64_t seed) {
    // Seeded once, before the loop. Seeding inside it would play the very same turn again and
    // again.
    DiceStream dice(seed);
    long long points = 0;
    for (long turn = 0; turn < turns; ++turn) points += playOneTurn(strategy, 0, 0, target, houseRules, dice);
    return static_cast<double>(points) / static_cast<double>(turns);
}

// The threshold rule that makes the most points in one fresh turn.
std::pair<std::string, double> bestTurnRule(std::int32_t target, bool houseRules, long turns, std::uint64_t seed) {
    // The start of -1 lies below a mean of 0, so even a rule that made no points could take the
    // place and leave its name.
    std::pair<std::string, double> best{"", -1};
    for (int diceLeft = 0; diceLeft <= 3; ++diceLeft) {
        for (std::int32_t bankAt = 200; bankAt <= 2000; bankAt += 50) {
            const ThresholdStrategy rule(bankAt, diceLeft);
            // The rules start from the same seed, which keeps the comparison even. The highest of
            // 148 noisy means still tends to be too high, so it serves to choose a rule; the
            // callers measure the chosen one again with another seed.
            const double points = freshTurnPoints(rule, target, houseRules, turns, seed);
            if (points > best.second) best = {rule.name(), points};
        }
    }
    return best;
}

// The values the game's hard player plays by, worked out and written to a file.
int writeValues(const Options& options) {
    // The command and one file make two entries. Both rule sets at once are refused because one
    // file is written for one of them. Wrong usage returns 2, a failure to save 1.
    if (options.command.size() != 2 || options.ruleSets.size() != 1) {
        std::fputs("kazoot-tournament: values needs one FILE and one rule set\n", stderr);
        return 2;
    }
    // The time printed at the end covers both setting up the policy and saving it.
    const auto start = Clock::now();
    HardPolicy policy(hardSettingsOfRun(options.ruleSets.front()));
    std::string error;
    if (!saveHardValues(policy, options.command[1], error)) {
        std::fprintf(stderr, "kazoot-tournament: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: worked out and written in %.1f s\n", options.command[1].c_str(),
                std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

// The time the game takes to read a file of hard values, from setting up the
// policy to its being ready.
int readValues(const Options& options) {
    if (options.command.size() != 2 || options.ruleSets.size() != 1) {
        std::fputs("kazoot-tournament: read needs one FILE and one rule set\n", stderr);
        return 2;
    }
    // The usual 20000 games would mean as many reads of the file, so without --games it is 9, an
    // odd number with a true middle.
    const int runs = options.gamesGiven ? static_cast<int>(options.games) : 9;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        // A new policy for every run, so no run profits from values that an earlier one loaded;
        // setting it up is part of the measured time.
        HardPolicy policy(hardSettingsOfRun(options.ruleSets.front()), false);
        std::string error;
        if (!loadHardValues(policy, options.command[1], error)) {
            std::fprintf(stderr, "kazoot-tournament: %s\n", error.c_str());
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Sorting puts the median at size / 2, which is the fifth of 9 times, and the slowest at the
    // back.
    std::sort(times.begin(), times.end());
    struct rusage usage {};
    // The peak of the whole process over the runs, not that of a single read. Linux gives it in
    // kilobytes, hence the division by 1024 for MB.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: ready in %.0f ms (median of %d, slowest %.0f ms), at most %ld MB in memory\n",
                options.command[1].c_str(), times[times.size() / 2], runs, times.back(), usage.ru_maxrss / 1024);
    return 0;
}

int run(const Options& options) {
    // These two commands deal with one file and one rule set, so they branch off before the caches
    // and the loops over rule sets and targets.
    if (options.command[0] == "values") return writeValues(options);
    if (options.command[0] == "read") return readValues(options);
    // Both caches live outside the loops, so the hard values of a rule set serve all its targets
    // instead of being worked out again for each.
    Policies policies;
    ExactTables exact(options.discount);
    const std::string& command = options.command[0];
    const bool report = command == "report";
    if (report) {
        // The heading of a Markdown table with twelve columns. The row printed near the end of the
        // loop has to keep the same columns in the same order.
        std::printf(
            "| rules | target | first seat, hard v hard | hard v easy | hard v the best threshold rule |"
            " rules of the sweep beaten | points/turn hard v easy | one fresh turn: hard, best rule |"
            " games/s | policy ready | first seat, exact v exact | exact v hard |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    }
    for (const bool houseRules : options.ruleSets) {
        for (const std::int32_t target : options.targets) {
            // Handled before the hard player is made, since it needs none of hard's values. The
            // continue also skips the closing line about the policy, which would have them worked
            // out after all.
            if (command == "exact") {
                std::printf("target %d, %s, each roll discounted by %g\n", target, rulesName(houseRules),
                            options.discount);
                // Has to come before exact.seconds() below, because the time is recorded while the
                // tables are worked out.
                const auto play = exact.get(target, houseRules);
                const double first = play->firstSeatChance();
                std::printf("  first seat %.4f %%, second seat %.4f %% (exact play on both sides)\n", 100 * first,
                            100 * (1 - first));
                std::printf(
                    "  worked out in %.2f s: %zu states, %d pairs with their mirrors, %.1f Newton rounds each,"
                    " %.1f MB\n",
                    exact.seconds(target, houseRules), play->stateCount(), play->pairGroups(),
                    static_cast<double>(play->newtonRounds()) / play->pairGroups(),
                    static_cast<double>(play->valueBytes()) / 1e6);
                std::printf("  Bellman residual %.2g (values kept as 32-bit floats)\n", play->bellmanResidual());
                std::printf("  one last turn from a fresh table: 1000 points %.4f %%, 2000 points %.4f %%\n",
                            100 * play->lastTurnChance(1000), 100 * play->lastTurnChance(2000));
                // Both players read the same tables, so the second one costs no further
                // calculation.
                const ExactStrategy a(play), b(play);
                const Timed timed = timedMatch(a, b, target, houseRules, options.games, options.seed);
                const MatchResult& r = timed.result;
                // Adds the wins of both strategies in the games they opened, which gives the first
                // seat's wins over all games. This share can be held against the worked-out chance
                // printed above it.
                std::printf("  simulated, exact v exact: first seat wins %s of %ld games (%.1f s)\n",
                            percent(wilson(r.winsFirstSeat[0] + r.winsFirstSeat[1], r.games)).c_str(), r.games,
                            timed.seconds);
                continue;
            }
            // This is where the hard values are worked out for a rule set met for the first time;
            // later uses in the loop find them in the cache.
            const auto hard = strategyNamed("hard", houseRules, policies, exact, target);
            if (!report)
                std::printf("target %d, %s, seed %llu\n", target, rulesName(houseRules),
                            static_cast<unsigned long long>(options.seed));
            if (command == "match") {
                // The word "match" and two names make three entries.
                if (options.command.size() != 3) {
                    std::fputs("kazoot-tournament: match needs two players\n", stderr);
                    return 2;
                }
                const auto a = strategyNamed(options.command[1], houseRules, policies, exact, target);
                const auto b = strategyNamed(options.command[2], houseRules, policies, exact, target);
                // Two players, the default, take the paired match with its points per turn; a
                // larger table goes through playTable, which reports one player against the
                // others.
                if (options.players > 2) {
                    const auto start = Clock::now();
                    const TableResult r =
                        playTable(*a, *b, options.players, target, houseRules, options.games, options.seed);
                    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                    // The fair share is what equal players would win: 25.0 % at a table of four.
                    std::printf("  %d players: %s wins %s, each %s at most %s (a fair share: %.1f %%)\n",
                                options.players, a->name().c_str(), percent(wilson(r.wins, r.games)).c_str(),
                                b->name().c_str(), percent(wilson(r.othersBest, r.games)).c_str(),
                                100.0 / options.players);
                    std::printf("  %ld games in %.2f s%s\n", r.games, seconds,
                                r.stopped ? " (some games cut off!)" : "");
                } else {
                    printMatch(*a, *b, timedMatch(*a, *b, target, houseRules, options.games, options.seed));
                }
            } else if (command == "first") {
                // A second player object on the cached policy, so hard meets itself without
                // another calculation.
                const auto other = strategyNamed("hard", houseRules, policies, exact, target);
                const Timed timed = timedMatch(*hard, *other, target, houseRules, options.games, options.seed);
                const MatchResult& r = timed.result;
                std::printf("  first seat wins %s\n",
                            percent(wilson(r.winsFirstSeat[0] + r.winsFirstSeat[1], r.games)).c_str());
            } else if (command == "decide") {
                // Two wrappers around one hard player, each with its own list of times; hard
                // outlives both of them within this pass of the loop.
                const TimedStrategy a(*hard), b(*hard);
                playMatch(a, b, target, houseRules, options.games, options.seed);
                // A reference to the first wrapper's own list. The second list is appended and the
                // whole sorted, so the figures below cover the moves of both sides.
                std::vector<double>& times = a.microseconds();
                times.insert(times.end(), b.microseconds().begin(), b.microseconds().end());
                std::sort(times.begin(), times.end());
                // The positions are cut to whole numbers: of 1000 sorted times, the median is at
                // 500 and the 99th percentile at 990.
                std::printf("  %zu decisions: median %.2f us, 99th percentile %.2f us, slowest %.2f us\n", times.size(),
                            times[times.size() / 2], times[times.size() * 99 / 100], times.back());
            } else if (command == "sweep") {
                const SweepSummary s = sweep(*hard, target, houseRules, options.games, options.seed, true);
                std::printf("  hard beats %d of %d rules (interval above 50 %%); least often %s: %s\n", s.beaten,
                            s.rules, s.weakest.c_str(), percent(s.weakestRate).c_str());
            } else if (command == "turn") {
                // This search plays --games turns for each rule and picks one. The figures printed
                // next come from ten times as many turns, and the chosen rule gets a new seed, so
                // the luck that helped it win does not count again.
                const auto best = bestTurnRule(target, houseRules, options.games, options.seed);
                // The rule is rebuilt from its name, which has to read bank:T/K with a single
                // digit for K. From "bank:350/2", substr(5) leaves "350/2", stoi stops at the
                // slash with 350, and the last character gives 2.
                std::printf(
                    "  one fresh turn: at most %.1f points on average; hard (totals 0 and 0) %.1f;"
                    " best threshold rule %s %.1f\n",
                    bestExpectedTurnPoints(),
                    freshTurnPoints(*hard, target, houseRules, 10 * options.games, options.seed), best.first.c_str(),
                    freshTurnPoints(ThresholdStrategy(std::stoi(best.first.substr(5)), best.first.back() - '0'), target,
                                    houseRules, 10 * options.games, options.seed + 1));
            } else if (report) {
                const auto other = strategyNamed("hard", houseRules, policies, exact, target);
                const auto easy = makeEasyStrategy();
                const Timed self = timedMatch(*hard, *other, target, houseRules, options.games, options.seed);
                const Timed versusEasy = timedMatch(*hard, *easy, target, houseRules, options.games, options.seed);
                // A quarter of the games per round keeps the 148 pairings affordable: 5000 by
                // default, which sweepOne may raise to 40000 for a close one.
                const SweepSummary s = sweep(*hard, target, houseRules, options.games / 4, options.seed, false);
                const auto best = bestTurnRule(target, houseRules, options.games / 4, options.seed);
                const double hardTurn = freshTurnPoints(*hard, target, houseRules, 10 * options.games, options.seed);
                // Rebuilt from the name and played with another seed, as in the turn command.
                const double ruleTurn =
                    freshTurnPoints(ThresholdStrategy(std::stoi(best.first.substr(5)), best.first.back() - '0'), target,
                                    houseRules, 10 * options.games, options.seed + 1);
                const MatchResult& e = versusEasy.result;
                std::string exactFirst = "-", exactVersusHard = "-";
                // Larger targets keep the dashes set above. Asking the tables for them would end
                // the program in the middle of the report.
                if (target <= ExactTables::kLargestExactTarget) {
                    const auto play = exact.get(target, houseRules);
                    char text[32];
                    std::snprintf(text, sizeof text, "%.2f %%", 100 * play->firstSeatChance());
                    exactFirst = text;
                    const ExactStrategy exactPlayer(play);
                    // Twice the usual games and a seed of its own, apart from the one the other
                    // matches of this row start from.
                    const MatchResult r =
                        playMatch(exactPlayer, *hard, target, houseRules, 2 * options.games, options.seed + 7);
                    exactVersusHard = percent(wilson(r.wins[0], r.games));
                }
                // Games per second are those of the match against the easy player, not of the
                // whole row's work.
                std::printf(
                    "| %s | %d | %s | %s | %s: %s | %d of %d | %.0f v %.0f | %.0f, %s %.0f | %.0f | %.0f ms | %s | %s "
                    "|\n",
                    rulesName(houseRules), target,
                    percent(wilson(self.result.winsFirstSeat[0] + self.result.winsFirstSeat[1], self.result.games))
                        .c_str(),
                    percent(wilson(e.wins[0], e.games)).c_str(), s.weakest.c_str(), percent(s.weakestRate).c_str(),
                    s.beaten, s.rules, pointsPerTurn(e, 0), pointsPerTurn(e, 1), hardTurn, best.first.c_str(), ruleTurn,
                    static_cast<double>(e.games) / versusEasy.seconds, policies.readyMs(houseRules), exactFirst.c_str(),
                    exactVersusHard.c_str());
                // A row can take long to work out, and output to a file or pipe is buffered; the
                // flush makes each row appear once it is done.
                std::fflush(stdout);
            } else {
                std::fprintf(stderr, "kazoot-tournament: unknown command \"%s\"\n%s", command.c_str(), kUsage.data());
                return 2;
            }
            // The policy was built earlier in this pass or in one before it, so get() just looks
            // it up. The three times run from the same start, and a megabyte is counted here as a
            // million bytes.
            if (!report)
                std::printf("  policy ready in %.0f ms (its grid in %.0f ms, exact to 1000 in %.0f ms), %.1f MB\n",
                            policies.readyMs(houseRules), policies.gridMs(houseRules), policies.firstMs(houseRules),
                            static_cast<double>(policies.get(houseRules)->valueBytes()) / 1e6);
        }
    }
    return 0;
}

// A whole number from an option's value, or an exit with a message.
long numberOf(const char* option, const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // An end still at the start means no digits were read, and anything left over refuses "5x".
    // Zero and negative numbers are refused as well, so callers get at least 1.
    if (end == text || *end != '\0' || value <= 0) {
        std::fprintf(stderr, "kazoot-tournament: %s needs a number above 0, not \"%s\"\n", option, text);
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        // Moves k on to the value, so the loop does not look at it again as an argument. A value
        // may therefore begin with "-"; the option's own check then decides.
        auto value = [&]() -> const char* {
            if (k + 1 >= argc) {
                std::fprintf(stderr, "kazoot-tournament: %s needs a value\n", argv[k]);
                std::exit(2);
            }
            return argv[++k];
        };
        if (arg == "--help") {
            std::fputs(kUsage.data(), stdout);
            return 0;
        } else if (arg == "--games") {
            options.games = numberOf("--games", value());
            options.gamesGiven = true;
        } else if (arg == "--seed") {
            options.seed = static_cast<std::uint64_t>(numberOf("--seed", value()));
        } else if (arg == "--target") {
            // The list replaces the default target rather than adding to it, and a second --target
            // replaces the first.
            options.targets.clear();
            std::string list = value();
            // The comparison includes the end, so that "1000," yields an empty last piece, which
            // numberOf refuses. "1000,2000" is cut at 4 and at its end, 9; at then becomes 10 and
            // the loop stops.
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                const long target = numberOf("--target", list.substr(at, comma - at).c_str());
                // Together with numberOf's refusal of 0 and below, this leaves the ten values
                // 1000, 2000 and so on up to 10000.
                if (target % 1000 != 0 || target > 10000) {
                    std::fprintf(stderr, "kazoot-tournament: a target is 1000 to 10000 in thousands\n");
                    return 2;
                }
                options.targets.push_back(static_cast<std::int32_t>(target));
                at = comma + 1;
            }
        } else if (arg == "--discount") {
            const char* text = value();
            char* end = nullptr;
            options.discount = std::strtod(text, &end);
            // Written as a negated range so that "nan", which strtod accepts, is refused too. Both
            // bounds are excluded.
            if (end == text || *end != '\0' || !(options.discount > 0 && options.discount < 0.01)) {
                std::fprintf(stderr, "kazoot-tournament: --discount needs a number between 0 and 0.01, not \"%s\"\n",
                             text);
                return 2;
            }
        } else if (arg == "--players") {
            options.players = static_cast<int>(numberOf("--players", value()));
            if (options.players < 2 || options.players > 10) {
                std::fputs("kazoot-tournament: --players is 2 to 10\n", stderr);
                return 2;
            }
        } else if (arg == "--house-rules") {
            // Assigns the whole list, as --both-rules does, so the later of the two options on the
            // command line decides.
            options.ruleSets = {true};
        } else if (arg == "--both-rules") {
            // The order here is the order of the output: the rules as they stand first, then the
            // house rule.
            options.ruleSets = {false, true};
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "kazoot-tournament: unknown option %s\n%s", argv[k], kUsage.data());
            return 2;
        } else {
            // Options and command words may be mixed, since words without a leading "-" are
            // gathered in the order they come.
            options.command.emplace_back(arg);
        }
    }
    // run() reads the first command word without checking, so an empty list has to stop here. The
    // usage goes to stderr with status 2, unlike --help, which prints it to stdout and succeeds.
    if (options.command.empty()) {
        std::fputs(kUsage.data(), stderr);
        return 2;
    }
    return run(options);
}
