// Fuzzes the search of a whole file in chunks on worker threads (TFileSearch) with chunks of one
// page and lines cut anywhere, and the steps from an offset (FindNextMatch, FindPreviousMatch).
//
// A literal is found wherever it is, whatever the cuts: the matches must be those of the plain
// reference over the whole file as one run of lines (each line scanned from its start for the
// leftmost occurrence at a multiple of the unit width, the next one after its end), the first of
// each line only in FirstPerLine mode. Only a literal that overlaps itself ("aa" in "aaaa") may
// differ in EveryMatch mode: after a cut its matches count from the cut, so they need only be
// occurrences, apart from each other, that leave no occurrence uncovered but just past a cut. A
// regular expression's matches lie in one line each and come in order. The steps must give what
// the EveryMatch list gives, where it does not depend on the cuts: the first match at or after
// the offset (else, wrapped, the file's first) and the last before it (else the last).
//
// Input: byte 0 the options (bit 0 regex, bit 1 ignore case, bits 2-4 the encoding, bit 5
// FirstPerLine), byte 1 the pattern's length (at most 31), byte 2 how far a chunk's edge may cut
// a line (4 bytes a step, at least 1), byte 3 the workers (1-4, bits 0-1) and bits 2-7 where the
// steps start (a 64th of the file a step), then the pattern and the text.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "LiteralReference.h"
#include "TempDir.h"
#include "search/u_FileSearch.h"
#include "search/u_Pattern.h"
#include "text/u_TextEncoding.h"

using vandrel_fuzz::Check;
using vandrel_fuzz::LiteralAt;
using vandrel_fuzz::ReferenceLiteralMatches;
using vandrel_fuzz::TFuzzInput;

