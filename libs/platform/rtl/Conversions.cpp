// Integer and float syntax of the run-time layer.
#include "rtl/Conversions.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace rtl {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Reads the integer syntax into a pattern of `bits` bits; `maxPositive` is the largest decimal
// magnitude without a sign and `maxNegative` the largest after '-'.
bool ScanInteger(const std::string& text, int bits, uint64_t maxPositive, uint64_t& pattern) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';

  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size())
    return false;

  uint64_t value = 0;
  if (hex) {
    const size_t maxDigits = static_cast<size_t>(bits / 4);
    if (text.size() - i > maxDigits)
      return false;
    for (; i < text.size(); ++i) {
      const int digit = HexValue(text[i]);
      if (digit < 0)
        return false;
      value = value << 4 | static_cast<uint64_t>(digit);
    }
    pattern = negative ? ~value + 1 : value;
  } else {
    const uint64_t limit = negative ? maxPositive + 1 : maxPositive;
    for (; i < text.size(); ++i) {
      if (!IsDigit(text[i]))
        return false;
      const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
      if (value > (limit - digit) / 10)
        return false;
      value = value * 10 + digit;
    }
    pattern = negative ? ~value + 1 : value;
  }
  if (bits < 64)
    pattern &= (uint64_t{1} << bits) - 1;
  return true;
}

// The "C" numeric locale, so that strtold reads '.' whatever the process locale is.
locale_t CNumericLocale() {
  static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// Rewrites the float syntax with '.' as the separator; false when the text breaks the syntax.
bool NormaliseFloat(const std::string& text, char separator, std::string& out) {
  size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ')
    ++i;
  while (end > i && text[end - 1] == ' ')
    --end;
  if (i < end && (text[i] == '-' || text[i] == '+'))
    out += text[i++];
  size_t digits = 0;
  bool separatorSeen = false;
  for (; i < end; ++i) {
    if (IsDigit(text[i])) {
      out += text[i];
      ++digits;
    } else if (text[i] == separator && !separatorSeen) {
      out += '.';
      separatorSeen = true;
    } else {
      break;
    }
  }
  if (digits == 0)
    return false;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    out += 'e';
    if (++i < end && (text[i] == '-' || text[i] == '+'))
      out += text[i++];
    size_t exponentDigits = 0;
    for (; i < end && IsDigit(text[i]); ++i, ++exponentDigits)
      out += text[i];
    if (exponentDigits == 0)
      return false;
  }
  return i == end;
}

} // namespace

bool TryStrToInt(const std::string& Text, int32_t& Value) {
  uint64_t pattern = 0;
  if (!ScanInteger(Text, 32, INT32_MAX, pattern))
    return false;
  Value = static_cast<int32_t>(static_cast<uint32_t>(pattern));
  return true;
}

bool TryStrToInt64(const std::string& Text, int64_t& Value) {
  uint64_t pattern = 0;
  if (!ScanInteger(Text, 64, INT64_MAX, pattern))
    return false;
  Value = static_cast<int64_t>(pattern);
  return true;
}

bool TryStrToFloat(const std::string& Text, long double& Value, const TFormatSettings& Settings) {
  std::string normalised;
  if (!NormaliseFloat(Text, Settings.DecimalSeparator, normalised))
    return false;
  errno = 0;
  char* end = nullptr;
  const long double value = strtold_l(normalised.c_str(), &end, CNumericLocale());
  if (end != normalised.c_str() + normalised.size())
    return false;
  if (errno == ERANGE && std::isinf(value))
    return false;
  Value = value;
  return true;
}

} // namespace rtl
