// Fuzzes the text-to-number parsers of the run-time (TryStrToInt, TryStrToInt64, TryStrToFloat)
// and the lenient parsers of the support library (integers, floats, the decimal separator guess,
// dates), plus the run-time's time parser: no crash, no undefined behaviour, a result that is
// left alone on failure, and the value a reference gives where there is one.
//
// The references and where the parsers differ from them by contract:
// - Integers: std::from_chars gives every value. It takes neither leading spaces nor a '+',
//   which the parsers allow, nor a hexadecimal prefix ('$', 'x', 'X', '0x', '0X'); the harness
//   strips those first. A decimal value must fit the type, sign included. Hexadecimal numbers
//   are 32- or 64-bit patterns of at most 8 or 16 digits, a '-' negating the pattern
//   ("$FFFFFFFF" is -1, "-$80000000" is INT32_MIN), where from_chars would read a value and
//   refuse one out of range: it reads the digits as an unsigned pattern and the harness negates.
// - Floats: std::from_chars(long double) gives the value of the text rewritten with '.' and
//   without spaces and '+'. Where it reports the value out of range, the parser rejects a value
//   too large for long double but accepts one too small as zero or a denormal. A separator that
//   is itself part of the number syntax (a digit, a sign, 'e', 'E' or a space) makes the text
//   ambiguous; such separators are only run, not checked.
// - Dates: no reference for the lenient notations; an accepted date must be a whole day in the
//   years 1..9999, TryParseDate must give the first of its notations that accepts the text, and
//   exactly eight digits are yyyymmdd.
//
// Input: byte 0 the decimal separator (0x80 and above: '.' or ','), bytes 1-2 the current year
// the date parsers complete and centre two-digit years with (1..9999), the rest the text.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "FuzzSupport.h"
#include "rtl/Conversions.h"
#include "rtl/DateTime.h"
#include "u_jxConvertUtils.h"

using vandrel_fuzz::Check;

namespace {

constexpr int32_t Int32Sentinel = 0x5EED;
constexpr int64_t Int64Sentinel = 0x5EED5EED;
constexpr long double FloatSentinel = -12345.25L;
constexpr rtl::TDateTime DateSentinel = -777.5;

bool IsDigit(char _C) { return _C >= '0' && _C <= '9'; }

// The integer the contract reads from `_Text` into a TInt, or nothing.
template <typename TInt> std::optional<TInt> RefInteger(const std::string& _Text) {
  using TUnsigned = std::make_unsigned_t<TInt>;
  size_t i = _Text.find_first_not_of(' ');
  if (i == std::string::npos)
    return std::nullopt;
  bool negative = false;
  if (_Text[i] == '-' || _Text[i] == '+')
    negative = _Text[i++] == '-';
  const std::string rest = _Text.substr(i);
  size_t prefix = 0;
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
    prefix = 1;
  else if (rest.starts_with("0x") || rest.starts_with("0X"))
    prefix = 2;
  if (prefix > 0) {
    const std::string hex = rest.substr(prefix);
    if (hex.empty() || hex.size() > sizeof(TInt) * 2)
      return std::nullopt;
    // Unsigned from_chars takes no sign: only the digits are left for it.
    TUnsigned pattern = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), pattern, 16);
    if (error != std::errc() || end != hex.data() + hex.size())
      return std::nullopt;
    return static_cast<TInt>(negative ? static_cast<TUnsigned>(~pattern + 1) : pattern);
  }
  if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // from_chars reads the sign itself, so that INT_MIN is in range.
  const std::string decimal = (negative ? "-" : "") + rest;
  TInt value = 0;
  const auto [end, error] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  if (error != std::errc() || end != decimal.data() + decimal.size())
    return std::nullopt;
  return value;
}

void CheckIntegers(const std::string& _Text) {
  const std::optional<int32_t> ref32 = RefInteger<int32_t>(_Text);
  int32_t value32 = Int32Sentinel;
  Check(rtl::TryStrToInt(_Text, value32) == ref32.has_value());
  Check(value32 == ref32.value_or(Int32Sentinel));
  int32_t lenient = Int32Sentinel;
  Check(TryParseInteger(_Text, lenient) == ref32.has_value() && lenient == value32);

  const std::optional<int64_t> ref64 = RefInteger<int64_t>(_Text);
  int64_t value64 = Int64Sentinel;
  Check(rtl::TryStrToInt64(_Text, value64) == ref64.has_value());
  Check(value64 == ref64.value_or(Int64Sentinel));
}

bool IsAmbiguousSeparator(char _Separator) {
  return IsDigit(_Separator) || std::string_view("+-eE ").find(_Separator) != std::string_view::npos;
}

// The text in from_chars' syntax when it follows the float syntax with `_Separator`.
std::optional<std::string> RefFloatText(const std::string& _Text, char _Separator) {
  const size_t first = _Text.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::nullopt;
  const std::string body = _Text.substr(first, _Text.find_last_not_of(' ') - first + 1);
  std::string out;
  size_t i = 0;
  if (body[i] == '-' || body[i] == '+') {
    if (body[i] == '-')
      out += '-';
    ++i;
  }
  bool separatorSeen = false, digitSeen = false;
  for (; i < body.size() && (IsDigit(body[i]) || (body[i] == _Separator && !separatorSeen)); ++i) {
    separatorSeen = separatorSeen || !IsDigit(body[i]);
    digitSeen = digitSeen || IsDigit(body[i]);
    out += IsDigit(body[i]) ? body[i] : '.';
  }
  if (!digitSeen)
    return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    out += body[i++];
    if (i < body.size() && (body[i] == '-' || body[i] == '+'))
      out += body[i++];
    const size_t digitsAt = i;
    while (i < body.size() && IsDigit(body[i]))
      out += body[i++];
    if (i == digitsAt)
      return std::nullopt;
  }
  if (i != body.size())
    return std::nullopt;
  return out;
}

