/*
 * Checks the conversions between calendar dates and day numbers, and the parsing of dates typed in
 * a configurable format. EncodeDate and DecodeDate are tested as inverses of each other, and the
 * parser's results are then compared through them, so a failure in the first test can explain
 * failures further down. The Try functions return false for bad input and leave the date
 * untouched, which the marker values -5 and -7 reveal. EncodeDate throws EConvertError instead.
 */
#include "rtl/DateTime.h"

#include <gtest/gtest.h>

#include "rtl/Exceptions.h"

namespace {

// Day 0 is 30 December 1899, and earlier dates are negative. 1 March 1900 is 2 + 31 + 28 = 61,
// because 1900 has no 29 February.
TEST(DateTime, EncodeDateCountsDaysFromDayZero) {
  struct {
    int y, m, d;
    double days;
  } const cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 31, 1},  {1900, 1, 1, 2},         {1900, 3, 1, 61},   {2000, 1, 1, 36526},
      {2023, 12, 24, 45284}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {1899, 12, 29, -1}, {2024, 2, 29, 45351},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.days, rtl::EncodeDate(c.y, c.m, c.d)) << c.y << "-" << c.m << "-" << c.d;
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(c.days, y, m, d);
    EXPECT_EQ(c.y, y);
    EXPECT_EQ(c.m, m);
    EXPECT_EQ(c.d, d);
  }
}

TEST(DateTime, DecodeDateIgnoresTheTimeOfDay) {
  int y = 0, m = 0, d = 0;
  // The fraction is the time of day, here 18:00, and must not round the date up to the next day.
  rtl::DecodeDate(45284.75, y, m, d);
  EXPECT_EQ(2023, y);
  EXPECT_EQ(12, m);
  EXPECT_EQ(24, d);
  // 3e6 lies beyond 2958465, the number of 31 December 9999. Such a value decodes to year 0, which
  // no valid date has.
  rtl::DecodeDate(3e6, y, m, d);
  EXPECT_EQ(0, y);
}

// Years run from 1 to 9999. A century year is a leap year only if 400 divides it, so 29 February
// exists in 2000 but not in 1900.
TEST(DateTime, TryEncodeDateRejectsDatesThatDoNotExist) {
  struct {
    int y, m, d;
    bool ok;
  } const cases[] = {
      {2023, 2, 28, true}, {2023, 2, 29, false}, {2024, 2, 29, true},  {1900, 2, 29, false},
      {2000, 2, 29, true}, {2023, 4, 31, false}, {2023, 12, 31, true}, {2023, 13, 1, false},
      {2023, 0, 1, false}, {2023, 1, 0, false},  {0, 1, 1, false},     {10000, 1, 1, false},
  };
  for (const auto& c : cases) {
    rtl::TDateTime date = -5;
    EXPECT_EQ(c.ok, rtl::TryEncodeDate(c.y, c.m, c.d, date)) << c.y << "-" << c.m << "-" << c.d;
    if (!c.ok) {
      EXPECT_EQ(-5, date);
    }
  }
  EXPECT_THROW(rtl::EncodeDate(2023, 2, 29), rtl::EConvertError);
}

struct TDateCase {
  const char* format;
  char separator;
  const char* text;
  bool ok;
  int y, m, d;
};

