// Input validation of a dialog's controls: the input validator that paints each checked control,
// marks a failed one with a picture whose hint is the error, and the interfaces of its validators.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gui/Graphics.h"
#include "rtl/DateTime.h"
#include "u_jxInputValidatorMarkerList.h"

class QWidget;

class IjxEditValidator;
class IjxComboboxValidator;
class IjxCheckboxValidator;

/// One pass of checks over a dialog: the colours to paint, whether every check passed, the first
/// error message and the marker pictures beside failed controls. Start a pass with Clear, run one
/// chain per control (CheckEdit(...)->AsInteger()->IsBetween(...)), then read AllValid.
class IjxInputValidator {
public:
  static constexpr std::string_view Guid = "{34A614E5-D47F-4FDB-A2A1-8A8E6C0C0410}";
  virtual ~IjxInputValidator() = default;

  /// Starts a pass: all valid again, no first error, every marker hidden (not freed).
  virtual void Clear() = 0;
  /// A validator of `_Edit`'s text (an edit, memo or combobox; any other control has the empty text).
  virtual std::shared_ptr<IjxEditValidator> CheckEdit(QWidget* _Edit) = 0;
  /// A validator of a combobox; its own checks raise rtl::EInvalidCast on another kind of control.
  virtual std::shared_ptr<IjxComboboxValidator> CheckCombobox(QWidget* _Combobox) = 0;
  /// A validator of a checkbox; its checks raise rtl::EInvalidCast on another kind of control.
  virtual std::shared_ptr<IjxCheckboxValidator> CheckCheckbox(QWidget* _Checkbox) = 0;
  /// The OK colour for true; for false the error colour, and the pass has failed.
  virtual gui::TColor RecordResult(bool _IsValid) = 0;
  /// False fails the pass and keeps `_Msg` if it is the pass's first message; returns `_IsValid`.
  virtual bool RecordResultMsg(bool _IsValid, const std::string& _Msg) = 0;
  /// No check has failed since creation or the last Clear.
  virtual bool AllValid() = 0;
  /// Yields the pass's first error message (empty when none) and returns AllValid.
  virtual bool GetResult(std::string& _FirstError) = 0;
  /// Keeps `_Msg` as the first error unless the pass has one; an empty `_Msg` changes nothing.
  virtual void AddError(const std::string& _Msg) = 0;
  /// AddError(`_Msg`); with markers on, the marker beside `_Control` (made on first use, found by
  /// the control's name, letter case ignored) takes `_Msg` as its hint and shows while it is not
  /// empty. A control without a parent gets no marker: there is nothing to place it on.
  virtual void SetMarker(QWidget* _Control, const std::string& _Msg) = 0;
  /// Off (the state after creation) also frees every marker picture; on makes them on demand.
  virtual void SetShowMarkers(bool _Value) = 0;
  /// The OK or the error colour, with no other effect.
  virtual gui::TColor GetColor(bool _IsValid) = 0;
};

/// Supplies the text a text-control validator checks instead of the control's own text.
class IjxControlTextSource {
public:
  static constexpr std::string_view Guid = "{A5C61A11-87B4-47C3-AAA2-13A59A2E840E}";
  virtual ~IjxControlTextSource() = default;
  virtual void GetText(std::string& _Text) = 0;
};

// Typed checks. Every check reads the text, paints the control in the OK or error colour (a
// failure fails the pass) and returns the outcome; the checks said to carry a message also set the
// control's marker: hidden when passing, showing the message when failing. OrEmpty forms pass an
// empty text (length zero; blanks are not empty). Getters neither paint nor mark.

