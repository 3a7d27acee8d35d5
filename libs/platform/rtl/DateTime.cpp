// Date values and the short-date parser of the run-time layer.
#include "rtl/DateTime.h"

#include <cctype>
#include <cmath>
#include <ctime>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace rtl {
namespace {

// Day 0 of TDateTime, 1899-12-30, counted as days since 0000-03-01 of the proleptic calendar.
constexpr int64_t kDaysFromCivilToDay0 = 693899;

// Days since 0000-03-01 of the proleptic Gregorian calendar (years start in March so that the
// leap day is the last day of a year).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

enum class TDateOrder { MDY, DMY, YMD };

TDateOrder DateOrderOf(const std::string& format) {
  for (char c : format) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'd':
      return TDateOrder::DMY;
    case 'y':
    case 'e':
      return TDateOrder::YMD;
    case 'm':
      return TDateOrder::MDY;
    default:
      break;
    }
  }
  return TDateOrder::MDY;
}

struct TDateNumber {
  int value = 0;
  int digits = 0;
};

// Walks a date text: blanks, numbers of at most four digits and the date separator.
class TDateScanner {
public:
  TDateScanner(const std::string& text, char separator) : m_text(text), m_separator(separator) {}

  void SkipBlanks() {
    while (m_pos < m_text.size() && m_text[m_pos] == ' ')
      ++m_pos;
  }

  bool Number(TDateNumber& number) {
    SkipBlanks();
    number = {};
    while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
      if (++number.digits > 4)
        return false;
      number.value = number.value * 10 + (m_text[m_pos++] - '0');
    }
    return number.digits > 0;
  }

  bool Separator() {
    SkipBlanks();
    if (m_pos < m_text.size() && m_text[m_pos] == m_separator) {
      ++m_pos;
      return true;
    }
    return false;
  }

  bool AtDigit() {
    SkipBlanks();
    return m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]));
  }

  bool AtEnd() {
    SkipBlanks();
    return m_pos == m_text.size();
  }

private:
  const std::string& m_text;
  char m_separator;
  size_t m_pos = 0;
};

int WidenYear(const TDateNumber& year, int window, int currentYear) {
  if (year.digits > 2)
    return year.value;
  const int base = currentYear - window;
  int result = year.value + (base / 100) * 100;
  if (window != 0 && result < base)
    result += 100;
  return result;
}

} // namespace

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12)
    return 0;
  return Month == 2 && IsLeapYear(Year) ? 29 : kDays[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Day < 1 || Day > DaysInMonth(Year, Month))
    return false;
  Date = static_cast<TDateTime>(DaysFromCivil(Year, Month, Day) - kDaysFromCivilToDay0);
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime date = 0;
  if (!TryEncodeDate(Year, Month, Day, date))
    throw EConvertError(Format("Invalid argument to date encode (%d-%d-%d)", {Year, Month, Day}));
  return date;
}

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day) {
  // Beyond these bounds lie years outside 1..9999.
  constexpr double kFirst = -693593, kLast = 2958465;
  const double days = std::trunc(Date);
  if (!(days >= kFirst && days <= kLast)) {
    Year = Month = Day = 0;
    return;
  }
  CivilFromDays(static_cast<int64_t>(days) + kDaysFromCivilToDay0, Year, Month, Day);
}

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

bool TryStrToDate(const std::string& Text, TDateTime& Date, const TFormatSettings& Settings,
                  int _CurrentYear) {
  TDateScanner scan(Text, Settings.DateSeparator);
  TDateNumber n1, n2, n3;
  if (!scan.Number(n1) || !scan.Separator() || !scan.Number(n2))
    return false;
  bool three = false;
  if (scan.Separator() && scan.AtDigit()) {
    if (!scan.Number(n3))
      return false;
    three = true;
    scan.Separator();
  }
  if (!scan.AtEnd())
    return false;

  const TDateOrder order = DateOrderOf(Settings.ShortDateFormat);
  int year = _CurrentYear, month = 0, day = 0;
  if (!three) {
    if (order == TDateOrder::DMY) {
      day = n1.value;
      month = n2.value;
    } else {
      month = n1.value;
      day = n2.value;
    }
  } else {
    const int window = Settings.TwoDigitYearCenturyWindow;
    switch (order) {
    case TDateOrder::MDY:
      month = n1.value, day = n2.value, year = WidenYear(n3, window, _CurrentYear);
      break;
    case TDateOrder::DMY:
      day = n1.value, month = n2.value, year = WidenYear(n3, window, _CurrentYear);
      break;
    case TDateOrder::YMD:
      year = WidenYear(n1, window, _CurrentYear), month = n2.value, day = n3.value;
      break;
    }
  }
  return TryEncodeDate(year, month, day, Date);
}

bool TryStrToDate(const std::string& Text, TDateTime& Date, const TFormatSettings& Settings) {
  return TryStrToDate(Text, Date, Settings, CurrentYear());
}

} // namespace rtl

namespace rtl {
namespace {

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Takes a designator from either end of `text`; returns false when none is there.
bool TakeDesignator(std::string& text, const std::string& designator) {
  if (designator.empty() || text.size() <= designator.size())
    return false;
  if (SameLetters(text.substr(0, designator.size()), designator)) {
    text = TrimBlanks(text.substr(designator.size()));
    return true;
  }
  if (SameLetters(text.substr(text.size() - designator.size()), designator)) {
    text = TrimBlanks(text.substr(0, text.size() - designator.size()));
    return true;
  }
  return false;
}

// Reads one to `maxDigits` decimal digits at `pos`; false when there is none.
bool ReadDigits(const std::string& text, size_t& pos, size_t maxDigits, int& value, size_t& count) {
  value = 0;
  count = 0;
  while (pos < text.size() && count < maxDigits && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  return count > 0;
}

} // namespace

bool TryStrToTime(const std::string& Text, TDateTime& Time, const TFormatSettings& Settings) {
  std::string text = TrimBlanks(Text);
  enum { kNone, kAM, kPM } half = kNone;
  if (TakeDesignator(text, Settings.TimeAMString))
    half = kAM;
  else if (TakeDesignator(text, Settings.TimePMString))
    half = kPM;

  int fields[3] = {0, 0, 0};
  size_t pos = 0;
  size_t count = 0;
  int fieldCount = 0;
  do {
    if (fieldCount > 0)
      ++pos; // the separator
    if (!ReadDigits(text, pos, 2, fields[fieldCount], count))
      return false;
    ++fieldCount;
  } while (fieldCount < 3 && pos < text.size() && text[pos] == Settings.TimeSeparator);

  int milliseconds = 0;
  if (fieldCount == 3 && pos < text.size() && (text[pos] == '.' || text[pos] == Settings.DecimalSeparator)) {
    ++pos;
    if (!ReadDigits(text, pos, 3, milliseconds, count))
      return false;
    for (; count < 3; ++count)
      milliseconds *= 10; // ".5" is half a second
  }
  if (pos != text.size())
    return false;

  int hour = fields[0];
  if (half == kNone) {
    if (hour > 23)
      return false;
  } else {
    if (hour < 1 || hour > 12)
      return false;
    hour = hour % 12 + (half == kPM ? 12 : 0);
  }
  if (fields[1] > 59 || fields[2] > 59)
    return false;
  const int64_t total = ((static_cast<int64_t>(hour) * 60 + fields[1]) * 60 + fields[2]) * 1000 + milliseconds;
  Time = static_cast<double>(total) / 86400000.0;
  return true;
}

} // namespace rtl
