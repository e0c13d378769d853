#pragma once

// The PC's extended floating-point format, done exactly in integers: a 64-bit
// significand, every operation rounded to nearest with ties to even. The
// program's formulas are defined in this arithmetic, and where a cheap double
// evaluation cannot tell the rounded result for sure (near a half, where one
// rounding step decides), they are evaluated here once more. Being integer
// code, it gives the same bits on every machine, whatever its long double is.
//
// Unlike the hardware format the exponent has no bounds: no value overflows
// or becomes denormal. The formulas on 32-bit floats stay far inside the
// hardware's range (2^-16382 to 2^16384), where the two agree exactly.

#include <cstdint>
#include <optional>

namespace vev {

class Extended {
public:
    constexpr Extended() = default;
    // Exact for every finite double, so for every 32-bit float and integer
    // the program has; not for infinities or NaN.
    explicit Extended(double value);

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b) { return a + -b; }
    friend Extended operator*(Extended a, Extended b);
    // b must not be zero.
    friend Extended operator/(Extended a, Extended b);
    friend Extended operator-(Extended a)
    {
        a.negative_ = !a.negative_;
        return a;
    }

    // The nearest 16-bit integer, ties to even; nothing outside -32768..32767.
    std::optional<int16_t> roundToInt16() const;

    // The value is -1^negative * significand * 2^(exponent - 63); the
    // significand has its top bit set, or is 0 for a (signed) zero.
    bool negative() const { return negative_; }
    uint64_t significand() const { return significand_; }
    int32_t exponent() const { return exponent_; }
    static Extended fromParts(bool negative, uint64_t significand, int32_t exponent);

    bool operator==(const Extended&) const = default;

private:
    uint64_t significand_ = 0;
    int32_t exponent_ = 0;
    bool negative_ = false;
};

} // namespace vev
