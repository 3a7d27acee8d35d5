// A pattern's matches in a run of lines. A literal is looked for in the whole run: it holds no LF,
// so what it finds lies in one line. A regular expression with required strings (one of which
// each match holds) is run on the lines where one of their matchers lands, one line at a time. One
// without is run on the whole run, as PCRE2's own start-up search is fast; a match it finds across
// an LF is looked for again in its line alone, and an expression that may look past the line's
// edges is run line by line.
#include "search/u_Pattern.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "search/u_RegexLiteral.h"
#include "text/u_CaseFolding.h"
#include "text/u_LineEnds.h"

namespace {

// Prefilter strings shorter than this find too many candidates to beat PCRE2's own search.
constexpr size_t MinPrefilterBytes = 2;
// The prefilter's strings are looked for in windows of this size, which stay in the cache from the
// first string's read to the last's.
constexpr int64_t RequiredWindowBytes = int64_t(32) << 10;
// After this many lines found by the prefilter, lines found closer together than this on average
// are searched by the expression alone.
constexpr int64_t DenseAfterLines = 64;
constexpr int64_t DenseLineBytes = 512;

bool NeedsUnicodeFolding(const std::string& _Pattern) {
  for (char c : _Pattern)
    if (static_cast<unsigned char>(c) >= 0x80 || c == 'k' || c == 'K' || c == 's' || c == 'S')
      return true;
  return false;
}

// The literal as an expression that matches exactly it: ASCII punctuation escaped.
std::string EscapedLiteral(const std::string& _Pattern) {
  std::string escaped;
  for (char c : _Pattern) {
    const auto byte = static_cast<unsigned char>(c);
    const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    if (byte < 0x80 && !alnum)
      escaped += '\\';
    escaped += c;
  }
  return escaped;
}

} // namespace

// The state of one FindInRun call: where the last match's line ends, for FirstInLine, and the
// count of matches still wanted.
class TPattern::TRunSearch {
public:
  TRunSearch(const TPattern& _Pattern, const TLineRun& _Run, TMatchMode _Mode, TScratch& _Scratch,
             std::vector<TFileMatch>& _Matches, int64_t _MaxMatches)
      : FPattern(_Pattern), FRun(_Run), FMode(_Mode), FScratch(_Scratch), FMatches(_Matches),
        FWanted(_MaxMatches > 0 ? _MaxMatches : INT64_MAX) {}

  void Literal() {
    const TLiteralMatcher& literal = *FPattern.FLiteral;
    for (int64_t at = LineStartAtOrBefore(FRun.From); FWanted > 0;) {
      const int64_t found = literal.Find(FRun.Text, FRun.Length, at);
      if (found < 0 || found >= FRun.Limit)
        return;
      // A match off a code unit's start may overlap one on it: the search goes on a byte later.
      if ((FRun.Offset + found) % FPattern.FUnitBytes != 0) {
        at = found + 1;
        continue;
      }
      at = found + literal.Length();
      if (found >= FRun.From && Emit(found, found + literal.Length()) && FMode == TMatchMode::FirstPerLine)
        at = FLastLineEnd + 1;
    }
  }

  // The lines where one of the required strings is found, each searched alone.
  void Prefiltered() {
    std::array<TRequiredScan, MaxRequiredLiterals> scans{};
    const int64_t start = LineStartAtOrBefore(FRun.From);
    int64_t lines = 0;
    for (int64_t at = start; at <= FRun.Length && FWanted > 0; ++lines) {
      // Where the lines that hold a string lie close together, the passes of the prefilter and a
      // call of the expression for each line cost more than they spare: the expression goes on.
      if (lines >= DenseAfterLines && at - start < lines * DenseLineBytes) {
        if (FPattern.FLooksPastLine)
          LineByLineFrom(at);
        else
          BlockFrom(at);
        return;
      }
      const int64_t first = FindRequired(at, scans);
      if (first < 0)
        return;
      const int64_t lineStart = LineStartAtOrBefore(first, at);
      if (lineStart >= FRun.Limit)
        return;
      const int64_t lineEnd = LineEndFrom(first);
      SearchLine(lineStart, lineEnd, lineStart);
      at = lineEnd + 1;
    }
  }

  void LineByLine() { LineByLineFrom(LineStartAtOrBefore(FRun.From)); }

  void Block() { BlockFrom(LineStartAtOrBefore(FRun.From)); }

private:
  // From the line start `_At` on.
  void LineByLineFrom(int64_t _At) {
    for (int64_t at = _At; at <= FRun.Length && at < FRun.Limit && FWanted > 0;) {
      const int64_t lineEnd = LineEndFrom(at);
      SearchLine(at, lineEnd, at);
      at = lineEnd + 1;
    }
  }