/// Signed 32-bit integers: leading blanks, a sign, decimal digits or hexadecimal after "$", "x" or
/// "0x"; nothing may follow the digits. All checks carry a message; bounds are inclusive.
class IjxIntegerValidator {
public:
  static constexpr std::string_view Guid = "{8F794F3E-FC5A-42B1-8E9D-9C33ECC96378}";
  virtual ~IjxIntegerValidator() = default;
  virtual bool IsValid() = 0;
  virtual bool IsValidOrEmpty() = 0;
  /// `_Min` greater than `_Max` fails every text.
  virtual bool IsBetween(int32_t _Min, int32_t _Max) = 0;
  virtual bool IsBetweenOrEmpty(int32_t _Min, int32_t _Max) = 0;
  virtual bool IsLessThan(int32_t _Limit) = 0;
  virtual bool IsLessThanOrEmpty(int32_t _Limit) = 0;
  virtual bool IsGreaterThan(int32_t _Limit) = 0;
  virtual bool IsGreaterThanOrEmpty(int32_t _Limit) = 0;
  virtual bool IsGreaterOrEqual(int32_t _Limit) = 0;
  virtual bool IsGreaterOrEqualOrEmpty(int32_t _Limit) = 0;
  /// The value; a text that is no integer focuses the control first when `_FocusOnError`, then
  /// raises rtl::EConvertError "\"<text>\" is not a valid integer value.".
  virtual int32_t GetValue(bool _FocusOnError) = 0;
  /// The value without painting; `_Value` is untouched on failure.
  virtual bool TryGetValue(int32_t& _Value) = 0;
};

/// Floating-point numbers with a point or a comma as the decimal separator (a comma only when it is
/// the text's one comma and its last separator), no thousands separators. All checks carry a
/// message, which shows the limits with two decimals.
class IjxFloatValidator {
public:
  static constexpr std::string_view Guid = "{C11C7D9E-09BD-425B-9F7F-7D251B9AC4E3}";
  virtual ~IjxFloatValidator() = default;
  /// The same as IsValidOrEmpty.
  virtual bool IsEmptyOrValid() = 0;
  virtual bool IsValidOrEmpty() = 0;
  virtual bool IsValid() = 0;
  virtual bool IsGreaterThan(long double _Limit) = 0;
  virtual bool IsGreaterThanOrEmpty(long double _Limit) = 0;
  virtual bool IsGreaterOrEqual(long double _Limit) = 0;
  virtual bool IsGreaterOrEqualOrEmpty(long double _Limit) = 0;
  virtual bool IsLessThan(long double _Limit) = 0;
  virtual bool IsLessThanOrEmpty(long double _Limit) = 0;
  virtual bool IsLessOrEqual(long double _Limit) = 0;
  virtual bool IsLessOrEqualOrEmpty(long double _Limit) = 0;
  virtual bool IsBetween(long double _Min, long double _Max) = 0;
  virtual bool IsBetweenOrEmpty(long double _Min, long double _Max) = 0;
  /// The value; on failure the control is focused (as far as its form allows) when
  /// `_FocusOnError`, then rtl::EConvertError "\"<text>\" is not a valid floating point value.".
  virtual long double GetValue(bool _FocusOnError) = 0;
  /// The system's float conversion with the system's decimal separator only, no painting; a value
  /// out of the type's range fails. `_Value` is untouched on failure.
  virtual bool TryGetValue(long double& _Value) = 0;
  virtual bool TryGetValue(double& _Value) = 0;
  virtual bool TryGetValue(float& _Value) = 0;
};

/// Dates in the notations of TryParseDate; values are whole days. Checks are colour only.
class IjxDateValidator {
public:
  static constexpr std::string_view Guid = "{80C45A30-6137-4AA7-9AD0-198FFF36908A}";
  virtual ~IjxDateValidator() = default;
  virtual bool IsValid() = 0;
  virtual bool IsValidOrEmpty() = 0;
  /// On failure focuses the control (as far as its form allows) when `_FocusOnError`, then raises
  /// rtl::EConvertError "\"<text>\" is not a valid date value.".
  virtual rtl::TDateTime GetValue(bool _FocusOnError) = 0;
  virtual bool TryGetValue(rtl::TDateTime& _Value) = 0;
  virtual bool IsBetween(rtl::TDateTime _Min, rtl::TDateTime _Max) = 0;
  virtual bool IsBetweenOrEmpty(rtl::TDateTime _Min, rtl::TDateTime _Max) = 0;
};

