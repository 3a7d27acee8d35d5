// Format in the run-time's syntax.
#include "rtl/Format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <vector>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

// The largest index, width or precision a placeholder may give, whether written in the format or
// taken from an argument by '*': a message never needs more, and a larger one would only make
// a formatting call build a string of gigabytes.
constexpr int MaxNumber = 1'000'000;

// printf writes numbers in the thread's locale, which is the process's one that Qt sets from the
// user's environment: "1,50" in a German one, before the settings' separator could be put in.
// Numbers are therefore written in the C locale while this lives.
class TCNumbers {
public:
  // uselocale changes the calling thread only and returns the locale it replaced, which the
  // destructor puts back on every way out of the scope.
  TCNumbers() : FSaved(uselocale(CLocale())) {}
  ~TCNumbers() { uselocale(FSaved); }
  TCNumbers(const TCNumbers&) = delete;
  TCNumbers& operator=(const TCNumbers&) = delete;

private:
  static locale_t CLocale() {
    // Created once and kept for the life of the process, since any thread may be using it.
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return locale;
  }
  locale_t FSaved;
};

// For width and precision, -1 means that the placeholder gave none.
struct TPlaceholder {
  bool leftAlign = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

// Walks the format once, copying plain text and expanding placeholders. FNext, the argument to use
// next, carries over from one placeholder to the next and is not reset, so an instance serves for
// a single Run.
class TFormatter {
public:
  TFormatter(std::string_view _Format, std::initializer_list<TVarRec> _Args, const TFormatSettings& _Settings)
      : FFormat(_Format), FArgs(_Args), FSettings(_Settings) {}

  std::string Run() {
    std::string out;
    size_t i = 0;
    while (i < FFormat.size()) {
      char c = FFormat[i++];
      if (c != '%') {
        out += c;
        continue;
      }
      if (i < FFormat.size() && FFormat[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      // Placeholder moves i past all it has read. A lone "%" at the end of the format also goes
      // there and raises EConvertError.
      out += Placeholder(i);
    }
    return out;
  }

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + std::string(FFormat) + "' invalid or incompatible with argument");
  }

  const TVarRec& Arg(size_t _Index) const {
    if (_Index >= FArgs.size())
      throw EConvertError("No argument for format '" + std::string(FFormat) + "'");
    return FArgs[_Index];
  }

  // Reads digits or '*' (an integer argument); -1 when there is neither. A negative argument
  // counts as none, as the digits cannot say it; above MaxNumber, both raise EConvertError.
  int Number(size_t& _Pos) {
    if (_Pos < FFormat.size() && FFormat[_Pos] == '*') {
      ++_Pos;
      const TVarRec& arg = Arg(FNext++);
      if (arg.VarKind() != TVarRec::Kind::Int32 && arg.VarKind() != TVarRec::Kind::Int64)
        Invalid();
      // The 64-bit value goes to Capped before it is narrowed, so a huge argument raises the error
      // instead of wrapping into a small number.
      return Capped(arg.AsInt() < 0 ? -1 : arg.AsInt());
    }
    int value = -1;
    while (_Pos < FFormat.size() && FFormat[_Pos] >= '0' && FFormat[_Pos] <= '9') {
      // Checking after each digit keeps the value at 1,000,000 or less, so the next multiplication
      // by ten still fits an int.
      value = Capped((value < 0 ? 0 : value) * 10 + (FFormat[_Pos] - '0'));
      ++_Pos;
    }
    return value;
  }

  int Capped(int64_t _Value) const {
    if (_Value > MaxNumber)
      Invalid();
    return static_cast<int>(_Value);
  }

