// The typed validators: each check reads the text, converts it, paints the control and, where it
// carries a message, sets the control's marker; the getters convert or raise a conversion error.
#include "u_jxInputValidatorTyped.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include <QWidget>

#include "rtl/Conversions.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "u_jxConvertUtils.h"
#include "u_jxStrUtils.h"
#include "u_jxTranslator.h"

namespace {

/// A message of the library: the format translated first, then filled in.
std::string Msg(const char* _Format, std::initializer_list<rtl::TVarRec> _Args) {
  return rtl::Format(JxlibGetText(_Format), _Args);
}

// _Format must hold exactly one %s, for the rejected text. Being noreturn, it lets the GetValue
// methods end without a return statement.
[[noreturn]] void RaiseConvertError(const char* _Format, const std::string& _Text) {
  throw rtl::EConvertError(Msg(_Format, {_Text}));
}

/// The system's float conversion: its own decimal separator only.
bool TrySystemFloat(const std::string& _Text, long double& _Value) {
  return rtl::TryStrToFloat(_Text, _Value, rtl::FormatSettings());
}

/// The system's conversion into a narrower type; a value beyond the type's range fails.
template <class TFloat> bool TrySystemFloatAs(const std::string& _Text, TFloat& _Value, long double _Max) {
  // The conversion runs in long double so that the range can be tested before narrowing;
  // converting an out-of-range value to TFloat would be undefined.
  long double value = 0;
  // The absolute value covers both ends of the range. On failure _Value is not touched.
  if (!TrySystemFloat(_Text, value) || std::fabs(value) > _Max)
    return false;
  _Value = static_cast<TFloat>(value);
  return true;
}

bool TryTimeOfDay(const std::string& _Text, rtl::TDateTime& _Value) {
  rtl::TDateTime value = 0;
  if (!rtl::TryStrToTime(_Text, value, rtl::FormatSettings()))
    return false;
  // A TDateTime counts days, with the time of day as the fraction. Dropping the whole days turns
  // 1.75 into 0.75, which is 18:00.
  _Value = value - std::trunc(value);
  return true;
}

bool TryWholeDays(const std::string& _Text, rtl::TDateTime& _Value) {
  rtl::TDateTime value = 0;
  if (!TryParseDate(_Text, value))
    return false;
  // Cuts off the time of day, so 45000.75 becomes 45000 and the comparisons in IsBetween work on
  // whole days.
  _Value = std::trunc(value);
  return true;
}

/// One to three digits with a value of 0..255.
bool IsAddressPart(const std::string& _Part) {
  int32_t value = 0;
  // The size test rejects long spellings such as 0001, whose value alone would pass. Of the
  // three-digit parts, 255 passes and 256 fails.
  return _Part.size() <= 3 && TryParseInteger(_Part, value) && value >= 0 && value <= 255;
}

} // namespace

int64_t ValidatorTextLength(const std::string& _Text) {
  // A UTF-8 continuation byte has the top bits 10, which the mask 0xC0 reduces to 0x80. The two
  // bytes C3 A9 therefore count as one character, as only C3 is counted. The text is assumed to be
  // valid UTF-8.
  int64_t length = 0;
  for (unsigned char c : _Text)
    if ((c & 0xC0) != 0x80)
      ++length;
  return length;
}

// --- TTextControlIntegerValidator

bool TTextControlIntegerValidator::Check(bool _EmptyPasses, const std::function<bool(int32_t)>& _Accept,
                                         const std::string& _Msg) {
  const std::string text = Text();
  int32_t value = 0;
  // The order matters: an allowed empty text passes without conversion, and _Accept sees a value
  // only after the conversion succeeded.
  const bool outcome = (_EmptyPasses && text.empty()) || (TryParse(text, value) && _Accept(value));
  // The message is already translated and filled in, and is handed over whatever the outcome.
  return SetValidMarker(outcome, _Msg);
}

bool TTextControlIntegerValidator::TryParse(const std::string& _Text, int32_t& _Value) const {
  // Check, GetValue and TryGetValue all convert through this choice, so one validator accepts the
  // same texts in each of them.
  return FGroups ? TryParseGroupedInteger(_Text, FSeparator, _Value) : TryParseInteger(_Text, _Value);
}

// The setting lasts for the life of this validator and there is no way back to plain integers, so
// it belongs before the first check.
void TTextControlIntegerValidator::AcceptGroups(char _Separator) {
  FGroups = true;
  FSeparator = _Separator;
}

namespace {
// These texts serve both as lookup keys for the translation and as formats. The placeholders must
// agree in number and type with the arguments given to Msg.
const char* const NoInteger = "Value must be a valid integer number.";
const char* const IntegerBetween = "Value must be between %d and %d.";
const char* const IntegerLess = "Value must be smaller than %d.";
const char* const IntegerGreater = "Value must be greater than %d.";
const char* const IntegerGreaterOrEqual = "Value must be greater or equal %d.";
} // namespace

