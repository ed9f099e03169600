#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace kazoot {

constexpr int kTargetChoices = 10;  // 1000 to 10000 in thousands, one row each

// What a key does on the "how high" screen.
enum class TargetAction {
    ignore,  // means nothing here
    move,    // the pointers go to the row of `choice` (drawn again even where they stand)
    accept,  // Return: `choice` is the target
};

// A key's action and the choice after it, 1-10 (a target of choice x 1000).
struct TargetKey {
    TargetAction action = TargetAction::ignore;
    int choice = 1;

    friend bool operator==(const TargetKey&, const TargetKey&) = default;
};

// Judge a key of the "how high" screen at `choice`. Up and Down are judged
// by the key's code alone, so a plain capital H or P moves the pointers too;
// they stop at the first and the last row.
TargetKey judgeTargetKey(const HostKey& key, int choice);

// The "how high" screen: pointers beside one of the ten rows, moved with Up
// and Down, accepted with Return. Writes the chosen 1000-10000 into
// `targetScore`. The screen is left as it is.
void chooseTarget(Console& console, std::int32_t& targetScore);

}  // namespace kazoot
