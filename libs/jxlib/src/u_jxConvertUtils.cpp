// Lenient date, integer and float parsers of the support library, the settings they share and
// the start-up check of the one-letter Yes/No texts.
#include "u_jxConvertUtils.h"

#include <optional>
#include <string_view>

#include "rtl/Conversions.h"
#include "rtl/Exceptions.h"
#include "u_jxStrUtils.h"
#include "u_jxTranslator.h"

namespace {

// Where the letter check reports itself; kept as the library has always named it.
const char* const UnitSource = "libs\\jxlib\\src\\u_jxConvertUtils";
constexpr int YesCheckLine = 1089;
constexpr int NoCheckLine = 1092;

// The function-local static is built on the first call, so the settings exist whenever another
// unit asks for them. Code outside this unit gets only the const reference.
rtl::TFormatSettings& MutableConversionFormatSettings() {
  static rtl::TFormatSettings settings;
  return settings;
}

// The user's settings with the given notation.
bool TryUserNotation(const std::string& _Text, rtl::TDateTime& _Date, char _Separator, const char* _Format,
                     int _CurrentYear) {
  // A fresh record for each call keeps the separator and format set here out of the shared
  // conversion settings.
  rtl::TFormatSettings settings;
  GetUserLocaleSettings(settings);
  settings.DateSeparator = _Separator;
  settings.ShortDateFormat = _Format;
  return rtl::TryStrToDate(_Text, _Date, settings, _CurrentYear);
}

// Expects digits only, and few enough for an int: the caller checks the characters and passes two
// or four of them.
int DecimalOf(const std::string& _Digits) {
  int value = 0;
  for (char c : _Digits)
    value = value * 10 + (c - '0');
  return value;
}

// A text that comes back unchanged counts as untranslated. Without the fallback, "Y(es)" itself
// would reach the letter check and fail it.
std::string LetterOrDefault(const std::string& _Text, const std::string& _Fallback) {
  const std::string translated = DGetText(_Text, "jxlib");
  return translated == _Text ? _Fallback : translated;
}

// The size is in bytes, so an empty text fails, and so does a letter that takes two bytes in
// UTF-8.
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
  // Both separators are set after the locale is loaded, so that its own cannot replace them.
  settings.DecimalSeparator = '.';
  settings.ThousandSeparator = '\0';
  CheckYesNoLetters(GetYesLetter(), GetNoLetter());
}

const rtl::TFormatSettings& ConversionFormatSettings() { return MutableConversionFormatSettings(); }

bool TryParseDate(const std::string& _Text, rtl::TDateTime& _Date, int _CurrentYear) {
  // The order decides ambiguous texts: under month-first regional settings 03/04/2024 is 4 March,
  // and the day-first attempt at the end is not reached.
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
  // This check makes the fixed substr positions below valid and guarantees DecimalOf its digits.
  if (_Text.size() != 8 || !ContainsOnlyChars(_Text, CharRange('0', '9')))
    return false;
  // "20240229" is split into 2024, 2 and 29; whether such a day exists is left to TryEncodeDate.
  return rtl::TryEncodeDate(DecimalOf(_Text.substr(0, 4)), DecimalOf(_Text.substr(4, 2)), DecimalOf(_Text.substr(6, 2)),
                            _Date);
}

bool TryParseInteger(const std::string& _Text, int32_t& _Value) { return rtl::TryStrToInt(_Text, _Value); }

namespace {

bool IsBlank(char _Char) { return _Char == ' ' || _Char == '\t'; }

bool IsDecimalDigit(char _Char) { return _Char >= '0' && _Char <= '9'; }

// `_Text`'s sign and digits without the separators when it is a sign (or none) and decimal digits
// grouped by three with `_Separator`; nullopt for anything else.
std::optional<std::string> UngroupedDigits(std::string_view _Text, char _Separator) {
  std::string digits;
  size_t i = 0;
  // The sign is kept but not counted in the group, so a separator directly after it is refused.
  if (i < _Text.size() && (_Text[i] == '-' || _Text[i] == '+'))
    digits.push_back(_Text[i++]);
  int group = 0; // the digits of the group being read
  bool grouped = false;
  for (; i < _Text.size(); ++i) {
    const char c = _Text[i];
    if (IsDecimalDigit(c)) {
      digits.push_back(c);
      if (++group > 3)
        return std::nullopt;
    } else if (c == _Separator && group > 0 && (!grouped || group == 3)) {
      // The first group may have one to three digits, later ones exactly three: "1,234,567"
      // passes, "1,23,456" stops at its second comma.
      grouped = true;
      group = 0;
    } else {
      return std::nullopt;
    }
  }
  // The last group has no separator after it to check it, so "1,23" and "1,234," are refused here.
  if (!grouped || group != 3)
    return std::nullopt;
  return digits;
}

} // namespace

bool TryParseGroupedInteger(const std::string& _Text, char _Separator, int32_t& _Value) {
  size_t first = 0;
  size_t end = _Text.size();
  while (first < end && IsBlank(_Text[first]))
    ++first;
  // Stopping at first leaves an empty range for a text of blanks only.
  while (end > first && IsBlank(_Text[end - 1]))
    --end;
  const std::string_view number = std::string_view(_Text).substr(first, end - first);
  if (_Separator != '\0' && number.find(_Separator) != std::string_view::npos) {
    const std::optional<std::string> digits = UngroupedDigits(number, _Separator);
    // Once a separator is present there is no second attempt without it. The 32-bit range still
    // applies: "3,000,000,000" has valid groups but fails.
    return digits && TryParseInteger(*digits, _Value);
  }
  return TryParseInteger(std::string(number), _Value);
}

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
  // "1.234,5" and "1,234" give ',', so the latter reads as a fraction; "1,234.5" and "1,234,567"
  // give '.'.
  return last == ',' && commas == 1 ? ',' : '.';
}

bool TryParseFloat(const std::string& _Text, long double& _Value, char _DecimalSeparator) {
  // Works on a copy, so the separator chosen for this text does not affect later calls.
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