// The condition takes any integer, so the conversion alone decides; an empty text gets no
// exemption.
bool TTextControlIntegerValidator::IsValid() {
  return Check(
      false, [](int32_t) { return true; }, Msg(NoInteger, {}));
}

bool TTextControlIntegerValidator::IsValidOrEmpty() {
  return Check(
      true, [](int32_t) { return true; }, Msg(NoInteger, {}));
}

// Both limits are inclusive: with 1 and 10, the values 1 and 10 pass while 0 and 11 fail.
bool TTextControlIntegerValidator::IsBetween(int32_t _Min, int32_t _Max) {
  return Check(
      false, [=](int32_t _Value) { return _Min <= _Value && _Value <= _Max; }, Msg(IntegerBetween, {_Min, _Max}));
}

// Same range as IsBetween with an empty text let through; the message is also the same and does
// not mention that empty is allowed.
bool TTextControlIntegerValidator::IsBetweenOrEmpty(int32_t _Min, int32_t _Max) {
  return Check(
      true, [=](int32_t _Value) { return _Min <= _Value && _Value <= _Max; }, Msg(IntegerBetween, {_Min, _Max}));
}

// The limit itself fails: with 10, the value 9 passes and 10 does not.
bool TTextControlIntegerValidator::IsLessThan(int32_t _Limit) {
  return Check(
      false, [=](int32_t _Value) { return _Value < _Limit; }, Msg(IntegerLess, {_Limit}));
}

bool TTextControlIntegerValidator::IsLessThanOrEmpty(int32_t _Limit) {
  return Check(
      true, [=](int32_t _Value) { return _Value < _Limit; }, Msg(IntegerLess, {_Limit}));
}

// Strict as well: with 0, the value 1 is the smallest that passes.
bool TTextControlIntegerValidator::IsGreaterThan(int32_t _Limit) {
  return Check(
      false, [=](int32_t _Value) { return _Value > _Limit; }, Msg(IntegerGreater, {_Limit}));
}

bool TTextControlIntegerValidator::IsGreaterThanOrEmpty(int32_t _Limit) {
  return Check(
      true, [=](int32_t _Value) { return _Value > _Limit; }, Msg(IntegerGreater, {_Limit}));
}

// Here the limit itself passes: with 0, the value 0 is accepted and -1 is not.
bool TTextControlIntegerValidator::IsGreaterOrEqual(int32_t _Limit) {
  return Check(
      false, [=](int32_t _Value) { return _Value >= _Limit; }, Msg(IntegerGreaterOrEqual, {_Limit}));
}

bool TTextControlIntegerValidator::IsGreaterOrEqualOrEmpty(int32_t _Limit) {
  return Check(
      true, [=](int32_t _Value) { return _Value >= _Limit; }, Msg(IntegerGreaterOrEqual, {_Limit}));
}

int32_t TTextControlIntegerValidator::GetValue(bool _FocusOnError) {
  const std::string text = Text();
  int32_t value = 0;
  if (TryParse(text, value))
    return value;
  // The control's own focus operation; in this toolkit it never refuses, so the conversion error
  // below is what the caller sees also for a hidden or disabled control.
  if (_FocusOnError && FControl)
    FControl->setFocus(Qt::OtherFocusReason);
  // Quotes the text read at the start, so whatever the focus change triggers cannot alter the
  // message.
  RaiseConvertError("\"%s\" is not a valid integer value.", text);
}

// Converts without painting the control or setting a marker, and reports failure by its result
// instead of an exception.
bool TTextControlIntegerValidator::TryGetValue(int32_t& _Value) { return TryParse(Text(), _Value); }

// --- TTextControlFloatValidator

bool TTextControlFloatValidator::Check(bool _EmptyPasses, const std::function<bool(long double)>& _Accept,
                                       const std::string& _Msg) {
  const std::string text = Text();
  long double value = 0;
  // An empty text is exempt only when the caller asks for it; otherwise it goes to TryParseFloat
  // like other input.
  const bool outcome = (_EmptyPasses && text.empty()) || (TryParseFloat(text, value) && _Accept(value));
  return SetValidMarker(outcome, _Msg);
}

namespace {
// Only the message is rounded to two decimals, not the comparison: with a limit of 1.001, the
// value 1.0005 fails although the message shows 1.00.
const char* const FloatGreater = "Value must be greater than %.2f.";
const char* const FloatGreaterOrEqual = "Value must be greater or equal %.2f.";
const char* const FloatLess = "Value must be less than %.2f.";
const char* const FloatLessOrEqual = "Value must be less or equal %.2f.";
} // namespace

