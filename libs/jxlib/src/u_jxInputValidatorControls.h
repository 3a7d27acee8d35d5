// The validators the input validator hands out per kind of control: edit, combobox and checkbox,
// each the first link of a check chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "u_jxInputValidator.h"
#include "u_jxInputValidatorTyped.h"

namespace gui {
class TCheckBox;
class TComboBox;
} // namespace gui

/// What the edit's and the combobox's validators share, for `TChain` their interface: the first
/// link of a chain on a control's text, which converts into the typed validators of the same
/// control, input validator and text source.
template <class TChain> class TTextChainValidator : public TTextControlValidator, public TChain {
public:
  using TTextControlValidator::TTextControlValidator;

  bool SetValid(bool _IsValid) override { return TTextControlValidator::SetValid(_IsValid); }
  bool SetValidMsg(bool _IsValid, const std::string& _Msg) override {
    return TTextControlValidator::SetValidMsg(_IsValid, _Msg);
  }
  std::shared_ptr<IjxIntegerValidator> AsInteger() override { return Typed<TTextControlIntegerValidator>(); }
  std::shared_ptr<IjxFloatValidator> AsFloat() override { return Typed<TTextControlFloatValidator>(); }
  std::shared_ptr<IjxDateValidator> AsDate() override { return Typed<TTextControlDateValidator>(); }
  std::shared_ptr<IjxTimeValidator> AsTime() override { return Typed<TTextControlTimeValidator>(); }
  std::shared_ptr<IjxIpV4Validator> AsIpV4() override { return Typed<TTextControlIpV4Validator>(); }

protected:
  /// A typed validator `TTyped` on this link's control, input validator and text source.
  template <class TTyped> std::shared_ptr<TTyped> Typed() const {
    return std::make_shared<TTyped>(FControl, FValidator, FTextSource);
  }
};

class TEditValidator : public TTextChainValidator<IjxEditValidator> {
public:
  using TTextChainValidator::TTextChainValidator;

  bool SetResult(bool _IsValid) override { return TTextControlValidator::SetResult(_IsValid); }
  std::shared_ptr<IjxTextValidator> AsText() override { return Typed<TTextControlTextValidator>(); }
  std::shared_ptr<IjxIntegerValidator> AsGroupedInteger(char _Separator) override;
  bool IsValidFloatOrEmpty() override;
  bool IsValidFloat() override;
  bool IsFloatBetween(long double _Min, long double _Max) override;
  long double GetFloat(bool _FocusOnError) override;
  bool TryGetFloat(long double& _Value) override;
  bool TryGetFloat(double& _Value) override;
  bool TryGetFloat(float& _Value) override;
  bool IsValidInteger() override;
  bool IsValidIntegerOrEmpty() override;
  bool IsIntegerBetween(int32_t _Min, int32_t _Max) override;
  int32_t GetInteger(bool _FocusOnError) override;
  bool TryGetInteger(int32_t& _Value) override;
  bool IsLengthBetween(int32_t _MinLength, int32_t _MaxLength) override;
  bool IsValidDate() override;
  bool IsValidDateOrEmpty() override;
};

class TComboboxValidator : public TTextChainValidator<IjxComboboxValidator> {
public:
  using TTextChainValidator::TTextChainValidator;

  /// The control as a combobox; rtl::EInvalidCast when it is none.
  gui::TComboBox* GetCombobox() const;

  bool IsNotEmpty() override;
  /// Raises rtl::EInvalidCast when the control is no combobox; the other conversions do not check.
  std::shared_ptr<IjxIntegerValidator> AsInteger() override;
  bool IsNotEmpty(std::string& _Text) override;
  bool IsItemSelected() override;
  bool GetSelectedText(std::string& _Text) override;
  bool GetSelectedIndex(int32_t& _Index) override;
  bool GetSelectedObject(void*& _Object) override;

private:
  /// Finds the selected item (selecting the item the text names when none is) and checks it.
  bool CheckSelection(int32_t& _Index);
};

class TCheckboxValidator : public TControlValidator, public IjxCheckboxValidator {
public:
  using TControlValidator::TControlValidator;

  /// The control as a checkbox; rtl::EInvalidCast when it is none.
  gui::TCheckBox* GetCheckbox() const;

  bool IsChecked() override;
  bool IsUnchecked() override;
  bool IsNotGrayed() override;
  bool SetValid(bool _IsValid) override { return TControlValidator::SetValid(_IsValid); }
};