  // Expands one placeholder, with _Pos just after its "%". Arguments are taken in the order they
  // are needed: a "*" width, a "*" precision, then the value, so "%*d" with 5 and 42 gives "42"
  // behind three blanks.
  std::string Placeholder(size_t& _Pos) {
    TPlaceholder ph;
    size_t start = _Pos;
    size_t next = FNext;
    // A leading number may be an index or a width, and only a ":" after it tells which. "%1:5d"
    // selects argument 1 with width 5. For "%5d" the position is rewound and the number read again
    // as width; FNext is restored too, because a "*" has already used up an argument.
    int number = Number(_Pos);
    if (_Pos < FFormat.size() && FFormat[_Pos] == ':') {
      if (number < 0)
        Invalid();
      FNext = static_cast<size_t>(number);
      ++_Pos;
    } else {
      _Pos = start; // the digits were the width
      FNext = next;
    }
    if (_Pos < FFormat.size() && FFormat[_Pos] == '-') {
      ph.leftAlign = true;
      ++_Pos;
    }
    ph.width = Number(_Pos);
    if (_Pos < FFormat.size() && FFormat[_Pos] == '.') {
      ++_Pos;
      ph.precision = Number(_Pos);
      // A point without digits means precision 0, which differs from no point at all: "%.f" shows
      // no decimals, "%f" two.
      if (ph.precision < 0)
        ph.precision = 0;
    }
    if (_Pos >= FFormat.size())
      Invalid();
    // Type letters match in either case; "%X" and "%x" both write upper-case digits.
    ph.type = static_cast<char>(std::tolower(static_cast<unsigned char>(FFormat[_Pos++])));
    std::string text = Convert(ph, Arg(FNext++));
    // The width is a minimum: shorter text is padded with blanks, longer text is never cut.
    if (ph.width > 0 && text.size() < static_cast<size_t>(ph.width)) {
      std::string pad(static_cast<size_t>(ph.width) - text.size(), ' ');
      text = ph.leftAlign ? text + pad : pad + text;
    }
    return text;
  }

  std::string Convert(const TPlaceholder& _Ph, const TVarRec& _Arg) const {
    using Kind = TVarRec::Kind;
    bool integer = _Arg.VarKind() == Kind::Int32 || _Arg.VarKind() == Kind::Int64 || _Arg.VarKind() == Kind::UInt64;
    switch (_Ph.type) {
    case 'd':
      if (!integer)
        Invalid();
      return Integer(_Arg, _Ph.precision, false, false);
    case 'u':
      if (!integer)
        Invalid();
      return Integer(_Arg, _Ph.precision, true, false);
    case 'x':
      if (!integer)
        Invalid();
      return Integer(_Arg, _Ph.precision, true, true);
    case 's':
      if (_Arg.VarKind() != Kind::String && _Arg.VarKind() != Kind::Char)
        Invalid();
      if (_Ph.precision >= 0 && _Arg.AsString().size() > static_cast<size_t>(_Ph.precision))
        return _Arg.AsString().substr(0, static_cast<size_t>(_Ph.precision));
      return _Arg.AsString();
    case 'f':
    case 'e':
    case 'g':
    case 'n':
      // Integers are not converted: "%f" with an int argument raises EConvertError, so callers
      // must pass a floating-point value.
      if (_Arg.VarKind() != Kind::Float)
        Invalid();
      return Float(_Ph, _Arg.AsFloat());
    default:
      Invalid();
    }
  }

  // Builds the digits from an unsigned magnitude and adds the sign last. The precision is a
  // minimum number of digits without the sign, so -5 with precision 3 gives "-005".
  static std::string Integer(const TVarRec& _Arg, int _Precision, bool _AsUnsigned, bool _Hex) {
    uint64_t magnitude;
    bool negative = false;
    if (_Arg.VarKind() == TVarRec::Kind::UInt64) {
      magnitude = _Arg.AsUInt();
    } else if (_AsUnsigned) {
      // Unsigned and hexadecimal views of a negative number show its two's complement in the
      // argument's own width.
      magnitude = _Arg.VarKind() == TVarRec::Kind::Int32 ? static_cast<uint32_t>(_Arg.AsInt())
                                                         : static_cast<uint64_t>(_Arg.AsInt());
    } else {
      negative = _Arg.AsInt() < 0;
      // Negating as unsigned is defined for the smallest int64_t too, whose magnitude does not fit
      // the signed type.
      magnitude = negative ? 0 - static_cast<uint64_t>(_Arg.AsInt()) : static_cast<uint64_t>(_Arg.AsInt());
    }
    std::string digits;
    // The body runs at least once, so that zero yields "0" and not an empty text.
    do {
      unsigned digit = static_cast<unsigned>(magnitude % (_Hex ? 16 : 10));
      digits.insert(digits.begin(), "0123456789ABCDEF"[digit]);
      magnitude /= _Hex ? 16 : 10;
    } while (magnitude != 0);
    if (_Precision > 0 && digits.size() < static_cast<size_t>(_Precision))
      digits.insert(0, static_cast<size_t>(_Precision) - digits.size(), '0');
    return negative ? "-" + digits : digits;
  }

