#include "numbers/random.h"

#include <cstring>

namespace vev {

namespace {

constexpr uint64_t multiplier = 16598013;
constexpr uint64_t increment = 12820163;
constexpr uint32_t stateMask = 0xFFFFFF;
constexpr uint32_t seededBits = 0xFFFF00;

} // namespace

void RandomGenerator::seedRandom(double seed) {
    uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits); // the double's IEEE bits, on every byte order
    const uint32_t top = static_cast<uint32_t>(bits >> 48) & 0xFFFF;
    const uint32_t next = static_cast<uint32_t>(bits >> 32) & 0xFFFF;
    state_ = (state_ & ~seededBits & stateMask) | ((top ^ next) << 8);
}

float RandomGenerator::nextRandom() {
    state_ = static_cast<uint32_t>((state_ * multiplier + increment) & stateMask);
    // A 24-bit state fits a float's significand: the quotient is exact.
    return static_cast<float>(state_) / 16777216.0f;
}

} // namespace vev
