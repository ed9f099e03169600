#include "players/headless_game.h"

#include <algorithm>
#include <stdexcept>

namespace kazoot {

namespace {

// The dice `move` throws, from the stream through the game's own face rule.
ThrownFaces throwFor(const GameView& view, const Move& move, DiceStream& dice) {
    ThrownFaces faces{};
    const int count = diceThrown(view.table, move);
    for (int die = 1; die <= count; ++die) faces[die] = static_cast<std::int16_t>(dieFace(dice.next()));
    return faces;
}

// One move of a strategy, on the rules model; a move the table does not allow is the strategy's fault.
MoveOutcome playMove(GameView& view, const Move& move, DiceStream& dice) {
    const MoveOutcome outcome = applyMove(view, move, throwFor(view, move, dice));
    if (!outcome.legal) throw std::logic_error("a strategy chose a move the table does not allow");
    return outcome;
}

}  // namespace

// SplitMix64, its top 24 bits as a fraction.
float DiceStream::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

// Moves until the turn comes back to a seat that has reached the target.
HeadlessGame playHeadlessGame(const std::vector<const Strategy*>& seats, std::int32_t target, bool houseRules,
                              DiceStream& dice, long moveLimit) {
    const int count = static_cast<int>(seats.size());
    GameView view;
    view.totals.assign(seats.size(), 0);
    view.target = target;
    view.houseRules = houseRules;
    HeadlessGame game;
    game.turns.assign(seats.size(), 0);
    game.turns[0] = 1;
    long moves = 0;
    while (view.totals[static_cast<std::size_t>(view.seat)] < target) {
        if (++moves > moveLimit) {
            game.stopped = true;
            break;
        }
        const Move move = seats[static_cast<std::size_t>(view.seat)]->chooseMove(view);
        if (playMove(view, move, dice).turnEnded) ++game.turns[static_cast<std::size_t>(view.seat)];
    }
    game.totals = view.totals;
    game.winner = 0;
    for (int seat = 1; seat < count; ++seat) {
        if (game.totals[static_cast<std::size_t>(seat)] > game.totals[static_cast<std::size_t>(game.winner)]) {
            game.winner = seat;
        }
    }
    return game;
}

// Alternate the first seat; count wins, turns and banked points per strategy.
MatchResult playMatch(const Strategy& first, const Strategy& second, std::int32_t target, bool houseRules, long games,
                      std::uint64_t seed) {
    DiceStream dice(seed);
    MatchResult result;
    for (long game = 0; game < games; ++game) {
        const bool swapped = game % 2 == 1;  // the second strategy sits first
        const std::vector<const Strategy*> seats =
            swapped ? std::vector<const Strategy*>{&second, &first} : std::vector<const Strategy*>{&first, &second};
        const HeadlessGame played = playHeadlessGame(seats, target, houseRules, dice);
        ++result.games;
        if (played.stopped) ++result.stopped;
        for (std::size_t seat = 0; seat < 2; ++seat) {
            const std::size_t who = swapped ? 1 - seat : seat;
            result.turns[who] += played.turns[seat];
            result.points[who] += played.totals[seat];
        }
        const std::size_t winner =
            swapped ? 1 - static_cast<std::size_t>(played.winner) : static_cast<std::size_t>(played.winner);
        if (!played.stopped) {
            ++result.wins[winner];
            if (played.winner == 0) ++result.winsFirstSeat[winner];
        }
    }
    return result;
}

// The one player takes seat 0, 1, ... in turn; the others' wins are kept by
// their place relative to it, so the best of them is a fair comparison.
TableResult playTable(const Strategy& player, const Strategy& others, int players, std::int32_t target, bool houseRules,
                      long games, std::uint64_t seed) {
    DiceStream dice(seed);
    TableResult result;
    std::vector<long> othersWins(static_cast<std::size_t>(players), 0);
    for (long game = 0; game < games; ++game) {
        const int seatOfPlayer = static_cast<int>(game % players);
        std::vector<const Strategy*> seats(static_cast<std::size_t>(players), &others);
        seats[static_cast<std::size_t>(seatOfPlayer)] = &player;
        const HeadlessGame played = playHeadlessGame(seats, target, houseRules, dice);
        ++result.games;
        if (played.stopped) {
            ++result.stopped;
            continue;
        }
        if (played.winner == seatOfPlayer) {
            ++result.wins;
        } else {
            ++othersWins[static_cast<std::size_t>((played.winner - seatOfPlayer + players) % players)];
        }
    }
    result.othersBest = *std::max_element(othersWins.begin(), othersWins.end());
    return result;
}

// One turn from a fresh table, to its pass or KAZOOT.
std::int32_t playOneTurn(const Strategy& strategy, std::int32_t mine, std::int32_t theirs, std::int32_t target,
                         bool houseRules, DiceStream& dice) {
    GameView view;
    view.totals = {mine, theirs};
    view.target = target;
    view.houseRules = houseRules;
    for (int moves = 0; moves < 100000; ++moves) {
        const Move move = strategy.chooseMove(view);
        const MoveOutcome outcome = playMove(view, move, dice);
        if (move.kind == MoveKind::pass) return outcome.banked;
        if (outcome.turnEnded) return 0;  // a KAZOOT
    }
    return view.table.runningTotal;
}

}  // namespace kazoot
