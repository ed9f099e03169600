#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "players/strategy.h"

namespace kazoot {

// A fast, seeded source of dice for games played without a console.
class DiceStream {
public:
    explicit DiceStream(std::uint64_t seed) : state_(seed) {}
    // A number r with 0 <= r < 1 (24 bits, like the game's own source).
    float next();

private:
    std::uint64_t state_;
};

// How a game without a console ended.
struct HeadlessGame {
    std::vector<std::int32_t> totals;  // banked totals by seat
    std::vector<int> turns;            // turns each seat played
    int winner = -1;                   // the seat ranked first (equal totals: the lower seat)
    bool stopped = false;              // the move limit was reached before the game ended
};

// Play one whole game on the rules model, one strategy per seat in the order
// of play, with dice from `dice`. Stops after `moveLimit` moves.
HeadlessGame playHeadlessGame(const std::vector<const Strategy*>& seats, std::int32_t target, bool houseRules,
                              DiceStream& dice, long moveLimit = 1'000'000);

// Games between two strategies, each first in every other game (the first
// game goes to `first`).
struct MatchResult {
    long games = 0;
    std::array<long, 2> wins{};           // [0] first, [1] second strategy
    std::array<long, 2> winsFirstSeat{};  // wins of each strategy when it had the first seat
    std::array<long, 2> turns{};          // turns each strategy played
    std::array<long long, 2> points{};    // points each strategy banked
    long stopped = 0;                     // games cut off at the move limit
};

// Play `games` whole games of `first` against `second` to `target`, dice
// from one stream seeded with `seed`.
MatchResult playMatch(const Strategy& first, const Strategy& second, std::int32_t target, bool houseRules, long games,
                      std::uint64_t seed);

// Games of one `player` against `players` - 1 copies of `others`, the one
// player's seat going round the table from game to game.
struct TableResult {
    long games = 0;
    long wins = 0;        // games the one player won
    long othersBest = 0;  // games won by the seat of the others that won most
    long stopped = 0;     // games cut off at the move limit
};
TableResult playTable(const Strategy& player, const Strategy& others, int players, std::int32_t target, bool houseRules,
                      long games, std::uint64_t seed);

// The points one fresh turn of `strategy` banks (0 after a KAZOOT), with the
// given totals before it; the turn is one seat's of a game of two.
std::int32_t playOneTurn(const Strategy& strategy, std::int32_t mine, std::int32_t theirs, std::int32_t target,
                         bool houseRules, DiceStream& dice);

}  // namespace kazoot