// A second name for the same check; a change to IsValidOrEmpty changes both.
bool TTextControlFloatValidator::IsEmptyOrValid() { return IsValidOrEmpty(); }

bool TTextControlFloatValidator::IsValidOrEmpty() {
  return Check(
      true, [](long double) { return true; }, Msg("Must be a floating point value or empty.", {}));
}

bool TTextControlFloatValidator::IsValid() {
  return Check(
      false, [](long double) { return true; }, Msg("Must be a floating point value.", {}));
}

// Strict: a value equal to the limit fails, which sets it apart from IsGreaterOrEqual.
bool TTextControlFloatValidator::IsGreaterThan(long double _Limit) {
  return Check(
      false, [=](long double _Value) { return _Value > _Limit; }, Msg(FloatGreater, {_Limit}));
}

bool TTextControlFloatValidator::IsGreaterThanOrEmpty(long double _Limit) {
  return Check(
      true, [=](long double _Value) { return _Value > _Limit; }, Msg(FloatGreater, {_Limit}));
}

bool TTextControlFloatValidator::IsGreaterOrEqual(long double _Limit) {
  return Check(
      false, [=](long double _Value) { return _Value >= _Limit; }, Msg(FloatGreaterOrEqual, {_Limit}));
}

bool TTextControlFloatValidator::IsGreaterOrEqualOrEmpty(long double _Limit) {
  return Check(
      true, [=](long double _Value) { return _Value >= _Limit; }, Msg(FloatGreaterOrEqual, {_Limit}));
}

// Strict too, so the limit itself fails here and passes in IsLessOrEqual.
bool TTextControlFloatValidator::IsLessThan(long double _Limit) {
  return Check(
      false, [=](long double _Value) { return _Value < _Limit; }, Msg(FloatLess, {_Limit}));
}

bool TTextControlFloatValidator::IsLessThanOrEmpty(long double _Limit) {
  return Check(
      true, [=](long double _Value) { return _Value < _Limit; }, Msg(FloatLess, {_Limit}));
}

bool TTextControlFloatValidator::IsLessOrEqual(long double _Limit) {
  return Check(
      false, [=](long double _Value) { return _Value <= _Limit; }, Msg(FloatLessOrEqual, {_Limit}));
}

bool TTextControlFloatValidator::IsLessOrEqualOrEmpty(long double _Limit) {
  return Check(
      true, [=](long double _Value) { return _Value <= _Limit; }, Msg(FloatLessOrEqual, {_Limit}));
}

// Both limits are inclusive and compared in long double, as converted from the text.
bool TTextControlFloatValidator::IsBetween(long double _Min, long double _Max) {
  return Check(
      false, [=](long double _Value) { return _Min <= _Value && _Value <= _Max; },
      Msg("Value must be between %.2f and %.2f.", {_Min, _Max}));
}

// Has its own message, which tells the user that empty is allowed, unlike the one-sided checks
// that share theirs.
bool TTextControlFloatValidator::IsBetweenOrEmpty(long double _Min, long double _Max) {
  return Check(
      true, [=](long double _Value) { return _Min <= _Value && _Value <= _Max; },
      Msg("Value must be between %.2f and %.2f or empty.", {_Min, _Max}));
}

long double TTextControlFloatValidator::GetValue(bool _FocusOnError) {
  const std::string text = Text();
  long double value = 0;
  // Uses the same conversion as the checks, so a text that passed IsValid can be fetched here.
  if (TryParseFloat(text, value))
    return value;
  // The focus must move before the exception, which leaves the method.
  if (_FocusOnError)
    FocusControl();
  RaiseConvertError("\"%s\" is not a valid floating point value.", text);
}

bool TTextControlFloatValidator::TryGetValue(long double& _Value) {
  // Converts into a local variable so that a failed conversion leaves the caller's _Value alone.
  long double value = 0;
  if (!TrySystemFloat(Text(), value))
    return false;
  _Value = value;
  return true;
}

// DBL_MAX bounds the long double result, which can be wider than double on some platforms; a
// number in range may still lose digits.
bool TTextControlFloatValidator::TryGetValue(double& _Value) { return TrySystemFloatAs(Text(), _Value, DBL_MAX); }

bool TTextControlFloatValidator::TryGetValue(float& _Value) { return TrySystemFloatAs(Text(), _Value, FLT_MAX); }

// --- TTextControlDateValidator

bool TTextControlDateValidator::IsValid() {
  rtl::TDateTime value = 0;
  // Date checks go through SetValid and so carry no message, unlike the integer and float checks.
  return SetValid(TryWholeDays(Text(), value));
}

bool TTextControlDateValidator::IsValidOrEmpty() {
  const std::string text = Text();
  rtl::TDateTime value = 0;
  return SetValid(text.empty() || TryWholeDays(text, value));
}

