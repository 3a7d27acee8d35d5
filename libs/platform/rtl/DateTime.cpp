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
constexpr int64_t DaysFromCivilToDay0 = 693899;

// Days since 0000-03-01 of the proleptic Gregorian calendar (years start in March so that the
// leap day is the last day of a year).
int64_t DaysFromCivil(int64_t _Year, int _Month, int _Day) {
  // January and February count as months 10 and 11 of the year before, so 2024-02-29 belongs to
  // March-based year 2023.
  _Year -= _Month <= 2 ? 1 : 0;
  // Division truncates towards zero, so negative years are shifted first to make the 400-year era
  // round down; yoe then stays in 0..399.
  const int64_t era = (_Year >= 0 ? _Year : _Year - 399) / 400;
  const int64_t yoe = _Year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61, 92
  // and so on. For 1899-12-30, m is 9, which gives 275 + 29 = 304; era 4 and year-of-era 299 then
  // add up to 693899, the offset of day 0.
  const int64_t doy = (153 * (_Month + (_Month > 2 ? -3 : 9)) + 2) / 5 + _Day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// Inverse of DaysFromCivil: peels off the 400-year era, the year in it and the March-based month,
// then moves January and February back into the following calendar year.
void CivilFromDays(int64_t _Days, int& _Year, int& _Month, int& _Day) {
  const int64_t era = (_Days >= 0 ? _Days : _Days - 146096) / 146097;
  const int64_t doe = _Days - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters only on the final day of
  // an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  _Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  _Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  _Year = static_cast<int>(yoe + era * 400 + (_Month <= 2 ? 1 : 0));
}

enum class TDateOrder { MDY, DMY, YMD };

// The first d, y, e or m decides, in either letter case: "M/d/yyyy" gives MDY and "dd.MM.yyyy"
// DMY. A format with none of them counts as MDY.
TDateOrder DateOrderOf(const std::string& _Format) {
  for (char c : _Format) {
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

// The digit count is kept beside the value because it decides whether a year is widened: "05" is a
// short year, "0005" is the year 5.
struct TDateNumber {
  int value = 0;
  int digits = 0;
};

// Walks a date text: blanks, numbers of at most four digits and the date separator.
class TDateScanner {
public:
  TDateScanner(const std::string& _Text, char _Separator) : FText(_Text), FSeparator(_Separator) {}

  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] == ' ')
      ++FPos;
  }

  // Fails on no digit at all and on a fifth digit, so the value cannot exceed 9999 or overflow.
  bool Number(TDateNumber& _Number) {
    SkipBlanks();
    _Number = {};
    while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
      if (++_Number.digits > 4)
        return false;
      _Number.value = _Number.value * 10 + (FText[FPos++] - '0');
    }
    return _Number.digits > 0;
  }

  // Consumes the separator only when it is there; skipped blanks stay consumed either way, which
  // does no harm as every other step skips them too.
  bool Separator() {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == FSeparator) {
      ++FPos;
      return true;
    }
    return false;
  }

  bool AtDigit() {
    SkipBlanks();
    return FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]));
  }

  bool AtEnd() {
    SkipBlanks();
    return FPos == FText.size();
  }

private:
  // Refers to the caller's text, which must outlive the scanner.
  const std::string& FText;
  char FSeparator;
  size_t FPos = 0;
};

// Places a year of one or two digits in the hundred years that start _Window years before
// _CurrentYear. With window 50 in 2024 the base is 1974: "80" becomes 1980, while "30" first
// becomes 1930, lies below the base and moves to 2030. Window 0 keeps the current century without
// that move.
int WidenYear(const TDateNumber& _Year, int _Window, int _CurrentYear) {
  if (_Year.digits > 2)
    return _Year.value;
  const int base = _CurrentYear - _Window;
  int result = _Year.value + (base / 100) * 100;
  if (_Window != 0 && result < base)
    result += 100;
  return result;
}

} // namespace

bool IsLeapYear(int _Year) { return _Year % 4 == 0 && (_Year % 100 != 0 || _Year % 400 == 0); }

int DaysInMonth(int _Year, int _Month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (_Month < 1 || _Month > 12)
    return 0;
  return _Month == 2 && IsLeapYear(_Year) ? 29 : Days[_Month - 1];
}

bool TryEncodeDate(int _Year, int _Month, int _Day, TDateTime& _Date) {
  // The month needs no test of its own: DaysInMonth returns 0 for a month outside 1..12, and every
  // day from 1 up exceeds that.
  if (_Year < 1 || _Year > 9999 || _Day < 1 || _Day > DaysInMonth(_Year, _Month))
    return false;
  _Date = static_cast<TDateTime>(DaysFromCivil(_Year, _Month, _Day) - DaysFromCivilToDay0);
  return true;
}

TDateTime EncodeDate(int _Year, int _Month, int _Day) {
  TDateTime date = 0;
  if (!TryEncodeDate(_Year, _Month, _Day, date))
    throw EConvertError(Format("Invalid argument to date encode (%d-%d-%d)", {_Year, _Month, _Day}));
  return date;
}

void DecodeDate(TDateTime _Date, int& _Year, int& _Month, int& _Day) {
  // Beyond these bounds lie years outside 1..9999.
  constexpr double First = -693593, Last = 2958465;
  // Truncation drops the time of day towards zero, so -1.25 is day -1, 1899-12-29.
  const double days = std::trunc(_Date);
  // Written as a negated range test so that NaN, for which each comparison is false, also ends
  // here and never reaches the integer cast.
  if (!(days >= First && days <= Last)) {
    _Year = _Month = _Day = 0;
    return;
  }
  CivilFromDays(static_cast<int64_t>(days) + DaysFromCivilToDay0, _Year, _Month, _Day);
}

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

