// The run-time's text-to-number conversions: integers in decimal or hexadecimal notation and
// floating-point numbers with the decimal separator of a format settings record.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/FormatSettings.h"

namespace rtl {

/// Integer syntax: leading spaces, an optional '-' or '+', then decimal digits or a hexadecimal
/// prefix ('$', 'x', 'X', '0x', '0X') and hexadecimal digits; nothing may follow, not even a
/// blank. Decimal values must lie in INT32_MIN..INT32_MAX; hexadecimal numbers take at most eight
/// digits and are read as 32-bit patterns ("$FFFFFFFF" is -1), a '-' negating the pattern.
/// On failure _Value is left unchanged.
bool TryStrToInt(const std::string& _Text, int32_t& _Value);
/// As TryStrToInt over 64 bits: decimal values in INT64_MIN..INT64_MAX, at most sixteen
/// hexadecimal digits read as a 64-bit pattern.
bool TryStrToInt64(const std::string& _Text, int64_t& _Value);

/// Float syntax: leading and trailing spaces, an optional sign, digits with at most one
/// _Settings.DecimalSeparator among them (at least one digit in all), and optionally 'E' or 'e'
/// with an optional sign and digits. No thousands separators, no other characters. A value too
/// large for long double fails; one too small becomes zero or a denormal. On failure _Value is
/// left unchanged.
bool TryStrToFloat(const std::string& _Text, long double& _Value, const TFormatSettings& _Settings);

} // namespace rtl