  // PCRE2 over the whole run from the line start `_At`; a match that holds an LF is no match of its
  // line, which is searched again alone from where the run's search was.
  void BlockFrom(int64_t _At) {
    for (int64_t at = _At; at <= FRun.Length && FWanted > 0;) {
      int64_t start = 0, end = 0;
      if (!Find(0, FRun.Length, at, start, end) || start >= FRun.Limit)
        return;
      if (std::memchr(FRun.Text + start, LF, static_cast<size_t>(end - start)) != nullptr) {
        const int64_t lineEnd = LineEndFrom(start);
        SearchLine(LineStartAtOrBefore(start), lineEnd, std::max(at, LineStartAtOrBefore(start)));
        at = lineEnd + 1;
        continue;
      }
      const bool emitted = start >= FRun.From && Emit(start, end);
      at = emitted && FMode == TMatchMode::FirstPerLine ? FLastLineEnd + 1 : After(FRun.Text, start, end, FRun.Length);
    }
  }

  // What the look for one required string knows: where it was found last (-1: not yet), and that
  // no start from the search's place to Clear holds it but Found.
  struct TRequiredScan {
    int64_t Found = -1;
    int64_t Clear = 0;
  };

  // The first place from `_At` where one of the required strings lies, or -1. The strings are
  // looked for a window at a time, each reading the window the others left in the cache, and
  // `_Scans` keeps what each found: none reads a byte twice however many lines match.
  int64_t FindRequired(int64_t _At, std::array<TRequiredScan, MaxRequiredLiterals>& _Scans) const {
    for (int64_t windowStart = _At;; windowStart += RequiredWindowBytes) {
      const int64_t windowEnd = std::min(FRun.Length, windowStart + RequiredWindowBytes);
      int64_t first = INT64_MAX;
      for (size_t i = 0; i < FPattern.FPrefilter.size(); ++i) {
        const TLiteralMatcher& string = FPattern.FPrefilter[i];
        TRequiredScan& scan = _Scans[i];
        if (scan.Found < _At && scan.Clear < windowEnd) {
          // Only the starts in the window: the string may reach past its end.
          const int64_t length = std::min(FRun.Length, windowEnd + string.Length() - 1);
          const int64_t found = string.Find(FRun.Text, length, std::max(_At, scan.Clear));
          if (found >= 0)
            scan.Found = found;
          else
            scan.Clear = windowEnd;
        }
        if (scan.Found >= _At)
          first = std::min(first, scan.Found);
      }
      if (first < windowEnd || windowEnd >= FRun.Length)
        return first == INT64_MAX ? -1 : first;
    }
  }

  // Appends a match unless enough are there; true when it was appended.
  bool Emit(int64_t _Start, int64_t _End) {
    if (FWanted <= 0)
      return false;
    const bool first = _Start > FLastLineEnd;
    if (first)
      FLastLineEnd = LineEndFrom(_Start);
    FMatches.push_back({FRun.Offset + _Start, _End - _Start, first});
    --FWanted;
    return true;
  }

  // The line [_LineStart, _LineEnd) of the run, its matches from `_From` on (a line start, or where
  // the run's search stood in the line).
  void SearchLine(int64_t _LineStart, int64_t _LineEnd, int64_t _From) {
    for (int64_t at = _From; at <= _LineEnd && FWanted > 0;) {
      int64_t start = 0, end = 0;
      if (!Find(_LineStart, _LineEnd, at, start, end) || start >= FRun.Limit)
        return;
      if (start >= FRun.From && Emit(start, end) && FMode == TMatchMode::FirstPerLine)
        return;
      at = After(FRun.Text, start, end, _LineEnd);
    }
  }

  // The regex's first match from `_At` in the subject Text[_Start, _End) (offsets in the run): a
  // run's first line that starts inside a line shows the regex the bytes before it as well.
  bool Find(int64_t _Start, int64_t _End, int64_t _At, int64_t& _MatchStart, int64_t& _MatchEnd) const {
    const int64_t context = _Start == 0 && FRun.StartsInLine ? FRun.Context : 0;
    const int64_t base = _Start - context;
    const bool notBol = FRun.StartsInLine && _Start == 0 && context == 0;
    const bool notEol = FRun.EndsInLine && _End == FRun.Length;
    if (!FPattern.FRegex->Find(FRun.Text + base, _End - base, _At - base, notBol, notEol, *FScratch.FRegex, _MatchStart,
                               _MatchEnd))
      return false;
    _MatchStart += base;
    _MatchEnd += base;
    return true;
  }

  // Where the search of `_Text[0, _Length)` goes on after the match [_Start, _End): its end, or for
  // an empty match the next character (past `_Length` when there is none).
  int64_t After(const char* _Text, int64_t _Start, int64_t _End, int64_t _Length) const {
    if (_End > _Start)
      return _End;
    int64_t next = _Start + 1;
    if (FPattern.FRegex->Utf8())
      while (next < _Length && (static_cast<unsigned char>(_Text[next]) & 0xC0) == 0x80)
        ++next;
    return next;
  }