/// Times of day by the system's time conversion (rtl::TryStrToTime with the system's settings);
/// values are fractions of a day. Checks are colour only.
class IjxTimeValidator {
public:
  static constexpr std::string_view Guid = "{7B716723-DE12-4EC5-A549-3D3A08E00DC9}";
  virtual ~IjxTimeValidator() = default;
  virtual bool IsValid() = 0;
  virtual bool IsValidOrEmpty() = 0;
  virtual bool IsBetween(rtl::TDateTime _Min, rtl::TDateTime _Max) = 0;
  /// On failure focuses the control (as far as its form allows) when `_FocusOnError`, then raises
  /// rtl::EConvertError "\"<text>\" is not a valid time of day value.".
  virtual rtl::TDateTime GetValue(bool _FocusOnError) = 0;
  virtual bool TryGetValue(rtl::TDateTime& _Value) = 0;
};

/// Dotted IPv4 addresses: four parts of one to three digits, each 0..255; one trailing point is
/// tolerated. Checks are colour only.
class IjxIpV4Validator {
public:
  static constexpr std::string_view Guid = "{ADC68B27-96CC-4341-B4BF-60929EFF0A45}";
  virtual ~IjxIpV4Validator() = default;
  virtual bool IsValid() = 0;
  /// An empty text passes and is painted in the OK colour.
  virtual bool IsValidOrEmpty() = 0;
};

/// Texts of bounded length, counted in characters. Checks carry a message: too short when below
/// `_MinLength`, otherwise too long. A `_MaxLength` of 2147483647 sets no upper bound.
class IjxTextValidator {
public:
  static constexpr std::string_view Guid = "{DDCC86C2-C2F6-4C6B-8F8F-37FF4F55BDDB}";
  virtual ~IjxTextValidator() = default;
  virtual bool IsValid(int32_t _MinLength, int32_t _MaxLength) = 0;
  /// The same, yielding the text it checked.
  virtual bool IsValid(std::string& _Text, int32_t _MinLength, int32_t _MaxLength) = 0;
};

/// The first link of a chain on an edit's text: conversions to the typed validators and simpler
/// checks of its own, which paint and record a failure but keep no message and set no marker.
class IjxEditValidator {
public:
  static constexpr std::string_view Guid = "{0FAA1AA1-484C-4132-9667-84893AA2BE3F}";
  virtual ~IjxEditValidator() = default;
  /// Paints the control and records a failure; returns `_IsValid`.
  virtual bool SetResult(bool _IsValid) = 0;
  virtual bool SetValid(bool _IsValid) = 0;
  /// As SetValid, also keeping `_Msg` as the pass's first error when failing; sets no marker.
  virtual bool SetValidMsg(bool _IsValid, const std::string& _Msg) = 0;
  virtual std::shared_ptr<IjxIntegerValidator> AsInteger() = 0;
  /// The integers of AsInteger, also with blanks after the number and with its decimal digits in
  /// groups of three separated by `_Separator`, as a number shown with a thousands separator
  /// reads (see TryParseGroupedInteger); the checks' messages are AsInteger's.
  virtual std::shared_ptr<IjxIntegerValidator> AsGroupedInteger(char _Separator) = 0;
  virtual std::shared_ptr<IjxFloatValidator> AsFloat() = 0;
  virtual std::shared_ptr<IjxDateValidator> AsDate() = 0;
  virtual std::shared_ptr<IjxTimeValidator> AsTime() = 0;
  virtual std::shared_ptr<IjxIpV4Validator> AsIpV4() = 0;
  virtual std::shared_ptr<IjxTextValidator> AsText() = 0;
  virtual bool IsValidFloatOrEmpty() = 0;
  virtual bool IsValidFloat() = 0;
  virtual bool IsFloatBetween(long double _Min, long double _Max) = 0;
  /// As IjxFloatValidator::GetValue.
  virtual long double GetFloat(bool _FocusOnError) = 0;
  /// As IjxFloatValidator::TryGetValue.
  virtual bool TryGetFloat(long double& _Value) = 0;
  virtual bool TryGetFloat(double& _Value) = 0;
  virtual bool TryGetFloat(float& _Value) = 0;
  virtual bool IsValidInteger() = 0;
  virtual bool IsValidIntegerOrEmpty() = 0;
  virtual bool IsIntegerBetween(int32_t _Min, int32_t _Max) = 0;
  /// As IjxIntegerValidator::GetValue.
  virtual int32_t GetInteger(bool _FocusOnError) = 0;
  virtual bool TryGetInteger(int32_t& _Value) = 0;
  /// Length in characters.
  virtual bool IsLengthBetween(int32_t _MinLength, int32_t _MaxLength) = 0;
  virtual bool IsValidDate() = 0;
  virtual bool IsValidDateOrEmpty() = 0;
};

