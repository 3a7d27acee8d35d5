// Fuzzes the pattern search over a run of lines (TPattern::FindInRun) and the find bar's
// preparation of a typed pattern for a file's encoding (TEncodedRequest, MatchRanges).
//
// Literals searched by TLiteralMatcher have a plain reference: each line of the run (split at
// every LF byte, as the search splits them) scanned from its start for the leftmost occurrence,
// counted only at a file offset that is a multiple of the unit width, the next one looked for
// after its end (a misaligned one a byte later). The search must give exactly those matches that
// start in [From, Limit), in order, with FirstInLine on the first of each line, the first
// `_MaxMatches` of them when bounded. A literal that ignores case beyond ASCII goes to the regex
// engine: every line holding its exact bytes must then hold a match. Regular expressions have to
// end without a crash, their matches inside one line of the run and in order; one with a
// prefilter must find a match in exactly the lines where the library alone finds one.
//
// Input: byte 0 the options (bit 0 regex, bit 1 ignore case, bits 2-4 the encoding, bit 5
// FirstPerLine, bits 6-7 the run's file offset), byte 1 the pattern's length (at most 63), byte 2
// the match bound (0: none), byte 3 From and byte 4 Limit in the run's bytes (255: no limit), then
// the pattern and the text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "LiteralReference.h"
#include "search/u_EncodedRequest.h"
#include "search/u_Pattern.h"
#include "text/u_LineText.h"
#include "text/u_TextEncoding.h"

using vandrel_fuzz::Check;
using vandrel_fuzz::ReferenceLiteralMatches;
using vandrel_fuzz::TFuzzInput;

