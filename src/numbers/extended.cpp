#include "numbers/extended.h"

#include <bit>
#include <cmath>
#include <utility>

namespace vev {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr uint64_t topBit = uint64_t{1} << 63;

int leadingZeros(Wide x)
{
    const auto high = static_cast<uint64_t>(x >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(x));
}

} // namespace

Extended Extended::fromParts(bool negative, uint64_t significand, int32_t exponent)
{
    Extended e;
    e.negative_ = negative;
    if (significand == 0) return e;
    const int shift = std::countl_zero(significand);
    e.significand_ = significand << shift;
    e.exponent_ = exponent - shift;
    return e;
}

Extended::Extended(double value)
{
    negative_ = std::signbit(value);
    if (value == 0.0) return;
    int exponent = 0;
    // frexp gives a fraction in [0.5, 1) with at most 53 bits: scaled by 2^64
    // it is a whole number below 2^64 with its top bit set.
    const double fraction = std::frexp(std::fabs(value), &exponent);
    significand_ = static_cast<uint64_t>(std::ldexp(fraction, 64));
    exponent_ = exponent - 1;
}

namespace {

// The value bits * 2^(exponent - 127), rounded to a 64-bit significand. bits
// holds the exact value, or, where bits were lost below its lowest one, that
// lowest bit is set (a "sticky" bit) and the rounding point lies far above.
Extended rounded(bool negative, int32_t exponent, Wide bits)
{
    if (bits == 0) return Extended::fromParts(negative, 0, 0);
    const int shift = leadingZeros(bits);
    bits <<= shift;
    exponent -= shift;
    auto significand = static_cast<uint64_t>(bits >> 64);
    const auto rest = static_cast<uint64_t>(bits);
    if (rest > topBit || (rest == topBit && (significand & 1) != 0)) {
        if (++significand == 0) { // carried out of the top: 2^64
            significand = topBit;
            ++exponent;
        }
    }
    return Extended::fromParts(negative, significand, exponent);
}

} // namespace

Extended operator+(Extended a, Extended b)
{
    if (b.significand_ == 0) return a.significand_ != 0 ? a : Extended::fromParts(a.negative_ && b.negative_, 0, 0);
    if (a.significand_ == 0) return b;
    if (a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) std::swap(a, b);
    // The larger magnitude with 62 bits of room below; the smaller one shifted
    // into place, its lost bits kept as a sticky bit.
    const Wide large = Wide{a.significand_} << 62;
    Wide small = Wide{b.significand_} << 62;
    const int64_t shift = int64_t{a.exponent_} - b.exponent_;
    if (shift >= 127) {
        small = 1;
    } else if (shift > 0) {
        const bool lost = (small & ((Wide{1} << shift) - 1)) != 0;
        small >>= shift;
        if (lost) small |= 1;
    }
    if (a.negative_ == b.negative_) return rounded(a.negative_, a.exponent_ + 2, large + small);
    // A difference that cancels to nothing is +0 in the default rounding.
    if (large == small) return Extended{};
    return rounded(a.negative_, a.exponent_ + 2, large - small);
}

Extended operator*(Extended a, Extended b)
{
    const bool negative = a.negative_ != b.negative_;
    if (a.significand_ == 0 || b.significand_ == 0) return Extended::fromParts(negative, 0, 0);
    return rounded(negative, a.exponent_ + b.exponent_ + 1, Wide{a.significand_} * b.significand_);
}

Extended operator/(Extended a, Extended b)
{
    const bool negative = a.negative_ != b.negative_;
    if (a.significand_ == 0) return Extended::fromParts(negative, 0, 0);
    // The dividend is scaled so that the quotient has exactly 64 bits; the
    // remainder against half the divisor then decides the rounding.
    const bool atLeastOne = a.significand_ >= b.significand_;
    const Wide dividend = Wide{a.significand_} << (atLeastOne ? 63 : 64);
    int32_t exponent = a.exponent_ - b.exponent_ - (atLeastOne ? 0 : 1);
    auto quotient = static_cast<uint64_t>(dividend / b.significand_);
    const auto remainder = static_cast<uint64_t>(dividend % b.significand_);
    const uint64_t beyondHalf = b.significand_ - remainder; // compared with the remainder: no overflow
    if (remainder > beyondHalf || (remainder == beyondHalf && (quotient & 1) != 0)) {
        if (++quotient == 0) {
            quotient = topBit;
            ++exponent;
        }
    }
    return Extended::fromParts(negative, quotient, exponent);
}

std::optional<int16_t> Extended::roundToInt16() const
{
    if (significand_ == 0 || exponent_ < -1) return 0; // below one half
    if (exponent_ >= 16) return std::nullopt;          // 65536 or more
    // Whole part and fraction: the fraction's top bit is the half.
    const int fractionBits = 63 - exponent_; // 48 to 64
    const uint64_t whole = fractionBits == 64 ? 0 : significand_ >> fractionBits;
    const uint64_t fraction = fractionBits == 64 ? significand_ : significand_ & ((uint64_t{1} << fractionBits) - 1);
    const uint64_t half = uint64_t{1} << (fractionBits - 1);
    const bool up = fraction > half || (fraction == half && (whole & 1) != 0);
    const int64_t magnitude = static_cast<int64_t>(whole) + (up ? 1 : 0);
    const int64_t value = negative_ ? -magnitude : magnitude;
    if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(value);
}

} // namespace vev
