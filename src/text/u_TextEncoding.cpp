// The character encodings: names and marks, the strict UTF-8 check behind the guess, the
// decoders (tables for the two 8-bit code pages that differ from Latin-1, careful state machines
// for UTF-8 and UTF-16, whose ill-formed input must come out as U+FFFD the way browsers show it),
// and the encoders of typed text, the 8-bit ones through the inverse of the decoding tables.
#include "text/u_TextEncoding.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr char16_t Replacement = 0xFFFD;

// Windows-1252 at 80-9F; the rest of the page is Latin-1. The five bytes the code page leaves
// undefined map to the C1 controls, as browsers decode them.
constexpr std::array<char16_t, 32> Windows1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t FromWindows1252(unsigned char _Byte) {
  return _Byte >= 0x80 && _Byte <= 0x9F ? Windows1252High[_Byte - 0x80] : char16_t(_Byte);
}

char16_t FromLatin1(unsigned char _Byte) { return _Byte; }

// ISO-8859-15 is Latin-1 but for the euro sign and seven letters of French, Finnish and Estonian.
char16_t FromIso8859_15(unsigned char _Byte) {
  switch (_Byte) {
  case 0xA4:
    return 0x20AC;
  case 0xA6:
    return 0x0160;
  case 0xA8:
    return 0x0161;
  case 0xB4:
    return 0x017D;
  case 0xB8:
    return 0x017E;
  case 0xBC:
    return 0x0152;
  case 0xBD:
    return 0x0153;
  case 0xBE:
    return 0x0178;
  default:
    return _Byte;
  }
}

template <class TMap> std::u16string DecodeSingleBytes(const char* _Bytes, int64_t _Count, TMap _Map) {
  std::u16string units(static_cast<size_t>(_Count), u'\0');
  std::transform(_Bytes, _Bytes + _Count, units.begin(),
                 [&](char _Byte) { return _Map(static_cast<unsigned char>(_Byte)); });
  return units;
}

// One step of UTF-8 at the start of a non-empty run of bytes: a whole character, or the maximal
// ill-formed subpart found there (the bytes a decoder takes before it knows the sequence fails),
// which is Cut when the bytes ended inside a sequence that could still have been well-formed.
struct TUtf8Step {
  enum TState : uint8_t { Whole, Invalid, Cut };
  int64_t Length;
  char32_t CodePoint;
  TState State;
};

TUtf8Step NextUtf8(const unsigned char* _Bytes, int64_t _Count) {
  const unsigned lead = _Bytes[0];
  if (lead < 0x80)
    return {1, lead, TUtf8Step::Whole};
  // The second byte's range excludes overlong forms (E0, F0), surrogates (ED) and code points
  // above U+10FFFF (F4); every later byte is any continuation byte.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  int64_t length = 0;
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else
    return {1, 0, TUtf8Step::Invalid};
  for (int64_t i = 1; i < length; ++i) {
    if (i >= _Count)
      return {i, 0, TUtf8Step::Cut};
    const unsigned next = _Bytes[i];
    if (next < low || next > high)
      return {i, 0, TUtf8Step::Invalid};
    codePoint = codePoint << 6 | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {length, codePoint, TUtf8Step::Whole};
}

void AppendCodePoint(std::u16string& _Units, char32_t _CodePoint) {
  if (_CodePoint < 0x10000) {
    _Units += static_cast<char16_t>(_CodePoint);
    return;
  }
  _CodePoint -= 0x10000;
  _Units += static_cast<char16_t>(0xD800 + (_CodePoint >> 10));
  _Units += static_cast<char16_t>(0xDC00 + (_CodePoint & 0x3FF));
}

std::u16string DecodeUtf8(const char* _Bytes, int64_t _Count) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(_Bytes);
  std::u16string units;
  units.reserve(static_cast<size_t>(_Count)); // never more units than bytes
  for (int64_t i = 0; i < _Count;) {
    const TUtf8Step step = NextUtf8(bytes + i, _Count - i);
    if (step.State == TUtf8Step::Whole)
      AppendCodePoint(units, step.CodePoint);
    else
      units += Replacement;
    i += step.Length;
  }
  return units;
}

