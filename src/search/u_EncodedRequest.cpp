// A request for one file: the typed text in the file's encoding (the encodings unit converts it),
// the check of an expression for characters beyond ASCII inside brackets, the UTF-16 cases of a
// caseless literal, and the matches in a shown line mapped back to its text.
#include "search/u_EncodedRequest.h"

#include <algorithm>
#include <cstdio>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "text/u_CaseFolding.h"
#include "text/u_LineEnds.h"
#include "u_jxFile.h"
#include "u_jxTranslator.h"

namespace {

// True when a character beyond ASCII stands inside a bracket expression of the regular
// expression `_Pattern`: escapes, \Q...\E and POSIX classes such as [:alpha:] are stepped over.
bool HasWideCharacterInBrackets(std::string_view _Pattern) {
  bool inClass = false;
  for (size_t i = 0; i < _Pattern.size();) {
    const char c = _Pattern[i];
    if (c == '\\' && i + 1 < _Pattern.size() && _Pattern[i + 1] == 'Q') {
      const size_t end = std::min(_Pattern.find("\\E", i + 2), _Pattern.size());
      for (size_t j = i + 2; inClass && j < end; ++j)
        if (static_cast<unsigned char>(_Pattern[j]) >= 0x80)
          return true;
      i = end < _Pattern.size() ? end + 2 : end;
      continue;
    }
    if (c == '\\') {
      i += 1;
      if (i < _Pattern.size() && inClass && static_cast<unsigned char>(_Pattern[i]) >= 0x80)
        return true;
      i += i < _Pattern.size() ? static_cast<size_t>(Utf8CharacterAt(_Pattern, i).second) : 0;
      continue;
    }
    if (!inClass && c == '[') {
      inClass = true;
      ++i;
      if (i < _Pattern.size() && _Pattern[i] == '^')
        ++i;
      if (i < _Pattern.size() && _Pattern[i] == ']')
        ++i; // a ] first in the brackets is one of their characters
      continue;
    }
    if (inClass && c == '[' && i + 1 < _Pattern.size() && _Pattern[i + 1] == ':') {
      const size_t end = _Pattern.find(":]", i + 2);
      if (end != std::string_view::npos) {
        i = end + 2;
        continue;
      }
    }
    if (inClass && c == ']')
      inClass = false;
    if (inClass && static_cast<unsigned char>(c) >= 0x80)
      return true;
    ++i;
  }
  return false;
}

// The number of UTF-8 characters in the first `_Bytes` bytes of `_Text`.
int64_t CharactersBefore(std::string_view _Text, int64_t _Bytes) {
  int64_t count = 0;
  for (size_t i = 0; i < _Text.size() && static_cast<int64_t>(i) < _Bytes; i += Utf8CharacterAt(_Text, i).second)
    ++count;
  return count;
}

// The code point in upper-case hex, four digits at least.
std::string HexCode(char32_t _CodePoint) {
  char text[12];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(_CodePoint));
  return text;
}

} // namespace

int64_t FileBomLength(const std::string& _Filename, TTextEncoding _Encoding) {
  try {
    TjxFile file(_Filename);
    file.OpenReadonly();
    char bytes[4] = {};
    const int32_t count = file.ReadReporting(bytes, static_cast<int32_t>(sizeof(bytes)));
    return BomLength(_Encoding, bytes, count);
  } catch (const rtl::EOSError&) {
    return 0;
  }
}

TEncodedRequest::TEncodedRequest(const TFindRequest& _Request, TTextEncoding _Encoding)
    : FRequest(_Request), FEncoding(_Encoding) {
  if (_Request.Pattern.empty()) {
    FKind = TKind::NeverFound;
    FMessage = _("The pattern is empty");
    return;
  }
  if (_Encoding == TTextEncoding::Utf8) {
    Compile(_Request.Pattern, {_Request.Regex, !_Request.MatchCase, true});
    return;
  }
  if (CodeUnitOf(_Encoding) != TCodeUnit::Byte) {
    PrepareUtf16();
    return;
  }
  std::string bytes;
  const bool encoded = EncodeSingleBytes(_Request.Pattern, _Encoding, bytes);
  const std::string encodingName(EncodingName(_Encoding));
  if (!encoded) {
    FKind = _Request.Regex ? TKind::Refused : TKind::NeverFound;
    FMessage = rtl::Format(_("The pattern has a character that %s files cannot hold"), {encodingName});
    return;
  }
  if (_Request.Regex && HasWideCharacterInBrackets(_Request.Pattern)) {
    FKind = TKind::Refused;
    FMessage = rtl::Format(_("In %s files a character beyond ASCII cannot stand inside [...]"), {encodingName});
    return;
  }
  Compile(bytes, {_Request.Regex, !_Request.MatchCase, false, 1, ByteCaseFolding(_Encoding)});
}

TEncodedRequest::~TEncodedRequest() = default;

void TEncodedRequest::PrepareUtf16() {
  if (FRequest.Regex) {
    FKind = TKind::Refused;
    FMessage = _("Regular expressions are not supported in UTF-16 files yet; literal search is");
    return;
  }
  if (!FRequest.MatchCase) {
    PrepareUtf16Caseless();
    return;
  }
  std::string bytes;
  EncodeUtf16(FRequest.Pattern, CodeUnitOf(FEncoding), bytes, nullptr);
  if (bytes.find(LF) != std::string::npos) {
    FKind = TKind::NeverFound;
    FMessage = _("In UTF-16 files a character with a 0A byte in its code, such as U+010A, cannot be found");
    return;
  }
  Compile(bytes, {false, !FRequest.MatchCase, false, CodeUnitBytes(CodeUnitOf(FEncoding))});
}

