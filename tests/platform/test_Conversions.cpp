/*
 * Checks the conversions from text to 32-bit and 64-bit integers and to long double with tables of
 * accepted and refused input. Each function reports success by its return value and writes the
 * number through a reference. On failure that variable must keep its old content, so every table
 * loop fills it with a marker first and expects the marker back. Integers allow decimal and
 * hexadecimal notation; floating-point text depends on the decimal separator in the settings
 * passed in.
 */
#include "rtl/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The value counts only when ok is true; for refused text it is a filler.
struct TIntCase {
  const char* text;
  bool ok;
  int32_t value;
};

// Leading spaces are skipped, but a trailing space, a TAB or a space after the sign is refused.
// Hexadecimal takes at most eight digits, counting zeros, so "$000000001" fails although its value
// is 1. The digits are a bit pattern: "$FFFFFFFF" is -1, and a minus in front of it gives 1.
// Decimal numbers must lie within the range.
TEST(Conversions, TryStrToIntAcceptsTheRunTimeSyntax) {
  const TIntCase cases[] = {
      {"42", true, 42},
      {"  -42", true, -42},
      {"+7", true, 7},
      {"0", true, 0},
      {"-0", true, 0},
      {"000123", true, 123},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$1F", true, 31},
      {"0x1f", true, 31},
      {"0X1F", true, 31},
      {"x1f", true, 31},
      {"X1F", true, 31},
      {"-$10", true, -16},
      {"+0x10", true, 16},
      {"$7FFFFFFF", true, INT32_MAX},
      {"$80000000", true, INT32_MIN},
      {"$FFFFFFFF", true, -1},
      {"-$FFFFFFFF", true, 1},
      {"-$80000000", true, INT32_MIN},
      {"$100000000", false, 0},
      {"$000000001", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"x", false, 0},
      {"$G", false, 0},
      {"$-1", false, 0},
      {"0x0x1", false, 0},
      {"42 ", false, 0},
      {"4 2", false, 0},
      {"- 42", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"\t42", false, 0},
      {"--1", false, 0},
  };
  for (const TIntCase& c : cases) {
    int32_t value = 12345;
    EXPECT_EQ(c.ok, rtl::TryStrToInt(c.text, value)) << c.text;
    EXPECT_EQ(c.ok ? c.value : 12345, value) << c.text;
  }
}

struct TInt64Case {
  const char* text;
  bool ok;
  int64_t value;
};

// The digit limit for hexadecimal is 16 here. "$FFFFFFFF" therefore stays positive, 4294967295,
// and only a pattern with the top bit of 64 set turns negative.
TEST(Conversions, TryStrToInt64CoversSixtyFourBits) {
  const TInt64Case cases[] = {
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"4294967296", true, 4294967296LL},
      {"$FFFFFFFF", true, 4294967295LL},
      {"$FFFFFFFFFFFFFFFF", true, -1},
      {"$8000000000000000", true, INT64_MIN},
      {"$10000000000000000", false, 0},
      {"-0x10", true, -16},
      {"", false, 0},
      {"12 ", false, 0},
  };
  for (const TInt64Case& c : cases) {
    int64_t value = 777;
    EXPECT_EQ(c.ok, rtl::TryStrToInt64(c.text, value)) << c.text;
    EXPECT_EQ(c.ok ? c.value : 777, value) << c.text;
  }
}

struct TFloatCase {
  const char* text;
  char separator;
  bool ok;
  long double value;
};

// Only the separator from the settings is accepted, and digit grouping such as "1,234.5" is
// refused. Spaces may surround the number but not split it. One side of the separator may be
// empty, not both. A result too large for long double fails, while one too small succeeds as 0.
TEST(Conversions, TryStrToFloatUsesTheSettingsSeparator) {
  const TFloatCase cases[] = {
      {"1.5", '.', true, 1.5L},     {"1,5", ',', true, 1.5L},       {"1,5", '.', false, 0},
      {"1.5", ',', false, 0},       {"-2.25", '.', true, -2.25L},   {"+3", '.', true, 3},
      {" 2.5e3 ", '.', true, 2500}, {"2.5E-1", '.', true, 0.25L},   {"1e+2", '.', true, 100},
      {".5", '.', true, 0.5L},      {"5.", '.', true, 5},           {"1,234.5", '.', false, 0},
      {"1.234,5", ',', false, 0},   {"1.2.3", '.', false, 0},       {".", '.', false, 0},
      {"", '.', false, 0},          {"   ", '.', false, 0},         {"-", '.', false, 0},
      {"1e", '.', false, 0},        {"1e+", '.', false, 0},         {"e5", '.', false, 0},
      {"1 .5", '.', false, 0},      {"- 1", '.', false, 0},         {"inf", '.', false, 0},
      {"nan", '.', false, 0},       {"0x10", '.', false, 0},        {"1E5000", '.', false, 0},
      {"-1E5000", '.', false, 0},   {"1E4000", '.', true, 1E4000L}, {"1E-5000", '.', true, 0},
  };
  // The values are compared exactly. The 1E4000 row needs a long double with a wider exponent than
  // double has.
  for (const TFloatCase& c : cases) {
    rtl::TFormatSettings settings;
    settings.DecimalSeparator = c.separator;
    long double value = 99;
    EXPECT_EQ(c.ok, rtl::TryStrToFloat(c.text, value, settings)) << c.text << " with " << c.separator;
    EXPECT_EQ(c.ok ? c.value : 99, value) << c.text << " with " << c.separator;
  }
}

TEST(Conversions, TryStrToFloatKeepsExtendedPrecision) {
  rtl::TFormatSettings settings;
  long double value = 0;
  ASSERT_TRUE(rtl::TryStrToFloat("0.1", value, settings));
  EXPECT_EQ(0.1L, value);
  // 0.1 rounded to double differs from 0.1L, so a conversion that went through double would be
  // caught here.
  EXPECT_NE(static_cast<long double>(0.1), value);
  ASSERT_TRUE(rtl::TryStrToFloat("1E308", value, settings));
  ASSERT_TRUE(rtl::TryStrToFloat("1E309", value, settings)) << "beyond double, within long double";
  EXPECT_TRUE(std::isfinite(value));
}

} // namespace
