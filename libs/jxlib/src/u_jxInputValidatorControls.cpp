// The edit, combobox and checkbox validators: the edit's colour-only checks, the combobox's
// selection checks and the checkbox's state checks (the conversions are in the header).
#include "u_jxInputValidatorControls.h"

#include "gui/StdCtrls.h"
#include "rtl/Exceptions.h"
#include "u_jxConvertUtils.h"
#include "u_jxTranslator.h"
#include "u_jxVclUtils.h"

namespace {

// Shared by GetCombobox and GetCheckbox. As it cannot return, neither of them can go on to hand
// out a null pointer after a failed cast.
[[noreturn]] void RaiseInvalidCast() { throw rtl::EInvalidCast("Invalid class typecast"); }

} // namespace

// --- TEditValidator

bool TEditValidator::IsValidFloatOrEmpty() {
  // The text is read once, so the empty test and the conversion judge the same string. An empty
  // text passes without being converted.
  const std::string text = Text();
  long double value = 0;
  return SetValid(text.empty() || TryParseFloat(text, value));
}

bool TEditValidator::IsValidFloat() {
  long double value = 0;
  return SetValid(TryParseFloat(Text(), value));
}

// Both limits are inclusive: with 1 and 5, a text of 5 passes and 6 fails. The value is compared
// only after a successful conversion, and a _Min above _Max lets nothing pass.
bool TEditValidator::IsFloatBetween(long double _Min, long double _Max) {
  long double value = 0;
  return SetValid(TryParseFloat(Text(), value) && _Min <= value && value <= _Max);
}

// Works through a new float validator on the same control and raises rtl::EConvertError when the
// text does not convert.
long double TEditValidator::GetFloat(bool _FocusOnError) { return AsFloat()->GetValue(_FocusOnError); }

// Converts with the system's decimal separator only, whereas GetFloat and IsValidFloat go through
// TryParseFloat, so the two ways need not accept the same texts.
bool TEditValidator::TryGetFloat(long double& _Value) { return AsFloat()->TryGetValue(_Value); }

bool TEditValidator::TryGetFloat(double& _Value) { return AsFloat()->TryGetValue(_Value); }

// A number beyond the range of float, such as 1e39, returns false and leaves _Value as it was.
bool TEditValidator::TryGetFloat(float& _Value) { return AsFloat()->TryGetValue(_Value); }

bool TEditValidator::IsValidInteger() {
  int32_t value = 0;
  return SetValid(TryParseInteger(Text(), value));
}

bool TEditValidator::IsValidIntegerOrEmpty() {
  const std::string text = Text();
  int32_t value = 0;
  return SetValid(text.empty() || TryParseInteger(text, value));
}

bool TEditValidator::IsIntegerBetween(int32_t _Min, int32_t _Max) {
  int32_t value = 0;
  return SetValid(TryParseInteger(Text(), value) && _Min <= value && value <= _Max);
}

// The validator is held by its concrete type because AcceptGroups must be called on it before it
// is handed out; one from AsInteger stays ungrouped.
std::shared_ptr<IjxIntegerValidator> TEditValidator::AsGroupedInteger(char _Separator) {
  std::shared_ptr<TTextControlIntegerValidator> integer = Typed<TTextControlIntegerValidator>();
  integer->AcceptGroups(_Separator);
  return integer;
}

int32_t TEditValidator::GetInteger(bool _FocusOnError) { return AsInteger()->GetValue(_FocusOnError); }

// Only converts: unlike IsValidInteger it does not call SetValid, so it can be used without
// changing how the control is shown.
bool TEditValidator::TryGetInteger(int32_t& _Value) { return TryParseInteger(Text(), _Value); }

bool TEditValidator::IsLengthBetween(int32_t _MinLength, int32_t _MaxLength) {
  // Counts characters, not bytes, so an accented letter stored as two UTF-8 bytes uses up one
  // place of the limit.
  const int64_t length = ValidatorTextLength(Text());
  return SetValid(_MinLength <= length && length <= _MaxLength);
}

