// Ignoring case beyond ASCII: the characters Unicode's simple case folding makes equal, taken from
// PCRE2's own Unicode tables (the C library's towlower knows ASCII only in the C locale), and
// what the search of an 8-bit text needs of them: a fold table of its bytes and PCRE2 character
// tables that fold the same way. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "text/u_TextEncoding.h"

/// The characters of planes 0 and 1 equal to `_Char` ignoring case (Unicode's simple case
/// folding, as PCRE2's caseless UTF mode matches), `_Char` among them, in code point order:
/// {'K', 'k', U+212A} for 'k', {U+65E5} for 日. The other planes hold no character with case.
/// Nothing for a surrogate or a value above U+10FFFF.
std::vector<char32_t> CaseVariants(char32_t _Char);

/// How the bytes of an 8-bit encoding (Windows-1252, ISO-8859-1, ISO-8859-15) fold ignoring
/// case: two bytes fold together when their characters are equal ignoring case, so É (C9) with
/// é (E9) and in Windows-1252 Š (8A) with š (9A); µ (B5), whose other case μ the encoding lacks,
/// stays alone. No byte has more than one other case in these encodings.
class TByteCaseFolding {
public:
  /// PCRE2's tables: lower case, flipped case, class bitmaps, character types.
  static constexpr size_t RegexTablesBytes = 256 + 256 + 320 + 256;

  explicit TByteCaseFolding(TTextEncoding _Encoding);

  /// The byte each byte folds to: the same for the bytes of one character in either case.
  const std::array<unsigned char, 256>& Fold() const { return FFold; }
  /// The byte of the other case, or the byte itself when it has none.
  unsigned char OtherCase(unsigned char _Byte) const { return FOtherCase[_Byte]; }
  /// PCRE2 character tables whose case tables fold as Fold does; their character classes (\w,
  /// [:alpha:]) are those of the C locale, ASCII only.
  const unsigned char* RegexTables() const { return FRegexTables.data(); }

private:
  std::array<unsigned char, 256> FFold{};
  std::array<unsigned char, 256> FOtherCase{};
  std::array<unsigned char, RegexTablesBytes> FRegexTables{};
};

/// The folding of `_Encoding`'s bytes, built once; null for an encoding that is not 8-bit.
const TByteCaseFolding* ByteCaseFolding(TTextEncoding _Encoding);
