#pragma once

// The native reference for the program's extended-format arithmetic. With
// g++ on x86, long double is that very format (64-bit significand, each
// operation rounded to nearest, ties to even), so the formulas written in it
// give the results the program must give on every machine. Elsewhere (on
// WebAssembly long double has a 113-bit significand) the comparisons skip,
// and the tables of expected values stand alone.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define VEV_NATIVE_EXTENDED 1
#else
#define VEV_NATIVE_EXTENDED 0
#endif

// For the first line of a reference test.
#if VEV_NATIVE_EXTENDED
#define VEV_NEEDS_NATIVE_EXTENDED() static_cast<void>(0)
#else
#define VEV_NEEDS_NATIVE_EXTENDED() GTEST_SKIP() << "long double is not the 64-bit-significand format here"
#endif

namespace vev::test {

#if VEV_NATIVE_EXTENDED
// The nearest 16-bit integer, ties to even (the default rounding mode), or
// nothing outside the range.
inline std::optional<int16_t> nativeRound(long double v)
{
    if (!(v > -40000.0L && v < 40000.0L)) return std::nullopt;
    const long double r = std::nearbyint(v);
    if (r < -32768.0L || r > 32767.0L) return std::nullopt;
    return static_cast<int16_t>(r);
}
#endif

// Inputs for the reference comparisons, from a fixed seed.
class FloatSource {
public:
    explicit FloatSource(uint64_t seed) : random_(seed) {}

    // Any finite float whose magnitude lies between 2^low and 2^high, of
    // either sign, spread evenly over the exponents.
    float spread(int low, int high)
    {
        const int exponent = std::uniform_int_distribution<int>(low, high - 1)(random_);
        const float fraction = std::uniform_real_distribution<float>(1.0f, 2.0f)(random_);
        const float magnitude = std::ldexp(fraction, exponent);
        return coin() ? -magnitude : magnitude;
    }

    // A whole number from -limit to limit, as a float.
    float whole(int limit) { return static_cast<float>(integer(-limit, limit)); }

    // A multiple of 2^-bits from -limit to limit.
    float dyadic(int limit, int bits) { return std::ldexp(whole(limit << bits), -bits); }

    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool coin() { return (random_() & 1) != 0; }

    // The float `steps` representable values beside x (either way).
    static float beside(float x, int steps)
    {
        for (; steps > 0; --steps) x = std::nextafter(x, INFINITY);
        for (; steps < 0; ++steps) x = std::nextafter(x, -INFINITY);
        return x;
    }

    std::mt19937_64& engine() { return random_; }

private:
    std::mt19937_64 random_;
};

} // namespace vev::test
