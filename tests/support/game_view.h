#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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

}  // namespace kazoot
