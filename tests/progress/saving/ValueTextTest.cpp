/*
 * Pins down the exact text form of floats, ints and bools and what the readers accept. Writing
 * follows one fixed pattern per type, while reading is more lenient, with spaces around the text
 * and, for floats, group separators and exponents. One table of floats serves both the writing
 * test and the round trip through four cultures. Readers answer an empty optional for text they
 * reject, so a rejected text cannot be confused with zero or false.
 */
#include "progress/saving/ValueText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using Services::SerializedValueTypes::Culture;
using Services::SerializedValueTypes::ValueText;

namespace {

const float INF = std::numeric_limits<float>::infinity();
const std::string MINUS = "\xE2\x88\x92";

const Culture& Invariant() {
    return Culture::Invariant();
}
Culture German() {
    return Culture::FromLocaleName("de_DE.UTF-8");
}
Culture French() {
    return Culture::FromLocaleName("fr_FR.UTF-8");
}
Culture Swedish() {
    return Culture::FromLocaleName("sv_SE.UTF-8");
}

struct FloatFormat {
    float Value;
    const char* Invariant;
    const char* DecimalComma;
};

// At most seven significant digits are written, without group separators. From 1E+07 upward and
// below 0.0001 the exponent form is used, with a sign and at least two exponent digits: 9999999
// stays plain, 10000000 becomes "1E+07", and 1e-5 becomes "1E-05". Leading zeros do not count as
// digits, so 0.00012345678 keeps "1234568" after them.
const FloatFormat FLOAT_FORMATS[] = {
    {0.1f, "0.1", "0,1"},
    {3.0f, "3", "3"},
    {100.0f, "100", "100"},
    {1234567.0f, "1234567", "1234567"},
    {9999999.0f, "9999999", "9999999"},
    {10000000.0f, "1E+07", "1E+07"},
    {12345678.0f, "1.234568E+07", "1,234568E+07"},
    {16777215.0f, "1.677722E+07", "1,677722E+07"},
    {1e-5f, "1E-05", "1E-05"},
    {1.234e-5f, "1.234E-05", "1,234E-05"},
    {0.0001f, "0.0001", "0,0001"},
    {0.00012345678f, "0.0001234568", "0,0001234568"},
    {-2.5f, "-2.5", "-2,5"},
    {123.456f, "123.456", "123,456"},
    {1.0f / 3.0f, "0.3333333", "0,3333333"},
    {2.0f / 3.0f, "0.6666667", "0,6666667"},
    {std::numeric_limits<float>::max(), "3.402823E+38", "3,402823E+38"},
    {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45", "-1,401298E-45"},
    {0.0f, "0", "0"},
    {-0.0f, "-0", "-0"},
    {std::numeric_limits<float>::quiet_NaN(), "NaN", "NaN"},
    {INF, "Infinity", "Infinity"},
    {-INF, "-Infinity", "-Infinity"},
};

// Same-bits comparison, so NaN equals NaN and -0 differs from 0.
void ExpectSameFloat(std::optional<float> actual, float expected, const std::string& text) {
    // ASSERT returns from this helper alone, which protects the dereferences below; the calling
    // test goes on with its next case.
    ASSERT_TRUE(actual.has_value()) << '"' << text << '"';
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(*actual)) << text;
    } else {
        EXPECT_EQ(*actual, expected) << text;
        // Needed because 0 and -0 compare equal in the check above.
        EXPECT_EQ(std::signbit(*actual), std::signbit(expected)) << text;
    }
}

} // namespace

TEST(ValueTextTest, FloatIsWrittenWithSevenSignificantDigitsInTheCulture) {
    for (const auto& f : FLOAT_FORMATS) {
        EXPECT_EQ(ValueText::FormatFloat(f.Value, Invariant()), f.Invariant);
        EXPECT_EQ(ValueText::FormatFloat(f.Value, German()), f.DecimalComma);
    }
    EXPECT_EQ(ValueText::FormatFloat(-2.5f, Swedish()), MINUS + "2,5");
    // The culture's minus sign is used in the exponent as well as in front of the number.
    EXPECT_EQ(ValueText::FormatFloat(1e-5f, Swedish()), "1E" + MINUS + "05");
}

