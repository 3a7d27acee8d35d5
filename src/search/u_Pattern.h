// The pattern: a request compiled for a file's bytes, a literal or a regular expression, matching
// case or not, over the matcher that suits it; and its matches in a run of whole lines in memory,
// which a search hands it. A match never spans a line end (LF). The check of a request's text for
// the find bar. No Qt.
//
// Folder search/: requests, patterns, matchers, the search of a file, find and find all, in the words of
// CONTRIBUTING.md's Search words. It includes text/, work/ and index/ only (a match finds its
// line through the index).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/u_LiteralMatcher.h"
#include "search/u_RegexMatcher.h"

/// One match: where it starts in the file and its length in bytes (0 for an empty match of a
/// regular expression). FirstInLine: no match of the same search starts earlier in its line.
/// Line: the 0-based line it lies in by the count of LF bytes before it, when the search was
/// asked to count (TFileSearch's `_FromLine`); -1 otherwise.
struct TFileMatch {
  int64_t Offset = 0;
  int64_t Length = 0;
  bool FirstInLine = false;
  int32_t Line = -1;
  bool operator==(const TFileMatch&) const = default;
};

/// EveryMatch: the matches of each line from its start, each after the end of the one before
/// (an empty one a character later). FirstPerLine: only the first of each line.
enum class TMatchMode : uint8_t { EveryMatch, FirstPerLine };

class TByteCaseFolding;

/// How a pattern is read. The pattern's bytes are in the file's encoding: UTF-8 (`Utf8`), or an
/// 8-bit encoding whose bytes the caller converted the typed pattern to (`Utf8` false: bytes are
/// characters, and ignore case folds by `ByteFolding`, or A-Z only without it). A UTF-16 text is
/// searched for literals only, the pattern's bytes being its code units in the file's byte order,
/// `Utf8` false and `UnitBytes` 2.
struct TPatternOptions {
  bool Regex = false;
  bool IgnoreCase = false;
  bool Utf8 = true;
  /// A literal's match counts only at a file offset that is a multiple of this: where a code unit
  /// starts. The lines are still split at every LF byte, which in UTF-16 may sit inside a unit.
  int64_t UnitBytes = 1;
  /// The 8-bit encoding's folding of its bytes (u_CaseFolding), for literals and expressions.
  const TByteCaseFolding* ByteFolding = nullptr;
};

/// Whole lines of a file in memory, as the file search hands them to a pattern: lines separated
/// by LF, none after the last. A line longer than the search's bound is cut: the run then starts
/// or ends inside it.
struct TLineRun {
  const char* Text = nullptr;
  int64_t Length = 0;
  /// The offset of Text[0] in the file.
  int64_t Offset = 0;
  /// Text[0] is inside a line that began before it; Text[Length] inside one that goes on.
  bool StartsInLine = false;
  bool EndsInLine = false;
  /// For a run that starts inside a line: how many bytes of the line before Text[0] are in
  /// memory, for \b and lookbehind to see (they are never part of a match).
  int64_t Context = 0;
  /// Only matches that start in [From, Limit) are wanted; the lines are searched from their
  /// starts all the same, so the matches are those of the whole run.
  int64_t From = 0;
  int64_t Limit = INT64_MAX;
};

/// The pattern's result when it is compiled for the find bar: Ok, or the library's message and
/// the offset in the pattern where it stopped.
struct TPatternCheck {
  bool Ok = true;
  std::string Message;
  int64_t Offset = -1;
};

/// Immutable after construction: one pattern serves any number of threads, each with a TScratch
/// of its own.
class TPattern {
public:
  /// What one thread needs to search.
  class TScratch {
  public:
    explicit TScratch(const TPattern& _Pattern);

  private:
    friend class TPattern;
    std::unique_ptr<TRegexMatcher::TScratch> FRegex;
  };

  /// Compiles `_Pattern` (its bytes in the file's encoding; see TPatternOptions). A literal
  /// ignoring case in UTF-8 that holds a character whose case folding is not ASCII's (any
  /// non-ASCII letter, and k and s, which K and ſ fold to) is searched by the regular expression
  /// engine's caseless UTF-8 mode; any other literal by TLiteralMatcher (in an 8-bit text with
  /// ByteFolding's fold table, and an expression there with its PCRE2 tables). An empty literal, and one
  /// with an LF byte (in UTF-16 also one inside a unit, as in U+010A), is never found. Raises
  /// ERegexError for an expression the library refuses.
  TPattern(const std::string& _Pattern, const TPatternOptions& _Options);
  /// A literal of code units of `_UnitBytes` bytes that ignores case as `_Units` say: the values
  /// each unit may take (see TLiteralMatcher), found only at offsets that are multiples of
  /// `_UnitBytes`. Never found when `_Units` is empty or a value holds an LF byte.
  TPattern(const std::vector<std::string>& _Units, int64_t _UnitBytes);

  /// Appends the matches of `_Run` that start in [From, Limit) to `_Matches`, in order, with
  /// their file offsets; FirstInLine counts the run's first line from the run's start. Stops once
  /// `_MaxMatches` are appended (0 or less: no bound). Raises what the regex search raises.
  void FindInRun(const TLineRun& _Run, TMatchMode _Mode, TScratch& _Scratch, std::vector<TFileMatch>& _Matches,
                 int64_t _MaxMatches = 0) const;

  /// How far a run cut inside a long line must reach past the cut for the matches that start
  /// before it: a literal's length - 1; for a regular expression RegexOverlapBytes, so a match
  /// across a cut is found whole when it ends within that many bytes past the cut, and cut there
  /// otherwise.
  int64_t OverlapBytes() const;
  static constexpr int64_t RegexOverlapBytes = int64_t(64) << 10;

  /// The strings the regular expression's prefilter looks for, a line holding none of which is
  /// not searched (see RegexTraits); empty when it has none (or for a literal).
  const std::vector<std::string>& Prefilter() const { return FPrefilterBytes; }
  bool IsRegex() const { return FRegex != nullptr; }
  /// The size of the file's code units (TPatternOptions::UnitBytes): 2 for UTF-16.
  int64_t UnitBytes() const { return FUnitBytes; }

private:
  class TRunSearch;

  std::unique_ptr<TLiteralMatcher> FLiteral;
  std::unique_ptr<TRegexMatcher> FRegex;
  std::vector<TLiteralMatcher> FPrefilter;
  std::vector<std::string> FPrefilterBytes;
  int64_t FUnitBytes = 1;
  bool FLooksPastLine = false;
  bool FEmpty = false;
};

/// Compiles `_Pattern` as TPattern does and says whether it may be searched for.
TPatternCheck CheckPattern(const std::string& _Pattern, const TPatternOptions& _Options);
