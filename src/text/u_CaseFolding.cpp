// The case variants of a character are what a one-character caseless UTF pattern matches in a
// text that holds every character once: PCRE2 carries the Unicode tables, and asking it keeps
// the search's folding the same as that of its regular expressions.
#include "text/u_CaseFolding.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <locale.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Planes 2 and up hold ideographs and private use, none with case.
constexpr char32_t LastCasedPlaneEnd = 0x1FFFF;

// The code point of the well-formed UTF-8 character at `_Text[_At]`.
char32_t DecodeAt(const std::string& _Text, size_t _At) {
  const auto lead = static_cast<unsigned char>(_Text[_At]);
  const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i)
    code = code << 6 | (static_cast<unsigned char>(_Text[_At + static_cast<size_t>(i)]) & 0x3F);
  return code;
}

struct TCodeDeleter {
  void operator()(pcre2_code* _Code) const { pcre2_code_free(_Code); }
};
struct TDataDeleter {
  void operator()(pcre2_match_data* _Data) const { pcre2_match_data_free(_Data); }
};

// The characters of `_Subject` (UTF-8, each character once) that match `_Char` ignoring case,
// in the subject's order.
std::vector<char32_t> VariantsIn(char32_t _Char, const std::string& _Subject) {
  std::string pattern;
  AppendUtf8(pattern, _Char);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  const std::unique_ptr<pcre2_code, TCodeDeleter> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_CASELESS | PCRE2_LITERAL, &error, &errorOffset, nullptr));
  if (!code)
    throw std::runtime_error("case variants: PCRE2 refused a character");
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  const std::unique_ptr<pcre2_match_data, TDataDeleter> data(pcre2_match_data_create(1, nullptr));
  if (!data)
    throw std::bad_alloc();
  std::vector<char32_t> variants;
  const auto subject = reinterpret_cast<PCRE2_SPTR>(_Subject.data());
  for (PCRE2_SIZE at = 0; at < _Subject.size();) {
    // NO_UTF_CHECK: the subject is built well-formed.
    if (pcre2_match(code.get(), subject, _Subject.size(), at, PCRE2_NO_UTF_CHECK, data.get(), nullptr) < 0)
      break;
    const PCRE2_SIZE* edges = pcre2_get_ovector_pointer(data.get());
    variants.push_back(DecodeAt(_Subject, edges[0]));
    at = std::max(edges[1], edges[0] + 1);
  }
  return variants;
}

const std::string& CasedPlanes() {
  static const std::string text = [] {
    std::string all;
    all.reserve(size_t(LastCasedPlaneEnd) * 4);
    for (char32_t c = 0; c <= LastCasedPlaneEnd; ++c)
      if (c < 0xD800 || c > 0xDFFF)
        AppendUtf8(all, c);
    return all;
  }();
  return text;
}

// PCRE2's tables for the C locale whatever locale the program runs in: maketables reads the
// C library's character classes, which follow the thread's locale.
std::array<unsigned char, TByteCaseFolding::RegexTablesBytes> CLocaleTables() {
  const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const locale_t before = uselocale(c);
  const uint8_t* made = pcre2_maketables(nullptr);
  uselocale(before);
  freelocale(c);
  if (made == nullptr)
    throw std::bad_alloc();
  std::array<unsigned char, TByteCaseFolding::RegexTablesBytes> tables{};
  std::memcpy(tables.data(), made, tables.size());
  pcre2_maketables_free(nullptr, made);
  return tables;
}

} // namespace

std::vector<char32_t> CaseVariants(char32_t _Char) {
  if ((_Char >= 0xD800 && _Char <= 0xDFFF) || _Char > 0x10FFFF)
    return {};
  if (_Char > LastCasedPlaneEnd)
    return {_Char};
  return VariantsIn(_Char, CasedPlanes());
}

TByteCaseFolding::TByteCaseFolding(TTextEncoding _Encoding) {
  std::u32string characters;
  std::string subject;
  for (int byte = 0; byte < 256; ++byte) {
    const char b = static_cast<char>(byte);
    characters += DecodeText(_Encoding, &b, 1)[0];
    AppendUtf8(subject, characters.back());
  }
  for (int byte = 0; byte < 256; ++byte) {
    FFold[static_cast<size_t>(byte)] = static_cast<unsigned char>(byte);
    FOtherCase[static_cast<size_t>(byte)] = static_cast<unsigned char>(byte);
  }
  // Each byte folds to the highest byte of its class: its lower case in these encodings, as in
  // PCRE2's own table for A-Z.
  for (int byte = 0; byte < 256; ++byte)
    for (char32_t variant : VariantsIn(characters[static_cast<size_t>(byte)], subject)) {
      const auto other = static_cast<unsigned char>(characters.find(variant));
      if (other == byte)
        continue;
      FOtherCase[static_cast<size_t>(byte)] = other;
      FFold[static_cast<size_t>(byte)] = std::max(FFold[static_cast<size_t>(byte)], other);
    }
  FRegexTables = CLocaleTables();
  // PCRE2 compares a caseless character by its lower-case table (one value for both cases) and
  // looks for its other case through the flipped-case table.
  std::memcpy(FRegexTables.data(), FFold.data(), 256);
  std::memcpy(FRegexTables.data() + 256, FOtherCase.data(), 256);
}

const TByteCaseFolding* ByteCaseFolding(TTextEncoding _Encoding) {
  static const TByteCaseFolding windows1252(TTextEncoding::Windows1252);
  static const TByteCaseFolding latin1(TTextEncoding::Iso8859_1);
  static const TByteCaseFolding latin9(TTextEncoding::Iso8859_15);
  switch (_Encoding) {
  case TTextEncoding::Windows1252:
    return &windows1252;
  case TTextEncoding::Iso8859_1:
    return &latin1;
  case TTextEncoding::Iso8859_15:
    return &latin9;
  default:
    return nullptr;
  }
}
