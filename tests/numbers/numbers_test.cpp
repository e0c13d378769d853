/*
 * Checks how numbers become text, how they are rounded to 16-bit range, how a typed line becomes
 * an integer or a string, and how keys without a character are told apart. Ranges small enough to
 * walk are tested exhaustively against an expectation built with plain integer arithmetic; the
 * rest are tables of inputs and results, many fed through parameterised fixtures. The tests share
 * no state and can run in any order. The rounding tests pair a throwing function with one
 * returning an optional, and the parsing tables keep a malformed line apart from a well-formed
 * number that is too large.
 */
#include "numbers/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "screen/keys.h"
#include "base/stopping_error.h"

namespace vev {
namespace {

// ---- printNumber's format ----

std::string referenceIntegerText(int value) {
    // The value stays an int, so negating -32768 gives 32768 without overflow. Zero and positive
    // numbers carry a blank in the sign place: 5 gives " 5 ", -5 gives "-5 ".
    return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

TEST(FormatNumber, EverySixteenBitIntegerAndTheSameValueAsFloat) {
    // The counter is an int because a 16-bit one could never exceed 32767 and the loop would not
    // end.
    for (int value = -32768; value <= 32767; ++value) {
        const std::string expected = referenceIntegerText(value);
        ASSERT_EQ(formatNumber(static_cast<int16_t>(value)), expected);
        // A whole number of at most seven digits prints alike as a float.
        ASSERT_EQ(formatNumber(static_cast<float>(value)), expected);
    }
}

TEST(FormatNumber, SixteenthsInPlainForm) {
    // k / 16 is exact in binary and has at most four decimal places; below
    // 1000 that is at most seven digits, all printed.
    for (int k = -15999; k <= 15999; ++k) {
        // The sign is taken off first because / and % truncate toward zero: k = -8 would otherwise
        // yield a remainder of -8 and spoil the digits.
        const int magnitude = k < 0 ? -k : k;
        // Adding 10000 and dropping the first character keeps the leading zeros of the four
        // decimals: a remainder of 1 gives 10625 and so "0625", where plain 625 would read as
        // .625.
        std::string fraction = std::to_string(10000 + (magnitude % 16) * 625).substr(1);
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        // A whole part of zero is left out, so k = 8 becomes ".5" and not "0.5".
        std::string body = magnitude / 16 > 0 ? std::to_string(magnitude / 16) : "";
        if (!fraction.empty())
            body += "." + fraction;
        // Only k = 0 leaves both parts empty; without this the expected text would hold no digit.
        if (body.empty())
            body = "0";
        const std::string expected = (k < 0 ? "-" : " ") + body + " ";
        ASSERT_EQ(formatNumber(static_cast<float>(k) / 16.0f), expected) << "k = " << k;
    }
}

// One float and its complete text, including the sign place in front and the blank behind, so a
// missing blank fails the case.
struct FloatCase {
    float value;
    const char* text;
};

// Shared by the four float tables below; each instantiation prefix groups the values by the rule
// they probe.
class FloatFormat : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatFormat, PrintsAsTheRuntimeDid) {
    EXPECT_EQ(formatNumber(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

// At most seven significant digits are printed and trailing zeros go. 12345678 needs eight places
// before the point, so it is rounded to 1.234568 with an exponent; 10000000 has a single digit
// left but still takes the exponent form. On the small side .0000001 fits in seven decimals, while
// 0.00000015 would need eight and becomes 1.5E-07.
INSTANTIATE_TEST_SUITE_P(Documented, FloatFormat, testing::Values(
    FloatCase{200.0f, " 200 "},
    FloatCase{-100.0f, "-100 "},
    FloatCase{3.125f, " 3.125 "},
    FloatCase{0.5f, " .5 "},
    FloatCase{-0.05f, "-.05 "},
    FloatCase{1234567.0f, " 1234567 "},
    FloatCase{12345678.0f, " 1.234568E+07 "},
    FloatCase{0.0000001f, " .0000001 "},
    FloatCase{0.00000015f, " 1.5E-07 "},
    FloatCase{1e20f, " 1E+20 "},
    FloatCase{0.1f, " .1 "},
    FloatCase{100000.0f, " 100000 "},
    FloatCase{10000000.0f, " 1E+07 "},
    FloatCase{0.0f, " 0 "}));

// The tie cases show the direction: 12345665 lies halfway between 1234566 and 1234567 in its
// seventh digit, and ties-to-even would have kept the 6. For negative numbers "up" means away from
// zero, as -1234566.5 shows.
INSTANTIATE_TEST_SUITE_P(Rounding, FloatFormat, testing::Values(
    // 0.01f is 0.0099999997764...: the eighth digit carries into a new digit.
    FloatCase{0.01f, " .01 "},
    FloatCase{0.3f, " .3 "},         // 0.30000001192...
    FloatCase{-0.001f, "-.001 "},    // 0.00100000004749...
    // Exact ties go up, not to even.
    FloatCase{12345665.0f, " 1.234567E+07 "},
    FloatCase{1234566.5f, " 1234567 "},
    FloatCase{-1234566.5f, "-1234567 "},
    FloatCase{16777215.0f, " 1.677722E+07 "},
    FloatCase{12345664.0f, " 1.234566E+07 "},
    FloatCase{2.0f / 3.0f, " .6666667 "},
    FloatCase{std::nextafter(10.0f, 0.0f), " 9.999999 "},  // 9.99999904...
    FloatCase{std::nextafter(1.0f, 0.0f), " .9999999 "},   // 0.99999994...
    FloatCase{16777216.0f * 16.0f, " 2.684355E+08 "}));     // 268435456

// Values on either side of the switch between plain and exponent form. What counts is the number
// of decimals needed after trailing zeros are gone: 0.1234567 needs seven and stays plain,
// 0.01234567 needs eight and does not, while 0.0000015 needs just seven.
INSTANTIATE_TEST_SUITE_P(FormBoundaries, FloatFormat, testing::Values(
    FloatCase{9999999.0f, " 9999999 "},
    FloatCase{15000000.0f, " 1.5E+07 "},
    FloatCase{1e8f, " 1E+08 "},
    FloatCase{1.5f, " 1.5 "},
    FloatCase{0.1234567f, " .1234567 "},     // e = -7, n + e = 0
    FloatCase{0.01234567f, " 1.234567E-02 "}, // e = -8
    FloatCase{0.0000015f, " .0000015 "},
    FloatCase{1e-8f, " 1E-08 "},
    FloatCase{-1e20f, "-1E+20 "},
    FloatCase{123.4567f, " 123.4567 "},
    FloatCase{1e-10f, " 1E-10 "}));

// The smallest denormal holds a single significant bit, yet it prints seven digits of its exact
// decimal value, 1.401298, and not the shortest text that would read back as the same float.
INSTANTIATE_TEST_SUITE_P(Extremes, FloatFormat, testing::Values(
    FloatCase{-0.0f, " 0 "}, // negative zero is zero
    FloatCase{std::numeric_limits<float>::max(), " 3.402823E+38 "},        // 3.4028234663...E+38
    FloatCase{-std::numeric_limits<float>::max(), "-3.402823E+38 "},
    FloatCase{std::numeric_limits<float>::min(), " 1.175494E-38 "},        // 1.17549435...E-38
    FloatCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "}, // 1.40129846...E-45
    FloatCase{-std::numeric_limits<float>::denorm_min(), "-1.401298E-45 "}));

TEST(FormatNumber, InfinityAndNaNGiveAText) {
    // The program cannot produce them; they get a sign place and a trailing
    // blank like any number, and a NaN has no sign.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {std::numeric_limits<float>::infinity(), " Inf "},
        {-std::numeric_limits<float>::infinity(), "-Inf "},
        {std::numeric_limits<float>::quiet_NaN(), " NaN "},
        {-std::numeric_limits<float>::quiet_NaN(), " NaN "},
    };
    // The comparison is between texts, so the NaN rows can match although a NaN equals nothing,
    // itself included.
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

// ---- roundToInt and floorToInt ----

struct RoundCase {
    // A double, so the rows written as floats widen without changing their value.
    double x;
    int expected;
};

// The row 0.49999999999999994 guards against rounding by adding a half: in double arithmetic that
// sum becomes exactly 1.0, and its floor would be 1 instead of 0. -32768.5 is still in range
// because its tie goes to the even -32768.
TEST(RoundToInt, NearestWithTiesToEven) {
    const RoundCase cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {-0.5, 0}, {1.5, 2},
        {2.4999999, 2}, {2.5000001, 3}, {-0.0, 0}, {0.49999999999999994, 0},
        {32767.4, 32767}, {std::nextafter(32767.5, 0.0), 32767}, {-32768.5, -32768}, {-32767.5, -32768},
        {123.456, 123}, {-123.5, -124},
        // One step of the double beside each tie and each end of the range.
        {std::nextafter(0.5, 1.0), 1}, {std::nextafter(-0.5, -1.0), -1},
        {std::nextafter(0.5, 0.0), 0}, {std::nextafter(-0.5, 0.0), 0},
        {std::nextafter(-32768.5, 0.0), -32768}, {std::nextafter(-32767.5, 0.0), -32767},
        {32766.5, 32766}, {-32766.5, -32766}, {32767.0, 32767}, {-32768.0, -32768},
        // Far below one, down to the denormals.
        {std::numeric_limits<double>::denorm_min(), 0}, {-std::numeric_limits<double>::denorm_min(), 0},
        {std::numeric_limits<double>::min(), 0}, {-1e-300, 0},
        // Inputs that come in as 32-bit floats.
        {32767.49f, 32767}, {-32768.49f, -32768}, {1e-45f, 0},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(roundToInt(c.x, "test"), c.expected) << "x = " << c.x;
        // The expected value is wrapped in an optional, so an empty result fails here too. Both
        // functions must agree on each row.
        EXPECT_EQ(roundToIntChecked(c.x), std::optional<int16_t>(static_cast<int16_t>(c.expected)));
    }
}

TEST(RoundToInt, EveryWholeNumberAndTheHalvesBesideIt) {
    for (int k = -32768; k <= 32767; ++k) {
        const double x = k;
        ASSERT_EQ(roundToInt(x, "test"), k);
        ASSERT_EQ(roundToInt(x + 0.25, "test"), k);
        ASSERT_EQ(roundToInt(x - 0.25, "test"), k);
        // The tie k + 0.5 goes to whichever neighbour is even: 2.5 to 2, 3.5 to 4, and for k = -3,
        // -2.5 to -2. The test on the remainder is against 0, not 1, because -3 % 2 is -1.
        const int upTie = k % 2 == 0 ? k : k + 1;
        const double tie = x + 0.5;
        // Only k = 32767 has no valid result: its tie would go to 32768, so the checked form must
        // come back empty.
        ASSERT_EQ(roundToIntChecked(tie), upTie <= 32767 ? std::optional<int16_t>(static_cast<int16_t>(upTie))
                                                         : std::nullopt)
            << "k = " << k;
        // One step below the tie belongs to k again, even for k = 32767, where the tie itself is
        // out of range.
        ASSERT_EQ(roundToInt(std::nextafter(tie, x), "test"), k);
        // Above the tie the result is k + 1; for the last k that would be 32768, which stops with
        // an overflow instead of returning.
        if (k < 32767) {
            ASSERT_EQ(roundToInt(std::nextafter(tie, x + 1.0), "test"), k + 1);
        }
    }
}

TEST(RoundToInt, OutsideTheRangeStopsWithOverflowNamingTheOperation) {
    // The list starts at the first tie that rounds out of range. Subtracting 1e-11 from -32768.5
    // still changes the double, as neighbouring values there are about 7e-12 apart. Values such as
    // 65536.0 would look valid if merely cut to 16 bits, and from 0x1p52 upward a double has no
    // fraction left.
    const double outside[] = {32767.5, 32768.0, -32768.5 - 1e-11, -32769.0, 1e30, -1e300,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::quiet_NaN(),
                              std::nextafter(32767.5, 32768.0), std::nextafter(-32768.5, -32769.0),
                              39999.9, -39999.9, 40000.0, -40000.0, 65535.0, 65536.0, -65536.5,
                              0x1p52, -0x1p52, 0x1.8p52, 0x1p53, 0x1p63,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::lowest(),
                              32767.5f, -32769.0f};
    for (double x : outside) {
        EXPECT_EQ(roundToIntChecked(x), std::nullopt) << x;
        try {
            roundToInt(x, "projectY");
            // Reached only when roundToInt returns normally; without it, a missing exception would
            // let the test pass.
            ADD_FAILURE() << "no stopping error for " << x;
        } catch (const StoppingError& error) {
            EXPECT_EQ(error.message, "Overflow");
            // The name passed by the caller must come back in the error.
            EXPECT_EQ(error.where, "projectY");
        }
    }
}

TEST(FloorToInt, LargestWholeNumberNotAbove) {
    // The result is a float and is not held to 16 bits, as 40000.5 shows. The floor of -1e10 - 0.5
    // is -10000000001, which the expected float can hold only as -1e10.
    const struct {
        double x;
        float expected;
    } cases[] = {
        {2.7, 2.0f}, {-2.3, -3.0f}, {-2.0, -2.0f}, {0.0, 0.0f}, {-0.5, -1.0f}, {0.999999, 0.0f},
        // The largest draw of the generator times 256 stays below 256.
        {16777215.0 / 16777216.0 * 256.0, 255.0f},
        {1e10 + 0.5, 1e10f}, {-1e10 - 0.5, -1e10f}, {40000.5, 40000.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floorToInt(c.x), c.expected) << c.x;
}

// What a double tells of a value within a bound of it.
TEST(RoundWithin, DecidesOnlyWhenNoHalfLiesWithinTheBound) {
    // The expected result is 32 bits wide because it carries either a 16-bit value or one of the
    // markers undecided and beyondRange. With 2.45 and 0.05 the interval just touches 2.5, which
    // already prevents a decision. A bound of 0.3 around 7.0 is left undecided although no half
    // lies between 6.7 and 7.3. An infinite or NaN approximation with bound 0 is beyond the range,
    // while an infinite or NaN bound decides nothing.
    const struct {
        double approx, bound;
        int32_t expected;
    } cases[] = {
        {2.4, 0.05, 2},                 {2.6, 0.05, 3},                   {-2.6, 0.05, -3},
        {2.5, 0.0, undecided},          {2.45, 0.05, undecided},          {2.55, 0.06, undecided},
        {2.5 - 1e-9, 1e-10, 2},         {2.5 - 1e-9, 2e-9, undecided},    {7.0, 0.3, undecided},
        {32767.4, 0.05, 32767},         {32767.6, 0.05, beyondRange},     {-32768.4, 0.05, -32768},
        {-32768.6, 0.05, beyondRange},  {40000.0, 0.1, beyondRange},      {-1e300, 1e-290, beyondRange},
        {1e300, 1e301, undecided},      {INFINITY, 0.0, beyondRange},     {NAN, 0.0, beyondRange},
        {100.0, INFINITY, undecided},   {100.0, NAN, undecided},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundWithin(c.approx, c.bound), c.expected) << c.approx << " within " << c.bound;
    // The marker turns into an empty optional, the same answer roundToIntChecked gives out of
    // range, whereas the lowest real value, -32768, must not be mistaken for it.
    EXPECT_EQ(roundedValue(beyondRange), std::nullopt);
    EXPECT_EQ(roundedValue(-32768), -32768);
}

// ---- the edit line of readInteger and readLine ----

using Status = IntegerAnswer::Status;

// The value counts only for an accepted line; the 0 in the other rows is a filler that is never
// compared.
struct IntegerCase {
    const char* line;
    Status status;
    int value;
};

class ParseInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseInteger, ReadsTheLine) {
    const IntegerAnswer answer = parseInteger(GetParam().line);
    EXPECT_EQ(answer.status, GetParam().status) << "line \"" << GetParam().line << "\"";
    if (GetParam().status == Status::Accepted) {
        EXPECT_EQ(answer.value, GetParam().value) << "line \"" << GetParam().line << "\"";
    }
}

// An empty line is a valid answer of 0, not an error. 40000 is a well-formed number outside 16
// bits and so Overflow, while a comma makes the line Unusable.
INSTANTIATE_TEST_SUITE_P(Documented, ParseInteger, testing::Values(
    IntegerCase{"  12  ", Status::Accepted, 12},
    IntegerCase{"12abc", Status::Unusable, 0},
    IntegerCase{"abc", Status::Unusable, 0},
    IntegerCase{"1,2", Status::Unusable, 0},
    IntegerCase{"40000", Status::Overflow, 0},
    IntegerCase{"2.5", Status::Accepted, 2},
    IntegerCase{"", Status::Accepted, 0}));

// The form of the whole line is judged before its size: 40000abc and 99999e are Unusable, not
// Overflow. Blanks are allowed around the number but not inside it or after the sign.
INSTANTIATE_TEST_SUITE_P(Syntax, ParseInteger, testing::Values(
    IntegerCase{"   ", Status::Accepted, 0},
    IntegerCase{"\t7\n", Status::Accepted, 7},
    IntegerCase{"+7", Status::Accepted, 7},
    IntegerCase{"-7", Status::Accepted, -7},
    IntegerCase{"-0", Status::Accepted, 0},
    IntegerCase{"007", Status::Accepted, 7},
    IntegerCase{"5.", Status::Accepted, 5},
    IntegerCase{".51", Status::Accepted, 1},
    IntegerCase{"1e3", Status::Accepted, 1000},
    IntegerCase{"1E+3", Status::Accepted, 1000},
    IntegerCase{"1.5e1", Status::Accepted, 15},
    IntegerCase{"-.5E1", Status::Accepted, -5},
    // The digits are not optional: a sign or point alone, or an exponent
    // mark with no digit after it, does not fit the rule.
    IntegerCase{"+", Status::Unusable, 0},
    IntegerCase{"-", Status::Unusable, 0},
    IntegerCase{".", Status::Unusable, 0},
    IntegerCase{" -. ", Status::Unusable, 0},
    IntegerCase{"+.", Status::Unusable, 0},
    IntegerCase{"1E", Status::Unusable, 0},
    IntegerCase{"2e+", Status::Unusable, 0},
    IntegerCase{"2e-", Status::Unusable, 0},
    IntegerCase{".e1", Status::Unusable, 0},
    IntegerCase{"-.0", Status::Accepted, 0},
    IntegerCase{"+5.e-0", Status::Accepted, 5},
    IntegerCase{"99999e", Status::Unusable, 0},
    IntegerCase{"E5", Status::Unusable, 0},
    IntegerCase{"12 3", Status::Unusable, 0},
    IntegerCase{"- 5", Status::Unusable, 0},
    IntegerCase{"1.2.3", Status::Unusable, 0},
    IntegerCase{"++1", Status::Unusable, 0},
    IntegerCase{"0x10", Status::Unusable, 0},
    IntegerCase{"40000abc", Status::Unusable, 0},
    IntegerCase{"y", Status::Unusable, 0}));

// The exponent is applied before rounding, so 25e-1 is the tie 2.5 and gives 2. A huge exponent is
// not an overflow by itself: with zero digits the result stays 0, and a hugely negative one also
// gives 0. Leading zeros do not count towards the size.
INSTANTIATE_TEST_SUITE_P(RangeAndRounding, ParseInteger, testing::Values(
    IntegerCase{"3.5", Status::Accepted, 4},
    IntegerCase{"-2.5", Status::Accepted, -2},
    IntegerCase{"-3.5", Status::Accepted, -4},
    IntegerCase{"0.5", Status::Accepted, 0},
    IntegerCase{"2.51", Status::Accepted, 3},
    IntegerCase{"25e-1", Status::Accepted, 2},
    IntegerCase{"35E-1", Status::Accepted, 4},
    // Rounded as typed: no binary float in between flattens these.
    IntegerCase{"2.5000000000000000000001", Status::Accepted, 3},
    IntegerCase{"2.4999999999999999999999", Status::Accepted, 2},
    IntegerCase{"32767", Status::Accepted, 32767},
    IntegerCase{"32767.49", Status::Accepted, 32767},
    IntegerCase{"32767.5", Status::Overflow, 0},
    IntegerCase{"32768", Status::Overflow, 0},
    IntegerCase{"-32768", Status::Accepted, -32768},
    IntegerCase{"-32768.5", Status::Accepted, -32768},
    IntegerCase{"-32768.51", Status::Overflow, 0},
    IntegerCase{"-32769", Status::Overflow, 0},
    IntegerCase{"100000", Status::Overflow, 0},
    IntegerCase{"99999999999999999999999999", Status::Overflow, 0},
    IntegerCase{"000000000000000000000032767", Status::Accepted, 32767},
    IntegerCase{"1e5", Status::Overflow, 0},
    IntegerCase{"1e999999999999999999", Status::Overflow, 0},
    IntegerCase{"1e-999999999999999999", Status::Accepted, 0},
    IntegerCase{"0e999999", Status::Accepted, 0},
    IntegerCase{"0.0499", Status::Accepted, 0}));

// An empty optional means the line is refused; an empty string is an accepted answer, so the two
// must stay distinct.
struct LineCase {
    const char* line;
    std::optional<std::string> value;
};

class ParseLine : public testing::TestWithParam<LineCase> {};

TEST_P(ParseLine, ReadsTheLine) {
    EXPECT_EQ(parseLine(GetParam().line), GetParam().value) << "line \"" << GetParam().line << "\"";
}

// Outside quotes, blanks at both ends are trimmed, inner ones stay, and any comma refuses the
// line. Inside quotes commas and blanks are kept, which is why the unclosed last row keeps its
// trailing blanks.
INSTANTIATE_TEST_SUITE_P(Answers, ParseLine, testing::Values(
    LineCase{"  y  ", "y"},
    LineCase{"a,b", std::nullopt},
    LineCase{"\"a,b\"", "a,b"},
    LineCase{"", ""},
    LineCase{"   ", ""},
    LineCase{"\ty", "y"},
    LineCase{"a b  ", "a b"},
    LineCase{"y,", std::nullopt},
    LineCase{",", std::nullopt},
    LineCase{"a\"b", "a\"b"},           // a quote not first is an ordinary character
    LineCase{"  \"a,b\"  ", "a,b"},
    LineCase{"\"  x  \"", "  x  "},     // quoted text is taken literally
    LineCase{"\"\"", ""},
    LineCase{"\"a\"\t", "a"},
    LineCase{"\"a\"b", std::nullopt},   // only blanks may follow the closing quote
    LineCase{"\"a\",b", std::nullopt},
    LineCase{"\"abc", "abc"},           // an open quote runs to the end of the line
    LineCase{"\"a,b  ", "a,b  "}));

// ---- keys without a character ----

TEST(SpecialKeys, NulAndTheScanCode) {
    using keys::Special;
    const struct {
        Special key;
        unsigned char scanCode;
    } cases[] = {
        {Special::Up, 0x48}, {Special::Down, 0x50}, {Special::Left, 0x4B}, {Special::Right, 0x4D},
        {Special::Home, 0x47}, {Special::End, 0x4F}, {Special::PageUp, 0x49}, {Special::PageDown, 0x51},
        {Special::Insert, 0x52}, {Special::Delete, 0x53}, {Special::F1, 0x3B}, {Special::F2, 0x3C},
        {Special::F3, 0x3D}, {Special::F4, 0x3E}, {Special::F5, 0x3F}, {Special::F6, 0x40},
        {Special::F7, 0x41}, {Special::F8, 0x42}, {Special::F9, 0x43}, {Special::F10, 0x44},
        {Special::F11, 0x85}, {Special::F12, 0x86},
    };
    for (const auto& c : cases) {
        const Key key = keys::special(c.key);
        EXPECT_FALSE(key.isCharacter()) << "key " << static_cast<int>(c.key);
        EXPECT_EQ(key.scanCode(), c.scanCode) << "key " << static_cast<int>(c.key);
        // The string is built from a character list because a plain C string would end at the
        // leading NUL. The codes of F11 and F12 lie above 0x7F and turn negative where char is
        // signed, but the byte compared is the same.
        EXPECT_EQ(key.text(), (std::string{'\0', static_cast<char>(c.scanCode)})) << "key " << static_cast<int>(c.key);
    }
}

// The three forms never compare equal, even where their bytes agree: the
// character NUL is not the no-key, and the key with scan code 0x4B ('K') is
// not the letter K.
TEST(KeyForms, CharacterScanCodeAndNoKeyStayApart)
{
    const Key none;
    const Key nul('\0');
    const Key letterK('K');
    const Key left = Key::withScanCode(0x4B);
    EXPECT_FALSE(none);
    // A key tests true when there is a key at all, whatever its character, so NUL counts as one.
    EXPECT_TRUE(nul);
    EXPECT_NE(nul, none);
    EXPECT_NE(left, letterK);
    // Comparison with a plain character holds only for the character form, so neither a scan code
    // nor the no-key can pass for one.
    EXPECT_FALSE(left == 'K');
    EXPECT_FALSE(none == '\0');
    EXPECT_TRUE(nul == '\0');
    EXPECT_EQ(left, keys::special(keys::Special::Left));
    EXPECT_EQ(none.text(), "");
    EXPECT_EQ(nul.text(), std::string(1, '\0'));
    EXPECT_EQ(letterK.text(), "K");
    // The length is given explicitly, otherwise the literal would end at its first byte. The texts
    // are 0, 1 and 2 characters long for no key, a character and a scan code.
    EXPECT_EQ(left.text(), std::string("\0K", 2));
    // Asked for the part it lacks, a key answers zero. A zero from character() therefore does not
    // prove that NUL was pressed; isCharacter() tells the forms apart.
    EXPECT_EQ(left.character(), '\0');
    EXPECT_EQ(letterK.scanCode(), 0);
}

} // namespace
} // namespace vev