/// The first link of a chain on a combobox. Its own checks read the combobox's text and raise
/// rtl::EInvalidCast when the control is no combobox.
class IjxComboboxValidator {
public:
  static constexpr std::string_view Guid = "{B443303D-CEC3-4B1C-885C-6A8B76695FD9}";
  virtual ~IjxComboboxValidator() = default;
  virtual bool SetValid(bool _IsValid) = 0;
  virtual bool SetValidMsg(bool _IsValid, const std::string& _Msg) = 0;
  /// Colour only.
  virtual bool IsNotEmpty() = 0;
  virtual std::shared_ptr<IjxIntegerValidator> AsInteger() = 0;
  virtual std::shared_ptr<IjxFloatValidator> AsFloat() = 0;
  virtual std::shared_ptr<IjxTimeValidator> AsTime() = 0;
  virtual std::shared_ptr<IjxDateValidator> AsDate() = 0;
  virtual std::shared_ptr<IjxIpV4Validator> AsIpV4() = 0;
  /// Yields the text; carries the message "Value must not be empty.".
  virtual bool IsNotEmpty(std::string& _Text) = 0;
  /// Passes when an item is selected. With none selected, a text equal to an item (letter case
  /// ignored) selects that item without raising OnChange; a text naming no item is left alone.
  /// Carries the message "No entry selected.".
  virtual bool IsItemSelected() = 0;
  /// The selection check; yields the selected item's text, or the empty text when it fails.
  virtual bool GetSelectedText(std::string& _Text) = 0;
  /// The selection check; yields the index it found, -1 when none.
  virtual bool GetSelectedIndex(int32_t& _Index) = 0;
  /// The selection check; yields the selected item's object only when it passes.
  virtual bool GetSelectedObject(void*& _Object) = 0;
};

/// Checks of a checkbox's state, colour only; each raises rtl::EInvalidCast on another control.
class IjxCheckboxValidator {
public:
  static constexpr std::string_view Guid = "{5B2974A5-A433-4874-BD3E-CC86E7489AA3}";
  virtual ~IjxCheckboxValidator() = default;
  virtual bool IsChecked() = 0;
  /// Passes for unchecked and grayed.
  virtual bool IsUnchecked() = 0;
  virtual bool IsNotGrayed() = 0;
  virtual bool SetValid(bool _IsValid) = 0;
};

/// A new input validator with markers off, all valid and no error. Marker pictures it makes
/// belong to the checked control's parent; use it only while that form lives (keep it in a field
/// of the form, which is destroyed before the form's children).
std::shared_ptr<IjxInputValidator> CreateInputValidator(gui::TColor _OkColor, gui::TColor _ErrColor);

