#pragma once

#include <cstdint>
#include <vector>

namespace kazoot {

// What one seat has done in the game so far, for the record of games.
struct SeatTally {
    std::int32_t turns = 0;     // turns in which the player rolled
    std::int32_t rolls = 0;     // rolls thrown, KAZOOTs included
    std::int32_t kazoots = 0;   // rolls that lost the turn
    std::int32_t bestTurn = 0;  // the most banked by one pass after a roll of the same turn
    bool computer = false;      // the computer played this seat (false for people)

    friend bool operator==(const SeatTally&, const SeatTally&) = default;
};

// The running record of the game being played, one entry for each seat in
// seat order. It is saved with the game, so a resumed game counts on.
struct GameTally {
    std::vector<SeatTally> seats;

    friend bool operator==(const GameTally&, const GameTally&) = default;
};

}  // namespace kazoot
