// How every line number and line count is shown: decimal digits in groups of three, separated by
// the user locale's thousands separator, as the picture LineNumberFormat describes.
#include "document/u_LineNumberFormat.h"

#include <algorithm>

#include "rtl/FormatSettings.h"

char LineNumberSeparator() {
  const char separator = rtl::FormatSettings().ThousandSeparator;
  return separator == '\0' ? ',' : separator;
}

std::string FormatLineNumber(int64_t _Value, char _Separator) {
  // Unsigned, so that the most negative value has a magnitude too.
  uint64_t magnitude = _Value < 0 ? 0 - static_cast<uint64_t>(_Value) : static_cast<uint64_t>(_Value);
  std::string reversed;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0 && _Separator != '\0')
      reversed.push_back(_Separator);
    reversed.push_back(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0);
  if (_Value < 0)
    reversed.push_back('-');
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

std::string FormatLineNumber(int64_t _Value) { return FormatLineNumber(_Value, LineNumberSeparator()); }