namespace {

// Every occurrence at a unit's start, overlapping ones too, each in one line.
std::vector<TFileMatch> AllOccurrences(std::string_view _Text, const std::string& _Pattern, bool _IgnoreCase,
                                       int64_t _UnitBytes) {
  std::vector<TFileMatch> all;
  for (size_t at = 0; !_Pattern.empty() && at + _Pattern.size() <= _Text.size(); at += static_cast<size_t>(_UnitBytes))
    if (LiteralAt(_Text, at, _Pattern, _IgnoreCase) && _Pattern.find('\n') == std::string::npos)
      all.push_back({static_cast<int64_t>(at), static_cast<int64_t>(_Pattern.size()), false});
  return all;
}

// True when the literal's end can be the start of another occurrence at a unit's start.
bool OverlapsItself(const std::string& _Pattern, bool _IgnoreCase, int64_t _UnitBytes) {
  for (size_t shift = static_cast<size_t>(_UnitBytes); shift < _Pattern.size();
       shift += static_cast<size_t>(_UnitBytes))
    if (LiteralAt(_Pattern, shift, _Pattern.substr(0, _Pattern.size() - shift), _IgnoreCase))
      return true;
  return false;
}

// The matches of a literal that overlaps itself: occurrences apart from each other, and each
// occurrence (`_All`, every one the reference finds) overlapped by one of them, but for one that
// starts just past a cut: the match the search dropped there (it overlapped the one across the
// cut) may have been its only cover. A cut lies within `_CutBytes` past a chunk's start.
void CheckCovering(const std::vector<TFileMatch>& _Matches, const std::vector<TFileMatch>& _All, int64_t _ChunkBytes,
                   int64_t _CutBytes) {
  int64_t lastEnd = 0;
  size_t next = 0;
  for (const TFileMatch& m : _Matches) {
    Check(m.Offset >= lastEnd);
    lastEnd = m.Offset + m.Length;
    while (next < _All.size() && _All[next].Offset < m.Offset)
      ++next;
    Check(next < _All.size() && _All[next].Offset == m.Offset && _All[next].Length == m.Length);
  }
  for (const TFileMatch& o : _All) {
    const auto after = std::lower_bound(_Matches.begin(), _Matches.end(), o.Offset + o.Length,
                                        [](const TFileMatch& _M, int64_t _End) { return _M.Offset < _End; });
    const bool covered = after != _Matches.begin() && std::prev(after)->Offset + std::prev(after)->Length > o.Offset;
    const int64_t pastChunkStart = o.Offset % _ChunkBytes;
    Check(covered || (o.Offset >= _ChunkBytes && pastChunkStart < _CutBytes + 2 * o.Length));
  }
}

std::vector<TFileMatch> SearchAll(const std::string& _Filename, const TPattern& _Pattern, TMatchMode _Mode,
                                  const TSearchSettings& _Settings) {
  const std::atomic<bool> abort{false};
  TFileSearch search(_Filename, _Pattern, _Mode, abort, _Settings);
  std::vector<TFileMatch> all, chunk;
  while (search.Next(chunk)) {
    Check(search.BytesDone() <= search.Size());
    all.insert(all.end(), chunk.begin(), chunk.end());
  }
  all.insert(all.end(), chunk.begin(), chunk.end());
  return all;
}

// Each match in one line of `_Text`, in order.
void CheckInLines(std::string_view _Text, const std::vector<TFileMatch>& _Matches) {
  int64_t last = -1;
  for (const TFileMatch& m : _Matches) {
    Check(m.Offset >= last && m.Length >= 0 && m.Offset + m.Length <= static_cast<int64_t>(_Text.size()));
    Check(_Text.substr(static_cast<size_t>(m.Offset), static_cast<size_t>(m.Length)).find('\n') ==
          std::string_view::npos);
    last = m.Offset;
  }
}

// The steps from `_At` agree with the EveryMatch list `_Every` where it does not depend on the
// cuts (`_Exact`): the steps search from other chunks than the list did, and a match after a cut
// counts from the cut. Elsewhere they find a match when the list has one.
void CheckSteps(const std::string& _Filename, const TPattern& _Pattern, const TSearchSettings& _Settings,
                const std::vector<TFileMatch>& _Every, int64_t _At, bool _Exact, int64_t _Size) {
  const std::atomic<bool> abort{false};
  const auto check = [&](const TFoundMatch& _Found, const TFileMatch* _Expected, bool _Wrapped) {
    Check(_Found.Found == !_Every.empty());
    if (!_Found.Found)
      return;
    Check(_Found.Match.Offset >= 0 && _Found.Match.Length >= 0 && _Found.Match.Offset + _Found.Match.Length <= _Size);
    if (!_Exact)
      return;
    Check(_Found.Wrapped == _Wrapped);
    Check(_Found.Match.Offset == _Expected->Offset && _Found.Match.Length == _Expected->Length);
  };
  const auto next = std::find_if(_Every.begin(), _Every.end(), [&](const TFileMatch& _M) { return _M.Offset >= _At; });
  const bool nextWraps = next == _Every.end();
  // Wrapped, the file's first match (none for an empty list).
  check(FindNextMatch(_Filename, _Pattern, _At, true, abort, _Settings), nextWraps ? _Every.data() : &*next, nextWraps);
  const auto before =
      std::find_if(_Every.rbegin(), _Every.rend(), [&](const TFileMatch& _M) { return _M.Offset < _At; });
  const bool beforeWraps = before == _Every.rend();
  const TFileMatch* last = _Every.empty() ? nullptr : &_Every.back();
  check(FindPreviousMatch(_Filename, _Pattern, _At, true, abort, _Settings), beforeWraps ? last : &*before,
        beforeWraps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size) {
  static const vandrel_test::TempDir dir;
  static const std::string filename = dir.file("text");
  if (_Size < 4)
    return 0;
  TFuzzInput input(_Data, _Size);
  const uint8_t flags = input.Byte();
  const size_t patternBytes = input.Byte() & 31;
  const uint8_t cutByte = input.Byte();
  const uint8_t workerByte = input.Byte();
  const std::string pattern = input.Text(patternBytes);
  const std::string text = input.Rest();

  const TTextEncoding encoding = TextEncodings[((flags >> 2) & 7) % TextEncodings.size()];
  TPatternOptions options;
  options.Regex = (flags & 1) && CodeUnitOf(encoding) == TCodeUnit::Byte;
  options.IgnoreCase = flags & 2;
  options.Utf8 = encoding == TTextEncoding::Utf8;
  options.UnitBytes = CodeUnitBytes(CodeUnitOf(encoding));
  const TMatchMode mode = flags & 32 ? TMatchMode::FirstPerLine : TMatchMode::EveryMatch;
  TSearchSettings settings;
  settings.Workers = 1 + (workerByte & 3);
  settings.ChunkBytes = 4096;
  settings.CutBytes = std::max(1, cutByte * 4);
  const int64_t stepAt = static_cast<int64_t>(text.size()) * (workerByte >> 2) / 63;

  vandrel_test::WriteFile(filename, text);
  try {
    const TPattern compiled(pattern, options);
    const std::vector<TFileMatch> matches = SearchAll(filename, compiled, mode, settings);
    CheckInLines(text, matches);
    const std::vector<TFileMatch> every =
        mode == TMatchMode::EveryMatch ? matches : SearchAll(filename, compiled, TMatchMode::EveryMatch, settings);
    const bool exact = !compiled.IsRegex() && !OverlapsItself(pattern, options.IgnoreCase, options.UnitBytes);
    if (!compiled.IsRegex()) {
      const std::vector<TFileMatch> firsts =
          ReferenceLiteralMatches(text, 0, pattern, options.IgnoreCase, options.UnitBytes, TMatchMode::FirstPerLine);
      const std::vector<TFileMatch> greedy =
          ReferenceLiteralMatches(text, 0, pattern, options.IgnoreCase, options.UnitBytes, TMatchMode::EveryMatch);
      if (mode == TMatchMode::FirstPerLine)
        Check(matches == firsts);
      if (exact)
        Check(every == greedy);
      else
        CheckCovering(every, AllOccurrences(text, pattern, options.IgnoreCase, options.UnitBytes), settings.ChunkBytes,
                      settings.CutBytes);
    }
    CheckSteps(filename, compiled, settings, every, stepAt, exact, static_cast<int64_t>(text.size()));
  } catch (const ERegexError&) {
    Check(options.Regex || (options.IgnoreCase && options.Utf8));
  } catch (const rtl::Exception&) {
    Check(options.Regex || options.IgnoreCase); // the regex search gave up
  }
  return 0;
}
