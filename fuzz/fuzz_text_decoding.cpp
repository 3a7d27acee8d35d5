// Fuzzes the decoders of every encoding (DecodeText, LineTextUtf8, Utf16ToUtf8) on random bytes:
// no crash, UTF-16 without unpaired surrogates, UTF-8 that a strict reference reads to its end,
// and the round trips that must hold: the 8-bit encodings give one unit a byte, ISO-8859-1 and
// -15 and Windows-1252 encode back to the same bytes (EncodeSingleBytes); well-formed UTF-8 and
// UTF-16 decode to the same characters they were; the strict UTF-8 check agrees with the
// reference.
//
// Input: the bytes of one line, decoded in each encoding.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "text/u_LineText.h"
#include "text/u_TextEncoding.h"

using vandrel_fuzz::Check;

namespace {

// The strict reading of UTF-8 (Unicode's table 3-7): the length of the well-formed character at
// `_Bytes[_At]`, 0 when there is none.
size_t Utf8CharLength(std::string_view _Bytes, size_t _At) {
  const auto byte = [&](size_t _I) { return static_cast<unsigned char>(_Bytes[_I]); };
  const unsigned lead = byte(_At);
  const size_t left = _Bytes.size() - _At;
  auto inRange = [&](size_t _I, unsigned _Low, unsigned _High) {
    return _I < left && byte(_At + _I) >= _Low && byte(_At + _I) <= _High;
  };
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return inRange(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return inRange(1, low, high) && inRange(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return inRange(1, low, high) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

bool IsStrictUtf8(std::string_view _Bytes) {
  for (size_t i = 0; i < _Bytes.size();) {
    const size_t length = Utf8CharLength(_Bytes, i);
    if (length == 0)
      return false;
    i += length;
  }
  return true;
}

bool IsWellFormedUtf16(std::u16string_view _Units) {
  for (size_t i = 0; i < _Units.size(); ++i) {
    if (IsLowSurrogate(_Units[i]))
      return false;
    if (IsHighSurrogate(_Units[i]) && (++i >= _Units.size() || !IsLowSurrogate(_Units[i])))
      return false;
  }
  return true;
}

std::u16string UnitsOf(std::string_view _Bytes, bool _BigEndian) {
  std::u16string units;
  for (size_t i = 0; i + 1 < _Bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(_Bytes[i]), b = static_cast<unsigned char>(_Bytes[i + 1]);
    units += static_cast<char16_t>(_BigEndian ? a << 8 | b : b << 8 | a);
  }
  return units;
}

bool IsSingleByte(TTextEncoding _Encoding) {
  return CodeUnitOf(_Encoding) == TCodeUnit::Byte && _Encoding != TTextEncoding::Utf8;
}

void CheckDecoding(TTextEncoding _Encoding, const std::string& _Bytes) {
  const auto count = static_cast<int64_t>(_Bytes.size());
  const std::u16string units = DecodeText(_Encoding, _Bytes.data(), count);
  Check(IsWellFormedUtf16(units));
  const std::string utf8 = Utf16ToUtf8(units);
  Check(IsStrictUtf8(utf8));
  // The line as shown: the same characters, well-formed too, a first line without its mark.
  Check(LineTextUtf8(_Encoding, _Bytes, false) == utf8);
  const auto bom = static_cast<size_t>(BomLength(_Encoding, _Bytes.data(), count));
  Check(bom == 0 || (bom == ByteOrderMark(_Encoding).size() && _Bytes.starts_with(ByteOrderMark(_Encoding))));
  Check(bom != 0 || ByteOrderMark(_Encoding).empty() || !_Bytes.starts_with(ByteOrderMark(_Encoding)));
  Check(LineTextUtf8(_Encoding, _Bytes, true) == LineTextUtf8(_Encoding, std::string_view(_Bytes).substr(bom), false));

  if (IsSingleByte(_Encoding)) {
    Check(units.size() == _Bytes.size());
    if (_Encoding == TTextEncoding::Iso8859_1)
      for (size_t i = 0; i < units.size(); ++i)
        Check(units[i] == static_cast<unsigned char>(_Bytes[i]));
    std::string back;
    Check(EncodeSingleBytes(utf8, _Encoding, back) && back == _Bytes);
  } else if (_Encoding == TTextEncoding::Utf8) {
    Check(IsWellFormedUtf8(_Bytes.data(), count) == IsStrictUtf8(_Bytes));
    Check(units.size() <= _Bytes.size());
    if (IsStrictUtf8(_Bytes))
      Check(utf8 == _Bytes);
    else
      Check(units.find(u'\uFFFD') != std::u16string::npos);
  } else {
    const std::u16string raw = UnitsOf(_Bytes, _Encoding == TTextEncoding::Utf16BE);
    Check(units.size() <= raw.size() + 1);
    if (_Bytes.size() % 2 == 0 && IsWellFormedUtf16(raw))
      Check(units == raw);
    else
      Check(units.find(u'\uFFFD') != std::u16string::npos);
  }
}

// Code units of any value become UTF-8 that decodes back to them, an unpaired surrogate to U+FFFD.
void CheckUtf16ToUtf8(const std::string& _Bytes) {
  const std::u16string units = UnitsOf(_Bytes, false);
  const std::string utf8 = Utf16ToUtf8(units);
  Check(IsStrictUtf8(utf8));
  const std::u16string again = DecodeText(TTextEncoding::Utf8, utf8.data(), static_cast<int64_t>(utf8.size()));
  if (IsWellFormedUtf16(units))
    Check(again == units);
  else
    Check(again.size() <= units.size() && again.find(u'\uFFFD') != std::u16string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size) {
  const std::string bytes(reinterpret_cast<const char*>(_Data), _Size);
  for (TTextEncoding encoding : TextEncodings)
    CheckDecoding(encoding, bytes);
  CheckUtf16ToUtf8(bytes);
  return 0;
}
