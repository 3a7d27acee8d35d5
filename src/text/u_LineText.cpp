// Decoding a line for display and Copy.
#include "text/u_LineText.h"

#include <vector>

#include "rtl/Exceptions.h"
#include "u_jxFile.h"

namespace {

// The part of a text DetectEncoding looks at.
constexpr int32_t DetectedBytes = 1 << 20;

} // namespace

TTextEncoding DetectFileEncoding(TjxFile& _Text) {
  std::vector<char> bytes(DetectedBytes);
  int32_t count = 0;
  try {
    _Text.SetPosition(0);
    count = _Text.ReadReporting(bytes.data(), DetectedBytes);
  } catch (const rtl::EOSError&) {
    return TTextEncoding::Utf8;
  }
  // A short read means the buffer holds the whole file, so a character cut at its end counts
  // against UTF-8; a full buffer may stop inside a character that the file goes on to complete.
  return DetectEncoding(bytes.data(), count, count < DetectedBytes);
}

std::string Utf16ToUtf8(std::u16string_view _Units) {
  std::string out;
  out.reserve(_Units.size());
  for (size_t i = 0; i < _Units.size(); ++i) {
    const char16_t unit = _Units[i];
    if (IsHighSurrogate(unit) && i + 1 < _Units.size() && IsLowSurrogate(_Units[i + 1])) {
      // Each half carries 10 bits: D83D DE00 gives 10000 + (3D << 10) + 200 = U+1F600.
      AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(_Units[i + 1]) - 0xDC00));
      // Together with the loop's own step this passes the low half, which would otherwise come out
      // again as U+FFFD.
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string LineTextUtf8(TTextEncoding _Encoding, std::string_view _Bytes, bool _FirstLine) {
  // Taken off before decoding, which would keep the mark as U+FEFF.
  if (_FirstLine)
    _Bytes.remove_prefix(static_cast<size_t>(BomLength(_Encoding, _Bytes.data(), static_cast<int64_t>(_Bytes.size()))));
  const int64_t count = static_cast<int64_t>(_Bytes.size());
  // Most logs are well-formed UTF-8 or ASCII: they pass unchanged, without a round trip.
  if (_Encoding == TTextEncoding::Utf8 && IsWellFormedUtf8(_Bytes.data(), count))
    return std::string(_Bytes);
  // Ill-formed UTF-8 comes here too: 41 FF becomes 41 EF BF BD.
  return Utf16ToUtf8(DecodeText(_Encoding, _Bytes.data(), count));
}