bool IsUtf8(const char* _Bytes, int64_t _Count, bool _AtEnd) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(_Bytes);
  for (int64_t i = 0; i < _Count;) {
    const TUtf8Step step = NextUtf8(bytes + i, _Count - i);
    if (step.State == TUtf8Step::Invalid || (step.State == TUtf8Step::Cut && _AtEnd))
      return false;
    i += step.Length;
  }
  return true;
}

std::u16string DecodeUtf16(const char* _Bytes, int64_t _Count, bool _BigEndian) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(_Bytes);
  auto unitAt = [&](int64_t _At) {
    return static_cast<char16_t>(_BigEndian ? bytes[_At] << 8 | bytes[_At + 1] : bytes[_At + 1] << 8 | bytes[_At]);
  };
  std::u16string units;
  units.reserve(static_cast<size_t>(_Count / 2 + 1));
  int64_t i = 0;
  while (i + 2 <= _Count) {
    const char16_t unit = unitAt(i);
    if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
      units += unit;
      i += 2;
    } else if (IsHighSurrogate(unit) && i + 4 <= _Count && IsLowSurrogate(unitAt(i + 2))) {
      units += unit;
      units += unitAt(i + 2);
      i += 4;
    } else {
      units += Replacement;
      // A high surrogate with only an odd byte after it is one character cut by the end.
      i += IsHighSurrogate(unit) && i + 3 == _Count ? 3 : 2;
    }
  }
  if (i < _Count)
    units += Replacement; // an odd last byte
  return units;
}

bool StartsWith(const char* _Bytes, int64_t _Count, std::string_view _Prefix) {
  return !_Prefix.empty() && _Count >= static_cast<int64_t>(_Prefix.size()) &&
         std::string_view(_Bytes, _Prefix.size()) == _Prefix;
}

// What each encoding is known by, in the order of TTextEncoding.
struct TEncodingTraits {
  std::string_view Name;
  std::string_view Mark;
  TCodeUnit Unit;
};

constexpr std::array<TEncodingTraits, TextEncodings.size()> Traits{{
    {"UTF-8", "\xEF\xBB\xBF", TCodeUnit::Byte},
    {"Windows-1252", {}, TCodeUnit::Byte},
    {"ISO-8859-1", {}, TCodeUnit::Byte},
    {"ISO-8859-15", {}, TCodeUnit::Byte},
    {"UTF-16 LE", "\xFF\xFE", TCodeUnit::Utf16LE},
    {"UTF-16 BE", "\xFE\xFF", TCodeUnit::Utf16BE},
}};

// A value cast from outside the enumeration reads as UTF-8.
const TEncodingTraits& TraitsOf(TTextEncoding _Encoding) {
  const auto index = static_cast<size_t>(_Encoding);
  return Traits[index < Traits.size() ? index : 0];
}

// The part of a text the look for UTF-16 without a mark reads: enough units to tell a pattern.
constexpr int64_t NulPatternBytes = 1024;

// UTF-16 without a byte order mark, as some Windows tools write it, told by where the NULs of
// the first KiB lie: in text of mostly ASCII or Latin-1 letters one byte of most units is NUL,
// the high one (odd offsets in LE, even ones in BE), and the other byte almost never is. UTF-8
// holds NUL only as U+0000, and binary data has NULs at both parities; both fail the test.
// UTF-16 of other scripts has few NULs and is not recognised: it reads as before.
std::optional<TTextEncoding> Utf16ByNulPattern(const char* _Bytes, int64_t _Count) {
  const int64_t units = std::min(_Count, NulPatternBytes) / 2;
  int64_t evenNuls = 0, oddNuls = 0;
  for (int64_t i = 0; i < units; ++i) {
    evenNuls += _Bytes[2 * i] == 0 ? 1 : 0;
    oddNuls += _Bytes[2 * i + 1] == 0 ? 1 : 0;
  }
  // At least two units with a NUL at the parity, half the units or more, and at most one unit
  // in sixteen with a NUL at the other parity (U+0000, or a character such as U+0100).
  const auto fits = [units](int64_t _High, int64_t _Low) {
    return _High >= 2 && 2 * _High >= units && 16 * _Low <= units;
  };
  if (fits(oddNuls, evenNuls))
    return TTextEncoding::Utf16LE;
  if (fits(evenNuls, oddNuls))
    return TTextEncoding::Utf16BE;
  return std::nullopt;
}

