// Lenient parsers for values that users type: dates in several common notations, 32-bit
// integers and floating-point numbers whose decimal separator may be a point or a comma.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"

/// Fills ConversionFormatSettings from the user's locale (decimal separator '.', no thousands
/// separator) and checks that the translated Yes and No letters are one character each. Called
/// first in the program's start-up; a failed check raises EAssertionFailed.
void InitJxConvertUtilsUnit();

/// The settings the float parser starts from; written once by InitJxConvertUtilsUnit.
const rtl::TFormatSettings& ConversionFormatSettings();

/// Tries, in this order: the process-wide regional settings (rtl::FormatSettings()), the dotted
/// notation, the ISO notation, and day/month/year with '/'. Returns true at the first that
/// succeeds; if none does, `_Date` is not written. _CurrentYear completes dates without a year and
/// centres the window for two-digit years.
bool TryParseDate(const std::string& _Text, rtl::TDateTime& _Date, int _CurrentYear = rtl::CurrentYear());
/// Day, month and year separated by '.'; `_Date` is not written on failure.
bool TryParseDottedDate(const std::string& _Text, rtl::TDateTime& _Date, int _CurrentYear = rtl::CurrentYear());
/// Year, month and day separated by '-', or exactly eight digits yyyymmdd; `_Date` is not written
/// on failure.
bool TryParseIsoDate(const std::string& _Text, rtl::TDateTime& _Date, int _CurrentYear = rtl::CurrentYear());

/// The run-time's integer syntax (see rtl::TryStrToInt): decimal within the 32-bit range or
/// hexadecimal with '$', 'x', 'X', '0x', '0X'; `_Value` is written only on success.
bool TryParseInteger(const std::string& _Text, int32_t& _Value);
/// TryParseInteger's syntax, also with blanks (spaces, tabs) after the number as before it, and
/// with decimal digits in groups of three separated by `_Separator` as a number picture writes
/// them ("1,234,567" for ','): one to three digits, then only groups of exactly three. A
/// `_Separator` of '\0' groups nothing. `_Value` is written only on success.
bool TryParseGroupedInteger(const std::string& _Text, char _Separator, int32_t& _Value);

/// ',' when the last of the separators '.' and ',' in `_Text` is a comma and `_Text` holds exactly one
/// comma; otherwise '.' (also for a `_Text` without separators).
char DetectDecimalSeparator(const std::string& _Text);
/// A decimal number with `_DecimalSeparator`, or with the detected one when it is '\0'. Thousands
/// separators are not accepted. When the result is false, `_Value` must not be used.
bool TryParseFloat(const std::string& _Text, long double& _Value, char _DecimalSeparator = '\0');

/// The translated one-letter abbreviation of "Y(es)"; "Y" when there is no translation.
std::string GetYesLetter();
/// The translated one-letter abbreviation of "N(o)"; "N" when there is no translation.
std::string GetNoLetter();
/// Raises EAssertionFailed unless both letters are exactly one character long.
void CheckYesNoLetters(const std::string& _YesLetter, const std::string& _NoLetter);
