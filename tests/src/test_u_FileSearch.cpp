/*
 * Checks a file search that works in chunks, with one or more workers, against a deliberately
 * simple one. Text makes seeded input with words laid around the chunk edges, Reference works out
 * the expected matches from the string in memory, and SearchAll drains TFileSearch over the same
 * bytes on disk. The fixture's helpers compare the two lists across patterns, modes and worker
 * counts. Other tests step forward and back, abort a search, shorten the file under it or make its
 * reads fail. FFile has to be filled before a search opens it.
 */
#include "search/u_FileSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

#include "TempDir.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"

namespace {

using vandrel_test::TempDir;
using vandrel_test::WriteFile;

// Small chunks put many chunk edges, and the cuts of long lines, in a small file.
constexpr int64_t SmallChunk = 4096;

// Bytes from 0x80 up come back unchanged, so a literal ignoring case would not pair é with É in
// Reference. The one literal that Patterns searches ignoring case is plain ASCII.
unsigned char Fold(unsigned char _Byte) { return _Byte >= 'A' && _Byte <= 'Z' ? _Byte + 32 : _Byte; }

// The matches as the search defines them, the slow way: the file split at its LFs (no line after
// a last LF), each line searched alone from its start.
std::vector<TFileMatch> Reference(const std::string& _Text, const std::string& _Pattern,
                                  const TPatternOptions& _Options, TMatchMode _Mode) {
  std::vector<TFileMatch> matches;
  std::unique_ptr<TRegexMatcher> regex;
  std::unique_ptr<TRegexMatcher::TScratch> scratch;
  // The scratch is built from the matcher, so the matcher has to come first. For a literal both
  // stay null, and the loop below takes a null `regex` as the sign to use literalAt.
  if (_Options.Regex) {
    regex = std::make_unique<TRegexMatcher>(_Pattern, _Options.IgnoreCase, _Options.Utf8);
    scratch = std::make_unique<TRegexMatcher::TScratch>(*regex);
  }
  // Tries each start from `_At` on while the whole pattern still fits in the line; -1 means no
  // match, and an empty pattern gets it too. A line never holds its LF, so a literal with an LF in
  // it, such as "12cd\nab", has no match here, and the search may not report one either.
  auto literalAt = [&](const std::string& _Line, size_t _At) {
    for (size_t start = _At; !_Pattern.empty() && start + _Pattern.size() <= _Line.size(); ++start) {
      size_t i = 0;
      while (i < _Pattern.size() &&
             (_Options.IgnoreCase ? Fold(_Line[start + i]) == Fold(_Pattern[i]) : _Line[start + i] == _Pattern[i]))
        ++i;
      if (i == _Pattern.size())
        return static_cast<int64_t>(start);
    }
    return int64_t(-1);
  };
  for (size_t lineStart = 0; lineStart < _Text.size();) {
    size_t lineEnd = _Text.find('\n', lineStart);
    // A line without an LF runs to the end of the text; `lineStart` then becomes size + 1, which
    // ends the loop.
    if (lineEnd == std::string::npos)
      lineEnd = _Text.size();
    const std::string line = _Text.substr(lineStart, lineEnd - lineStart);
    bool first = true;
    // `at` may equal the line's length, so a pattern that can match nothing gets its try at the
    // line's end and in an empty line: `x*` on "ab" matches at 0, 1 and 2.
    for (int64_t at = 0; at <= static_cast<int64_t>(line.size());) {
      int64_t start = 0, end = 0;
      if (regex) {
        if (!regex->Find(line.data(), static_cast<int64_t>(line.size()), at, false, false, *scratch, start, end))
          break;
      } else {
        start = literalAt(line, static_cast<size_t>(at));
        if (start < 0)
          break;
        end = start + static_cast<int64_t>(_Pattern.size());
      }
      matches.push_back({static_cast<int64_t>(lineStart) + start, end - start, first});
      first = false;
      if (_Mode == TMatchMode::FirstPerLine)
        break;
      // Going on at the match's end keeps matches from overlapping: "aa" in "aaaa" gives 0 and 2.
      // After an empty match end equals start, and without the extra step the loop would find the
      // same match forever.
      at = end > start ? end : start + 1;
      // The step after an empty match may land inside a UTF-8 character. Continuation bytes (0x80
      // to 0xBF) are skipped so that the next try starts at a whole one: before "é" (C3 A9) `at`
      // goes from 0 to 1 and then on to 2.
      while (regex && _Options.Utf8 && at < static_cast<int64_t>(line.size()) && (line[at] & 0xC0) == 0x80)
        ++at;
    }
    lineStart = lineEnd + 1;
  }
  return matches;
}

// Lines of `_Min` to `_Max` bytes from a small alphabet, with words the patterns look for spread
// through them, and at every edge of the small chunks a word that crosses it, starts at it or
// ends at it.
std::string Text(int64_t _Bytes, int _Min, int _Max, uint64_t _Seed) {
  // The words mix é in UTF-8 (C3 A9) with a lone E9, which is malformed as UTF-8, so the UTF-8
  // regexes meet broken input too.
  static const char* const Words[] = {"abc12cd", "NeedLe", "word", "\xC3\xA9lan", "caf\xE9", "aaaa", "x", "y", "z"};
  // The standard fixes this engine's output, and `%` stands in place of a library distribution, so
  // a seed gives the same text everywhere and a failure can be repeated.
  std::mt19937_64 random(_Seed);
  std::string text;
  while (static_cast<int64_t>(text.size()) < _Bytes) {
    const int length = _Min + static_cast<int>(random() % static_cast<uint64_t>(_Max - _Min + 1));
    std::string line;
    // The length is checked before each piece, so a word put on last can overrun it: from one byte
    // short, "abc12cd" ends the line six bytes over.
    while (static_cast<int>(line.size()) < length)
      line += random() % 6 == 0 ? std::string(Words[random() % 9]) : std::string(1, "ab cdexy0123"[random() % 12]);
    text += line + "\n";
  }
  // By turns: a word across the edge, a line that starts at it, a line that ends just before it.
  for (int64_t edge = SmallChunk; edge + 8 < static_cast<int64_t>(text.size()); edge += SmallChunk) {
    const auto at = static_cast<size_t>(edge);
    // The edge at 4096 gets an LF at 4095 and the word from 4096, the one at 8192 gets the word
    // from 8185 to 8191 and an LF at 8192, and the one at 12288 gets the word over 12285 to 12291.
    // Each replacement is as long as what it covers, so the later edges stay where they are.
    if (edge / SmallChunk % 3 == 0)
      text.replace(at - 3, 7, "abc12cd");
    else if (edge / SmallChunk % 3 == 1)
      text.replace(at - 1, 8, "\nabc12cd");
    else
      text.replace(at - 7, 8, "abc12cd\n");
  }
  return text;
}

struct TCase {
  const char* Pattern;
  bool Regex;
  bool IgnoreCase;
};

// These aim at what a search in chunks can get wrong. "aa" overlaps itself, "12cd\nab" must match
// nowhere, and E9 alone is a byte but no character. `^x` and `y$` need the ends of a line, not of
// a chunk; `(?<=a)b` and `\b` look at bytes outside the match; `x*` can be empty. `\s` and `[^q]`
// would accept an LF, so they show that a match does not run on into the next line.
const TCase Patterns[] = {
    {"abc12cd", false, false},   {"needle", false, true},    {"aa", false, false},        {"\xC3\xA9lan", false, false},
    {"\xE9", false, false},      {"12cd\nab", false, false}, {"bc[0-9]+cd", true, false}, {"NEEDLE", true, true},
    {"^x", true, false},         {"y$", true, false},        {"\\bword\\b", true, false}, {"x*", true, false},
    {"[0-9]+", true, false},     {"(?<=a)b", true, false},   {"c\\s*$", true, false},     {"d[^q]{0,3}a", true, false},
    {"\xC3\xA9+l", true, false}, {"e\\s+a", true, false},
};

// Where the matches of each case start, in a file of `_Text`.
struct TOffsetCase {
  const char* Pattern;
  // The cases fill this by position: Regex, IgnoreCase, Utf8.
  TPatternOptions Options;
  std::vector<int64_t> Offsets;
};

class FileSearch : public ::testing::Test {
protected:
  // Next refills `chunk`, so its matches are copied out before the following call. It can return
  // true for a chunk without matches, so only false ends the loop, and by then each byte of the
  // file has to be counted as done.
  std::vector<TFileMatch> SearchAll(const std::string& _Pattern, const TPatternOptions& _Options, TMatchMode _Mode,
                                    const TSearchSettings& _Settings, bool _CountLines = false) {
    TPattern pattern(_Pattern, _Options);
    std::atomic<bool> abort{false};
    TFileSearch search(FFile, pattern, _Mode, abort, _Settings, _CountLines);
    std::vector<TFileMatch> all, chunk;
    while (search.Next(chunk))
      all.insert(all.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(search.Size(), search.BytesDone());
    return all;
  }

  // Every pattern in both modes with small chunks (one worker and several) and the default ones.
  void ExpectEveryPatternAsReference(const std::string& _Text, const char* _Name) {
    WriteFile(FFile, _Text);
    TSearchSettings small;
    small.ChunkBytes = SmallChunk;
    for (const TCase& c : Patterns)
      for (TMatchMode mode : {TMatchMode::EveryMatch, TMatchMode::FirstPerLine})
        for (int32_t workers : {1, 3, 0}) {
          SCOPED_TRACE(std::string(_Name) + " /" + c.Pattern + "/ mode " + std::to_string(int(mode)) + " workers " +
                       std::to_string(workers));
          const TPatternOptions options{c.Regex, c.IgnoreCase, true};
          // Here 0 workers marks the run with default settings; 1 and 3 run with small chunks.
          TSearchSettings settings = workers == 0 ? TSearchSettings() : small;
          settings.Workers = workers;
          const std::vector<TFileMatch> expected = Reference(_Text, c.Pattern, options, mode);
          const std::vector<TFileMatch> found = SearchAll(c.Pattern, options, mode, settings);
          // The sizes come first so that the loop below cannot index past the shorter list. A
          // failed ASSERT leaves this helper only, and the test goes on with its next text.
          ASSERT_EQ(expected.size(), found.size());
          for (size_t i = 0; i < found.size(); ++i)
            ASSERT_EQ(expected[i], found[i]) << "match " << i << " at " << expected[i].Offset;
        }
  }

  // Searches whatever FFile holds at the time, with default settings, and compares only where the
  // matches start, in order.
  template <size_t N> void ExpectOffsets(const TOffsetCase (&_Cases)[N]) {
    for (const TOffsetCase& c : _Cases) {
      SCOPED_TRACE(c.Pattern);
      std::vector<int64_t> offsets;
      for (const TFileMatch& match : SearchAll(c.Pattern, c.Options, TMatchMode::EveryMatch, {}))
        offsets.push_back(match.Offset);
      EXPECT_EQ(c.Offsets, offsets);
    }
  }

  // FFile is built from FDir, so FDir has to stay declared before it. GoogleTest makes a new
  // fixture, and with it a new TempDir, for each test.
  TempDir FDir;
  const std::string FFile = FDir.file("text.log");
};

TEST_F(FileSearch, EveryPatternFindsWhatALineByLineSearchFinds) {
  std::string text = Text(40000, 0, 90, 1);
  ExpectEveryPatternAsReference(text, "lines");
  // No LF at the end, and matches at the first and the last byte.
  text.replace(0, 7, "abc12cd");
  text.back() = 'x';
  // The word covers the last seven bytes, where the closing LF was, so the last match ends exactly
  // at the end of the file.
  text.replace(text.size() - 7, 7, "abc12cd");
  ExpectEveryPatternAsReference(text, "no LF at the end");
}

TEST_F(FileSearch, CrLfLinesKeepTheirCrInTheLine) {
  std::string text;
  // Each CR moves the bytes after it up by one, so the words no longer sit at the chunk edges
  // where Text laid them, and an edge may fall between CR and LF. Reference splits at the LF
  // alone; the CR stays the line's last byte, where `c\s*$` can take it in.
  for (char c : Text(30000, 0, 60, 2))
    text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ExpectEveryPatternAsReference(text, "CR LF");
}

TEST_F(FileSearch, LinesLongerThanTheCutAreSearchedInPiecesWithoutLosingMatches) {
  // Lines of 2 to 9 KiB cross chunk edges and are cut 1 KiB past a chunk's start.
  ExpectEveryPatternAsReference(Text(60000, 2000, 9000, 3), "long lines");
}

TEST_F(FileSearch, AFileWithoutLfIsOneLineCutAtEveryChunkYetEveryLiteralIsFoundOnce) {
  // The cuts lie 1 KiB past each chunk's start: words across the cuts at 1024 and 5120, with the
  // digits across the second; one whose 1 comes right at the cut at 9216; one across a chunk edge.
  std::string text(100000, 'q');
  // With the word at 5116 its digits lie at 5119 and 5120, so a search that stopped at the cut
  // would report two matches of `[0-9]+` instead of one. With the word at 9213 its 1 lies at 9216:
  // taking the cut for a line start would make `^1` match, and forgetting the c before it would
  // make `\b1` match, though neither matches anywhere in this file.
  for (int64_t at : {int64_t(0), int64_t(1021), int64_t(4093), int64_t(5116), int64_t(9213), int64_t(99993)})
    text.replace(static_cast<size_t>(at), 7, "abc12cd");
  WriteFile(FFile, text);
  TSearchSettings settings;
  settings.ChunkBytes = SmallChunk;
  for (TMatchMode mode : {TMatchMode::EveryMatch, TMatchMode::FirstPerLine})
    for (const TCase& c : {TCase{"abc12cd", false, false}, TCase{"c[0-9]+c", true, false}, TCase{"[0-9]+", true, false},
                           TCase{"\\b1", true, false}, TCase{"^1", true, false}}) {
      SCOPED_TRACE(c.Pattern);
      const TPatternOptions options{c.Regex, c.IgnoreCase, true};
      // The whole file is one line, so FirstPerLine may give one match at most, however many
      // chunks hold others.
      EXPECT_EQ(Reference(text, c.Pattern, options, mode), SearchAll(c.Pattern, options, mode, settings));
    }
}

TEST_F(FileSearch, ACountedMatchsLineIsTheNumberOfLfBytesBeforeItAcrossChunksAndCuts) {
  // Short lines, lines cut at chunk edges (a region then starts inside a line), an LF right at
  // chunk edges, and a file without an LF: one line cut at every chunk.
  std::string noLf(30000, 'q');
  for (size_t at = 0; at + 7 < noLf.size(); at += 1500)
    noLf.replace(at, 7, "abc12cd");
  // Gives `y$` its one match in this text, which has no other y; the check below that something is
  // expected relies on it.
  noLf.back() = 'y';
  const struct {
    const char* Name;
    std::string Text;
  } texts[] = {
      {"short lines", Text(40000, 0, 90, 4)},
      {"long lines", Text(60000, 0, 9000, 5)},
      {"no LF", noLf},
  };
  for (const auto& t : texts) {
    WriteFile(FFile, t.Text);
    for (const TCase& c : {TCase{"abc12cd", false, false}, TCase{"x*", true, false}, TCase{"y$", true, false}})
      for (TMatchMode mode : {TMatchMode::EveryMatch, TMatchMode::FirstPerLine})
        for (int32_t workers : {1, 3}) {
          SCOPED_TRACE(std::string(t.Name) + " /" + c.Pattern + "/ mode " + std::to_string(int(mode)) + " workers " +
                       std::to_string(workers));
          const TPatternOptions options{c.Regex, c.IgnoreCase, true};
          std::vector<TFileMatch> expected = Reference(t.Text, c.Pattern, options, mode);
          ASSERT_FALSE(expected.empty());
          int64_t at = 0, line = 0;
          for (TFileMatch& match : expected) {
            line += std::count(t.Text.begin() + at, t.Text.begin() + match.Offset, '\n');
            at = match.Offset;
            match.Line = static_cast<int32_t>(line);
          }
          TSearchSettings settings;
          settings.ChunkBytes = SmallChunk;
          settings.Workers = workers;
          const std::vector<TFileMatch> found = SearchAll(c.Pattern, options, mode, settings, true);
          ASSERT_EQ(expected.size(), found.size());
          for (size_t i = 0; i < found.size(); ++i)
            ASSERT_EQ(expected[i], found[i]) << "match " << i << " at " << expected[i].Offset;
        }
  }
}

TEST_F(FileSearch, Latin1BytesAreSearchedAsBytes) {
  WriteFile(FFile, "caf\xE9 au lait\nCAF\xC9\nna\xEFve\n");
  // The second line starts at 13 and the third at 18. As bytes, E9 and C9 are unrelated values, so
  // the literal ignoring case is found at 0 only, while `.` takes either and finds CAF at 13 too.
  // EF lies at 18 + 2 = 20.
  const TOffsetCase cases[] = {
      {"caf\xE9", {false, false, false}, {0}},
      {"caf\xE9", {false, true, false}, {0}}, // ignoring case folds A-Z only
      {"caf.", {true, true, false}, {0, 13}},
      {"\xEF", {true, false, false}, {20}},
  };
  ExpectOffsets(cases);
}

TEST_F(FileSearch, IgnoringCaseFoldsTheCharactersOfTheUtf8Pattern) {
  // é/É, the Kelvin sign K for k, and long s ſ for s.
  WriteFile(FFile, "\xC3\xA9LAN\nOK\n\xE2\x84\xAA\n\xC5\xBF\nS\n\xC3\x89lan\n");
  // The lines start at 0, 6, 9, 13, 16 and 18, as é takes two bytes, the Kelvin sign three and the
  // long s two. So "k" is found at 7, in "OK", and at 9, where the character is longer than the
  // pattern.
  const TOffsetCase cases[] = {
      {"\xC3\x89lan", {false, true, true}, {0, 18}},
      {"k", {false, true, true}, {7, 9}},
      {"s", {false, true, true}, {13, 16}},
      {"\xC3\xA9lan", {true, true, true}, {0, 18}},
  };
  ExpectOffsets(cases);
}

TEST_F(FileSearch, NextAndPreviousStepThroughTheMatchesAndWrapAround) {
  const std::string text = Text(30000, 0, 70, 4);
  WriteFile(FFile, text);
  TSearchSettings settings;
  settings.ChunkBytes = SmallChunk;
  settings.Workers = 2;
  std::atomic<bool> abort{false};
  for (const TCase& c : {TCase{"abc12cd", false, false}, TCase{"bc[0-9]+cd", true, false}}) {
    SCOPED_TRACE(c.Pattern);
    const TPatternOptions options{c.Regex, c.IgnoreCase, true};
    const TPattern pattern(c.Pattern, options);
    const std::vector<TFileMatch> all = Reference(text, c.Pattern, options, TMatchMode::EveryMatch);
    ASSERT_GT(all.size(), 10u);
    const int64_t size = static_cast<int64_t>(text.size());
    // The starts lie on a match, just past one, around chunk edges, and at and beyond the end of
    // the file. `all[3]` relies on the count asserted above.
    for (int64_t from : {int64_t(0), all[3].Offset, all[3].Offset + 1, SmallChunk - 3, SmallChunk - 2,
                         3 * SmallChunk + 5, all.back().Offset, all.back().Offset + 1, size, size + 10}) {
      SCOPED_TRACE(from);
      // Going forward, a match that starts at `from` itself counts; going back, only one that
      // starts before it does. To step on from a match a caller thus passes its offset plus one
      // forward, but the plain offset backward.
      const auto next = std::find_if(all.begin(), all.end(), [&](const TFileMatch& _M) { return _M.Offset >= from; });
      const TFoundMatch found = FindNextMatch(FFile, pattern, from, true, abort, settings);
      ASSERT_TRUE(found.Found);
      // A wrap is reported exactly when no match is left on that side; the answer is then the
      // first match of the file, or the last when going back. The same call without wrapping has
      // to find nothing.
      EXPECT_EQ(next == all.end(), found.Wrapped);
      EXPECT_EQ((next == all.end() ? all.front() : *next).Offset, found.Match.Offset);
      EXPECT_EQ(next != all.end(), FindNextMatch(FFile, pattern, from, false, abort, settings).Found);

      const auto previous =
          std::find_if(all.rbegin(), all.rend(), [&](const TFileMatch& _M) { return _M.Offset < from; });
      const TFoundMatch back = FindPreviousMatch(FFile, pattern, from, true, abort, settings);
      ASSERT_TRUE(back.Found);
      EXPECT_EQ(previous == all.rend(), back.Wrapped);
      EXPECT_EQ((previous == all.rend() ? all.back() : *previous).Offset, back.Match.Offset);
      EXPECT_EQ(previous != all.rend(), FindPreviousMatch(FFile, pattern, from, false, abort, settings).Found);
    }
  }
  // Even with wrapping allowed, a pattern that is nowhere has to come back as not found rather
  // than go round again.
  const TPattern absent("absent", {});
  EXPECT_FALSE(FindNextMatch(FFile, absent, 100, true, abort, settings).Found);
  EXPECT_FALSE(FindPreviousMatch(FFile, absent, 100, true, abort, settings).Found);
}

// With one worker the chunk after (or, going back, before) the one searched is read meanwhile:
// a match found far off in either direction, and after a wrap that starts the pass anew.
TEST_F(FileSearch, OneWorkerFindsALoneMatchFarOffForwardBackwardAndAfterAWrap) {
  std::string text = Text(60000, 0, 70, 9);
  const int64_t at = 1000;
  // Text writes no capital U, so this is the only match.
  text.replace(static_cast<size_t>(at), 8, "Unique42");
  WriteFile(FFile, text);
  const int64_t size = static_cast<int64_t>(text.size());
  TSearchSettings settings;
  settings.ChunkBytes = SmallChunk;
  settings.Workers = 1;
  const TPattern pattern("Unique42", {});
  std::atomic<bool> abort{false};
  struct TStep {
    bool Forward;
    int64_t From;
    bool Wrapped;
  };
  // Forward from 1001 the match's start is already behind, so it takes a wrap. Going back, 1001
  // still finds it, while 1000 does not and wraps round to the same match.
  for (const TStep& step : {TStep{true, 0, false}, TStep{true, at + 1, true}, TStep{true, size / 2, true},
                            TStep{false, size, false}, TStep{false, at + 1, false}, TStep{false, at, true}}) {
    SCOPED_TRACE(std::to_string(step.Forward) + " from " + std::to_string(step.From));
    const TFoundMatch found = step.Forward ? FindNextMatch(FFile, pattern, step.From, true, abort, settings)
                                           : FindPreviousMatch(FFile, pattern, step.From, true, abort, settings);
    ASSERT_TRUE(found.Found);
    EXPECT_EQ(at, found.Match.Offset);
    EXPECT_EQ(step.Wrapped, found.Wrapped);
  }
}

// An empty file has no line at all, so even `x*`, which matches in an empty line, finds nothing.
TEST_F(FileSearch, AnEmptyFileHasNoMatches) {
  WriteFile(FFile, "");
  EXPECT_TRUE(SearchAll("x*", {true, false, true}, TMatchMode::EveryMatch, {}).empty());
  std::atomic<bool> abort{false};
  EXPECT_FALSE(FindNextMatch(FFile, TPattern("x", {}), 0, true, abort).Found);
  EXPECT_FALSE(FindPreviousMatch(FFile, TPattern("x", {}), 0, true, abort).Found);
}

// Makes draining a search a single call for EXPECT_THROW and the try block below. It returns
// normally if the search ends without raising, which both callers count as a failure.
void NextUntilTheEnd(TFileSearch& _Search) {
  std::vector<TFileMatch> matches;
  while (_Search.Next(matches)) {
  }
}

TEST_F(FileSearch, AnAbortStopsTheSearchOfAHugeFileWithoutLfsSoon) {
  // 16 GiB of zeros on no disk: one line, which must never be read whole.
  {
    const int fd = ::open(FFile.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Growing an empty file leaves a hole that reads as zeros, so the size is there without the
    // data being written.
    ASSERT_EQ(0, ::ftruncate(fd, int64_t(16) << 30));
    ::close(fd);
  }
  for (bool regex : {false, true}) {
    SCOPED_TRACE(regex);
    const TPattern pattern(regex ? "ab[0-9]+cd" : "absent", {regex, false, true});
    std::atomic<bool> abort{false};
    TFileSearch search(FFile, pattern, TMatchMode::EveryMatch, abort);
    std::vector<TFileMatch> matches;
    // Gets 64 MiB done first, so that the abort meets a search under way.
    while (search.BytesDone() < (int64_t(64) << 20))
      ASSERT_TRUE(search.Next(matches));
    const auto requested = std::chrono::steady_clock::now();
    abort = true;
    // An abort raises instead of making Next return false, so a caller cannot take a stopped
    // search for a finished one.
    EXPECT_THROW(NextUntilTheEnd(search), rtl::EAbort);
    EXPECT_LT(std::chrono::steady_clock::now() - requested, std::chrono::seconds(5)) << "not a hang";
    EXPECT_LT(search.BytesDone(), search.Size());
  }
}

// Fails the way a POSIX read does: -1, with the reason in errno. It is installed through
// os::SetReadCall, outside the fixture, so a test that sets it also has to clear it.
int64_t FailingRead(os::THandle, void*, uint64_t) {
  errno = EIO;
  return -1;
}

// One worker reads its next chunk while it searches: a file cut shorter meanwhile ends the search
// at the cut with the matches before it, and a failed read raises as the worker's own read does.
TEST_F(FileSearch, AOneWorkerSearchEndsAtACutFileAndRaisesAFailedRead) {
  const std::string text = Text(400000, 0, 120, 11);
  // Not a multiple of 4096: the cut lies 2545 bytes into the chunk that starts at 147456, so the
  // search has to cope with a chunk that comes up short.
  const int64_t cut = 150001;
  TSearchSettings settings;
  settings.Workers = 1;
  settings.ChunkBytes = SmallChunk;
  const TPattern pattern("abc12cd", {});
  const std::vector<TFileMatch> expected =
      Reference(text.substr(0, static_cast<size_t>(cut)), "abc12cd", {}, TMatchMode::EveryMatch);
  WriteFile(FFile, text);
  std::atomic<bool> abort{false};
  TFileSearch search(FFile, pattern, TMatchMode::EveryMatch, abort, settings);
  std::vector<TFileMatch> found, chunk;
  ASSERT_TRUE(search.Next(found));
  ASSERT_EQ(0, ::truncate(FFile.c_str(), cut));
  while (search.Next(chunk))
    found.insert(found.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(expected, found);
  EXPECT_EQ(cut, search.BytesDone());

  WriteFile(FFile, text);
  TFileSearch failing(FFile, pattern, TMatchMode::EveryMatch, abort, settings);
  ASSERT_TRUE(failing.Next(found));
  // Set only once a chunk has come back, so the failure falls in the middle of a search. A chunk
  // read ahead may still be handed out first, so the search is drained rather than asked once.
  os::SetReadCall(FailingRead);
  try {
    NextUntilTheEnd(failing);
    ADD_FAILURE() << "a failed read ended the search";
  } catch (const rtl::EOSError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find(FFile)) << e.what();
  }
  os::SetReadCall(nullptr);
}

TEST_F(FileSearch, AFailedReadRaisesWithTheFile) {
  WriteFile(FFile, Text(20000, 0, 50, 5));
  const TPattern pattern("abc", {});
  std::atomic<bool> abort{false};
  os::SetReadCall(FailingRead);
  // Opening succeeds although reads already fail, so this stands outside the try block; the error
  // has to come from the first Next.
  TFileSearch search(FFile, pattern, TMatchMode::EveryMatch, abort);
  std::vector<TFileMatch> matches;
  try {
    search.Next(matches);
    ADD_FAILURE() << "a failed read gave matches";
  } catch (const rtl::EOSError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find(FFile)) << e.what();
  }
  os::SetReadCall(nullptr);
  // The failing read is cleared by now, so this error comes from the missing file, and the
  // constructor itself raises it.
  EXPECT_THROW(TFileSearch(FDir.file("missing"), pattern, TMatchMode::EveryMatch, abort), rtl::EOSError);
}

} // namespace
