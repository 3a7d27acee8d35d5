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

bool IsCharInSet(char C, const TSysCharSet& Chars) { return Chars.test(static_cast<unsigned char>(C)); }

bool ContainsOnlyChars(const std::string& Text, const TSysCharSet& Chars) {
  for (char c : Text) {
    if (!IsCharInSet(c, Chars))
      return false;
  }
  return true;
}

std::string TailFrom(const std::string& Text, int32_t Start) {
  if (Start > static_cast<int64_t>(Text.size()))
    return {};
  if (Start < 1)
    Start = 1;
  return Text.substr(static_cast<size_t>(Start - 1));
}

std::string ExtractToken(std::string& Text, char Delimiter) {
  const size_t at = Text.find(Delimiter);
  if (at == std::string::npos) {
    std::string token;
    token.swap(Text);
    return token;
  }
  std::string token = Text.substr(0, at);
  Text.erase(0, at + 1);
  return token;
}

void GetUserLocaleSettings(rtl::TFormatSettings& Settings) {
  Settings = rtl::GetUserDefaultFormatSettings();
  Settings.TwoDigitYearCenturyWindow = 50;
}