// Returns the day without a time of day, or raises rtl::EConvertError; an empty text gets no
// exemption.
rtl::TDateTime TTextControlDateValidator::GetValue(bool _FocusOnError) {
  const std::string text = Text();
  rtl::TDateTime value = 0;
  if (TryWholeDays(text, value))
    return value;
  if (_FocusOnError)
    FocusControl();
  RaiseConvertError("\"%s\" is not a valid date value.", text);
}

bool TTextControlDateValidator::TryGetValue(rtl::TDateTime& _Value) { return TryWholeDays(Text(), _Value); }

bool TTextControlDateValidator::IsBetween(rtl::TDateTime _Min, rtl::TDateTime _Max) {
  rtl::TDateTime value = 0;
  // The text counts as the start of its day. A _Max of 45000.5 therefore still admits day 45000,
  // whereas a _Min of 45000.5 shuts it out.
  return SetValid(TryGetValue(value) && _Min <= value && value <= _Max);
}

bool TTextControlDateValidator::IsBetweenOrEmpty(rtl::TDateTime _Min, rtl::TDateTime _Max) {
  // An empty text must be settled first, because IsBetween reads the text again and would try to
  // convert it.
  if (Text().empty())
    return SetValid(true);
  return IsBetween(_Min, _Max);
}

// --- TTextControlTimeValidator

bool TTextControlTimeValidator::IsValid() {
  rtl::TDateTime value = 0;
  // Only whether the text converts matters here; the fraction of a day it yields is dropped.
  return SetValid(TryTimeOfDay(Text(), value));
}

bool TTextControlTimeValidator::IsValidOrEmpty() {
  const std::string text = Text();
  rtl::TDateTime value = 0;
  return SetValid(text.empty() || TryTimeOfDay(text, value));
}

bool TTextControlTimeValidator::IsBetween(rtl::TDateTime _Min, rtl::TDateTime _Max) {
  rtl::TDateTime value = 0;
  // The limits are fractions of a day, both inclusive: 0.25 and 0.75 stand for 06:00 to 18:00. A
  // span over midnight, with _Min above _Max, accepts nothing, and limits that carry a date do not
  // fit, since the date part of the value has been removed.
  return SetValid(TryGetValue(value) && _Min <= value && value <= _Max);
}

rtl::TDateTime TTextControlTimeValidator::GetValue(bool _FocusOnError) {
  const std::string text = Text();
  rtl::TDateTime value = 0;
  if (TryTimeOfDay(text, value))
    return value;
  // Asked for by the caller, so that the user lands on the faulty input when the error is shown.
  if (_FocusOnError)
    FocusControl();
  RaiseConvertError("\"%s\" is not a valid time of day value.", text);
}

bool TTextControlTimeValidator::TryGetValue(rtl::TDateTime& _Value) { return TryTimeOfDay(Text(), _Value); }

// --- TTextControlIpV4Validator

bool TTextControlIpV4Validator::IsValid() {
  // A working copy, because ExtractToken takes the parts off its front one after another.
  std::string rest = Text();
  // Admitting only digits and dots up front keeps signs and blanks away from the integer
  // conversion of the parts.
  bool outcome = ContainsOnlyChars(rest, CharSetOf("0123456789."));
  for (int part = 0; outcome && part < 4; ++part)
    outcome = IsAddressPart(ExtractToken(rest, '.'));
  // Four good parts are not enough: 1.2.3.4.5 leaves 5 behind and fails. The outcome goes through
  // SetResult, not SetValid as for dates and times.
  return SetResult(outcome && rest.empty());
}

bool TTextControlIpV4Validator::IsValidOrEmpty() {
  // Decided here because IsValid needs four address parts and has no exemption for an empty text.
  if (Text().empty())
    return SetResult(true);
  return IsValid();
}

// --- TTextControlTextValidator

bool TTextControlTextValidator::IsValid(int32_t _MinLength, int32_t _MaxLength) {
  // The overload needs somewhere to put the text; this caller has no use for it.
  std::string text;
  return IsValid(text, _MinLength, _MaxLength);
}

bool TTextControlTextValidator::IsValid(std::string& _Text, int32_t _MinLength, int32_t _MaxLength) {
  // Filled before the check, so the caller gets the text even when its length is refused.
  _Text = Text();
  const int64_t length = ValidatorTextLength(_Text);
  const bool outcome = _MinLength <= length && length <= _MaxLength;
  // With a minimum of 3, a length of 2 picks the first message. The second is also built when the
  // length fits, but the outcome is then true.
  const std::string message = length < _MinLength ? Msg("Text is too short (min. %d characters)", {_MinLength})
                                                  : Msg("Text is too long (max. %d characters)", {_MaxLength});
  return SetValidMarker(outcome, message);
}
