/*
 * Checks the text that rtl::Format builds from a template and a braced argument list, and the
 * EConvertError it raises when the two do not match. The cases go from plain placeholders through
 * separators, argument indexes and inserted text to widths and precisions taken from arguments.
 * The last test covers the message that EAssertionFailed puts together.
 */
#include "rtl/Format.h"

#include <clocale>

#include <gtest/gtest.h>

#include "GermanLocale.h"
#include "rtl/Exceptions.h"

using rtl::Format;

// Some results differ from printf: %f without a precision shows two decimals, %e has a three-digit
// exponent, and %x writes capitals. The argument's own size decides the digits of a negative
// number, so -1 gives 8 as an int and 16 as an int64_t.
TEST(Format, PlaceholdersAsTheMessagesUseThem) {
  struct TCase {
    std::string Expected, Actual;
  } cases[] = {
      {"plain", Format("plain", {})},
      {"50%", Format("%d%%", {50})},
      {"a-12b", Format("a%db", {-12})},
      {"7 of 9", Format("%d of %d", {7, 9})},
      {"4294967296", Format("%d", {int64_t(4294967296)})},
      {"-9223372036854775808", Format("%d", {INT64_MIN})},
      {"18446744073709551615", Format("%u", {UINT64_MAX})},
      {"FFFFFFFF", Format("%x", {-1})},
      {"FFFFFFFFFFFFFFFF", Format("%x", {int64_t(-1)})},
      {"00FF", Format("%.4x", {255})},
      {"   42|42   ", Format("%5d|%-5d", {42, 42})},
      {"3.14", Format("%.2f", {3.14159})},
      {"2.00", Format("%f", {2.0})},
      {"1,234,567.50", Format("%n", {1234567.5})},
      {"1.50000000000000E+003", Format("%e", {1500.0})},
      {"abc", Format("%s", {"abc"})},
      {"ab", Format("%.2s", {"abc"})},
      {"x", Format("%s", {'x'})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, c.Actual);
}

// Qt sets the process locale from the user's environment (LANG=de_DE.UTF-8, say); a number must
// still show the separators of the settings, never the decimal comma the locale would give printf.
TEST(Format, NumbersShowTheSettingsSeparatorsWhateverTheProcessLocale) {
  const vandrel_test::TGermanLocale german(LC_NUMERIC);
  if (!german.Active())
    GTEST_SKIP() << "no German locale is installed";
  rtl::TFormatSettings point;
  rtl::TFormatSettings comma;
  // The separators trade places, which catches replacing them one after the other in the finished
  // text: 1234567.5 must become 1.234.567,50, with both marks intact.
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  struct TCase {
    const char* Format;
    double Value;
    const char* WithPoint;
    const char* WithComma;
  } const cases[] = {
      {"%.2f", 1.5, "1.50", "1,50"},
      {"%n", 1234567.5, "1,234,567.50", "1.234.567,50"},
      {"%e", 1500.0, "1.50000000000000E+003", "1,50000000000000E+003"},
      {"%g", -0.25, "-0.25", "-0,25"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(c.WithPoint, Format(c.Format, {c.Value}, point));
    EXPECT_EQ(c.WithComma, Format(c.Format, {c.Value}, comma));
  }
}

TEST(Format, IndexSpecifiersSetTheArgumentForTheNextPlaceholders) {
  EXPECT_EQ("Cannot read \"a.log\" at offset 7: Input/output error.",
            Format("Cannot read \"%1:s\" at offset %2:d: %0:s.", {"Input/output error", "a.log", 7}));
  // Indexes count from 0, and a plain placeholder goes on after the last one used: %0:s takes "a",
  // so the final %s takes argument 1, "b".
  EXPECT_EQ("b a b", Format("%1:s %0:s %s", {"a", "b"}));
  EXPECT_EQ("c c", Format("%2:s %2:s", {"a", "b", "c"}));
}

TEST(Format, InsertedTextIsNeverReadAsATemplate) {
  // A file name may hold what looks like placeholders; it comes out as it is.
  EXPECT_EQ("Cannot open \"100%d %1:s.log\": 50%", Format("Cannot open \"%s\": %d%%", {"100%d %1:s.log", 50}));
  EXPECT_EQ("a%sb", Format("%s", {"a%sb"}));
}

TEST(Format, BadPlaceholdersRaiseConvertErrors) {
  EXPECT_THROW(Format("%d", {}), rtl::EConvertError);
  EXPECT_THROW(Format("%d", {"text"}), rtl::EConvertError);
  EXPECT_THROW(Format("%s", {5}), rtl::EConvertError);
  // An integer is not converted for a floating-point placeholder.
  EXPECT_THROW(Format("%f", {5}), rtl::EConvertError);
  EXPECT_THROW(Format("%q", {5}), rtl::EConvertError);
  EXPECT_THROW(Format("abc %", {5}), rtl::EConvertError);
  // Two arguments have the indexes 0 and 1, so 3 is out of range.
  EXPECT_THROW(Format("%3:d", {1, 2}), rtl::EConvertError);
}

namespace {

// `_Pattern` with its '#' replaced by `_Number`.
std::string WithNumber(std::string _Pattern, const std::string& _Number) {
  // The pattern must contain a '#', or replace throws std::out_of_range. An empty number just
  // removes the mark.
  return _Pattern.replace(_Pattern.find('#'), 1, _Number);
}

} // namespace

// A '*' takes the width or precision from the argument before the value; it must be bounded
// exactly as the digits are, or a stray argument builds a string of gigabytes.
TEST(Format, StarWidthAndPrecisionObeyTheCapOfDigits) {
  struct Pattern {
    const char* text;
    rtl::TVarRec value;
  } patterns[] = {
      {"%#d", 42}, {"%-#s", "abc"}, {"%#x", 255}, {"%#f", 2.5}, {"%.#d", -42}, {"%.#s", "abc"}, {"%.#f", 2.5},
  };
  const int64_t withinCap[] = {0, 1, 7, 1'000'000};
  // Cut to 32 bits, 2^32 + 1 would pass as 1 and INT64_MAX as -1, so the cap must be checked on
  // the full 64-bit value.
  const int64_t aboveCap[] = {1'000'001, INT32_MAX, int64_t(1) << 32 | 1, INT64_MAX};
  // Here -2^32 + 1 would turn into 1 if it were cut to 32 bits.
  const int64_t negative[] = {-1, -7, -(int64_t(1) << 32) + 1, INT32_MIN, INT64_MIN};
  for (const Pattern& p : patterns) {
    const std::string star = WithNumber(p.text, "*");
    for (int64_t n : withinCap) {
      SCOPED_TRACE(WithNumber(p.text, std::to_string(n)));
      std::string text = Format(star, {n, p.value});
      EXPECT_EQ(Format(WithNumber(p.text, std::to_string(n)), {p.value}), text);
      // The spare 20 characters cover what a precision does not count, such as the minus of -42 or
      // the "2." before the decimals.
      EXPECT_LE(text.size(), 1'000'000u + 20);
    }
    for (int64_t n : aboveCap) {
      SCOPED_TRACE(WithNumber(p.text, std::to_string(n)));
      EXPECT_THROW(Format(WithNumber(p.text, std::to_string(n)), {p.value}), rtl::EConvertError);
      EXPECT_THROW(Format(star, {n, p.value}), rtl::EConvertError);
    }
    // Digits cannot be negative: a negative argument gives what no digits give.
    for (int64_t n : negative) {
      SCOPED_TRACE(WithNumber(p.text, std::to_string(n)));
      // Unlike in printf, a negative width does not mean left alignment. For a precision the empty
      // number leaves a lone dot, as in "%.d", which counts as none given.
      EXPECT_EQ(Format(WithNumber(p.text, ""), {p.value}), Format(star, {n, p.value}));
    }
  }
  // The width pads with 999,999 blanks before the 1, and the precision below with as many zeros.
  EXPECT_EQ(1'000'000u, Format("%*d", {1'000'000, 1}).size());
  EXPECT_EQ(1'000'000u, Format("%.*d", {1'000'000, 1}).size());
}

TEST(Exceptions, AssertionMessageNamesTextSourceAndLine) {
  rtl::EAssertionFailed e("Assertion failure", "src\\u_Int64ListFile", 61);
  EXPECT_STREQ("Assertion failure (src\\u_Int64ListFile, line 61)", e.what());
}
