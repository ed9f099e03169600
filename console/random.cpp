#include "console/random.h"

#include <bit>

namespace kazoot {

// Reseed from the top 32 bits of the value's IEEE 754 double form.
void RandomSource::seed(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint32_t high = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
    const std::uint32_t middle = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
    state_ = (((high ^ middle) & 0xFFFF) << 8) | (state_ & 0xFF);
}

// Next number of the 24-bit linear congruential sequence, 0 <= r < 1.
float RandomSource::next() {
    // Multiplier 43FD43FD and increment C39EC3, modulo 2^24.
    state_ = static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * 1140671485u + 12820163u) & 0xFFFFFF);
    return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace kazoot