/// The contrast ratio of two colours by their relative luminance, as WCAG 2 defines it: 1 for
/// equal luminance up to 21 for black against white, the same in either order.
double ContrastRatio(const QColor& _First, const QColor& _Second);

/// The marker picture: the hexadecimal text of a 12 x 12 BMP file, a red disc with a white
/// exclamation mark on cream, the cream drawn transparent.
extern const char* const InputValidatorMarkerHex;

class TInputValidator : public IjxInputValidator, public std::enable_shared_from_this<TInputValidator> {
public:
  TInputValidator(gui::TColor _OkColor, gui::TColor _ErrColor);
  ~TInputValidator() override;

  void Clear() override;
  std::shared_ptr<IjxEditValidator> CheckEdit(QWidget* _Edit) override;
  std::shared_ptr<IjxComboboxValidator> CheckCombobox(QWidget* _Combobox) override;
  std::shared_ptr<IjxCheckboxValidator> CheckCheckbox(QWidget* _Checkbox) override;
  gui::TColor RecordResult(bool _IsValid) override;
  bool RecordResultMsg(bool _IsValid, const std::string& _Msg) override;
  bool AllValid() override { return FAllValid; }
  bool GetResult(std::string& _FirstError) override;
  void AddError(const std::string& _Msg) override;
  void SetMarker(QWidget* _Control, const std::string& _Msg) override;
  void SetShowMarkers(bool _Value) override;
  gui::TColor GetColor(bool _IsValid) override { return _IsValid ? FOkColor : FErrColor; }

private:
  QWidget* CreateMarker(QWidget* _Control);

  gui::TColor FOkColor;
  gui::TColor FErrColor;
  bool FShowMarkers = false;
  bool FAllValid = true;
  TInputValidatorShapeList FMarkers;
  std::string FFirstError;
};

/// What every control validator shares: the control (not owned) and the input validator that made
/// it, held so that the input validator outlives the chain.
class TControlValidator {
public:
  TControlValidator(QWidget* _Control, std::shared_ptr<IjxInputValidator> _Validator);
  virtual ~TControlValidator() = default;
  TControlValidator(const TControlValidator&) = delete;
  TControlValidator& operator=(const TControlValidator&) = delete;

  QWidget* GetControl() const { return FControl; }
  /// Paints the control's background and gives its text a colour that reads on it: for a system
  /// colour the palette's own text colours, for any other the palette's text where its contrast
  /// ratio to the background reaches 4.5, else black or white, whichever contrasts more.
  virtual void SetColor(gui::TColor _Color);
  /// Paints the control in the colour RecordResult gives for `_IsValid`; returns `_IsValid`.
  bool SetValid(bool _IsValid);
  /// The same as SetValid.
  bool SetResult(bool _IsValid);
  /// Makes the control its form's active control and focuses it where the form allows; a control
  /// on no form or one that cannot take the focus is left as it is.
  void FocusControl();

protected:
  /// The end of a check that carries a message: SetValid, then the marker hidden when passing or
  /// showing `_Msg` when failing. Returns `_IsValid`.
  bool SetValidMarker(bool _IsValid, const std::string& _Msg);

  QWidget* FControl;
  std::shared_ptr<IjxInputValidator> FValidator;
};

/// The base of the validators that check a text: the text source's when one is set, else the
/// text of an edit, memo or combobox, else the empty text.
class TTextControlValidator : public TControlValidator {
public:
  TTextControlValidator(QWidget* _Control, std::shared_ptr<IjxInputValidator> _Validator,
                        std::shared_ptr<IjxControlTextSource> _TextSource = nullptr);

  virtual void GetText(std::string& _Text);
  /// The text GetText yields.
  std::string Text();
  /// Records the outcome with `_Msg` (no marker) and paints the control; returns `_IsValid`.
  bool SetValidMsg(bool _IsValid, const std::string& _Msg);

protected:
  std::shared_ptr<IjxControlTextSource> FTextSource;
};
