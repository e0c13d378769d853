/*
 * Checks a software floating-point number with a 64-bit significand, first against results worked
 * out by hand and then against the processor's own extended format where the build has it.
 * Hand-made cases build their expected values from sign, significand and exponent, so the last bit
 * of a rounded result is compared too. The reference test converts random operands to long double,
 * does the same operation on both sides and converts the native result back for comparison.
 */
#include "numbers/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

#include "native_extended.h"

namespace vev {

// Kept outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup and
// can print failing values. std::dec undoes std::hex, leaving the exponent in decimal.
std::ostream& operator<<(std::ostream& out, const Extended& e)
{
    return out << (e.negative() ? "-" : "+") << "0x" << std::hex << e.significand() << std::dec << "p"
               << e.exponent();
}

namespace {

// The leading bit of a normalized significand. A value is significand x 2^(exponent - 63), so top
// with exponent 0 is 1 and top with exponent -64 is 2^-64.
constexpr uint64_t top = uint64_t{1} << 63;

Extended parts(bool negative, uint64_t significand, int32_t exponent)
{
    return Extended::fromParts(negative, significand, exponent);
}
Extended positive(uint64_t significand, int32_t exponent) { return parts(false, significand, exponent); }

// ---- results worked out by hand ----

TEST(Extended, TakesDoublesExactly)
{
    EXPECT_EQ(Extended(1.0), positive(top, 0));
    // 3 is 1.1b x 2^1: the two highest bits set, with exponent 1.
    EXPECT_EQ(Extended(-3.0), parts(true, top | top >> 1, 1));
    EXPECT_EQ(Extended(0.1f), positive(0xCCCCCD0000000000, -4)); // the float nearest 0.1
    EXPECT_EQ(Extended(0x1p-149), positive(top, -149));          // the smallest float denormal
    EXPECT_EQ(Extended(-0.0).negative(), true);
    EXPECT_EQ(Extended(-0.0).significand(), 0u);
}

TEST(Extended, RoundsEachOperationToNearestWithTiesToEven)
{
    const Extended one(1.0), two(2.0), three(3.0), ten(10.0);
    // Next to 1 the significand steps by 2^-63, so 2^-64 is exactly half a step. Added to top it
    // falls back to top, which is even; added to top + 1 it rises to top + 2.
    const struct {
        const char* what;
        Extended result, expected;
    } cases[] = {
        // 1/3 = 1.0101...b x 2^-2: the bits beyond the 64th are above one half.
        {"1 / 3", one / three, positive(0xAAAAAAAAAAAAAAAB, -2)},
        {"2 / 3", two / three, positive(0xAAAAAAAAAAAAAAAB, -1)},
        {"1 / 10", one / ten, positive(0xCCCCCCCCCCCCCCCD, -4)},
        {"-1 / 10", -one / ten, parts(true, 0xCCCCCCCCCCCCCCCD, -4)},
        // Exactly half an ulp beyond: to the even neighbour, up or down.
        {"1 + 2^-64", one + positive(top, -64), one},
        {"(1 + 2^-63) + 2^-64", positive(top + 1, 0) + positive(top, -64), positive(top + 2, 0)},
        {"1 - 2^-65", one - positive(top, -65), one},
        // Just below and above half an ulp.
        {"1 + (2^-64 - 2^-120)", one + (positive(top, -64) - positive(top, -120)), one},
        {"1 + (2^-64 + 2^-120)", one + (positive(top, -64) + positive(top, -120)), positive(top + 1, 0)},
        // Exactly representable: no rounding.
        {"1 - 2^-64", one - positive(top, -64), positive(UINT64_MAX, -1)},
        // A far smaller term only nudges the sticky bit.
        {"2^63 + 2^-200", positive(top, 63) + positive(top, -200), positive(top, 63)},
        {"2^63 - 2^-200", positive(top, 63) - positive(top, -200), positive(top, 63)},
        {"2^63 - 0.5 - 2^-200", positive(UINT64_MAX, 62) - positive(top, -200), positive(UINT64_MAX, 62)},
        // (2^32 + 1)^2 = 2^64 + 2^33 + 1: the last bit is a half, to even (down).
        {"(2^32 + 1)^2", Extended(0x1p32 + 1) * Extended(0x1p32 + 1), positive(top + (uint64_t{1} << 32), 64)},
        // (2^32 + 3)(2^32 + 1) = 2^64 + 2^34 + 3: a half again, to even (up).
        {"(2^32 + 3)(2^32 + 1)", Extended(0x1p32 + 3) * Extended(0x1p32 + 1),
         positive(top + (uint64_t{1} << 33) + 2, 64)},
        // (2^64 - 1)^2 = (2^64 - 2) x 2^64 + 1.
        {"(2^64 - 1)^2", positive(UINT64_MAX, 63) * positive(UINT64_MAX, 63), positive(UINT64_MAX - 1, 127)},
        {"cancellation", (Extended(0x1p60) + one) - Extended(0x1p60), one},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Extended, SignedZerosAsInTheDefaultRounding)
{
    // A difference of equal numbers is +0, and so is a sum of zeros of opposite sign; two negative
    // zeros stay negative. Products and quotients take a minus sign when the operand signs differ,
    // even if the result is zero.
    const Extended zero(0.0), minusZero(-0.0), five(5.0);
    EXPECT_EQ(five - five, zero);
    EXPECT_EQ(-five + five, zero);
    EXPECT_EQ(minusZero + minusZero, minusZero);
    EXPECT_EQ(zero + minusZero, zero);
    EXPECT_EQ(minusZero * five, minusZero);
    EXPECT_EQ(zero / -five, minusZero);
    EXPECT_EQ(minusZero + five, five);
}

TEST(Extended, RoundsToSixteenBitsWithTiesToEven)
{
    // The range is tested after rounding, so its ends differ: 32767.5 ties to the even 32768 and
    // is refused, while -32768.5 ties to -32768 and fits. At 2.5 the smallest step is 2^-62, and
    // adding it is enough to give 3.
    const struct {
        Extended value;
        std::optional<int16_t> expected;
    } cases[] = {
        {Extended(0.5), 0},
        {Extended(1.5), 2},
        {Extended(2.5), 2},
        {Extended(-2.5), -2},
        {Extended(-0.5), 0},
        {Extended(0.0), 0},
        {Extended(-0.0), 0},
        {Extended(1e-30), 0},
        {Extended(0.5) + positive(top, -60), 1},
        {Extended(0.5) - positive(top, -60), 0},
        {Extended(2.5) + positive(top, -62), 3},
        {Extended(32767.0), 32767},
        {Extended(32767.5) - positive(top, -48), 32767},
        {Extended(32767.5), std::nullopt},
        {Extended(-32768.5), -32768},
        {Extended(-32768.5) - positive(top, -48), std::nullopt},
        {Extended(65535.75), std::nullopt},
        {Extended(65536.0), std::nullopt},
        {Extended(-1e30), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.roundToInt16(), c.expected) << c.value;
}

// ---- against the native format, operation by operation ----

#if VEV_NATIVE_EXTENDED
long double toNative(const Extended& e)
{
    // The significand is taken as a whole number and scaled by 2^(exponent - 63), which loses
    // nothing in a format with 64 significant bits. The sign goes on last so that a negative zero
    // survives.
    const long double magnitude = std::ldexp(static_cast<long double>(e.significand()), e.exponent() - 63);
    return e.negative() ? -magnitude : magnitude;
}

Extended fromNative(long double x)
{
    int exponent = 0;
    // frexp returns a fraction from 0.5 up to but excluding 1, so scaling by 2^64 puts its first
    // bit at the top and the exponent is one too high. For 1.0 it gives 0.5 and 1, hence top and
    // exponent 0.
    const long double fraction = std::frexp(std::fabs(x), &exponent);
    return parts(std::signbit(x), static_cast<uint64_t>(std::ldexp(fraction, 64)), exponent - 1);
}

// Significands that make ties and long carries likely, beside random ones.
uint64_t significand(test::FloatSource& source)
{
    std::mt19937_64& random = source.engine();
    // Four patterns get one draw in six each and the plain random one the remaining two. Each
    // result has its top bit set, so operands are normalized and the divisor is never zero.
    switch (random() % 6) {
    case 0: return top | (random() & 0xFF); // a few low bits
    case 1: return top | (random() << 40);  // a few high bits
    case 2: return UINT64_MAX - (random() & 0xFF);
    case 3: return top | (uint64_t{1} << (random() % 63));
    default: return top | random();
    }
}
#endif

TEST(ExtendedReference, EveryOperationAsTheNativeFormat)
{
    VEV_NEEDS_NATIVE_EXTENDED();
#if VEV_NATIVE_EXTENDED
    // The fixed seed lets a failing pair be met again by running the same build.
    test::FloatSource source(20261223);
    constexpr int rounds = 1'000'000;
    for (int i = 0; i < rounds; ++i) {
        // Exponents close enough for every alignment of the two (up to 130 bits
        // apart), far from the format's ends.
        const Extended a = parts(source.coin(), significand(source), source.integer(-70, 70));
        const Extended b = parts(source.coin(), significand(source), source.integer(-70, 70));
        const long double na = toNative(a), nb = toNative(b);
        // ASSERT ends the run at the first mismatch, which prints the operands, instead of
        // reporting up to a million failures.
        ASSERT_EQ(a + b, fromNative(na + nb)) << a << " + " << b;
        ASSERT_EQ(a - b, fromNative(na - nb)) << a << " - " << b;
        ASSERT_EQ(a * b, fromNative(na * nb)) << a << " * " << b;
        ASSERT_EQ(a / b, fromNative(na / nb)) << a << " / " << b;
        ASSERT_EQ(a.roundToInt16(), test::nativeRound(na)) << a;
    }
#endif
}

} // namespace
} // namespace vev