namespace {

bool IsNeedingFolding(const std::string& _Pattern) {
  for (char c : _Pattern)
    if (static_cast<unsigned char>(c) >= 0x80 || c == 'k' || c == 'K' || c == 's' || c == 'S')
      return true;
  return false;
}

// The lines [start, end) of the run, by their starts.
std::vector<std::pair<int64_t, int64_t>> LinesOf(const TLineRun& _Run) {
  std::vector<std::pair<int64_t, int64_t>> lines;
  int64_t start = 0;
  for (int64_t i = 0; i <= _Run.Length; ++i)
    if (i == _Run.Length || _Run.Text[i] == '\n') {
      lines.emplace_back(start, i);
      start = i + 1;
    }
  return lines;
}

// Every match lies in one line of the run and starts in [From, Limit); they come in order.
void CheckInLines(const TLineRun& _Run, const std::vector<TFileMatch>& _Matches) {
  const std::vector<std::pair<int64_t, int64_t>> lines = LinesOf(_Run);
  int64_t last = -1;
  for (const TFileMatch& m : _Matches) {
    const int64_t start = m.Offset - _Run.Offset;
    Check(start >= _Run.From && start < _Run.Limit && m.Length >= 0 && start >= last);
    bool inLine = false;
    for (const auto& [lineStart, lineEnd] : lines)
      inLine = inLine || (start >= lineStart && start + m.Length <= lineEnd);
    Check(inLine);
    last = start;
  }
}

void CheckLiteral(const TLineRun& _Run, const std::string& _Pattern, const TPatternOptions& _Options, TMatchMode _Mode,
                  int64_t _MaxMatches, const std::vector<TFileMatch>& _Matches) {
  std::vector<TFileMatch> expected;
  const std::string_view text(_Run.Text, static_cast<size_t>(_Run.Length));
  for (const TFileMatch& m :
       ReferenceLiteralMatches(text, _Run.Offset, _Pattern, _Options.IgnoreCase, _Options.UnitBytes, _Mode)) {
    const int64_t start = m.Offset - _Run.Offset;
    if (start >= _Run.From && start < _Run.Limit)
      expected.push_back(m);
  }
  if (_MaxMatches > 0 && static_cast<int64_t>(expected.size()) > _MaxMatches)
    expected.resize(static_cast<size_t>(_MaxMatches));
  // With From inside a line the first match counted may follow one that was not.
  if (_Run.From > 0) {
    Check(_Matches.size() == expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      Check(_Matches[i].Offset == expected[i].Offset && _Matches[i].Length == expected[i].Length);
    return;
  }
  Check(_Matches == expected);
}

// A literal searched by the regex engine's caseless mode still finds each line's exact bytes.
void CheckFoldedLiteral(const TLineRun& _Run, const std::string& _Pattern, const std::vector<TFileMatch>& _Matches) {
  if (_Run.From != 0 || _Run.Limit != INT64_MAX || !IsWellFormedUtf8(_Pattern.data(), int64_t(_Pattern.size())))
    return;
  for (const auto& [lineStart, lineEnd] : LinesOf(_Run)) {
    const std::string_view line(_Run.Text + lineStart, static_cast<size_t>(lineEnd - lineStart));
    if (line.find(_Pattern) == std::string_view::npos)
      continue;
    bool found = false;
    for (const TFileMatch& m : _Matches)
      found = found || (m.Offset - _Run.Offset >= lineStart && m.Offset - _Run.Offset < lineEnd);
    Check(found);
  }
}

// An expression with a prefilter finds a match in exactly the lines where the expression alone
// finds one: a wrong string would lose lines.
void CheckPrefilteredRegex(const TLineRun& _Run, const std::string& _Pattern, const TPatternOptions& _Options,
                           const TPattern& _Compiled, const std::vector<TFileMatch>& _Matches) {
  if (_Compiled.Prefilter().empty() || _Run.From != 0 || _Run.Limit != INT64_MAX)
    return;
  const TRegexMatcher matcher(_Pattern, _Options.IgnoreCase, _Options.Utf8);
  TRegexMatcher::TScratch scratch(matcher);
  for (const auto& [lineStart, lineEnd] : LinesOf(_Run)) {
    int64_t start = 0, end = 0;
    const bool inLine = matcher.Find(_Run.Text + lineStart, lineEnd - lineStart, 0, false, false, scratch, start, end);
    bool found = false;
    for (const TFileMatch& m : _Matches)
      found = found || (m.Offset - _Run.Offset >= lineStart && m.Offset - _Run.Offset <= lineEnd);
    Check(inLine == found);
  }
}

void CheckSearch(const std::string& _Pattern, const std::string& _Text, TTextEncoding _Encoding, bool _Regex,
                 bool _IgnoreCase, TMatchMode _Mode, int64_t _RunOffset, int64_t _MaxMatches, int64_t _From,
                 int64_t _Limit) {
  TPatternOptions options;
  options.Regex = _Regex && CodeUnitOf(_Encoding) == TCodeUnit::Byte;
  options.IgnoreCase = _IgnoreCase;
  options.Utf8 = _Encoding == TTextEncoding::Utf8;
  options.UnitBytes = CodeUnitBytes(CodeUnitOf(_Encoding));
  TLineRun run;
  run.Text = _Text.data();
  run.Length = static_cast<int64_t>(_Text.size());
  run.Offset = _RunOffset;
  run.From = _From;
  run.Limit = _Limit;
  try {
    const TPattern pattern(_Pattern, options);
    TPattern::TScratch scratch(pattern);
    std::vector<TFileMatch> matches;
    pattern.FindInRun(run, _Mode, scratch, matches, _MaxMatches);
    if (_MaxMatches > 0)
      Check(static_cast<int64_t>(matches.size()) <= _MaxMatches);
    CheckInLines(run, matches);
    if (options.Regex && _MaxMatches == 0)
      CheckPrefilteredRegex(run, _Pattern, options, pattern, matches);
    if (!options.Regex && !pattern.IsRegex())
      CheckLiteral(run, _Pattern, options, _Mode, _MaxMatches, matches);
    else if (!options.Regex)
      CheckFoldedLiteral(run, _Pattern, matches);
  } catch (const ERegexError&) {
    // A pattern PCRE2 refuses (a literal too, when it is no UTF-8 and folded by the regex engine).
    Check(options.Regex || (options.IgnoreCase && options.Utf8 && IsNeedingFolding(_Pattern)));
  } catch (const rtl::Exception&) {
    Check(options.Regex || options.IgnoreCase); // the regex search gave up
  }
}

// The find bar's compile of the typed pattern and its highlights in the line as shown (cut at
// `_Cut` bytes, maybe inside a character, as the window may pass it). A literal matching case
// is highlighted where the typed text stands in the whole line, each after the one before.
void CheckEncodedRequest(const std::string& _Pattern, const std::string& _Text, TTextEncoding _Encoding, bool _Regex,
                         bool _IgnoreCase, size_t _Cut) {
  const TEncodedRequest find({_Pattern, _Regex, !_IgnoreCase}, _Encoding);
  Check((find.Kind() == TEncodedRequest::TKind::Searchable) == (find.Pattern() != nullptr));
  Check(find.Kind() != TEncodedRequest::TKind::Refused || !find.Message().empty());
  if (_Pattern.empty())
    Check(find.Kind() != TEncodedRequest::TKind::Searchable);
  std::string shown;
  for (char c : Utf16ToUtf8(DecodeText(_Encoding, _Text.data(), static_cast<int64_t>(_Text.size()))))
    if (c != '\n' && c != '\r')
      shown += c;
  const auto checkRanges = [&](std::string_view _Shown) {
    std::vector<TTextRange> ranges;
    try {
      ranges = find.MatchRanges(_Shown);
    } catch (const rtl::Exception&) {
      Check(_Regex || _IgnoreCase);
      return ranges;
    }
    int64_t last = 0;
    for (const TTextRange& range : ranges) {
      Check(range.Start >= last && range.Length >= 0 && range.Start + range.Length <= int64_t(_Shown.size()));
      Check(range.SourceOffset >= 0);
      last = range.Start;
    }
    return ranges;
  };
  checkRanges(std::string_view(shown).substr(0, std::min(_Cut, shown.size())));
  const std::vector<TTextRange> ranges = checkRanges(shown);
  if (_Regex || _IgnoreCase || find.Kind() != TEncodedRequest::TKind::Searchable ||
      !IsWellFormedUtf8(_Pattern.data(), int64_t(_Pattern.size())))
    return;
  std::vector<std::pair<int64_t, int64_t>> expected;
  for (size_t at = shown.find(_Pattern); at != std::string::npos; at = shown.find(_Pattern, at + _Pattern.size()))
    expected.emplace_back(int64_t(at), int64_t(_Pattern.size()));
  Check(ranges.size() == expected.size());
  for (size_t i = 0; i < ranges.size(); ++i)
    Check(ranges[i].Start == expected[i].first && ranges[i].Length == expected[i].second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size) {
  if (_Size < 5)
    return 0;
  TFuzzInput input(_Data, _Size);
  const uint8_t flags = input.Byte();
  const size_t patternBytes = input.Byte() & 63;
  const int64_t maxMatches = input.Byte();
  const int64_t from = input.Byte();
  const uint8_t limitByte = input.Byte();
  const std::string pattern = input.Text(patternBytes);
  const std::string text = input.Rest();

  const bool regex = flags & 1;
  const bool ignoreCase = flags & 2;
  const TTextEncoding encoding = TextEncodings[((flags >> 2) & 7) % TextEncodings.size()];
  const TMatchMode mode = flags & 32 ? TMatchMode::FirstPerLine : TMatchMode::EveryMatch;
  const int64_t runOffset = flags >> 6;
  // From inside a line goes with EveryMatch only: FirstPerLine's first match is the line's.
  const int64_t runFrom = mode == TMatchMode::EveryMatch ? std::min<int64_t>(from, int64_t(text.size())) : 0;
  const int64_t limit = limitByte == 255 ? INT64_MAX : limitByte;
  CheckSearch(pattern, text, encoding, regex, ignoreCase, mode, runOffset, maxMatches, runFrom, limit);
  // A pattern the search reads in full: no bound, no limit, from the start.
  if (maxMatches != 0 || runFrom != 0 || limit != INT64_MAX)
    CheckSearch(pattern, text, encoding, regex, ignoreCase, mode, runOffset, 0, 0, INT64_MAX);
  CheckEncodedRequest(pattern, text, encoding, regex, ignoreCase, static_cast<size_t>(from));
  return 0;
}
