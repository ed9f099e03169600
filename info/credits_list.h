#pragma once

#include <span>
#include <string_view>

namespace kazoot {

// One group of the credits: a role, the colour it rolls in (on black) and
// the names credited for it.
struct CreditGroup {
    int color;
    std::string_view label;
    std::span<const std::string_view> names;
};

// A name fits its row from column 43.
constexpr std::size_t kCreditNameWidth = 38;

// The fourteen groups of the credits, in the order they roll.
std::span<const CreditGroup> creditGroups();

}  // namespace kazoot
