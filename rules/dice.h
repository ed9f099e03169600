#pragma once

#include <array>
#include <cstdint>

#include "rules/game_state.h"

namespace kazoot {

// What a roll amounts to before any die is set aside.
enum class RollKind {
    scoring,   // at least one die can be set aside
    straight,  // 1, 2, 3, 4 and 5 once each: paid at once
    kazoot,    // no die can score: the running total is lost
};

// The face a die shows when thrown with the random number r (0 <= r < 1):
// the whole part of r x 6, plus 1.
int dieFace(float r);

// Judge a roll by how many dice show each face ([1-6]; entry 0 unused).
RollKind classifyRoll(const std::array<std::int16_t, 7>& faceCounts);

// The faces of one throw, [die 1-5] in the order thrown; 0 past the dice thrown.
using ThrownFaces = std::array<std::int16_t, kDice + 1>;

// The table after the dice still in play came up `faces`: the faces counted,
// the walks started over when all five were thrown, the dice set aside from
// the roll before forgotten, a straight paid and moved out of play. Returns
// what the roll amounts to; ending the turn on a KAZOOT is the caller's.
RollKind applyRoll(DiceTable& table, const ThrownFaces& faces);

}  // namespace kazoot
