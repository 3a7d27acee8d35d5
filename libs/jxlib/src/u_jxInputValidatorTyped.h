// The typed validators of a control's text: integers, floats, dates, times of day, IPv4 addresses
// and texts of bounded length, each reached by converting an edit or combobox validator.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "u_jxInputValidator.h"

class TTextControlIntegerValidator : public TTextControlValidator, public IjxIntegerValidator {
public:
  using TTextControlValidator::TTextControlValidator;

  bool IsValid() override;
  bool IsValidOrEmpty() override;
  bool IsBetween(int32_t _Min, int32_t _Max) override;
  bool IsBetweenOrEmpty(int32_t _Min, int32_t _Max) override;
  bool IsLessThan(int32_t _Limit) override;
  bool IsLessThanOrEmpty(int32_t _Limit) override;
  bool IsGreaterThan(int32_t _Limit) override;
  bool IsGreaterThanOrEmpty(int32_t _Limit) override;
  bool IsGreaterOrEqual(int32_t _Limit) override;
  bool IsGreaterOrEqualOrEmpty(int32_t _Limit) override;
  int32_t GetValue(bool _FocusOnError) override;
  bool TryGetValue(int32_t& _Value) override;
  /// From now on the text is read by TryParseGroupedInteger with `_Separator`: blanks around the
  /// number and its digits grouped by three pass too.
  void AcceptGroups(char _Separator);

private:
  /// True for an empty text when `_EmptyPasses`, else for an integer that `_Accept` takes.
  bool Check(bool _EmptyPasses, const std::function<bool(int32_t)>& _Accept, const std::string& _Msg);
  bool TryParse(const std::string& _Text, int32_t& _Value) const;

  bool FGroups = false;
  char FSeparator = '\0';
};

class TTextControlFloatValidator : public TTextControlValidator, public IjxFloatValidator {
public:
  using TTextControlValidator::TTextControlValidator;

  bool IsEmptyOrValid() override;
  bool IsValidOrEmpty() override;
  bool IsValid() override;
  bool IsGreaterThan(long double _Limit) override;
  bool IsGreaterThanOrEmpty(long double _Limit) override;
  bool IsGreaterOrEqual(long double _Limit) override;
  bool IsGreaterOrEqualOrEmpty(long double _Limit) override;
  bool IsLessThan(long double _Limit) override;
  bool IsLessThanOrEmpty(long double _Limit) override;
  bool IsLessOrEqual(long double _Limit) override;
  bool IsLessOrEqualOrEmpty(long double _Limit) override;
  bool IsBetween(long double _Min, long double _Max) override;
  bool IsBetweenOrEmpty(long double _Min, long double _Max) override;
  long double GetValue(bool _FocusOnError) override;
  bool TryGetValue(long double& _Value) override;
  bool TryGetValue(double& _Value) override;
  bool TryGetValue(float& _Value) override;

private:
  bool Check(bool _EmptyPasses, const std::function<bool(long double)>& _Accept, const std::string& _Msg);
};

class TTextControlDateValidator : public TTextControlValidator, public IjxDateValidator {
public:
  using TTextControlValidator::TTextControlValidator;

  bool IsValid() override;
  bool IsValidOrEmpty() override;
  rtl::TDateTime GetValue(bool _FocusOnError) override;
  bool TryGetValue(rtl::TDateTime& _Value) override;
  bool IsBetween(rtl::TDateTime _Min, rtl::TDateTime _Max) override;
  bool IsBetweenOrEmpty(rtl::TDateTime _Min, rtl::TDateTime _Max) override;
};

class TTextControlTimeValidator : public TTextControlValidator, public IjxTimeValidator {
public:
  using TTextControlValidator::TTextControlValidator;

  bool IsValid() override;
  bool IsValidOrEmpty() override;
  bool IsBetween(rtl::TDateTime _Min, rtl::TDateTime _Max) override;
  rtl::TDateTime GetValue(bool _FocusOnError) override;
  bool TryGetValue(rtl::TDateTime& _Value) override;
};

class TTextControlIpV4Validator : public TTextControlValidator, public IjxIpV4Validator {
public:
  using TTextControlValidator::TTextControlValidator;

  bool IsValid() override;
  bool IsValidOrEmpty() override;
};

class TTextControlTextValidator : public TTextControlValidator, public IjxTextValidator {
public:
  using TTextControlValidator::TTextControlValidator;

  bool IsValid(int32_t _MinLength, int32_t _MaxLength) override;
  bool IsValid(std::string& _Text, int32_t _MinLength, int32_t _MaxLength) override;
};

/// The number of characters of a UTF-8 text (bytes that do not continue a character).
int64_t ValidatorTextLength(const std::string& _Text);
