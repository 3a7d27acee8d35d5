// Reading the user's locale and converting its formats into the run-time's notation.
#include "rtl/Locale.h"

#include <cctype>
#include <langinfo.h>
#include <locale.h>

namespace rtl {
namespace {

// Owns a locale object of the C library.
class TLocaleHandle {
public:
  explicit TLocaleHandle(const std::string& name)
      : m_locale(newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0))) {
    if (m_locale == static_cast<locale_t>(0))
      m_locale = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "C", static_cast<locale_t>(0));
  }
  ~TLocaleHandle() {
    if (m_locale != static_cast<locale_t>(0))
      freelocale(m_locale);
  }
  TLocaleHandle(const TLocaleHandle&) = delete;
  TLocaleHandle& operator=(const TLocaleHandle&) = delete;

  std::string Item(nl_item item) const {
    if (m_locale == static_cast<locale_t>(0))
      return {};
    const char* text = nl_langinfo_l(item, m_locale);
    return text ? text : "";
  }

private:
  locale_t m_locale;
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Appends literal text, quoting letters so that they are not read as format letters.
void AppendLiteral(std::string& out, char c) {
  if (IsAsciiLetter(c)) {
    out += '"';
    out += c;
    out += '"';
  } else {
    out += c;
  }
}

using TConversionMap = std::string (*)(char conversion, bool noPad);

std::string DateConversion(char conversion, bool noPad) {
  switch (conversion) {
  case 'd':
    return noPad ? "d" : "dd";
  case 'e':
    return "d";
  case 'm':
    return noPad ? "M" : "MM";
  case 'y':
    return "yy";
  case 'Y':
  case 'G':
    return "yyyy";
  case 'b':
  case 'h':
    return "MMM";
  case 'B':
    return "MMMM";
  case 'a':
    return "ddd";
  case 'A':
    return "dddd";
  case 'D':
    return "MM/dd/yy";
  case 'F':
    return "yyyy-MM-dd";
  case 'n':
  case 't':
    return " ";
  case '%':
    return "%";
  default:
    return "";
  }
}

std::string TimeConversion(char conversion, bool noPad) {
  switch (conversion) {
  case 'H':
    return noPad ? "h" : "hh";
  case 'k':
    return "h";
  case 'I':
  case 'l':
    return "h";
  case 'M':
    return "nn";
  case 'S':
    return "ss";
  case 'p':
  case 'P':
    return "AMPM";
  case 'T':
    return "hh:nn:ss";
  case 'R':
    return "hh:nn";
  case 'r':
    return "h:nn:ss AMPM";
  case 'n':
  case 't':
    return " ";
  case '%':
    return "%";
  default:
    return "";
  }
}

std::string ConvertFormat(const std::string& format, TConversionMap map) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      AppendLiteral(out, format[i]);
      continue;
    }
    bool noPad = false;
    while (i + 1 < format.size() && (format[i + 1] == '-' || format[i + 1] == '_' ||
                                     format[i + 1] == '0' || format[i + 1] == '^' ||
                                     format[i + 1] == '#')) {
      noPad = noPad || format[i + 1] == '-' || format[i + 1] == '_';
      ++i;
    }
    if (i + 1 < format.size() && (format[i + 1] == 'E' || format[i + 1] == 'O'))
      ++i;
    if (i + 1 < format.size())
      out += map(format[++i], noPad);
  }
  return out;
}

// One byte for a locale separator; `multiByte` when the locale's text is longer.
char SeparatorChar(const std::string& text, char none, char multiByte) {
  if (text.empty())
    return none;
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
    return text[0];
  return multiByte;
}

// Drops the seconds, as the short time notation shows hours and minutes only.
std::string WithoutSeconds(std::string format) {
  for (const char* seconds : {":ss", ".ss", "ss"}) {
    const size_t at = format.find(seconds);
    if (at != std::string::npos) {
      format.erase(at, std::char_traits<char>::length(seconds));
      break;
    }
  }
  return format;
}

// The separator inside the conversions that stand for a whole date or time.
char CompositeSeparator(char conversion) {
  switch (conversion) {
  case 'D':
    return '/';
  case 'F':
    return '-';
  case 'T':
  case 'R':
  case 'r':
    return ':';
  default:
    return '\0';
  }
}

} // namespace

TLocaleData QueryLocaleData(const std::string& LocaleName) {
  const TLocaleHandle locale(LocaleName);
  TLocaleData data;
  data.DecimalPoint = locale.Item(RADIXCHAR);
  data.ThousandsSep = locale.Item(THOUSEP);
  data.DateFormat = locale.Item(D_FMT);
  data.TimeFormat = locale.Item(T_FMT);
  data.AMText = locale.Item(AM_STR);
  data.PMText = locale.Item(PM_STR);
  return data;
}

std::string ConvertLocaleDateFormat(const std::string& DateFormat) {
  return ConvertFormat(DateFormat, DateConversion);
}

std::string ConvertLocaleTimeFormat(const std::string& TimeFormat) {
  return ConvertFormat(TimeFormat, TimeConversion);
}

char SeparatorOfLocaleFormat(const std::string& Format, char Default) {
  for (size_t i = 0; i < Format.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Format[i]);
    if (c == '%') {
      while (i + 1 < Format.size() && !IsAsciiLetter(Format[i + 1]) && Format[i + 1] != '%')
        ++i;
      if (i + 1 < Format.size() && (Format[i + 1] == 'E' || Format[i + 1] == 'O'))
        ++i;
      if (++i < Format.size()) {
        const char composite = CompositeSeparator(Format[i]);
        if (composite != '\0')
          return composite;
      }
      continue;
    }
    if (c < 0x80 && !std::isalnum(c) && c != ' ')
      return static_cast<char>(c);
  }
  return Default;
}

TFormatSettings FormatSettingsFromLocaleData(const TLocaleData& Data) {
  TFormatSettings settings;
  settings.DecimalSeparator = SeparatorChar(Data.DecimalPoint, '.', '.');
  settings.ThousandSeparator = SeparatorChar(Data.ThousandsSep, '\0', ' ');
  if (!Data.DateFormat.empty()) {
    settings.ShortDateFormat = ConvertLocaleDateFormat(Data.DateFormat);
    settings.DateSeparator = SeparatorOfLocaleFormat(Data.DateFormat, '/');
  }
  if (!Data.TimeFormat.empty()) {
    settings.LongTimeFormat = ConvertLocaleTimeFormat(Data.TimeFormat);
    settings.ShortTimeFormat = WithoutSeconds(settings.LongTimeFormat);
    settings.TimeSeparator = SeparatorOfLocaleFormat(Data.TimeFormat, ':');
  }
  settings.TimeAMString = Data.AMText;
  settings.TimePMString = Data.PMText;
  return settings;
}

TFormatSettings GetUserDefaultFormatSettings() {
  return FormatSettingsFromLocaleData(QueryLocaleData(""));
}

void InitFormatSettings() {
  TFormatSettings settings = GetUserDefaultFormatSettings();
  settings.TwoDigitYearCenturyWindow = 50;
  FormatSettings() = settings;
}

} // namespace rtl
