// Small string routines of the support library (character sets, tails and tokens) and the
// user-locale settings the parsers start from.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/FormatSettings.h"

/// A set of 8-bit characters, one bit per character value.
using TSysCharSet = std::bitset<256>;

/// The set of the characters in _Chars.
TSysCharSet CharSetOf(std::string_view _Chars);
/// The set of the characters _First.._Last (empty when _Last sorts before _First).
TSysCharSet CharRange(char _First, char _Last);

/// True when C is a member of Chars.
bool IsCharInSet(char C, const TSysCharSet& Chars);
/// True when every character of Text is in Chars; true for an empty Text.
bool ContainsOnlyChars(const std::string& Text, const TSysCharSet& Chars);
/// The characters of Text from the 1-based position Start to the end; empty when Start is past
/// the end; a Start below 1 counts from the first character.
std::string TailFrom(const std::string& Text, int32_t Start);
/// Returns the part of Text before the first Delimiter and leaves the part after it in Text.
/// Without a Delimiter the result is the whole Text and Text becomes empty.
std::string ExtractToken(std::string& Text, char Delimiter);
/// Fills Settings from the user's default locale. TwoDigitYearCenturyWindow, which the locale
/// does not supply, is 50.
void GetUserLocaleSettings(rtl::TFormatSettings& Settings);