bool IsSingleByte(TTextEncoding _Encoding) {
  return _Encoding == TTextEncoding::Windows1252 || _Encoding == TTextEncoding::Iso8859_1 ||
         _Encoding == TTextEncoding::Iso8859_15;
}

// The characters of bytes 80-FF in `_Encoding`, as its decoder gives them.
std::array<char16_t, 128> HighCharacters(TTextEncoding _Encoding) {
  std::array<char16_t, 128> characters{};
  for (int i = 0; i < 128; ++i) {
    const char byte = static_cast<char>(0x80 + i);
    characters[static_cast<size_t>(i)] = DecodeText(_Encoding, &byte, 1)[0];
  }
  return characters;
}

// The byte for `_CodePoint` in the 8-bit encoding `_Encoding`, or -1.
int ByteOf(char32_t _CodePoint, TTextEncoding _Encoding) {
  if (_CodePoint < 0x80)
    return static_cast<int>(_CodePoint);
  static const std::array<char16_t, 128> windows1252 = HighCharacters(TTextEncoding::Windows1252);
  static const std::array<char16_t, 128> latin1 = HighCharacters(TTextEncoding::Iso8859_1);
  static const std::array<char16_t, 128> latin9 = HighCharacters(TTextEncoding::Iso8859_15);
  const std::array<char16_t, 128>& high = _Encoding == TTextEncoding::Windows1252 ? windows1252
                                          : _Encoding == TTextEncoding::Iso8859_1 ? latin1
                                                                                  : latin9;
  for (size_t i = 0; i < high.size(); ++i)
    if (high[i] == _CodePoint)
      return static_cast<int>(0x80 + i);
  return -1;
}

} // namespace

std::string_view EncodingName(TTextEncoding _Encoding) { return TraitsOf(_Encoding).Name; }

TCodeUnit CodeUnitOf(TTextEncoding _Encoding) { return TraitsOf(_Encoding).Unit; }

std::string_view ByteOrderMark(TTextEncoding _Encoding) { return TraitsOf(_Encoding).Mark; }

int64_t BomLength(TTextEncoding _Encoding, const char* _Bytes, int64_t _Count) {
  const std::string_view mark = ByteOrderMark(_Encoding);
  return StartsWith(_Bytes, _Count, mark) ? static_cast<int64_t>(mark.size()) : 0;
}

