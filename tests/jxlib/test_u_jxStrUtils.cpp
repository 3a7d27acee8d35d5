/*
 * Table-driven checks of the string helpers: character sets, tails, token splitting and locale
 * settings. The cases lean on the edges, such as empty text, positions out of range and bytes
 * above 0x7F.
 */
#include "u_jxStrUtils.h"

#include <gtest/gtest.h>

#include "rtl/Locale.h"

namespace {

TEST(StrUtils, CharacterSets) {
  const TSysCharSet digits = CharRange('0', '9');
  EXPECT_EQ(10u, digits.count());
  EXPECT_TRUE(IsCharInSet('0', digits));
  EXPECT_TRUE(IsCharInSet('9', digits));
  // In ASCII '/' comes just before '0' and ':' just after '9', so these catch a range that is off
  // by one.
  EXPECT_FALSE(IsCharInSet('/', digits));
  EXPECT_FALSE(IsCharInSet(':', digits));
  EXPECT_EQ(0u, CharRange('9', '0').count());
  // Where char is signed these bytes are negative, so the set must index them as unsigned values.
  const TSysCharSet high = CharSetOf("\xE4\xFF");
  EXPECT_TRUE(IsCharInSet('\xFF', high));
  EXPECT_FALSE(IsCharInSet('\x7F', high));
  EXPECT_EQ(256u, CharRange('\0', '\xFF').count());
}

TEST(StrUtils, ContainsOnlyChars) {
  const TSysCharSet digits = CharRange('0', '9');
  struct {
    const char* Text;
    bool Expected;
  } const cases[] = {{"", true}, {"0123456789", true}, {"12a", false}, {"a12", false}, {" 1", false}};
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, ContainsOnlyChars(c.Text, digits)) << c.Text;
  // The explicit length keeps the embedded NUL; a scan that stopped there would see only "1" and
  // return true.
  EXPECT_FALSE(ContainsOnlyChars(std::string("1\0002", 3), digits));
}

TEST(StrUtils, TailFrom) {
  struct {
    const char* Text;
    int32_t Start;
    const char* Expected;
  } const cases[] = {
      {"abc", 1, "abc"},  {"abc", 2, "bc"}, {"abc", 3, "c"}, {"abc", 4, ""},         {"abc", 0, "abc"},
      {"abc", -5, "abc"}, {"", 1, ""},      {"", 0, ""},     {"abc", INT32_MAX, ""}, {"abc", INT32_MIN, "abc"},
  };
  // Positions count from 1: "abc" from 2 gives "bc". A start below 1 gives the whole text, one
  // past the end an empty string.
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, TailFrom(c.Text, c.Start)) << c.Text << " from " << c.Start;
}

TEST(StrUtils, ExtractToken) {
  struct {
    const char* Text;
    const char* Token;
    const char* Rest;
  } const cases[] = {
      {"abc", "abc", ""}, {".x", "", "x"}, {"a.", "a", ""}, {"", "", ""}, {"a.b.c", "a", "b.c"}, {"..", "", "."},
  };
  // ExtractToken shortens the text it is given, dropping the token and one separator: "a.b.c"
  // returns "a" and leaves "b.c".
  for (const auto& c : cases) {
    std::string text = c.Text;
    EXPECT_EQ(c.Token, ExtractToken(text, '.')) << c.Text;
    EXPECT_EQ(c.Rest, text) << c.Text;
  }
}

TEST(StrUtils, ExtractTokenSplitsAnAddressInFourCalls) {
  std::string text = "10.0.0.1";
  const char* const parts[] = {"10", "0", "0", "1"};
  for (const char* part : parts)
    EXPECT_EQ(part, ExtractToken(text, '.'));
  EXPECT_EQ("", text);
}

TEST(StrUtils, GetUserLocaleSettingsTakesTheLocaleAndAFixedWindow) {
  rtl::TFormatSettings settings;
  // These starting values differ from the expected ones, so the checks show that the call
  // overwrote them.
  settings.TwoDigitYearCenturyWindow = 0;
  settings.ShortDateFormat = "unset";
  GetUserLocaleSettings(settings);
  const rtl::TFormatSettings user = rtl::GetUserDefaultFormatSettings();
  EXPECT_EQ(user.ShortDateFormat, settings.ShortDateFormat);
  EXPECT_EQ(user.DecimalSeparator, settings.DecimalSeparator);
  EXPECT_EQ(50, settings.TwoDigitYearCenturyWindow);
}

} // namespace
