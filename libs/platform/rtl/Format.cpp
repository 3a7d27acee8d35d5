// Format in the run-time's syntax.
#include "rtl/Format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

// The largest index, width or precision a placeholder may give, whether written in the format or
// taken from an argument by '*': a message never needs more, and a larger one would only make
// a formatting call build a string of gigabytes.
constexpr int MaxNumber = 1'000'000;

struct TPlaceholder {
  bool leftAlign = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

class TFormatter {
public:
  TFormatter(std::string_view format, std::initializer_list<TVarRec> args,
             const TFormatSettings& settings)
      : m_format(format), m_args(args), m_settings(settings) {}

  std::string Run() {
    std::string out;
    size_t i = 0;
    while (i < m_format.size()) {
      char c = m_format[i++];
      if (c != '%') {
        out += c;
        continue;
      }
      if (i < m_format.size() && m_format[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      out += Placeholder(i);
    }
    return out;
  }

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + std::string(m_format) + "' invalid or incompatible with argument");
  }

  const TVarRec& Arg(size_t index) const {
    if (index >= m_args.size())
      throw EConvertError("No argument for format '" + std::string(m_format) + "'");
    return m_args[index];
  }

  // Reads digits or '*' (an integer argument); -1 when there is neither. A negative argument
  // counts as none, as the digits cannot say it; above MaxNumber, both raise EConvertError.
  int Number(size_t& i) {
    if (i < m_format.size() && m_format[i] == '*') {
      ++i;
      const TVarRec& arg = Arg(m_next++);
      if (arg.kind() != TVarRec::Kind::Int32 && arg.kind() != TVarRec::Kind::Int64)
        Invalid();
      return Capped(arg.asInt() < 0 ? -1 : arg.asInt());
    }
    int value = -1;
    while (i < m_format.size() && m_format[i] >= '0' && m_format[i] <= '9') {
      value = Capped((value < 0 ? 0 : value) * 10 + (m_format[i] - '0'));
      ++i;
    }
    return value;
  }

  int Capped(int64_t value) const {
    if (value > MaxNumber)
      Invalid();
    return static_cast<int>(value);
  }

  std::string Placeholder(size_t& i) {
    TPlaceholder ph;
    size_t start = i;
    size_t next = m_next;
    int number = Number(i);
    if (i < m_format.size() && m_format[i] == ':') {
      if (number < 0)
        Invalid();
      m_next = static_cast<size_t>(number);
      ++i;
    } else {
      i = start; // the digits were the width
      m_next = next;
    }
    if (i < m_format.size() && m_format[i] == '-') {
      ph.leftAlign = true;
      ++i;
    }
    ph.width = Number(i);
    if (i < m_format.size() && m_format[i] == '.') {
      ++i;
      ph.precision = Number(i);
      if (ph.precision < 0)
        ph.precision = 0;
    }
    if (i >= m_format.size())
      Invalid();
    ph.type = static_cast<char>(std::tolower(static_cast<unsigned char>(m_format[i++])));
    std::string text = Convert(ph, Arg(m_next++));
    if (ph.width > 0 && text.size() < static_cast<size_t>(ph.width)) {
      std::string pad(static_cast<size_t>(ph.width) - text.size(), ' ');
      text = ph.leftAlign ? text + pad : pad + text;
    }
    return text;
  }

  std::string Convert(const TPlaceholder& ph, const TVarRec& arg) const {
    using Kind = TVarRec::Kind;
    bool integer = arg.kind() == Kind::Int32 || arg.kind() == Kind::Int64 || arg.kind() == Kind::UInt64;
    switch (ph.type) {
    case 'd':
      if (!integer)
        Invalid();
      return Integer(arg, ph.precision, false, false);
    case 'u':
      if (!integer)
        Invalid();
      return Integer(arg, ph.precision, true, false);
    case 'x':
      if (!integer)
        Invalid();
      return Integer(arg, ph.precision, true, true);
    case 's':
      if (arg.kind() != Kind::String && arg.kind() != Kind::Char)
        Invalid();
      if (ph.precision >= 0 && arg.asString().size() > static_cast<size_t>(ph.precision))
        return arg.asString().substr(0, static_cast<size_t>(ph.precision));
      return arg.asString();
    case 'f':
    case 'e':
    case 'g':
    case 'n':
      if (arg.kind() != Kind::Float)
        Invalid();
      return Float(ph, arg.asFloat());
    default:
      Invalid();
    }
  }