void CheckFloat(const std::string& _Text, char _Separator) {
  rtl::TFormatSettings settings;
  settings.DecimalSeparator = _Separator;
  long double value = FloatSentinel;
  const bool accepted = rtl::TryStrToFloat(_Text, value, settings);
  Check(accepted ? std::isfinite(value) : value == FloatSentinel);
  // TryParseFloat takes '\0' for the guessed separator (CheckSeparatorGuess).
  long double lenient = FloatSentinel;
  if (_Separator != '\0')
    Check(TryParseFloat(_Text, lenient, _Separator) == accepted && (!accepted || lenient == value));
  if (IsAmbiguousSeparator(_Separator))
    return;
  const std::optional<std::string> ref = RefFloatText(_Text, _Separator);
  if (!ref) {
    Check(!accepted);
    return;
  }
  long double refValue = 0;
  const auto [end, error] = std::from_chars(ref->data(), ref->data() + ref->size(), refValue);
  Check(end == ref->data() + ref->size());
  if (error == std::errc()) {
    Check(accepted && value == refValue && std::signbit(value) == std::signbit(refValue));
    return;
  }
  Check(error == std::errc::result_out_of_range);
  Check(!accepted || std::fabs(value) <= LDBL_MIN);
}

void CheckSeparatorGuess(const std::string& _Text) {
  const size_t lastSeparator = _Text.find_last_of(".,");
  const bool comma =
      lastSeparator != std::string::npos && _Text[lastSeparator] == ',' && _Text.find(',') == lastSeparator;
  const char guess = DetectDecimalSeparator(_Text);
  Check(guess == (comma ? ',' : '.'));
  long double detected = FloatSentinel, given = FloatSentinel;
  const bool accepted = TryParseFloat(_Text, detected);
  Check(TryParseFloat(_Text, given, guess) == accepted && (!accepted || detected == given));
}

// An accepted date is a whole day of the years 1..9999; a refused one leaves the value alone.
void CheckDate(bool _Accepted, rtl::TDateTime _Date) {
  if (!_Accepted) {
    Check(_Date == DateSentinel);
    return;
  }
  int year = 0, month = 0, day = 0;
  rtl::DecodeDate(_Date, year, month, day);
  rtl::TDateTime again = DateSentinel;
  Check(year >= 1 && year <= 9999 && rtl::TryEncodeDate(year, month, day, again) && again == _Date);
}

void CheckDates(const std::string& _Text, int _CurrentYear) {
  rtl::TDateTime regional = DateSentinel, dotted = DateSentinel, iso = DateSentinel, any = DateSentinel;
  const bool regionalOk = rtl::TryStrToDate(_Text, regional, rtl::FormatSettings(), _CurrentYear);
  const bool dottedOk = TryParseDottedDate(_Text, dotted, _CurrentYear);
  const bool isoOk = TryParseIsoDate(_Text, iso, _CurrentYear);
  const bool anyOk = TryParseDate(_Text, any, _CurrentYear);
  CheckDate(regionalOk, regional);
  CheckDate(dottedOk, dotted);
  CheckDate(isoOk, iso);
  CheckDate(anyOk, any);
  if (regionalOk || dottedOk || isoOk)
    Check(anyOk && any == (regionalOk ? regional : dottedOk ? dotted : iso));
  if (_Text.size() == 8 && _Text.find_first_not_of("0123456789") == std::string::npos) {
    rtl::TDateTime encoded = DateSentinel;
    const bool valid = rtl::TryEncodeDate(std::stoi(_Text.substr(0, 4)), std::stoi(_Text.substr(4, 2)),
                                          std::stoi(_Text.substr(6, 2)), encoded);
    Check(isoOk == valid && iso == encoded);
  }
}

void CheckTime(const std::string& _Text, char _Separator) {
  rtl::TFormatSettings settings;
  settings.DecimalSeparator = _Separator;
  rtl::TDateTime time = DateSentinel;
  if (rtl::TryStrToTime(_Text, time, settings))
    Check(time >= 0 && time < 1);
  else
    Check(time == DateSentinel);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size) {
  static const bool initialised = (InitJxConvertUtilsUnit(), true);
  (void)initialised;
  if (_Size < 3)
    return 0;
  const char separator = _Data[0] >= 0x80 ? (_Data[0] & 1 ? ',' : '.') : static_cast<char>(_Data[0]);
  const int currentYear = 1 + (_Data[1] << 8 | _Data[2]) % 9999;
  const std::string text(reinterpret_cast<const char*>(_Data) + 3, _Size - 3);
  CheckIntegers(text);
  CheckFloat(text, separator);
  CheckSeparatorGuess(text);
  CheckDates(text, currentYear);
  CheckTime(text, separator);
  return 0;
}
