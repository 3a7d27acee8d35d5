// How every line number and line count is shown: decimal digits in groups of three, separated by
// the user locale's thousands separator, as the picture LineNumberFormat describes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The number picture of every line number and count shown: digits grouped by three, at least
/// one digit, no fraction.
constexpr std::string_view LineNumberFormat = "#,###,###,###,###,##0";

/// The separator between digit groups: the one of the process-wide format settings (filled from
/// the user's locale at start-up), or ',' when the locale has none (the C and POSIX locales).
char LineNumberSeparator();

/// `_Value` as LineNumberFormat writes it with `_Separator` between the groups: 0 gives "0",
/// 1234567 gives "1,234,567" for ','. A negative value gets a leading '-'; every digit of a value
/// wider than the picture is grouped too. A separator of '\0' gives the digits ungrouped.
std::string FormatLineNumber(int64_t _Value, char _Separator);
/// The same with LineNumberSeparator().
std::string FormatLineNumber(int64_t _Value);
