// Fuzzes the guess of a text's encoding (DetectEncoding, and DetectFileEncoding on the same bytes
// in a file): no crash, the same answer every time and from the file, and the one a reference
// gives: the encoding whose byte order mark the bytes start with, else UTF-8 when they are
// well-formed (a character cut by their end counts unless they are the whole text), else
// Windows-1252. A text guessed
// UTF-8 while it goes on stays UTF-8 for each of its first parts.
//
// Input: byte 0 bit 0 says whether the bytes are the whole text (for DetectEncoding), the rest
// the text's first bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "TempDir.h"
#include "text/u_LineText.h"
#include "text/u_TextEncoding.h"
#include "u_jxFile.h"

using vandrel_fuzz::Check;

namespace {

// The reference's reading of UTF-8: false at the first byte that no well-formed character can
// hold; a character cut by the end is well-formed unless `_AtEnd`.
bool IsUtf8Prefix(std::string_view _Bytes, bool _AtEnd) {
  for (size_t i = 0; i < _Bytes.size();) {
    const auto lead = static_cast<unsigned char>(_Bytes[i]);
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead < 0x80)
      length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
      length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      low = lead == 0xE0 ? 0xA0 : low;
      high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : low;
      high = lead == 0xF4 ? 0x8F : high;
    } else
      return false;
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= _Bytes.size())
        return !_AtEnd;
      const auto next = static_cast<unsigned char>(_Bytes[i + k]);
      if (next < low || next > high)
        return false;
      low = 0x80;
      high = 0xBF;
    }
    i += length;
  }
  return true;
}

TTextEncoding ReferenceGuess(std::string_view _Bytes, bool _AtEnd) {
  if (_Bytes.starts_with("\xEF\xBB\xBF"))
    return TTextEncoding::Utf8;
  if (_Bytes.starts_with("\xFF\xFE"))
    return TTextEncoding::Utf16LE;
  if (_Bytes.starts_with("\xFE\xFF"))
    return TTextEncoding::Utf16BE;
  return IsUtf8Prefix(_Bytes, _AtEnd) ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

TTextEncoding Guess(std::string_view _Bytes, bool _AtEnd) {
  return DetectEncoding(_Bytes.data(), static_cast<int64_t>(_Bytes.size()), _AtEnd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size) {
  static const vandrel_test::TempDir dir;
  static const std::string filename = dir.file("text");
  if (_Size < 1)
    return 0;
  const bool atEnd = _Data[0] & 1;
  const std::string bytes(reinterpret_cast<const char*>(_Data) + 1, _Size - 1);

  const TTextEncoding guess = Guess(bytes, atEnd);
  Check(guess == ReferenceGuess(bytes, atEnd));
  Check(Guess(bytes, atEnd) == guess);
  Check(IsWellFormedUtf8(bytes.data(), static_cast<int64_t>(bytes.size())) == IsUtf8Prefix(bytes, true));
  if (guess == TTextEncoding::Utf8 && !atEnd)
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 4)
      Check(Guess(std::string_view(bytes).substr(0, cut), false) == TTextEncoding::Utf8);

  // A file shorter than the MiB looked at is read whole.
  vandrel_test::WriteFile(filename, bytes);
  TjxFile file(filename);
  file.OpenReadonly();
  const TTextEncoding fromFile = DetectFileEncoding(file);
  Check(fromFile == Guess(bytes, true));
  return 0;
}
