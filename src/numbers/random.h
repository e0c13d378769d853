#pragma once

#include <cstdint>

namespace vev {

// The 24-bit linear congruential generator of the original runtime.
class RandomGenerator {
public:
    static constexpr uint32_t startState = 0x050000; // 327680

    // Replaces bits 8-23 of the state with the XOR of the seed's two top
    // 16-bit words (taken as an IEEE double); bits 0-7 stay, so reseeding with
    // the same value does not repeat the previous draw.
    void seedRandom(double seed);

    // Advances the state and returns it scaled to [0, 1).
    float nextRandom();

    uint32_t state() const { return state_; }
    void setState(uint32_t state) { state_ = state & 0xFFFFFF; }

    bool operator==(const RandomGenerator&) const = default;

private:
    uint32_t state_ = startState;
};

} // namespace vev
