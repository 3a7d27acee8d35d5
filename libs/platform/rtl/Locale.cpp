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
  // Loads only the number and time categories. A name the C library cannot load falls back to the
  // "C" locale, so an unknown locale still yields usable texts.
  explicit TLocaleHandle(const std::string& _Name)
      : FLocale(newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, _Name.c_str(), static_cast<locale_t>(0))) {
    if (FLocale == static_cast<locale_t>(0))
      FLocale = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "C", static_cast<locale_t>(0));
  }
  ~TLocaleHandle() {
    if (FLocale != static_cast<locale_t>(0))
      freelocale(FLocale);
  }
  TLocaleHandle(const TLocaleHandle&) = delete;
  TLocaleHandle& operator=(const TLocaleHandle&) = delete;

  // Returns a copy, because the text from nl_langinfo_l belongs to the locale object and may not
  // be used once the destructor has freed it.
  std::string Item(nl_item _Item) const {
    if (FLocale == static_cast<locale_t>(0))
      return {};
    const char* text = nl_langinfo_l(_Item, FLocale);
    return text ? text : "";
  }

private:
  locale_t FLocale;
};

bool IsAsciiLetter(char _C) { return (_C >= 'a' && _C <= 'z') || (_C >= 'A' && _C <= 'Z'); }

// Appends literal text, quoting letters so that they are not read as format letters.
void AppendLiteral(std::string& _Out, char _C) {
  if (IsAsciiLetter(_C)) {
    _Out += '"';
    _Out += _C;
    _Out += '"';
  } else {
    _Out += _C;
  }
}

using TConversionMap = std::string (*)(char _Conversion, bool _NoPad);

