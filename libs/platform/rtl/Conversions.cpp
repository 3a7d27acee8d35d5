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

// Turns text into 32-bit and 64-bit integers and long doubles, storing the caller's value only
// once the whole text is accepted. Both integer functions share one scanner, which builds an
// unsigned bit pattern that they cast to their signed type. Floats are first rewritten with a '.'
// separator, then parsed by strtold_l under a fixed numeric locale.
bool IsDigit(char _C) { return _C >= '0' && _C <= '9'; }

int HexValue(char _C) {
  if (IsDigit(_C))
    return _C - '0';
  if (_C >= 'a' && _C <= 'f')
    return _C - 'a' + 10;
  if (_C >= 'A' && _C <= 'F')
    return _C - 'A' + 10;
  return -1;
}

// Reads the integer syntax into `_Pattern`, `_Bits` bits wide; `_MaxPositive` is the largest decimal
// magnitude without a sign, one more is allowed after '-'.
bool ScanInteger(const std::string& _Text, int _Bits, uint64_t _MaxPositive, uint64_t& _Pattern) {
  size_t i = 0;
  while (i < _Text.size() && _Text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < _Text.size() && (_Text[i] == '-' || _Text[i] == '+'))
    negative = _Text[i++] == '-';

  bool hex = false;
  if (i < _Text.size() && (_Text[i] == '$' || _Text[i] == 'x' || _Text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < _Text.size() && _Text[i] == '0' && (_Text[i + 1] == 'x' || _Text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Empty text, blanks alone, or a sign or prefix without digits ("-", "$") ends here.
  if (i == _Text.size())
    return false;

  uint64_t value = 0;
  if (hex) {
    // Four bits a digit, so 8 digits for 32 bits and 16 for 64. Leading zeros count too; the cap
    // keeps the shift below from losing high bits.
    const size_t maxDigits = static_cast<size_t>(_Bits / 4);
    if (_Text.size() - i > maxDigits)
      return false;
    for (; i < _Text.size(); ++i) {
      const int digit = HexValue(_Text[i]);
      if (digit < 0)
        return false;
      value = value << 4 | static_cast<uint64_t>(digit);
    }
    _Pattern = negative ? ~value + 1 : value;
  } else {
    const uint64_t limit = negative ? _MaxPositive + 1 : _MaxPositive;
    for (; i < _Text.size(); ++i) {
      if (!IsDigit(_Text[i]))
        return false;
      const uint64_t digit = static_cast<uint64_t>(_Text[i] - '0');
      // Checked before multiplying, so value neither passes limit nor wraps. For "-2147483648" the
      // limit is 2147483648: at 214748364 a last digit 8 passes, since (limit - 8) / 10 is
      // 214748364, while 9 gives 214748363 and fails.
      if (value > (limit - digit) / 10)
        return false;
      value = value * 10 + digit;
    }
    _Pattern = negative ? ~value + 1 : value;
  }
  // Negating in 64 bits sets the upper half as well, which a 32-bit pattern must drop. Width 64 is
  // left out because shifting by 64 is undefined.
  if (_Bits < 64)
    _Pattern &= (uint64_t{1} << _Bits) - 1;
  return true;
}

// The "C" numeric locale, so that strtold reads '.' whatever the process locale is.
locale_t CNumericLocale() {
  static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// Rewrites the float syntax with '.' as the separator; false when the text breaks the syntax.
bool NormaliseFloat(const std::string& _Text, char _Separator, std::string& _Out) {
  size_t i = 0, end = _Text.size();
  while (i < end && _Text[i] == ' ')
    ++i;
  while (end > i && _Text[end - 1] == ' ')
    --end;
  if (i < end && (_Text[i] == '-' || _Text[i] == '+'))
    _Out += _Text[i++];
  size_t digits = 0;
  bool separatorSeen = false;
  for (; i < end; ++i) {
    if (IsDigit(_Text[i])) {
      _Out += _Text[i];
      ++digits;
    } else if (_Text[i] == _Separator && !separatorSeen) {
      _Out += '.';
      separatorSeen = true;
    } else {
      break;
    }
  }
  // Digits on either side of the separator count together: ".5" and "5." pass, "." does not.
  if (digits == 0)
    return false;
  if (i < end && (_Text[i] == 'e' || _Text[i] == 'E')) {
    _Out += 'e';
    if (++i < end && (_Text[i] == '-' || _Text[i] == '+'))
      _Out += _Text[i++];
    size_t exponentDigits = 0;
    for (; i < end && IsDigit(_Text[i]); ++i, ++exponentDigits)
      _Out += _Text[i];
    if (exponentDigits == 0)
      return false;
  }
  // A second separator or a blank between digits stopped the scan early and is refused here.
  return i == end;
}

} // namespace

bool TryStrToInt(const std::string& _Text, int32_t& _Value) {
  uint64_t pattern = 0;
  if (!ScanInteger(_Text, 32, INT32_MAX, pattern))
    return false;
  _Value = static_cast<int32_t>(static_cast<uint32_t>(pattern));
  return true;
}

bool TryStrToInt64(const std::string& _Text, int64_t& _Value) {
  uint64_t pattern = 0;
  if (!ScanInteger(_Text, 64, INT64_MAX, pattern))
    return false;
  _Value = static_cast<int64_t>(pattern);
  return true;
}

bool TryStrToFloat(const std::string& _Text, long double& _Value, const TFormatSettings& _Settings) {
  std::string normalised;
  if (!NormaliseFloat(_Text, _Settings.DecimalSeparator, normalised))
    return false;
  // strtold_l leaves errno alone on success, so an older ERANGE would otherwise be taken for its
  // own.
  errno = 0;
  char* end = nullptr;
  const long double value = strtold_l(normalised.c_str(), &end, CNumericLocale());
  if (end != normalised.c_str() + normalised.size())
    return false;
  // ERANGE can also report underflow; only an infinite result means the value was too large.
  if (errno == ERANGE && std::isinf(value))
    return false;
  _Value = value;
  return true;
}

} // namespace rtl