TTextEncoding DetectEncoding(const char* _Bytes, int64_t _Count, bool _AtEnd) {
  for (TTextEncoding marked : {TTextEncoding::Utf8, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE})
    if (BomLength(marked, _Bytes, _Count) > 0)
      return marked;
  // Before UTF-8: NUL is a well-formed UTF-8 byte, so UTF-16 of ASCII passes that check.
  if (const std::optional<TTextEncoding> wide = Utf16ByNulPattern(_Bytes, _Count))
    return *wide;
  return IsUtf8(_Bytes, _Count, _AtEnd) ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

std::u16string DecodeText(TTextEncoding _Encoding, const char* _Bytes, int64_t _Count) {
  if (_Count <= 0)
    return {};
  switch (_Encoding) {
  case TTextEncoding::Windows1252:
    return DecodeSingleBytes(_Bytes, _Count, FromWindows1252);
  case TTextEncoding::Iso8859_1:
    return DecodeSingleBytes(_Bytes, _Count, FromLatin1);
  case TTextEncoding::Iso8859_15:
    return DecodeSingleBytes(_Bytes, _Count, FromIso8859_15);
  case TTextEncoding::Utf16LE:
    return DecodeUtf16(_Bytes, _Count, false);
  case TTextEncoding::Utf16BE:
    return DecodeUtf16(_Bytes, _Count, true);
  default:
    return DecodeUtf8(_Bytes, _Count);
  }
}

bool IsWellFormedUtf8(const char* _Bytes, int64_t _Count) { return IsUtf8(_Bytes, _Count, true); }

void AppendUtf8(std::string& _Out, char32_t _Code) {
  if (_Code < 0x80) {
    _Out += static_cast<char>(_Code);
  } else if (_Code < 0x800) {
    _Out += static_cast<char>(0xC0 | (_Code >> 6));
    _Out += static_cast<char>(0x80 | (_Code & 0x3F));
  } else if (_Code < 0x10000) {
    _Out += static_cast<char>(0xE0 | (_Code >> 12));
    _Out += static_cast<char>(0x80 | ((_Code >> 6) & 0x3F));
    _Out += static_cast<char>(0x80 | (_Code & 0x3F));
  } else {
    _Out += static_cast<char>(0xF0 | (_Code >> 18));
    _Out += static_cast<char>(0x80 | ((_Code >> 12) & 0x3F));
    _Out += static_cast<char>(0x80 | ((_Code >> 6) & 0x3F));
    _Out += static_cast<char>(0x80 | (_Code & 0x3F));
  }
}

std::pair<char32_t, int64_t> Utf8CharacterAt(std::string_view _Text, size_t _At) {
  const auto lead = static_cast<unsigned char>(_Text[_At]);
  const int64_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || _At + static_cast<size_t>(length) > _Text.size())
    return {char32_t(-1), 1};
  char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (int64_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(_Text[_At + static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80)
      return {char32_t(-1), 1};
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  return {codePoint, length};
}

void AppendUtf16Unit(char16_t _Unit, TCodeUnit _Order, std::string& _Bytes) {
  const char high = static_cast<char>(_Unit >> 8), low = static_cast<char>(_Unit & 0xFF);
  _Bytes += _Order == TCodeUnit::Utf16BE ? high : low;
  _Bytes += _Order == TCodeUnit::Utf16BE ? low : high;
}

void EncodeUtf16(std::string_view _Utf8, TCodeUnit _Order, std::string& _Bytes, std::vector<int64_t>* _UnitStarts) {
  _Bytes.clear();
  _Bytes.reserve(_Utf8.size() * 2);
  for (size_t i = 0; i < _Utf8.size();) {
    const auto [read, length] = Utf8CharacterAt(_Utf8, i);
    const char32_t codePoint = read <= 0x10FFFF ? read : 0xFFFD;
    const bool pair = codePoint >= 0x10000;
    if (pair) {
      AppendUtf16Unit(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)), _Order, _Bytes);
      AppendUtf16Unit(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)), _Order, _Bytes);
    } else {
      AppendUtf16Unit(static_cast<char16_t>(codePoint), _Order, _Bytes);
    }
    if (_UnitStarts)
      _UnitStarts->insert(_UnitStarts->end(), pair ? 2 : 1, static_cast<int64_t>(i));
    i += static_cast<size_t>(length);
  }
  if (_UnitStarts)
    _UnitStarts->push_back(static_cast<int64_t>(_Utf8.size()));
}

bool EncodeSingleBytes(std::string_view _Utf8, TTextEncoding _Encoding, std::string& _Bytes,
                       std::vector<int64_t>* _CharStarts) {
  _Bytes.clear();
  if (_CharStarts)
    _CharStarts->clear();
  if (!IsSingleByte(_Encoding))
    return false;
  _Bytes.reserve(_Utf8.size());
  bool all = true;
  for (size_t i = 0; i < _Utf8.size();) {
    const auto [codePoint, length] = Utf8CharacterAt(_Utf8, i);
    const int byte = ByteOf(codePoint, _Encoding);
    // SUB stands for a character the encoding lacks, so that the offsets still count characters.
    _Bytes += static_cast<char>(byte >= 0 ? byte : 0x1A);
    all = all && byte >= 0;
    if (_CharStarts)
      _CharStarts->push_back(static_cast<int64_t>(i));
    i += static_cast<size_t>(length);
  }
  if (_CharStarts)
    _CharStarts->push_back(static_cast<int64_t>(_Utf8.size()));
  return all;
}