  static std::string Integer(const TVarRec& arg, int precision, bool asUnsigned, bool hex) {
    uint64_t magnitude;
    bool negative = false;
    if (arg.kind() == TVarRec::Kind::UInt64) {
      magnitude = arg.asUInt();
    } else if (asUnsigned) {
      // Unsigned and hexadecimal views of a negative number show its two's complement in the
      // argument's own width.
      magnitude = arg.kind() == TVarRec::Kind::Int32 ? static_cast<uint32_t>(arg.asInt())
                                                     : static_cast<uint64_t>(arg.asInt());
    } else {
      negative = arg.asInt() < 0;
      magnitude = negative ? 0 - static_cast<uint64_t>(arg.asInt()) : static_cast<uint64_t>(arg.asInt());
    }
    std::string digits;
    do {
      unsigned digit = static_cast<unsigned>(magnitude % (hex ? 16 : 10));
      digits.insert(digits.begin(), "0123456789ABCDEF"[digit]);
      magnitude /= hex ? 16 : 10;
    } while (magnitude != 0);
    if (precision > 0 && digits.size() < static_cast<size_t>(precision))
      digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return negative ? "-" + digits : digits;
  }

  std::string Float(const TPlaceholder& ph, long double value) const {
    if (std::isnan(value))
      return "NAN";
    if (std::isinf(value))
      return value < 0 ? "-INF" : "INF";
    char buffer[512];
    switch (ph.type) {
    case 'f':
    case 'n': {
      int precision = ph.precision < 0 ? 2 : std::min(ph.precision, 18);
      std::snprintf(buffer, sizeof buffer, "%.*Lf", precision, value);
      std::string text = LocalSeparator(buffer);
      return ph.type == 'n' ? GroupThousands(text) : text;
    }
    case 'e': {
      int precision = ph.precision < 0 ? 15 : std::clamp(ph.precision, 1, 18);
      std::snprintf(buffer, sizeof buffer, "%.*LE", precision - 1, value);
      return LocalSeparator(WideExponent(buffer));
    }
    default: {
      int precision = ph.precision < 0 || ph.precision > 18 ? 15 : std::max(ph.precision, 1);
      std::snprintf(buffer, sizeof buffer, "%.*LG", precision, value);
      return LocalSeparator(WideExponent(buffer));
    }
    }
  }

  // The run-time writes exponents with at least three digits: 1.5E+003.
  static std::string WideExponent(std::string text) {
    size_t e = text.find('E');
    if (e == std::string::npos || e + 2 > text.size())
      return text;
    size_t digits = text.size() - (e + 2);
    if (digits < 3)
      text.insert(e + 2, 3 - digits, '0');
    return text;
  }

  std::string LocalSeparator(std::string text) const {
    for (char& c : text)
      if (c == '.')
        c = m_settings.DecimalSeparator;
    return text;
  }

  std::string GroupThousands(const std::string& text) const {
    size_t begin = text[0] == '-' ? 1 : 0;
    size_t end = text.find(m_settings.DecimalSeparator, begin);
    if (end == std::string::npos)
      end = text.size();
    std::string grouped = text.substr(0, begin);
    for (size_t k = begin; k < end; ++k) {
      grouped += text[k];
      size_t left = end - k - 1;
      if (left > 0 && left % 3 == 0 && m_settings.ThousandSeparator != '\0')
        grouped += m_settings.ThousandSeparator;
    }
    return grouped + text.substr(end);
  }

  std::string_view m_format;
  std::vector<TVarRec> m_args;
  const TFormatSettings& m_settings;
  size_t m_next = 0;
};

} // namespace

std::string Format(std::string_view format, std::initializer_list<TVarRec> args) {
  return Format(format, args, FormatSettings());
}

std::string Format(std::string_view format, std::initializer_list<TVarRec> args,
                   const TFormatSettings& settings) {
  return TFormatter(format, args, settings).Run();
}

} // namespace rtl