bool TEditValidator::IsValidDate() {
  rtl::TDateTime value = 0;
  return SetValid(TryParseDate(Text(), value));
}

bool TEditValidator::IsValidDateOrEmpty() {
  const std::string text = Text();
  rtl::TDateTime value = 0;
  return SetValid(text.empty() || TryParseDate(text, value));
}

// --- TComboboxValidator

gui::TComboBox* TComboboxValidator::GetCombobox() const {
  // The cast gives null for a control of another class and for a null FControl alike, so both end
  // in the exception.
  auto* combobox = dynamic_cast<gui::TComboBox*>(FControl);
  if (!combobox)
    RaiseInvalidCast();
  return combobox;
}

bool TComboboxValidator::IsNotEmpty() { return SetValid(!GetCombobox()->Text().empty()); }

std::shared_ptr<IjxIntegerValidator> TComboboxValidator::AsInteger() {
  // Called only for its exception; without it a control of another class would get an integer
  // validator too.
  GetCombobox();
  return TTextChainValidator::AsInteger();
}

bool TComboboxValidator::IsNotEmpty(std::string& _Text) {
  // The caller receives the text whatever the outcome, so a failed check leaves _Text empty.
  _Text = GetCombobox()->Text();
  return SetValidMarker(!_Text.empty(), JxlibGetText("Value must not be empty."));
}

bool TComboboxValidator::CheckSelection(int32_t& _Index) {
  gui::TComboBox* combobox = GetCombobox();
  _Index = combobox->ItemIndex();
  // No item is selected, but the text may still name one: with the items Red and Green, a typed
  // Green gives index 1, which is then selected.
  if (_Index == -1) {
    _Index = combobox->IndexOfItem(combobox->Text());
    // Only a text that names an item selects it: setting -1 again would empty a typed text.
    if (_Index != -1)
      SetComboBoxIndexQuietly(combobox, _Index);
  }
  return SetValidMarker(_Index != -1, JxlibGetText("No entry selected."));
}

// Not a pure query: through CheckSelection it may select the item that the text names.
bool TComboboxValidator::IsItemSelected() {
  int32_t index = -1;
  return CheckSelection(index);
}

bool TComboboxValidator::GetSelectedText(std::string& _Text) {
  int32_t index = -1;
  const bool outcome = CheckSelection(index);
  // The outcome guards the access, since the index is -1 after a failed check. The caller's text
  // is then emptied rather than kept.
  _Text = outcome ? GetCombobox()->Items(index) : std::string();
  return outcome;
}

// After a failed check _Index is -1, whatever the caller had put there.
bool TComboboxValidator::GetSelectedIndex(int32_t& _Index) { return CheckSelection(_Index); }

bool TComboboxValidator::GetSelectedObject(void*& _Object) {
  int32_t index = -1;
  const bool outcome = CheckSelection(index);
  // On failure _Object keeps the caller's value, unlike the text in GetSelectedText, so callers
  // must look at the result first.
  if (outcome)
    _Object = GetCombobox()->ItemObjects(index);
  return outcome;
}

// --- TCheckboxValidator

gui::TCheckBox* TCheckboxValidator::GetCheckbox() const {
  auto* checkbox = dynamic_cast<gui::TCheckBox*>(FControl);
  if (!checkbox)
    RaiseInvalidCast();
  return checkbox;
}

bool TCheckboxValidator::IsChecked() { return SetValid(GetCheckbox()->State() == gui::cbChecked); }

// The exact opposite of IsChecked, so a grayed box passes as well.
bool TCheckboxValidator::IsUnchecked() { return SetValid(GetCheckbox()->State() != gui::cbChecked); }

bool TCheckboxValidator::IsNotGrayed() { return SetValid(GetCheckbox()->State() != gui::cbGrayed); }
