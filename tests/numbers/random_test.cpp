#include "numbers/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vev {
namespace {

constexpr uint32_t modulus = 1u << 24;

// The recurrence written out in plain integer arithmetic.
uint32_t advance(uint32_t state) {
    return static_cast<uint32_t>((uint64_t{state} * 16598013u + 12820163u) % modulus);
}

float scaled(uint32_t state) { return static_cast<float>(state) / 16777216.0f; }

TEST(RandomGenerator, FirstDrawsOfTheRunFollowTheRecurrence) {
    // Worked out by hand from 327680: 327680 * 16598013 + 12820163 mod 2^24
    // = 11837123, and so on.
    const uint32_t expected[] = {11837123, 8949370, 9722709, 4858052};
    RandomGenerator generator;
    EXPECT_EQ(generator.state(), 327680u);
    uint32_t state = 327680;
    for (uint32_t value : expected) {
        state = advance(state);
        ASSERT_EQ(state, value);
        EXPECT_EQ(generator.nextRandom(), scaled(value));
        EXPECT_EQ(generator.state(), value);
    }
}

TEST(RandomGenerator, DrawsStayBelowOneAndVisitEveryState) {
    // The multiplier is 1 mod 4 and the increment odd, so the sequence runs
    // through all 2^24 states before it repeats; a wrong constant breaks that.
    RandomGenerator generator;
    std::vector<bool> seen(modulus);
    for (uint32_t i = 0; i < modulus; ++i) {
        const float value = generator.nextRandom();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        ASSERT_FALSE(seen[generator.state()]) << "state " << generator.state() << " repeated after " << i;
        seen[generator.state()] = true;
    }
    EXPECT_EQ(generator.state(), 327680u);
}

struct SeedCase {
    double seed;
    uint32_t mixed; // bits 48-63 XOR bits 32-47 of the IEEE double
};

// The top words of each seed, from its IEEE encoding written out by hand:
// 1.0 is 3FF0 0000 ..., -2.0 is C000 0000 ..., 0.5 is 3FE0 0000 ...;
// 43200 is 1.318359375 x 2^15: exponent 1023 + 15 = 0x40E, significand bits
// 0101 0001 1000 0..., so 40E5 1800 0000 0000 and 40E5 ^ 1800 = 58E5.
constexpr SeedCase seedCases[] = {
    {0.0, 0x0000}, {1.0, 0x3FF0}, {-2.0, 0xC000}, {0.5, 0x3FE0}, {43200.0, 0x58E5},
};

TEST(RandomGenerator, SeedReplacesBitsEightToTwentyThree) {
    for (const SeedCase& c : seedCases) {
        for (uint32_t before : {0x050000u, 0xFFFFFFu, 0x1234ABu}) {
            RandomGenerator generator;
            generator.setState(before);
            generator.seedRandom(c.seed);
            EXPECT_EQ(generator.state(), (c.mixed << 8) | (before & 0xFF))
                << "seed " << c.seed << " from state " << std::hex << before;
        }
    }
}

TEST(RandomGenerator, FortyThreeThousandTwoHundredFromTheBitsUp) {
    // 43200 = 0xA8C0 = 2^15 + 10432: build the double's bits without the FPU.
    const uint64_t bits = (uint64_t{1023 + 15} << 52) | (uint64_t{10432} << (52 - 15));
    const uint32_t mixed = static_cast<uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFF);
    ASSERT_EQ(mixed, 0x58E5u);

    RandomGenerator generator;
    generator.seedRandom(43200.0);
    uint32_t state = (327680u & 0xFF) | (mixed << 8);
    EXPECT_EQ(generator.state(), state);
    for (int i = 0; i < 3; ++i) {
        state = advance(state);
        EXPECT_EQ(generator.nextRandom(), scaled(state)) << "draw " << i;
    }
}

TEST(RandomGenerator, ReseedingWithTheSameValueKeepsTheLowByte) {
    RandomGenerator generator;
    generator.seedRandom(43200.0);
    const float first = generator.nextRandom(); // state 0x8CEFC3
    generator.seedRandom(43200.0);
    EXPECT_EQ(generator.state(), 0x58E5C3u);
    const float second = generator.nextRandom();
    EXPECT_NE(first, second);
    EXPECT_EQ(second, scaled(advance(0x58E5C3)));
}

TEST(RandomGenerator, SetStateKeepsTwentyFourBits) {
    RandomGenerator generator;
    generator.setState(0xAB123456);
    EXPECT_EQ(generator.state(), 0x123456u);
}

} // namespace
} // namespace vev
