// Lenient date, integer and float parsers of the support library, the settings they share and
// the start-up check of the one-letter Yes/No texts.
#include "u_jxConvertUtils.h"

#include "rtl/Conversions.h"
#include "rtl/Exceptions.h"
#include "u_jxStrUtils.h"
#include "u_jxTranslator.h"

namespace {

// Where the letter check reports itself; kept as the library has always named it.
const char* const kUnitSource = "libs\\jxlib\\src\\u_jxConvertUtils";
constexpr int kYesCheckLine = 1089;
constexpr int kNoCheckLine = 1092;

rtl::TFormatSettings& MutableConversionFormatSettings() {
  static rtl::TFormatSettings settings;
  return settings;
}

// The user's settings with the given notation.
bool TryUserNotation(const std::string& text, rtl::TDateTime& date, char separator,
                     const char* format, int currentYear) {
  rtl::TFormatSettings settings;
  GetUserLocaleSettings(settings);
  settings.DateSeparator = separator;
  settings.ShortDateFormat = format;
  return rtl::TryStrToDate(text, date, settings, currentYear);
}

int DecimalOf(const std::string& digits) {
  int value = 0;
  for (char c : digits)
    value = value * 10 + (c - '0');
  return value;
}

std::string LetterOrDefault(const std::string& text, const std::string& fallback) {
  const std::string translated = DGetText(text, "jxlib");
  return translated == text ? fallback : translated;
}

void CheckLetter(const std::string& letter, const char* which, int line) {
  if (letter.size() != 1)
    throw rtl::EAssertionFailed(std::string("Translator error: One letter translation for \"") + which +
                                    "\" (\"" + letter + "\") is not a single letter.",
                                kUnitSource, line);
}

} // namespace

void InitJxConvertUtilsUnit() {
  rtl::TFormatSettings& settings = MutableConversionFormatSettings();
  GetUserLocaleSettings(settings);
  settings.DecimalSeparator = '.';
  settings.ThousandSeparator = '\0';
  CheckYesNoLetters(GetYesLetter(), GetNoLetter());
}

const rtl::TFormatSettings& ConversionFormatSettings() { return MutableConversionFormatSettings(); }

bool TryParseDate(const std::string& Text, rtl::TDateTime& Date, int _CurrentYear) {
  return rtl::TryStrToDate(Text, Date, rtl::FormatSettings(), _CurrentYear) ||
         TryParseDottedDate(Text, Date, _CurrentYear) || TryParseIsoDate(Text, Date, _CurrentYear) ||
         TryUserNotation(Text, Date, '/', "dd/mm/yyyy", _CurrentYear);
}

bool TryParseDottedDate(const std::string& Text, rtl::TDateTime& Date, int _CurrentYear) {
  return TryUserNotation(Text, Date, '.', "dd.mm.yyyy", _CurrentYear);
}

bool TryParseIsoDate(const std::string& Text, rtl::TDateTime& Date, int _CurrentYear) {
  if (TryUserNotation(Text, Date, '-', "yyyy-mm-dd", _CurrentYear))
    return true;
  if (Text.size() != 8 || !ContainsOnlyChars(Text, CharRange('0', '9')))
    return false;
  return rtl::TryEncodeDate(DecimalOf(Text.substr(0, 4)), DecimalOf(Text.substr(4, 2)),
                            DecimalOf(Text.substr(6, 2)), Date);
}

bool TryParseInteger(const std::string& Text, int32_t& Value) { return rtl::TryStrToInt(Text, Value); }

char DetectDecimalSeparator(const std::string& Text) {
  char last = '.';
  int commas = 0;
  for (char c : Text) {
    if (c == ',') {
      ++commas;
      last = ',';
    } else if (c == '.') {
      last = '.';
    }
  }
  return last == ',' && commas == 1 ? ',' : '.';
}

bool TryParseFloat(const std::string& Text, long double& Value, char DecimalSeparator) {
  rtl::TFormatSettings settings = ConversionFormatSettings();
  settings.DecimalSeparator = DecimalSeparator != '\0' ? DecimalSeparator : DetectDecimalSeparator(Text);
  return rtl::TryStrToFloat(Text, Value, settings);
}

std::string GetYesLetter() { return LetterOrDefault("Y(es)", "Y"); }

std::string GetNoLetter() { return LetterOrDefault("N(o)", "N"); }

void CheckYesNoLetters(const std::string& _YesLetter, const std::string& _NoLetter) {
  CheckLetter(_YesLetter, "Y", kYesCheckLine);
  CheckLetter(_NoLetter, "N", kNoCheckLine);
}
