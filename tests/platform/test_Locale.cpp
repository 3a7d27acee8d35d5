/*
 * Checks how POSIX date and time patterns and locale data turn into rtl format settings. Tables
 * first test the pattern conversions alone; later tests pass hand-filled or queried locale data
 * through FormatSettingsFromLocaleData. The last test works on the process-wide settings, so it
 * has to save them and put them back.
 */
#include "rtl/Locale.h"

#include <gtest/gtest.h>

namespace {

// The cases cover more than plain fields: "%-m" and "%e" lose the leading zero and give one
// letter, "%D" and "%F" stand for whole dates, the E in "%Ey" is skipped, and "%%" gives a single
// percent sign. Literal text, multi-byte characters included, passes through unchanged.
TEST(Locale, ConvertsDateFormatsIntoTheShortDateNotation) {
  struct {
    const char* posix;
    const char* expected;
    char separator;
  } const cases[] = {
      {"%m/%d/%Y", "MM/dd/yyyy", '/'},
      {"%m/%d/%y", "MM/dd/yy", '/'},
      {"%d.%m.%Y", "dd.MM.yyyy", '.'},
      {"%Y-%m-%d", "yyyy-MM-dd", '-'},
      {"%d/%m/%Y", "dd/MM/yyyy", '/'},
      {"%-m/%-d/%Y", "M/d/yyyy", '/'},
      {"%e.%m.%Y", "d.MM.yyyy", '.'},
      {"%D", "MM/dd/yy", '/'},
      {"%F", "yyyy-MM-dd", '-'},
      {"%Ey/%m/%d", "yy/MM/dd", '/'},
      {"%d %b %Y", "dd MMM yyyy", '/'},
      {"%d.%m.%Y г.", "dd.MM.yyyy г.", '.'},
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
       "yyyy\xE5\xB9\xB4"
       "MM\xE6\x9C\x88"
       "dd\xE6\x97\xA5",
       '/'},
      {"100%%", "100%", '/'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, rtl::ConvertLocaleDateFormat(c.posix)) << c.posix;
    // The second argument is the fallback. "%d %b %Y" has only blanks between its fields and the
    // Japanese pattern only multi-byte characters, so both give '/'; "%d.%m.%Y" gives its own '.'.
    EXPECT_EQ(c.separator, rtl::SeparatorOfLocaleFormat(c.posix, '/')) << c.posix;
  }
}

// Minutes become nn, and "%I" gives a single h where "%H" gives hh. In "%Hh%M" the literal h is
// put in quotes, which keeps it apart from the hour field, and being a letter it is not taken as
// the separator, so ':' comes from the fallback.
TEST(Locale, ConvertsTimeFormats) {
  struct {
    const char* posix;
    const char* expected;
    char separator;
  } const cases[] = {
      {"%H:%M:%S", "hh:nn:ss", ':'}, {"%I:%M:%S %p", "h:nn:ss AMPM", ':'},
      {"%T", "hh:nn:ss", ':'},       {"%r", "h:nn:ss AMPM", ':'},
      {"%H.%M", "hh.nn", '.'},       {"%Hh%M", "hh\"h\"nn", ':'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, rtl::ConvertLocaleTimeFormat(c.posix)) << c.posix;
    EXPECT_EQ(c.separator, rtl::SeparatorOfLocaleFormat(c.posix, ':')) << c.posix;
  }
}

TEST(Locale, BuildsFormatSettingsFromLocaleData) {
  rtl::TLocaleData german{",", ".", "%d.%m.%Y", "%T", "", ""};
  rtl::TFormatSettings settings = rtl::FormatSettingsFromLocaleData(german);
  EXPECT_EQ(',', settings.DecimalSeparator);
  EXPECT_EQ('.', settings.ThousandSeparator);
  EXPECT_EQ('.', settings.DateSeparator);
  EXPECT_EQ("dd.MM.yyyy", settings.ShortDateFormat);
  EXPECT_EQ("hh:nn:ss", settings.LongTimeFormat);
  // The short time is the long one without its seconds: "hh:nn:ss" gives "hh:nn", and further down
  // "h:nn:ss AMPM" gives "h:nn AMPM", keeping the marker.
  EXPECT_EQ("hh:nn", settings.ShortTimeFormat);
  EXPECT_EQ(':', settings.TimeSeparator);
  EXPECT_EQ("", settings.TimeAMString);

  rtl::TLocaleData french{",", "\xE2\x80\xAF", "%d/%m/%Y", "%H:%M:%S", "", ""};
  settings = rtl::FormatSettingsFromLocaleData(french);
  // The French separator takes three bytes in UTF-8, while ThousandSeparator holds one char.
  EXPECT_EQ(' ', settings.ThousandSeparator) << "a multi-byte separator becomes a blank";

  rtl::TLocaleData american{".", ",", "%m/%d/%Y", "%r", "AM", "PM"};
  settings = rtl::FormatSettingsFromLocaleData(american);
  EXPECT_EQ("MM/dd/yyyy", settings.ShortDateFormat);
  EXPECT_EQ("h:nn AMPM", settings.ShortTimeFormat);
  EXPECT_EQ("AM", settings.TimeAMString);
  EXPECT_EQ("PM", settings.TimePMString);
}

TEST(Locale, TheCLocaleHasNoThousandsSeparator) {
  const rtl::TLocaleData data = rtl::QueryLocaleData("C");
  EXPECT_EQ(".", data.DecimalPoint);
  EXPECT_EQ("", data.ThousandsSep);
  EXPECT_EQ("%m/%d/%y", data.DateFormat);
  const rtl::TFormatSettings settings = rtl::FormatSettingsFromLocaleData(data);
  // An empty separator becomes a zero char, not the blank that a multi-byte one gets.
  EXPECT_EQ('\0', settings.ThousandSeparator);
  EXPECT_EQ("MM/dd/yy", settings.ShortDateFormat);
  EXPECT_EQ("AM", settings.TimeAMString);
}

TEST(Locale, AnUnknownLocaleFallsBackToC) {
  const rtl::TLocaleData data = rtl::QueryLocaleData("xx_NOWHERE.bogus");
  EXPECT_EQ(".", data.DecimalPoint);
  EXPECT_EQ("%m/%d/%y", data.DateFormat);
}

TEST(Locale, InitFormatSettingsFillsTheProcessSettingsFromTheUserLocale) {
  // A copy, not a reference: FormatSettings() gives access to the shared settings, which the next
  // lines spoil so that an InitFormatSettings that did nothing would be noticed.
  const rtl::TFormatSettings saved = rtl::FormatSettings();
  rtl::FormatSettings().ShortDateFormat = "unset";
  rtl::FormatSettings().TwoDigitYearCenturyWindow = 0;
  rtl::InitFormatSettings();
  const rtl::TFormatSettings settings = rtl::FormatSettings();
  rtl::FormatSettings() = saved;
  // The user's locale differs between machines, so the expected values are queried instead of
  // written out. By now the saved settings are back in place.
  const rtl::TFormatSettings user = rtl::GetUserDefaultFormatSettings();
  EXPECT_EQ(50, settings.TwoDigitYearCenturyWindow);
  EXPECT_EQ(user.ShortDateFormat, settings.ShortDateFormat);
  EXPECT_EQ(user.DateSeparator, settings.DateSeparator);
  EXPECT_EQ(user.DecimalSeparator, settings.DecimalSeparator);
  EXPECT_EQ(user.ThousandSeparator, settings.ThousandSeparator);
}

} // namespace
