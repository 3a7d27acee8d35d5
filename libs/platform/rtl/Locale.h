// The user's regional conventions: the numeric and time categories of the user's locale, read
// through the C library and turned into a format settings record in the run-time's notation.
#pragma once

#include <string>

#include "rtl/FormatSettings.h"

namespace rtl {

/// What a locale says about numbers and dates, in the C library's own notation.
struct TLocaleData {
  std::string DecimalPoint; // RADIXCHAR
  std::string ThousandsSep; // THOUSEP
  std::string DateFormat;   // D_FMT, such as "%m/%d/%Y"
  std::string TimeFormat;   // T_FMT, such as "%H:%M:%S"
  std::string AMText;       // AM_STR
  std::string PMText;       // PM_STR
};

/// Reads LC_NUMERIC and LC_TIME of the named locale; "" is the user's locale as the environment
/// (LC_ALL, LC_NUMERIC, LC_TIME, LANG) names it. A locale that cannot be loaded gives the "C"
/// locale's data.
TLocaleData QueryLocaleData(const std::string& _LocaleName);

/// Converts a C library date format into the run-time's short date notation: %d -> dd, %e -> d,
/// %m -> MM, %y -> yy, %Y -> yyyy, %b -> MMM, %B -> MMMM, %a -> ddd, %A -> dddd, %D and %F as
/// their parts; glibc's '-' and '_' flags drop the leading zero; %E and %O modifiers are ignored.
/// Other characters stay, letters quoted; conversions with no date meaning are dropped.
std::string ConvertLocaleDateFormat(const std::string& _DateFormat);
/// Converts a C library time format into the run-time's notation: %H -> hh, %I -> h with AMPM
/// from %p, %M -> nn, %S -> ss, %T, %R and %r as their parts.
std::string ConvertLocaleTimeFormat(const std::string& _TimeFormat);
/// The first character of _Format that is neither a conversion nor a letter, digit or blank;
/// _Default when there is none.
char SeparatorOfLocaleFormat(const std::string& _Format, char _Default);

/// Builds a format settings record from locale data. A separator that is not one ASCII byte
/// (a multi-byte character) becomes '.' for the decimal point and ' ' for the thousands
/// separator; an empty thousands separator is none ('\0'). Fields the locale does not supply
/// (TwoDigitYearCenturyWindow, LongDateFormat) keep the record's defaults.
TFormatSettings FormatSettingsFromLocaleData(const TLocaleData& _Data);

/// The format settings of the user's locale.
TFormatSettings GetUserDefaultFormatSettings();

/// Fills the process-wide FormatSettings() from the user's locale, with a two-digit year window
/// of 50. Called once at start-up before any unit reads the settings.
void InitFormatSettings();

} // namespace rtl
