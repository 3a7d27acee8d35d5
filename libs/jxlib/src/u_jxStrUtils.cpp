// String routines and user-locale settings of the support library.
#include "u_jxStrUtils.h"

#include "rtl/Locale.h"

TSysCharSet CharSetOf(std::string_view _Chars) {
  TSysCharSet set;
  for (char c : _Chars)
    set.set(static_cast<unsigned char>(c));
  return set;
}

TSysCharSet CharRange(char _First, char _Last) {
  TSysCharSet set;
  for (int c = static_cast<unsigned char>(_First); c <= static_cast<unsigned char>(_Last); ++c)
    set.set(static_cast<size_t>(c));
  return set;
}

bool IsCharInSet(char _Char, const TSysCharSet& _Chars) { return _Chars.test(static_cast<unsigned char>(_Char)); }

bool ContainsOnlyChars(const std::string& _Text, const TSysCharSet& _Chars) {
  for (char c : _Text) {
    if (!IsCharInSet(c, _Chars))
      return false;
  }
  return true;
}

std::string TailFrom(const std::string& _Text, int32_t _Start) {
  if (_Start > static_cast<int64_t>(_Text.size()))
    return {};
  if (_Start < 1)
    _Start = 1;
  return _Text.substr(static_cast<size_t>(_Start - 1));
}

std::string ExtractToken(std::string& _Text, char _Delimiter) {
  const size_t at = _Text.find(_Delimiter);
  if (at == std::string::npos) {
    std::string token;
    token.swap(_Text);
    return token;
  }
  std::string token = _Text.substr(0, at);
  _Text.erase(0, at + 1);
  return token;
}

void GetUserLocaleSettings(rtl::TFormatSettings& _Settings) {
  _Settings = rtl::GetUserDefaultFormatSettings();
  _Settings.TwoDigitYearCenturyWindow = 50;
}

uint64_t StableHash(std::string_view _Bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : _Bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}