  // The start of the line holding `_At`, not before `_Floor` (a line start itself).
  int64_t LineStartAtOrBefore(int64_t _At, int64_t _Floor = 0) const {
    _At = std::clamp<int64_t>(_At, 0, FRun.Length);
    if (_At <= _Floor)
      return _At;
    const void* lf = memrchr(FRun.Text + _Floor, LF, static_cast<size_t>(_At - _Floor));
    return lf == nullptr ? _Floor : static_cast<const char*>(lf) - FRun.Text + 1;
  }

  // The LF that ends the line holding `_At`, or the run's end.
  int64_t LineEndFrom(int64_t _At) const {
    if (_At >= FRun.Length)
      return FRun.Length;
    const void* lf = std::memchr(FRun.Text + _At, LF, static_cast<size_t>(FRun.Length - _At));
    return lf == nullptr ? FRun.Length : static_cast<const char*>(lf) - FRun.Text;
  }

  const TPattern& FPattern;
  const TLineRun& FRun;
  const TMatchMode FMode;
  TScratch& FScratch;
  std::vector<TFileMatch>& FMatches;
  int64_t FWanted;
  int64_t FLastLineEnd = -1; // the end of the line of the last match appended
};

TPattern::TScratch::TScratch(const TPattern& _Pattern) {
  if (_Pattern.FRegex)
    FRegex = std::make_unique<TRegexMatcher::TScratch>(*_Pattern.FRegex);
}

TPattern::TPattern(const std::string& _Pattern, const TPatternOptions& _Options)
    : FUnitBytes(std::max<int64_t>(_Options.UnitBytes, 1)) {
  if (!_Options.Regex && (_Pattern.empty() || _Pattern.find(LF) != std::string::npos)) {
    FEmpty = true;
    return;
  }
  const TByteCaseFolding* folding = _Options.Utf8 || !_Options.IgnoreCase ? nullptr : _Options.ByteFolding;
  if (!_Options.Regex && folding != nullptr) {
    FLiteral = std::make_unique<TLiteralMatcher>(_Pattern, folding->Fold());
    return;
  }
  if (!_Options.Regex && !(_Options.IgnoreCase && _Options.Utf8 && NeedsUnicodeFolding(_Pattern))) {
    FLiteral = std::make_unique<TLiteralMatcher>(_Pattern, _Options.IgnoreCase);
    return;
  }
  const std::string expression = _Options.Regex ? _Pattern : EscapedLiteral(_Pattern);
  FRegex = std::make_unique<TRegexMatcher>(expression, _Options.IgnoreCase, _Options.Utf8,
                                           folding != nullptr ? folding->RegexTables() : nullptr);
  const TRegexTraits traits = RegexTraits(expression, _Options.IgnoreCase, _Options.Utf8);
  FLooksPastLine = traits.LooksPastLine;
  const std::vector<std::string>& required = traits.RequiredLiterals;
  if (required.empty() || std::any_of(required.begin(), required.end(),
                                      [](const std::string& _String) { return _String.size() < MinPrefilterBytes; }))
    return;
  FPrefilterBytes = required;
  FPrefilter.reserve(required.size());
  for (const std::string& string : required)
    if (folding != nullptr)
      FPrefilter.emplace_back(string, folding->Fold());
    else
      FPrefilter.emplace_back(string, _Options.IgnoreCase);
}

TPattern::TPattern(const std::vector<std::string>& _Units, int64_t _UnitBytes)
    : FUnitBytes(std::max<int64_t>(_UnitBytes, 1)) {
  FEmpty = _Units.empty() || std::any_of(_Units.begin(), _Units.end(),
                                         [](const std::string& _Unit) { return _Unit.find(LF) != std::string::npos; });
  if (!FEmpty)
    FLiteral = std::make_unique<TLiteralMatcher>(_Units, FUnitBytes);
}

void TPattern::FindInRun(const TLineRun& _Run, TMatchMode _Mode, TScratch& _Scratch, std::vector<TFileMatch>& _Matches,
                         int64_t _MaxMatches) const {
  if (FEmpty || _Run.From >= _Run.Limit)
    return;
  TRunSearch search(*this, _Run, _Mode, _Scratch, _Matches, _MaxMatches);
  if (FLiteral)
    search.Literal();
  else if (!FPrefilter.empty())
    search.Prefiltered();
  else if (FLooksPastLine)
    search.LineByLine();
  else
    search.Block();
}

int64_t TPattern::OverlapBytes() const {
  if (FLiteral)
    return FLiteral->Length() - 1;
  return FRegex ? RegexOverlapBytes : 0;
}

TPatternCheck CheckPattern(const std::string& _Pattern, const TPatternOptions& _Options) {
  try {
    TPattern pattern(_Pattern, _Options);
  } catch (const ERegexError& e) {
    return {false, e.what(), e.Offset()};
  }
  return {};
}