// Each unit of the pattern with the units of its other cases. A character beyond the BMP is two
// units that fold only as a pair, which a unit's values cannot say: one with case is refused.
// A case whose unit holds an 0A byte could never be found (the lines are split there) and is left
// out; a unit with no case left is never found.
void TEncodedRequest::PrepareUtf16Caseless() {
  const TCodeUnit order = CodeUnitOf(FEncoding);
  std::vector<std::string> units;
  for (size_t i = 0; i < FRequest.Pattern.size();) {
    const auto [read, length] = Utf8CharacterAt(FRequest.Pattern, i);
    i += static_cast<size_t>(length);
    const char32_t codePoint = read <= 0x10FFFF ? read : 0xFFFD;
    std::vector<char32_t> variants = CaseVariants(codePoint);
    if (variants.empty())
      variants = {codePoint};
    const bool wide = std::any_of(variants.begin(), variants.end(), [](char32_t _C) { return _C > 0xFFFF; });
    if (wide && variants.size() > 1) {
      FKind = TKind::Refused;
      FMessage = rtl::Format(_("Ignoring case in UTF-16 files cannot fold U+%s: it has a case beyond U+FFFF"),
                             {HexCode(codePoint)});
      return;
    }
    if (wide) {
      std::string pair;
      EncodeUtf16(FRequest.Pattern.substr(i - static_cast<size_t>(length), static_cast<size_t>(length)), order, pair,
                  nullptr);
      units.push_back(pair.substr(0, 2));
      units.push_back(pair.substr(2, 2));
      continue;
    }
    // Its own unit first: Bytes() is the pattern as typed.
    std::stable_partition(variants.begin(), variants.end(), [&](char32_t _C) { return _C == codePoint; });
    std::string values;
    for (char32_t variant : variants) {
      std::string unit;
      AppendUtf16Unit(static_cast<char16_t>(variant), order, unit);
      if (unit.find(LF) == std::string::npos)
        values += unit;
    }
    if (values.empty()) {
      FKind = TKind::NeverFound;
      FMessage = _("In UTF-16 files a character with a 0A byte in its code, such as U+010A, cannot be found");
      return;
    }
    units.push_back(values);
  }
  FPattern = std::make_shared<const TPattern>(units, CodeUnitBytes(order));
}

void TEncodedRequest::Compile(const std::string& _Bytes, const TPatternOptions& _Options) {
  try {
    FPattern = std::make_shared<const TPattern>(_Bytes, _Options);
  } catch (const ERegexError& error) {
    FKind = TKind::Refused;
    if (error.Refusal() != TRegexRefusal::Syntax) {
      const std::string verb = error.Refusal() == TRegexRefusal::UtfVerb ? "(*UTF)" : "(*UCP)";
      FMessage = rtl::Format(_("%s does not fit %s files"), {verb, std::string(EncodingName(FEncoding))});
      return;
    }
    // The offset counts bytes of what was compiled: characters of the typed text either way.
    const int64_t at = _Options.Utf8 ? CharactersBefore(_Bytes, error.Offset()) : error.Offset();
    FMessage = rtl::Format(_("%s at offset %d"), {std::string(error.what()), at});
  }
}

std::vector<TTextRange> TEncodedRequest::MatchRanges(std::string_view _Text) const {
  std::vector<TTextRange> ranges;
  MatchRanges(_Text, ranges);
  return ranges;
}

void TEncodedRequest::MatchRanges(std::string_view _Text, std::vector<TTextRange>& _Ranges, int64_t _Before) const {
  _Ranges.clear();
  if (!FPattern)
    return;
  // An 8-bit or UTF-16 file's line is searched as its bytes, as the file search saw it, and each
  // match mapped back to the characters it covers. The text starts on a code unit: after the byte
  // order mark, or after an LF unit.
  std::string bytes;
  std::vector<int64_t> charStarts;
  const bool utf8 = FEncoding == TTextEncoding::Utf8;
  const TCodeUnit unit = CodeUnitOf(FEncoding);
  const int64_t unitBytes = CodeUnitBytes(unit);
  if (unit != TCodeUnit::Byte)
    EncodeUtf16(_Text, unit, bytes, &charStarts);
  else if (!utf8)
    EncodeSingleBytes(_Text, FEncoding, bytes, &charStarts);
  const std::string_view searched = utf8 ? _Text : std::string_view(bytes);
  if (!FScratch)
    FScratch = std::make_unique<TPattern::TScratch>(*FPattern);
  std::vector<TFileMatch>& matches = FMatches;
  matches.clear();
  TLineRun run;
  run.Text = searched.data();
  run.Length = static_cast<int64_t>(searched.size());
  if (_Before < static_cast<int64_t>(_Text.size()))
    run.Limit =
        utf8 ? std::max<int64_t>(0, _Before)
             : unitBytes * (std::lower_bound(charStarts.begin(), charStarts.end(), _Before) - charStarts.begin());
  FPattern->FindInRun(run, TMatchMode::EveryMatch, *FScratch, matches);
  _Ranges.reserve(matches.size());
  for (const TFileMatch& match : matches) {
    if (utf8) {
      _Ranges.push_back({match.Offset, match.Length, match.Offset});
      continue;
    }
    const int64_t start = charStarts[static_cast<size_t>(match.Offset / unitBytes)];
    const int64_t end = charStarts[static_cast<size_t>((match.Offset + match.Length) / unitBytes)];
    _Ranges.push_back({start, end - start, match.Offset});
  }
}