// Maps one strftime conversion letter to the run-time's date picture. A letter with no counterpart
// yields an empty string and so vanishes from the result.
std::string DateConversion(char _Conversion, bool _NoPad) {
  switch (_Conversion) {
  case 'd':
    return _NoPad ? "d" : "dd";
  // This conversion pads with a blank, not a zero, so it maps to the unpadded day whatever the
  // flags say.
  case 'e':
    return "d";
  case 'm':
    return _NoPad ? "M" : "MM";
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

// Counterpart of DateConversion for times. Minutes become "nn", which keeps them apart from the
// months written with M, and both 12-hour conversions become a plain "h".
std::string TimeConversion(char _Conversion, bool _NoPad) {
  switch (_Conversion) {
  case 'H':
    return _NoPad ? "h" : "hh";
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

// Copies a strftime format, replacing each conversion through _Map and quoting literal letters:
// "%-d.%m.%Y" with DateConversion becomes "d.MM.yyyy".
std::string ConvertFormat(const std::string& _Format, TConversionMap _Map) {
  std::string out;
  for (size_t i = 0; i < _Format.size(); ++i) {
    if (_Format[i] != '%') {
      AppendLiteral(out, _Format[i]);
      continue;
    }
    bool noPad = false;
    while (i + 1 < _Format.size() && (_Format[i + 1] == '-' || _Format[i + 1] == '_' || _Format[i + 1] == '0' ||
                                      _Format[i + 1] == '^' || _Format[i + 1] == '#')) {
      // Both "-" and "_" ask for a number without leading zeros; the other flags are skipped
      // without effect.
      noPad = noPad || _Format[i + 1] == '-' || _Format[i + 1] == '_';
      ++i;
    }
    // The E and O modifiers choose alternative forms the picture cannot express, so "%Ey" is read
    // as "%y".
    if (i + 1 < _Format.size() && (_Format[i + 1] == 'E' || _Format[i + 1] == 'O'))
      ++i;
    // A "%" with nothing after it adds no text.
    if (i + 1 < _Format.size())
      out += _Map(_Format[++i], noPad);
  }
  return out;
}

// One byte for a locale separator; `_MultiByte` when the locale's text is longer.
char SeparatorChar(const std::string& _Text, char _None, char _MultiByte) {
  if (_Text.empty())
    return _None;
  // Only a single ASCII byte can stand in a char setting. A narrow no-break space takes three
  // bytes in UTF-8, so the caller's substitute is used for it.
  if (_Text.size() == 1 && static_cast<unsigned char>(_Text[0]) < 0x80)
    return _Text[0];
  return _MultiByte;
}

// Drops the seconds, as the short time notation shows hours and minutes only.
std::string WithoutSeconds(std::string _Format) {
  // The longer patterns come first so that the separator goes with the seconds: "hh:nn:ss" becomes
  // "hh:nn", not "hh:nn:".
  for (const char* seconds : {":ss", ".ss", "ss"}) {
    const size_t at = _Format.find(seconds);
    if (at != std::string::npos) {
      _Format.erase(at, std::char_traits<char>::length(seconds));
      break;
    }
  }
  return _Format;
}

// The separator inside the conversions that stand for a whole date or time.
char CompositeSeparator(char _Conversion) {
  switch (_Conversion) {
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

TLocaleData QueryLocaleData(const std::string& _LocaleName) {
  const TLocaleHandle locale(_LocaleName);
  TLocaleData data;
  data.DecimalPoint = locale.Item(RADIXCHAR);
  data.ThousandsSep = locale.Item(THOUSEP);
  data.DateFormat = locale.Item(D_FMT);
  data.TimeFormat = locale.Item(T_FMT);
  data.AMText = locale.Item(AM_STR);
  data.PMText = locale.Item(PM_STR);
  return data;
}

std::string ConvertLocaleDateFormat(const std::string& _DateFormat) {
  return ConvertFormat(_DateFormat, DateConversion);
}

std::string ConvertLocaleTimeFormat(const std::string& _TimeFormat) {
  return ConvertFormat(_TimeFormat, TimeConversion);
}

// Finds the first ASCII punctuation character outside the conversions: "%d.%m.%Y" gives '.'. A
// composite conversion met earlier supplies its own, so "%T" gives ':'. Blanks, letters, digits
// and non-ASCII bytes are passed over, and _Default is returned when nothing is left.
char SeparatorOfLocaleFormat(const std::string& _Format, char _Default) {
  for (size_t i = 0; i < _Format.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(_Format[i]);
    if (c == '%') {
      // Steps over flags and widths up to the conversion letter, so that the "-" of "%-d" is not
      // taken for the separator.
      while (i + 1 < _Format.size() && !IsAsciiLetter(_Format[i + 1]) && _Format[i + 1] != '%')
        ++i;
      if (i + 1 < _Format.size() && (_Format[i + 1] == 'E' || _Format[i + 1] == 'O'))
        ++i;
      if (++i < _Format.size()) {
        const char composite = CompositeSeparator(_Format[i]);
        if (composite != '\0')
          return composite;
      }
      continue;
    }
    if (c < 0x80 && !std::isalnum(c) && c != ' ')
      return static_cast<char>(c);
  }
  return _Default;
}

// Starts from the defaults of TFormatSettings, so an empty date or time format keeps the default
// pictures and separators. LongDateFormat is not derived from the locale at all.
TFormatSettings FormatSettingsFromLocaleData(const TLocaleData& _Data) {
  TFormatSettings settings;
  settings.DecimalSeparator = SeparatorChar(_Data.DecimalPoint, '.', '.');
  // A locale without a thousands separator gives '\0', which switches grouping off in Format; one
  // that does not fit a char becomes a blank.
  settings.ThousandSeparator = SeparatorChar(_Data.ThousandsSep, '\0', ' ');
  if (!_Data.DateFormat.empty()) {
    settings.ShortDateFormat = ConvertLocaleDateFormat(_Data.DateFormat);
    // Searches the locale's own format, not the converted one, where the quotes around literal
    // letters would be mistaken for separators.
    settings.DateSeparator = SeparatorOfLocaleFormat(_Data.DateFormat, '/');
  }
  if (!_Data.TimeFormat.empty()) {
    settings.LongTimeFormat = ConvertLocaleTimeFormat(_Data.TimeFormat);
    // Derived from the converted long format, so it must follow that assignment.
    settings.ShortTimeFormat = WithoutSeconds(settings.LongTimeFormat);
    settings.TimeSeparator = SeparatorOfLocaleFormat(_Data.TimeFormat, ':');
  }
  // Copied even when empty, as in locales with a 24-hour clock; TryStrToTime then finds no
  // designator to take.
  settings.TimeAMString = _Data.AMText;
  settings.TimePMString = _Data.PMText;
  return settings;
}

TFormatSettings GetUserDefaultFormatSettings() { return FormatSettingsFromLocaleData(QueryLocaleData("")); }

// Replaces the whole shared record, including changes made to it earlier. References from
// FormatSettings() stay valid and see the new values. The assignment takes no lock, so no other
// thread may be using the settings meanwhile.
void InitFormatSettings() {
  TFormatSettings settings = GetUserDefaultFormatSettings();
  settings.TwoDigitYearCenturyWindow = 50;
  FormatSettings() = settings;
}

} // namespace rtl