  std::string Float(const TPlaceholder& _Ph, long double _Value) const {
    // NaN and infinities return before any number formatting; they have no digits to group and no
    // exponent to widen.
    if (std::isnan(_Value))
      return "NAN";
    if (std::isinf(_Value))
      return _Value < 0 ? "-INF" : "INF";
    char buffer[512];
    const TCNumbers numbers;
    switch (_Ph.type) {
    case 'f':
    case 'n': {
      int precision = _Ph.precision < 0 ? 2 : std::min(_Ph.precision, 18);
      std::snprintf(buffer, sizeof buffer, "%.*Lf", precision, _Value);
      // The settings' separator goes in before grouping, because GroupThousands looks for that
      // character to find the end of the integer part.
      std::string text = LocalSeparator(buffer);
      return _Ph.type == 'n' ? GroupThousands(text) : text;
    }
    case 'e': {
      // Here the precision counts all significant digits, whereas printf counts those after the
      // point, hence the minus one: "%.3e" of 1500.0 gives "1.50E+003".
      int precision = _Ph.precision < 0 ? 15 : std::clamp(_Ph.precision, 1, 18);
      std::snprintf(buffer, sizeof buffer, "%.*LE", precision - 1, _Value);
      return LocalSeparator(WideExponent(buffer));
    }
    default: {
      // A precision above 18 falls back to 15 here, while the other types limit it to 18.
      int precision = _Ph.precision < 0 || _Ph.precision > 18 ? 15 : std::max(_Ph.precision, 1);
      std::snprintf(buffer, sizeof buffer, "%.*LG", precision, _Value);
      return LocalSeparator(WideExponent(buffer));
    }
    }
  }

  // The run-time writes exponents with at least three digits: 1.5E+003.
  static std::string WideExponent(std::string _Text) {
    size_t e = _Text.find('E');
    if (e == std::string::npos || e + 2 > _Text.size())
      return _Text;
    // Counts the digits after "E" and its sign: "1.5E+03" has two, so one zero is inserted to give
    // "1.5E+003". Text without an "E", as the general type often produces, returned above.
    size_t digits = _Text.size() - (e + 2);
    if (digits < 3)
      _Text.insert(e + 2, 3 - digits, '0');
    return _Text;
  }

  std::string LocalSeparator(std::string _Text) const {
    for (char& c : _Text)
      if (c == '.')
        c = FSettings.DecimalSeparator;
    return _Text;
  }

  // Puts a separator wherever the integer digits still to come are a multiple of three:
  // "-1234567.50" becomes "-1,234,567.50". The sign is copied first so that it does not count as a
  // digit, and a '\0' separator turns grouping off.
  std::string GroupThousands(const std::string& _Text) const {
    size_t begin = _Text[0] == '-' ? 1 : 0;
    size_t end = _Text.find(FSettings.DecimalSeparator, begin);
    if (end == std::string::npos)
      end = _Text.size();
    std::string grouped = _Text.substr(0, begin);
    for (size_t k = begin; k < end; ++k) {
      grouped += _Text[k];
      size_t left = end - k - 1;
      if (left > 0 && left % 3 == 0 && FSettings.ThousandSeparator != '\0')
        grouped += FSettings.ThousandSeparator;
    }
    return grouped + _Text.substr(end);
  }

  // The format and the settings are referenced, not copied, so both must outlive the formatter;
  // the arguments are copied into FArgs.
  std::string_view FFormat;
  std::vector<TVarRec> FArgs;
  const TFormatSettings& FSettings;
  size_t FNext = 0;
};

} // namespace

std::string Format(std::string_view _Format, std::initializer_list<TVarRec> _Args) {
  return Format(_Format, _Args, FormatSettings());
}

std::string Format(std::string_view _Format, std::initializer_list<TVarRec> _Args, const TFormatSettings& _Settings) {
  return TFormatter(_Format, _Args, _Settings).Run();
}

} // namespace rtl
