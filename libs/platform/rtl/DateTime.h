// Date values as the run-time counts them (days since 30 December 1899) and the run-time's
// lenient parser for dates typed in the short date notation of a format settings record.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/FormatSettings.h"

namespace rtl {

/// A date and time: whole days since 1899-12-30 (day 0); the fraction is the time of day.
using TDateTime = double;

/// True for Gregorian leap years (every fourth year, except centuries not divisible by 400).
bool IsLeapYear(int _Year);
/// Days of _Month in _Year; 0 when _Month is outside 1..12.
int DaysInMonth(int _Year, int _Month);
/// Sets _Date and returns true when _Year 1..9999, _Month 1..12 and _Day 1..DaysInMonth form a date;
/// otherwise _Date is left unchanged and the result is false.
bool TryEncodeDate(int _Year, int _Month, int _Day, TDateTime& _Date);
/// As TryEncodeDate, but an invalid date raises EConvertError.
TDateTime EncodeDate(int _Year, int _Month, int _Day);
/// Splits the day part of _Date (the fraction is ignored, towards zero) into year, month and day.
/// A _Date outside years 1..9999 gives year, month and day 0.
void DecodeDate(TDateTime _Date, int& _Year, int& _Month, int& _Day);
/// The current year of the local clock.
int CurrentYear();

/// The run-time's date parser. Accepts blanks before each number and each separator, then
/// number, DateSeparator, number, optionally DateSeparator and a third number (numbers of at most
/// four digits), then at most one more DateSeparator and blanks. The order of the numbers follows
/// the first of d, m, y (or e) in ShortDateFormat; with two numbers the year is _CurrentYear.
/// Years of one or two digits are widened with TwoDigitYearCenturyWindow around _CurrentYear.
/// On failure _Date is left unchanged.
bool TryStrToDate(const std::string& _Text, TDateTime& _Date, const TFormatSettings& _Settings, int _CurrentYear);
/// As above with the year of the local clock.
bool TryStrToDate(const std::string& _Text, TDateTime& _Date, const TFormatSettings& _Settings);

/// The run-time's time-of-day parser: h, h:mm, h:mm:ss or h:mm:ss.zzz with _Settings.TimeSeparator
/// (hours 0..23, minutes and seconds 0..59 of one or two digits, one to three digits of a fraction
/// of a second after '.' or _Settings.DecimalSeparator), or hours 1..12 with TimeAMString or
/// TimePMString before or after the numbers, letter case ignored. Blanks may stand at both ends and
/// beside the designator. _Time becomes the fraction of a day; on failure it is left unchanged.
bool TryStrToTime(const std::string& _Text, TDateTime& _Time, const TFormatSettings& _Settings);

} // namespace rtl
