#pragma once

#include <cstdint>

namespace kazoot {

// The game's random source: a 24-bit linear congruential sequence, reseeded
// from a number. A plain value, so a test can copy it, step it and look for a
// state that throws given dice without a console.
class RandomSource {
public:
    // The state before any seeding.
    static constexpr std::uint32_t kInitialState = 0x050000;  // 327680

    // Reseed from a value, keeping the low byte of the state.
    void seed(double value);
    // Step to the next state; the number r it stands for, 0 <= r < 1.
    float next();

    std::uint32_t state() const { return state_; }
    // Set the state; only its low 24 bits count.
    void setState(std::uint32_t state) { state_ = state & 0xFFFFFF; }

    friend bool operator==(const RandomSource&, const RandomSource&) = default;

private:
    std::uint32_t state_ = kInitialState;
};

}  // namespace kazoot
