#include "document/u_LineNumberFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "rtl/FormatSettings.h"
#include "rtl/Locale.h"

namespace {

struct TGroupingCase {
  int64_t Value;
  char Separator;
  const char* Expected;
};

TEST(LineNumberFormat, GroupsDigitsByThreeWithTheGivenSeparator) {
  const TGroupingCase cases[] = {
      {0, ',', "0"},
      {1, ',', "1"},
      {999, ',', "999"},
      {1000, ',', "1,000"},
      {1234567, ',', "1,234,567"},
      {1234567, '.', "1.234.567"},
      {1234567, ' ', "1 234 567"},
      {1234567, '\0', "1234567"},
      {100000, ',', "100,000"},
      {1000000, ',', "1,000,000"},
      {std::numeric_limits<int32_t>::max(), ',', "2,147,483,647"},
      {-1, ',', "-1"},
      {-1234, ',', "-1,234"},
      {-123456, ',', "-123,456"},
      {std::numeric_limits<int64_t>::max(), ',', "9,223,372,036,854,775,807"},
      {std::numeric_limits<int64_t>::min(), ',', "-9,223,372,036,854,775,808"},
  };
  for (const TGroupingCase& c : cases)
    EXPECT_EQ(c.Expected, FormatLineNumber(c.Value, c.Separator)) << c.Value << " with '" << c.Separator << "'";
}

class LineNumberSeparatorTest : public ::testing::Test {
protected:
  void TearDown() override { rtl::FormatSettings() = FSaved; }
  rtl::TFormatSettings FSaved = rtl::FormatSettings();
};

TEST_F(LineNumberSeparatorTest, IsTheSettingsSeparatorOrACommaWhereThereIsNone) {
  const struct {
    char Settings;
    char Expected;
  } cases[] = {{'\0', ','}, {',', ','}, {'.', '.'}, {' ', ' '}, {'\'', '\''}};
  for (const auto& c : cases) {
    rtl::FormatSettings().ThousandSeparator = c.Settings;
    EXPECT_EQ(c.Expected, LineNumberSeparator()) << int(c.Settings);
  }
  rtl::FormatSettings().ThousandSeparator = '.';
  EXPECT_EQ("1.234.567", FormatLineNumber(1234567));
}

TEST_F(LineNumberSeparatorTest, TheCLocaleSuppliesNoneSoACommaIsUsed) {
  rtl::FormatSettings() = rtl::FormatSettingsFromLocaleData(rtl::QueryLocaleData("C"));
  EXPECT_EQ('\0', rtl::FormatSettings().ThousandSeparator);
  EXPECT_EQ("1,234,567", FormatLineNumber(1234567));
}

} // namespace