// The format sets the order of day, month and year, in letters of either case; an empty format
// reads as month, day, year. Without a year the current one is used, and the other two keep their
// order: "12-24" under "yyyy-MM-dd" is 24 December. One separator may follow the last part, not
// two. A part has at most four digits, zeros included, so "0012" passes and "00012" fails.
TEST(DateTime, TryStrToDateFollowsTheShortDateFormat) {
  const TDateCase cases[] = {
      {"M/d/yyyy", '/', "12/11/2023", true, 2023, 12, 11},
      {"M/d/yyyy", '/', "1/2/2023", true, 2023, 1, 2},
      {"M/d/yyyy", '/', "24/12/2023", false, 0, 0, 0},
      {"M/d/yyyy", '/', "12/11", true, 2025, 12, 11},
      {"M/d/yyyy", '/', "12/11/", true, 2025, 12, 11},
      {"M/d/yyyy", '/', "12/11/2023/", true, 2023, 12, 11},
      {"M/d/yyyy", '/', "12/11/2023//", false, 0, 0, 0},
      {"M/d/yyyy", '/', " 12 / 11 / 2023 ", true, 2023, 12, 11},
      {"M/d/yyyy", '/', "12.11.2023", false, 0, 0, 0},
      {"M/d/yyyy", '/', "12/11/2023x", false, 0, 0, 0},
      {"M/d/yyyy", '/', "x12/11/2023", false, 0, 0, 0},
      {"M/d/yyyy", '/', "12", false, 0, 0, 0},
      {"M/d/yyyy", '/', "12/", false, 0, 0, 0},
      {"M/d/yyyy", '/', "", false, 0, 0, 0},
      {"M/d/yyyy", '/', "12/11/20231", false, 0, 0, 0},
      {"M/d/yyyy", '/', "00012/11/2023", false, 0, 0, 0},
      {"M/d/yyyy", '/', "0012/0011/2023", true, 2023, 12, 11},
      {"M/d/yyyy", '/', "12/11/-2023", false, 0, 0, 0},
      {"M/d/yyyy", '/', "2/29/2023", false, 0, 0, 0},
      {"M/d/yyyy", '/', "2/29/2024", true, 2024, 2, 29},
      {"M/d/yyyy", '/', "12/11/0", true, 2000, 12, 11},
      {"dd.MM.yyyy", '.', "24.12.2023", true, 2023, 12, 24},
      {"dd.MM.yyyy", '.', " 24 . 12 . 2023 ", true, 2023, 12, 24},
      {"dd.MM.yyyy", '.', "24.12.", true, 2025, 12, 24},
      {"dd.MM.yyyy", '.', "31.02.2023", false, 0, 0, 0},
      {"dd.MM.yyyy", '.', "24/12/2023", false, 0, 0, 0},
      {"yyyy-MM-dd", '-', "2023-12-24", true, 2023, 12, 24},
      {"yyyy-MM-dd", '-', "12-24", true, 2025, 12, 24},
      {"ee/MM/dd", '/', "0023/12/24", true, 23, 12, 24},
      {"DD.MM.YYYY", '.', "24.12.2023", true, 2023, 12, 24},
      {"", '/', "12/11/2023", true, 2023, 12, 11},
  };
  for (const TDateCase& c : cases) {
    rtl::TFormatSettings settings;
    settings.ShortDateFormat = c.format;
    settings.DateSeparator = c.separator;
    rtl::TDateTime date = -7;
    // The current year is passed in as 2025, so the rows without a year do not depend on the
    // clock.
    EXPECT_EQ(c.ok, rtl::TryStrToDate(c.text, date, settings, 2025)) << c.format << " '" << c.text << "'";
    // EncodeDate is called for accepted rows only, since it would throw on the zeros of the
    // refused ones.
    const rtl::TDateTime expected = c.ok ? rtl::EncodeDate(c.y, c.m, c.d) : -7;
    EXPECT_EQ(expected, date) << c.format << " '" << c.text << "'";
  }
}

// Years of one or two digits are placed in the hundred years that start at the current year minus
// the window. For 2025 and 50 that start is 1975, so "75" gives 1975 and "74" gives 2074. A window
// of 0 means the current century, so "24" is 2024. Three digits are taken literally: "023" is the
// year 23.
TEST(DateTime, TryStrToDateWidensShortYearsWithTheWindow) {
  struct {
    int window;
    int currentYear;
    const char* year;
    int expected;
  } const cases[] = {
      {50, 2025, "23", 2023}, {50, 2025, "75", 1975}, {50, 2025, "74", 2074}, {50, 2025, "00", 2000},
      {50, 2025, "5", 2005},  {50, 2025, "023", 23},  {50, 2049, "99", 1999}, {50, 2050, "00", 2000},
      {50, 2050, "99", 2099}, {0, 2025, "23", 2023},  {0, 2025, "99", 2099},  {0, 2025, "24", 2024},
      {10, 2025, "14", 2114}, {10, 2025, "15", 2015},
  };
  for (const auto& c : cases) {
    rtl::TFormatSettings settings;
    settings.ShortDateFormat = "dd.MM.yyyy";
    settings.DateSeparator = '.';
    settings.TwoDigitYearCenturyWindow = c.window;
    rtl::TDateTime date = 0;
    const std::string text = std::string("1.1.") + c.year;
    // ASSERT stops the test here on failure, so the year below is never decoded from the initial
    // 0.
    ASSERT_TRUE(rtl::TryStrToDate(text, date, settings, c.currentYear)) << text;
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(date, y, m, d);
    EXPECT_EQ(c.expected, y) << "window " << c.window << ", year " << c.currentYear << ", '" << text << "'";
  }
}

} // namespace
