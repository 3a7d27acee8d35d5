/*
 * Feeds tables of texts to the date, integer and floating-point parsers and compares both the
 * success flag and the value they deliver. The date tests depend on process-wide regional
 * settings, so each puts a TFixedLocale on the stack before it parses and gets the old settings
 * back when that object dies. The remaining tests cover the choice of a decimal separator, the
 * settings filled in at start-up and the check that the yes and no letters are single characters.
 */
#include "u_jxConvertUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/Locale.h"

namespace {

// Handed to the parsers as the current year, so that "24/12" gives the same date whenever the
// tests run.
constexpr int ThisYear = 2025;

// Puts the process-wide regional settings under a fixed short date notation for one test.
class TFixedLocale {
public:
  // The initializer copies the settings before the body changes them. The century window is fixed
  // too, because the two-digit years in the tables depend on it: "23" must become 2023 and "99"
  // must become 1999.
  TFixedLocale(const char* _Format, char _Separator) : FSaved(rtl::FormatSettings()) {
    rtl::FormatSettings().ShortDateFormat = _Format;
    rtl::FormatSettings().DateSeparator = _Separator;
    rtl::FormatSettings().TwoDigitYearCenturyWindow = 50;
  }
  ~TFixedLocale() { rtl::FormatSettings() = FSaved; }

private:
  // Must be a copy and not a reference, or the destructor would assign the changed settings to
  // themselves.
  rtl::TFormatSettings FSaved;
};

struct TDateCase {
  const char* Text;
  int Year, Month, Day; // Year == 0: rejected
};

// The three date parsers share one signature, so each can be passed in here. _Locale only labels
// failures.
void ExpectDates(const char* _Locale, bool (*_Parse)(const std::string&, rtl::TDateTime&, int),
                 std::initializer_list<TDateCase> _Cases) {
  for (const TDateCase& c : _Cases) {
    // A rejected text must leave the output alone, so -1 has to survive the call. No accepted case
    // encodes to -1.
    rtl::TDateTime date = -1;
    const bool ok = _Parse(c.Text, date, ThisYear);
    EXPECT_EQ(c.Year != 0, ok) << _Locale << ": '" << c.Text << "'";
    const rtl::TDateTime expected = c.Year != 0 ? rtl::EncodeDate(c.Year, c.Month, c.Day) : -1;
    EXPECT_EQ(expected, date) << _Locale << ": '" << c.Text << "'";
  }
}

TEST(ConvertUtils, TryParseDateUnderMonthDayYear) {
  // The month comes first here, so "12/11/2023" is 11 December. "24/12/2023" has no month 24 in
  // that reading and is accepted only because day-first with '/' is tried as well.
  TFixedLocale locale("M/d/yyyy", '/');
  ExpectDates("M/d/yyyy", TryParseDate,
              {
                  {"12/11/2023", 2023, 12, 11}, // the regional notation
                  {"24.12.2023", 2023, 12, 24}, // dotted
                  {"2023-12-24", 2023, 12, 24}, // ISO
                  {"20231224", 2023, 12, 24},   // eight digits
                  {"24/12/2023", 2023, 12, 24}, // day first with '/'
                  {" 24 . 12 . 2023 ", 2023, 12, 24},
                  {"12/11/23", 2023, 12, 11},
                  {"24.12.99", 1999, 12, 24},
                  {"12/11", ThisYear, 12, 11},
                  {"24/12", ThisYear, 12, 24},
                  {"2/29/2024", 2024, 2, 29},
                  {"20231324", 0, 0, 0},   // month 13
                  {"2023122", 0, 0, 0},    // seven digits
                  {"202312245", 0, 0, 0},  // nine digits
                  {"00001224", 0, 0, 0},   // year 0
                  {"31.02.2023", 0, 0, 0}, // no such day
                  {"2023-02-30", 0, 0, 0},
                  {"2/29/2023", 0, 0, 0},
                  {"2023/12/24", 0, 0, 0}, // neither month nor day first
                  {"24-12-2023", 0, 0, 0},
                  {"24.12.2023 x", 0, 0, 0},
                  {"1.2.3.4", 0, 0, 0},
                  {"", 0, 0, 0},
                  {"   ", 0, 0, 0},
                  {"today", 0, 0, 0},
              });
}

TEST(ConvertUtils, TryParseDateUnderDayMonthYear) {
  // The same "12/11/2023" is 12 November under this notation. "11/24/2023" fails, since with '/'
  // only the day-first reading is left and there is no month 24.
  TFixedLocale locale("dd.MM.yyyy", '.');
  ExpectDates("dd.MM.yyyy", TryParseDate,
              {
                  {"12.11.2023", 2023, 11, 12}, // the regional notation
                  {"24.12.2023", 2023, 12, 24},
                  {"12/11/2023", 2023, 11, 12}, // day first with '/'
                  {"2023-12-24", 2023, 12, 24},
                  {"20231224", 2023, 12, 24},
                  {"24.12.", ThisYear, 12, 24},
                  {"11/24/2023", 0, 0, 0}, // month first is not read here
                  {"31.02.2023", 0, 0, 0},
                  {"20230230", 0, 0, 0},
              });
}

TEST(ConvertUtils, TryParseDateTriesTheRegionalNotationFirst) {
  // Read by the regional notation, "1/2/2023" is 2 January; day-first with '/' comes only after.
  {
    TFixedLocale locale("M/d/yyyy", '/');
    ExpectDates("M/d/yyyy", TryParseDate, {{"1/2/2023", 2023, 1, 2}});
  }
  {
    // Here "1/2/2023" does not fit the regional order of year, month, day, so the day-first
    // reading takes it as 1 February, where the block above got 2 January.
    TFixedLocale locale("yyyy/MM/dd", '/');
    ExpectDates("yyyy/MM/dd", TryParseDate, {{"2023/12/24", 2023, 12, 24}, {"1/2/2023", 2023, 2, 1}});
  }
}

TEST(ConvertUtils, TryParseDottedAndIsoDateAlone) {
  // The regional notation would accept "12/11/2023", yet both single parsers are expected to read
  // only their own form and ignore it.
  TFixedLocale locale("M/d/yyyy", '/');
  ExpectDates("dotted", TryParseDottedDate,
              {{"24.12.2023", 2023, 12, 24},
               {"24.12", ThisYear, 12, 24},
               {"12/11/2023", 0, 0, 0},
               {"2023-12-24", 0, 0, 0},
               {"20231224", 0, 0, 0}});
  // The ISO parser alone takes a two-digit year and a trailing hyphen, but refuses a leading blank
  // and a missing day. The years 1 and 9999 mark the ends of the range tried.
  ExpectDates("ISO", TryParseIsoDate,
              {{"2023-12-24", 2023, 12, 24},
               {"20231224", 2023, 12, 24},
               {"00010101", 1, 1, 1},
               {"99991231", 9999, 12, 31},
               {"23-12-24", 2023, 12, 24},
               {"2023-12", 0, 0, 0},
               {"24.12.2023", 0, 0, 0},
               {"2023122x", 0, 0, 0},
               {" 20231224", 0, 0, 0},
               {"20231200", 0, 0, 0},
               {"2023-12-24-", 2023, 12, 24}});
}

struct TIntCase {
  const char* Text;
  bool Ok;
  int32_t Value;
};

TEST(ConvertUtils, TryParseIntegerOverTheWholeRange) {
  // Hexadecimal digits are read as a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 is
  // INT32_MIN, while $100000000 needs a 33rd bit and fails. Decimal texts are held to the signed
  // range, so 2147483648 fails. Leading blanks pass and trailing ones do not.
  const TIntCase cases[] = {
      {"42", true, 42},
      {"  -42", true, -42},
      {"+7", true, 7},
      {"$1F", true, 31},
      {"0x1f", true, 31},
      {"0X1F", true, 31},
      {"x1F", true, 31},
      {"X1f", true, 31},
      {"-$1F", true, -31},
      {"$FFFFFFFF", true, -1},
      {"$7FFFFFFF", true, INT32_MAX},
      {"$80000000", true, INT32_MIN},
      {"$100000000", false, 0},
      {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},
      {"-2147483649", false, 0},
      {"2147483648", false, 0},
      {"42 ", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"1.0", false, 0},
      {"4,2", false, 0},
  };
  for (const TIntCase& c : cases) {
    // No accepted case yields 5, so the second check proves both that a success stores its value
    // and that a failure leaves the variable unchanged.
    int32_t value = 5;
    EXPECT_EQ(c.Ok, TryParseInteger(c.Text, value)) << c.Text;
    EXPECT_EQ(c.Ok ? c.Value : 5, value) << c.Text;
  }
}

TEST(ConvertUtils, TryParseGroupedIntegerTakesDigitsGroupedByThreeAndBlanksAround) {
  // The first group has one to three digits and each later one exactly three, so "1000,000" and
  // "10,00,000" fail. A separator of '\0' turns grouping off but still allows blanks around the
  // number. With a blank as separator, " 1 000 " passes because the outer blanks are not
  // separators, while the double blank in "1  000" leaves an empty group.
  const struct {
    const char* Text;
    char Separator;
    bool Ok;
    int32_t Value;
  } cases[] = {
      // As a number picture writes them, with each separator a locale gives.
      {"1,000", ',', true, 1000},
      {"653,612", ',', true, 653612},
      {"2,147,483,647", ',', true, INT32_MAX},
      {"1.234.567", '.', true, 1234567},
      {"1 234 567", ' ', true, 1234567},
      {"-1,000", ',', true, -1000},
      {"+12,345", ',', true, 12345},
      // Blanks around the number, grouped or not.
      {" 100 ", ',', true, 100},
      {"\t42\t", ',', true, 42},
      {"  1,000  ", ',', true, 1000},
      {" 1 000 ", ' ', true, 1000},
      // What TryParseInteger takes stays taken.
      {"1000", ',', true, 1000},
      {"$3E8", ',', true, 1000},
      {"0x10", ',', true, 16},
      {"42", '\0', true, 42},
      {" 42 ", '\0', true, 42},
      // Groups out of place, other separators, and what is no number.
      {"1,00", ',', false, 0},
      {"1,0000", ',', false, 0},
      {"1000,000", ',', false, 0},
      {"10,00,000", ',', false, 0},
      {",100", ',', false, 0},
      {"100,", ',', false, 0},
      {"1,,000", ',', false, 0},
      {"1 000", ',', false, 0},
      {"1.000", ',', false, 0},
      {"1,000", '.', false, 0},
      {"1,000", '\0', false, 0},
      {"1  000", ' ', false, 0},
      {"$1,000", ',', false, 0},
      {"1,000x", ',', false, 0},
      {"- 1,000", ',', false, 0},
      {"2,147,483,648", ',', false, 0},
      {"1 2", ',', false, 0},
      {"", ',', false, 0},
      {"   ", ',', false, 0},
      {",", ',', false, 0},
  };
  for (const auto& c : cases) {
    // The separator belongs in the trace because one text occurs with several: "1,000" passes with
    // ',' and fails with '.' and '\0'.
    SCOPED_TRACE(std::string("\"") + c.Text + "\" with '" + c.Separator + "'");
    int32_t value = 5;
    EXPECT_EQ(c.Ok, TryParseGroupedInteger(c.Text, c.Separator, value));
    EXPECT_EQ(c.Ok ? c.Value : 5, value);
  }
}

TEST(ConvertUtils, DetectDecimalSeparator) {
  // In these cases a comma is chosen only if it is the sole comma and no dot follows it. A text
  // with neither character gets the dot.
  struct {
    const char* Text;
    char Expected;
  } const cases[] = {
      {"1,5", ','}, {"1.234,5", ','}, {"1,234.5", '.'}, {"1,234,567", '.'}, {"12", '.'},
      {"", '.'},    {",", ','},       {"1.5", '.'},     {"1,2.3,4", '.'},   {"1.2,3,4", '.'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, DetectDecimalSeparator(c.Text)) << c.Text;
}

struct TFloatCase {
  const char* Text;
  // '\0' asks the parser to detect the separator from the text.
  char Separator;
  bool Ok;
  long double Value;
};

TEST(ConvertUtils, TryParseFloatDetectsOrTakesTheSeparator) {
  // Detection does not bring grouping with it: "1,234.5" is given the dot, and the comma left over
  // makes the text invalid. "1E5000" is well formed but beyond the range of a long double.
  const TFloatCase cases[] = {
      {"1,5", '\0', true, 1.5L},     {"1.5", '\0', true, 1.5L},   {"-0,25", '\0', true, -0.25L},
      {"1,234.5", '\0', false, 0},   {"1.234,5", '\0', false, 0}, {"1,234,567", '\0', false, 0},
      {" 2.5e3 ", '\0', true, 2500}, {"1E5000", '\0', false, 0},  {"", '\0', false, 0},
      {"abc", '\0', false, 0},       {"1,5", ',', true, 1.5L},    {"1.5", ',', false, 0},
      {"1.5", '.', true, 1.5L},      {"1,5", '.', false, 0},
  };
  for (const TFloatCase& c : cases) {
    long double value = 0;
    const bool ok = TryParseFloat(c.Text, value, c.Separator);
    EXPECT_EQ(c.Ok, ok) << "'" << c.Text << "' with '" << c.Separator << "'";
    // The value is compared on success only; unlike the integer tests, this one sets no rule for
    // the output of a failed parse.
    if (ok) {
      EXPECT_EQ(c.Value, value) << "'" << c.Text << "' with '" << c.Separator << "'";
    }
  }
}

TEST(ConvertUtils, YesAndNoLettersWithoutTranslation) {
  EXPECT_EQ("Y", GetYesLetter());
  EXPECT_EQ("N", GetNoLetter());
}

TEST(ConvertUtils, StartUpFillsTheSettingsAndChecksTheLetters) {
  // Has to run before the settings are looked at, since it fills them. The separators checked
  // below are fixed, whatever the user's locale says, while the short date format follows the
  // user's default.
  EXPECT_NO_THROW(InitJxConvertUtilsUnit());
  const rtl::TFormatSettings& settings = ConversionFormatSettings();
  EXPECT_EQ('.', settings.DecimalSeparator);
  EXPECT_EQ('\0', settings.ThousandSeparator);
  EXPECT_EQ(rtl::GetUserDefaultFormatSettings().ShortDateFormat, settings.ShortDateFormat);
}

TEST(ConvertUtils, TheLetterCheckNamesTheLetterThatIsNotOneCharacter) {
  // The messages are compared as a whole, so the quoted translation, the source name and the
  // number at the end all count. An empty translation is refused just like one that is too long.
  struct {
    const char* Yes;
    const char* No;
    const char* Message; // nullptr: passes
  } const cases[] = {
      {"J", "N", nullptr},
      {"Ja", "N",
       "Translator error: One letter translation for \"Y\" (\"Ja\") is not a single letter. "
       "(libs\\jxlib\\src\\u_jxConvertUtils, line 1089)"},
      {"", "N",
       "Translator error: One letter translation for \"Y\" (\"\") is not a single letter. "
       "(libs\\jxlib\\src\\u_jxConvertUtils, line 1089)"},
      {"Y", "Nein",
       "Translator error: One letter translation for \"N\" (\"Nein\") is not a single letter. "
       "(libs\\jxlib\\src\\u_jxConvertUtils, line 1092)"},
  };
  for (const auto& c : cases) {
    try {
      CheckYesNoLetters(c.Yes, c.No);
      // Reached only if the check did not throw, which is right just for the case without a
      // message.
      EXPECT_EQ(nullptr, c.Message) << c.Yes << "/" << c.No << " passed";
    } catch (const rtl::EAssertionFailed& e) {
      ASSERT_NE(nullptr, c.Message) << e.what();
      EXPECT_STREQ(c.Message, e.what());
    }
  }
}

} // namespace
