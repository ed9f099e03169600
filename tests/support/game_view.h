#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "rules/rules_model.h"

namespace kazoot {

// What the seat to move sees.
inline GameView viewOf(std::vector<std::int32_t> totals, int seat, std::int32_t target, const DiceTable& table,
                       bool rolled, bool houseRules) {
    GameView view;
    view.totals = std::move(totals);
    view.seat = seat;
    view.target = target;
    view.table = table;
    view.rolledThisTurn = rolled;
    view.houseRules = houseRules;
    return view;
}

// The faces thrown onto dice 1, 2, ...
inline ThrownFaces thrown(std::initializer_list<int> faces) {
    ThrownFaces result{};
    int die = 1;
    for (int face : faces) result[die++] = static_cast<std::int16_t>(face);
    return result;
}

// A table with five dice to roll, as a turn starts.
inline DiceTable freshTable() { return DiceTable{}; }

// Set aside every die of `dice` (1-5) in turn, with the game's Space rule.
inline DiceTable setAside(DiceTable table, const std::vector<int>& dice) {
    for (int die : dice) {
        const SetAside space = setAsideDie(table, die);
        EXPECT_TRUE(space.setAside) << "die " << die << " should qualify";
        table = space.after;
    }
    return table;
}

}  // namespace kazoot
