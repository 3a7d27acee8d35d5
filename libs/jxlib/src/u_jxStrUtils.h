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

/// True when `_Char` is a member of `_Chars`.
bool IsCharInSet(char _Char, const TSysCharSet& _Chars);
/// True when every character of `_Text` is in `_Chars`; true for an empty `_Text`.
bool ContainsOnlyChars(const std::string& _Text, const TSysCharSet& _Chars);
/// The characters of `_Text` from the 1-based position `_Start` to the end; empty when `_Start` is past
/// the end; a `_Start` below 1 counts from the first character.
std::string TailFrom(const std::string& _Text, int32_t _Start);
/// Returns the part of `_Text` before the first `_Delimiter` and leaves the part after it in `_Text`.
/// Without a `_Delimiter` the result is the whole `_Text` and `_Text` becomes empty.
std::string ExtractToken(std::string& _Text, char _Delimiter);

/// A 64-bit hash of `_Bytes` (FNV-1a) that stays the same from run to run and from build to
/// build, unlike std::hash: for names kept on disk and for telling bytes apart later.
uint64_t StableHash(std::string_view _Bytes);
/// Fills `_Settings` from the user's default locale. TwoDigitYearCenturyWindow, which the locale
/// does not supply, is 50.
void GetUserLocaleSettings(rtl::TFormatSettings& _Settings);
