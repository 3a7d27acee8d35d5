// Lenient date, integer and float parsers of the support library, the settings they share and
// the start-up check of the one-letter Yes/No texts.
#include "u_jxConvertUtils.h"

#include "rtl/Conversions.h"
#include "rtl/Exceptions.h"
#include "u_jxStrUtils.h"
#include "u_jxTranslator.h"

namespace {

// Where the letter check reports itself; kept as the library has always named it.
const char* const UnitSource = "libs\\jxlib\\src\\u_jxConvertUtils";
constexpr int YesCheckLine = 1089;
constexpr int NoCheckLine = 1092;

rtl::TFormatSettings& MutableConversionFormatSettings() {
  static rtl::TFormatSettings settings;
  return settings;
}

// The user's settings with the given notation.
bool TryUserNotation(const std::string& _Text, rtl::TDateTime& _Date, char _Separator, const char* _Format,
                     int _CurrentYear) {
  rtl::TFormatSettings settings;
  GetUserLocaleSettings(settings);
  settings.DateSeparator = _Separator;
  settings.ShortDateFormat = _Format;
  return rtl::TryStrToDate(_Text, _Date, settings, _CurrentYear);
}

int DecimalOf(const std::string& _Digits) {
  int value = 0;
  for (char c : _Digits)
    value = value * 10 + (c - '0');
  return value;
}

std::string LetterOrDefault(const std::string& _Text, const std::string& _Fallback) {
  const std::string translated = DGetText(_Text, "jxlib");
  return translated == _Text ? _Fallback : translated;
}

void CheckLetter(const std::string& _Letter, const char* _Which, int _Line) {
  if (_Letter.size() != 1)
    throw rtl::EAssertionFailed(std::string("Translator error: One letter translation for \"") + _Which + "\" (\"" +
                                    _Letter + "\") is not a single letter.",
                                UnitSource, _Line);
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

bool TryParseDate(const std::string& _Text, rtl::TDateTime& _Date, int _CurrentYear) {
  return rtl::TryStrToDate(_Text, _Date, rtl::FormatSettings(), _CurrentYear) ||
         TryParseDottedDate(_Text, _Date, _CurrentYear) || TryParseIsoDate(_Text, _Date, _CurrentYear) ||
         TryUserNotation(_Text, _Date, '/', "dd/mm/yyyy", _CurrentYear);
}

bool TryParseDottedDate(const std::string& _Text, rtl::TDateTime& _Date, int _CurrentYear) {
  return TryUserNotation(_Text, _Date, '.', "dd.mm.yyyy", _CurrentYear);
}

bool TryParseIsoDate(const std::string& _Text, rtl::TDateTime& _Date, int _CurrentYear) {
  if (TryUserNotation(_Text, _Date, '-', "yyyy-mm-dd", _CurrentYear))
    return true;
  if (_Text.size() != 8 || !ContainsOnlyChars(_Text, CharRange('0', '9')))
    return false;
  return rtl::TryEncodeDate(DecimalOf(_Text.substr(0, 4)), DecimalOf(_Text.substr(4, 2)), DecimalOf(_Text.substr(6, 2)),
                            _Date);
}

bool TryParseInteger(const std::string& _Text, int32_t& _Value) { return rtl::TryStrToInt(_Text, _Value); }

char DetectDecimalSeparator(const std::string& _Text) {
  char last = '.';
  int commas = 0;
  for (char c : _Text) {
    if (c == ',') {
      ++commas;
      last = ',';
    } else if (c == '.') {
      last = '.';
    }
  }
  return last == ',' && commas == 1 ? ',' : '.';
}

bool TryParseFloat(const std::string& _Text, long double& _Value, char _DecimalSeparator) {
  rtl::TFormatSettings settings = ConversionFormatSettings();
  settings.DecimalSeparator = _DecimalSeparator != '\0' ? _DecimalSeparator : DetectDecimalSeparator(_Text);
  return rtl::TryStrToFloat(_Text, _Value, settings);
}

std::string GetYesLetter() { return LetterOrDefault("Y(es)", "Y"); }

std::string GetNoLetter() { return LetterOrDefault("N(o)", "N"); }

void CheckYesNoLetters(const std::string& _YesLetter, const std::string& _NoLetter) {
  CheckLetter(_YesLetter, "Y", YesCheckLine);
  CheckLetter(_NoLetter, "N", NoCheckLine);
}