TEST(ValueTextTest, WrittenFloatReadsBackInTheSameCulture) {
    const Culture cultures[] = {Invariant(), German(), French(), Swedish()};
    for (const Culture& culture : cultures) {
        for (const auto& f : FLOAT_FORMATS) {
            std::string text = ValueText::FormatFloat(f.Value, culture);
            std::optional<float> back = ValueText::ParseFloat(text, culture);
            ASSERT_TRUE(back.has_value()) << culture.Name << " " << text;
            // Seven digits do not identify every float; the text does survive the trip.
            EXPECT_EQ(ValueText::FormatFloat(*back, culture), text) << culture.Name;
        }
        // -2.5 is exact in binary and short in decimal, so here the number itself must survive,
        // including its sign.
        ExpectSameFloat(ValueText::ParseFloat(ValueText::FormatFloat(-2.5f, culture), culture), -2.5f,
                        culture.Name);
    }
}

TEST(ValueTextTest, FloatReadsTheLenientNumberStyles) {
    struct Case {
        std::string Text;
        Culture In;
        std::optional<float> Expected;
    };
    // Group separators may stand anywhere after the first digit of the whole part and are dropped,
    // so "1,,2" is 12 and the German reading of "1.5" is 15, but ",5" is rejected. Too large a
    // number becomes infinity and too small a one zero, not a failure. Trailing NULs are ignored
    // unless other text follows them. French also takes a plain space for its narrow one, and
    // Swedish takes the ASCII hyphen beside U+2212.
    const Case cases[] = {
        {"1.5", Invariant(), 1.5f},
        {" \t-2.5\r\n", Invariant(), -2.5f},
        {"+3", Invariant(), 3.0f},
        {"1,234.5", Invariant(), 1234.5f},
        {"1,,2", Invariant(), 12.0f},
        {"1e3", Invariant(), 1000.0f},
        {"2.5E-3", Invariant(), 0.0025f},
        {"1E+07", Invariant(), 1e7f},
        {".5", Invariant(), 0.5f},
        {"5.", Invariant(), 5.0f},
        {"007", Invariant(), 7.0f},
        {"0.1000000000000000000000000000000000000001", Invariant(), 0.1f},
        {"-0", Invariant(), -0.0f},
        {"1e400", Invariant(), INF},
        {"-1e400", Invariant(), -INF},
        {"1e-400", Invariant(), 0.0f},
        {"1.401298E-45", Invariant(), std::numeric_limits<float>::denorm_min()},
        {std::string("5\0\0", 3), Invariant(), 5.0f},
        {"NaN", Invariant(), std::numeric_limits<float>::quiet_NaN()},
        {" nan ", Invariant(), std::numeric_limits<float>::quiet_NaN()},
        {"-NaN", Invariant(), std::numeric_limits<float>::quiet_NaN()},
        {"Infinity", Invariant(), INF},
        {"+infinity", Invariant(), INF},
        {"-INFINITY", Invariant(), -INF},
        {"1.234,5", German(), 1234.5f},
        {"-2,5", German(), -2.5f},
        {"1.5", German(), 15.0f},
        {"1,5E+07", German(), 1.5e7f},
        {"1\xE2\x80\xAF"
         "234,5",
         French(), 1234.5f},
        {"1 234,5", French(), 1234.5f},
        {MINUS + "2,5", Swedish(), -2.5f},
        {"-2,5", Swedish(), -2.5f},
        {"1,5E" + MINUS + "05", Swedish(), 1.5e-5f},
        {"", Invariant(), std::nullopt},
        {"   ", Invariant(), std::nullopt},
        {".", Invariant(), std::nullopt},
        {"-", Invariant(), std::nullopt},
        {"- 5", Invariant(), std::nullopt},
        {",5", Invariant(), std::nullopt},
        {"1.5.5", Invariant(), std::nullopt},
        {"1e", Invariant(), std::nullopt},
        {"1e+", Invariant(), std::nullopt},
        {"0x10", Invariant(), std::nullopt},
        {"1.5f", Invariant(), std::nullopt},
        {std::string("5\0x", 3), Invariant(), std::nullopt},
        {"Inf", Invariant(), std::nullopt},
        {"\xE2\x88\x9E", Invariant(), std::nullopt},
        {"1,5", Swedish(), 1.5f},
        {"2,5", Invariant(), 25.0f},
        {"abc", German(), std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<float> parsed = ValueText::ParseFloat(c.Text, c.In);
        if (c.Expected) {
            // The sign matters for the "-0" row, which a plain comparison would also pass with a
            // positive zero.
            ExpectSameFloat(parsed, *c.Expected, c.Text);
        } else {
            EXPECT_FALSE(parsed.has_value()) << '"' << c.Text << "\" gave " << parsed.value_or(0);
        }
    }
}

TEST(ValueTextTest, IntIsWrittenInDecimalWithTheCulturesSign) {
    EXPECT_EQ(ValueText::FormatInt(0, Invariant()), "0");
    EXPECT_EQ(ValueText::FormatInt(1234567, German()), "1234567");
    EXPECT_EQ(ValueText::FormatInt(-40, Invariant()), "-40");
    // The smallest value has no positive counterpart in int32, so writing it by negating first
    // would overflow.
    EXPECT_EQ(ValueText::FormatInt(std::numeric_limits<int32_t>::min(), Invariant()), "-2147483648");
    EXPECT_EQ(ValueText::FormatInt(-5, Swedish()), MINUS + "5");
}

TEST(ValueTextTest, IntReadsAnOptionalSignAndDigitsOnly) {
    struct Case {
        std::string Text;
        std::optional<int32_t> Expected;
    };
    // Unlike floats, ints take no group separator, decimal point or exponent, and a number out of
    // range is rejected, not clamped: 2147483647 is read and 2147483648 is not. The last row is
    // U+0663, a digit outside ASCII, which does not count as one.
    const Case cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"\t+5\n", 5},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {std::string("12\0", 3), 12},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"- 1", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"1e3", std::nullopt},
        {"0x1F", std::nullopt},
        {"12abc", std::nullopt},
        {"\xD9\xA3", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueText::ParseInt(c.Text, Invariant()), c.Expected) << '"' << c.Text << '"';
    }
    EXPECT_EQ(ValueText::ParseInt(MINUS + "5", Swedish()), -5);
    EXPECT_EQ(ValueText::ParseInt("-5", Swedish()), -5);
    // U+2212 is a sign just where the culture names it; the ASCII hyphen is read under Swedish
    // too.
    EXPECT_EQ(ValueText::ParseInt(MINUS + "5", Invariant()), std::nullopt);
}

TEST(ValueTextTest, BoolReadsTrueAndFalseInAnyCaseWithSpaceAround) {
    struct Case {
        std::string Text;
        std::optional<bool> Expected;
    };
    // Besides ASCII spaces, NULs and the Unicode spaces U+00A0 and U+3000 are trimmed at both
    // ends. What is left must be the whole word, so "True False" fails, and "1" is not taken as
    // true.
    const Case cases[] = {
        {"True", true},
        {"false", false},
        {"FALSE", false},
        {"tRuE", true},
        {"  True\r\n", true},
        {std::string("\0True\0", 6), true},
        {"\xC2\xA0True\xE3\x80\x80", true},
        {"", std::nullopt},
        {"Tru", std::nullopt},
        {"yes", std::nullopt},
        {"1", std::nullopt},
        {"True False", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueText::ParseBool(c.Text), c.Expected) << '"' << c.Text << '"';
    }
    // Writing uses one fixed spelling with a capital letter, although reading ignores case.
    EXPECT_EQ(ValueText::FormatBool(true), "True");
    EXPECT_EQ(ValueText::FormatBool(false), "False");
}