bool TryStrToDate(const std::string& _Text, TDateTime& _Date, const TFormatSettings& _Settings, int _CurrentYear) {
  TDateScanner scan(_Text, _Settings.DateSeparator);
  TDateNumber n1, n2, n3;
  if (!scan.Number(n1) || !scan.Separator() || !scan.Number(n2))
    return false;
  bool three = false;
  // A separator with no digit after it is the optional trailing one, so "3/4/" is still a date of
  // two numbers; AtEnd then rejects anything else that follows.
  if (scan.Separator() && scan.AtDigit()) {
    if (!scan.Number(n3))
      return false;
    three = true;
    scan.Separator();
  }
  if (!scan.AtEnd())
    return false;

  const TDateOrder order = DateOrderOf(_Settings.ShortDateFormat);
  int year = _CurrentYear, month = 0, day = 0;
  if (!three) {
    // Without a year only the order of day and month matters, so a YMD format reads "3/4" as month
    // 3, day 4, just as MDY does.
    if (order == TDateOrder::DMY) {
      day = n1.value;
      month = n2.value;
    } else {
      month = n1.value;
      day = n2.value;
    }
  } else {
    const int window = _Settings.TwoDigitYearCenturyWindow;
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
  // Range checks are left to TryEncodeDate, which writes _Date only on success; "2/29" therefore
  // fails when the current year is not a leap year.
  return TryEncodeDate(year, month, day, _Date);
}

bool TryStrToDate(const std::string& _Text, TDateTime& _Date, const TFormatSettings& _Settings) {
  return TryStrToDate(_Text, _Date, _Settings, CurrentYear());
}

} // namespace rtl

namespace rtl {
namespace {

std::string TrimBlanks(const std::string& _Text) {
  size_t first = _Text.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::string();
  return _Text.substr(first, _Text.find_last_not_of(' ') - first + 1);
}

bool SameLetters(const std::string& _A, const std::string& _B) {
  if (_A.size() != _B.size())
    return false;
  for (size_t i = 0; i < _A.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(_A[i])) != std::toupper(static_cast<unsigned char>(_B[i])))
      return false;
  return true;
}

// Takes a designator from either end of `_Text`; returns false when none is there.
bool TakeDesignator(std::string& _Text, const std::string& _Designator) {
  // The text must be longer than the designator, as a time needs digits besides it. An empty
  // designator is refused because it would match every text.
  if (_Designator.empty() || _Text.size() <= _Designator.size())
    return false;
  if (SameLetters(_Text.substr(0, _Designator.size()), _Designator)) {
    _Text = TrimBlanks(_Text.substr(_Designator.size()));
    return true;
  }
  if (SameLetters(_Text.substr(_Text.size() - _Designator.size()), _Designator)) {
    _Text = TrimBlanks(_Text.substr(0, _Text.size() - _Designator.size()));
    return true;
  }
  return false;
}

// Reads one to `_MaxDigits` decimal digits at `_Pos`; false when there is none.
bool ReadDigits(const std::string& _Text, size_t& _Pos, size_t _MaxDigits, int& _Value, size_t& _Count) {
  _Value = 0;
  _Count = 0;
  while (_Pos < _Text.size() && _Count < _MaxDigits && std::isdigit(static_cast<unsigned char>(_Text[_Pos]))) {
    _Value = _Value * 10 + (_Text[_Pos] - '0');
    ++_Pos;
    ++_Count;
  }
  return _Count > 0;
}

} // namespace

bool TryStrToTime(const std::string& _Text, TDateTime& _Time, const TFormatSettings& _Settings) {
  std::string text = TrimBlanks(_Text);
  enum { kNone, kAM, kPM } half = kNone;
  if (TakeDesignator(text, _Settings.TimeAMString))
    half = kAM;
  else if (TakeDesignator(text, _Settings.TimePMString))
    half = kPM;

  int fields[3] = {0, 0, 0};
  size_t pos = 0;
  size_t count = 0;
  int fieldCount = 0;
  // The first pass reads the hour, and each later pass steps over the separator found by the loop
  // condition. A separator must be followed by a digit at once, so "10:" and "10: 30" fail.
  do {
    if (fieldCount > 0)
      ++pos; // the separator
    if (!ReadDigits(text, pos, 2, fields[fieldCount], count))
      return false;
    ++fieldCount;
  } while (fieldCount < 3 && pos < text.size() && text[pos] == _Settings.TimeSeparator);

  int milliseconds = 0;
  // A fraction is accepted only after the seconds; "10:30.5" leaves unread text and fails at the
  // end check.
  if (fieldCount == 3 && pos < text.size() && (text[pos] == '.' || text[pos] == _Settings.DecimalSeparator)) {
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
    // Hour 12 wraps to 0 before the half day is added: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
    hour = hour % 12 + (half == kPM ? 12 : 0);
  }
  if (fields[1] > 59 || fields[2] > 59)
    return false;
  // Counts whole milliseconds first, so that one division is the only rounding: 6 PM is 64,800,000
  // of 86,400,000, or 0.75.
  const int64_t total = ((static_cast<int64_t>(hour) * 60 + fields[1]) * 60 + fields[2]) * 1000 + milliseconds;
  _Time = static_cast<double>(total) / 86400000.0;
  return true;
}

} // namespace rtl
