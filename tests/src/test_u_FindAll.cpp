#include "u_FindAll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "TempDir.h"
#include "u_EncodedRequest.h"

namespace {

using vandrel_test::TempDir;
using vandrel_test::WriteFile;

constexpr int64_t SmallChunk = 4096;

// Lines of 0 to `_Max` bytes, "needle" (in either case) in some, lines of many KiB now and then
// so that chunk edges cut them; seeded.
std::string Text(int32_t _Lines, int _Max, uint64_t _Seed) {
  std::mt19937_64 random(_Seed);
  std::string text;
  for (int32_t i = 0; i < _Lines; ++i) {
    const size_t length = random() % 97 == 0 ? 6000 + random() % 5000 : random() % static_cast<uint64_t>(_Max);
    std::string line;
    while (line.size() < length)
      line += random() % 40 == 0 ? (random() % 2 ? "needle" : "NEEDLE") : std::string(1, "abdef 0123"[random() % 10]);
    text += line + "\n";
  }
  return text;
}

// The 0-based lines of `_Text` (split at LF) in which `_Matches` says a line matches.
std::vector<int32_t> Reference(const std::string& _Text, const std::function<bool(const std::string&)>& _Matches) {
  std::vector<int32_t> lines;
  int32_t number = 0;
  for (size_t start = 0; start < _Text.size(); ++number) {
    size_t end = _Text.find('\n', start);
    end = end == std::string::npos ? _Text.size() : end;
    if (_Matches(_Text.substr(start, end - start)))
      lines.push_back(number);
    start = end + 1;
  }
  return lines;
}

// A line index over the starts of a text that the test reveals a part at a time, read under a
// lock as the indexer's is. Its lines end at LF code units of `_Unit`.
class TRevealedIndex {
public:
  explicit TRevealedIndex(const std::string& _Text, TCodeUnit _Unit = TCodeUnit::Byte) {
    FStarts.push_back(0);
    const size_t width = static_cast<size_t>(CodeUnitBytes(_Unit));
    for (size_t i = 0; i + width <= _Text.size(); i += width)
      if (IsAsciiUnit(&_Text[i], _Unit, '\n'))
        FStarts.push_back(static_cast<int64_t>(i + width));
  }
  int64_t Start(int32_t _Line) const { return FStarts.at(static_cast<size_t>(_Line)); }
  void Reveal(int32_t _Count, bool _Done) {
    const std::lock_guard<std::mutex> hold(FLock);
    FVisible = std::min(_Count, static_cast<int32_t>(FStarts.size()));
    FDone = _Done;
    FStopped = false;
  }
  /// The index as a scan leaves it that ended early: `_Count` lines, never more.
  void Stop(int32_t _Count) {
    Reveal(_Count, false);
    const std::lock_guard<std::mutex> hold(FLock);
    FStopped = true;
  }
  void RevealAll() { Reveal(static_cast<int32_t>(FStarts.size()), true); }
  TLineIndexSource Source() {
    return {[this] {
              const std::lock_guard<std::mutex> hold(FLock);
              return FDone;
            },
            [this] {
              const std::lock_guard<std::mutex> hold(FLock);
              return FVisible;
            },
            [this](int32_t _Line) {
              const std::lock_guard<std::mutex> hold(FLock);
              EXPECT_LT(_Line, FVisible);
              return FStarts.at(static_cast<size_t>(_Line));
            },
            [this] {
              const std::lock_guard<std::mutex> hold(FLock);
              return FStopped;
            }};
  }

private:
  std::mutex FLock;
  std::vector<int64_t> FStarts;
  int32_t FVisible = 0;
  bool FDone = false;
  bool FStopped = false;
};

// Polls `_Cond` for up to 10 s: a bound against a hang, not a timing.
bool Soon(const std::function<bool()>& _Cond) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!_Cond()) {
    if (std::chrono::steady_clock::now() > until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool Ended(const TSearchRun& _Run) { return _Run.State() != TSearchRun::TState::Running; }

// The UTF-16 code units of `_Text` in LE or BE byte order.
std::string Utf16(std::u16string_view _Text, bool _BigEndian) {
  std::string bytes;
  for (const char16_t unit : _Text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += _BigEndian ? high : low;
    bytes += _BigEndian ? low : high;
  }
  return bytes;
}

class FindAll : public ::testing::Test {
protected:
  static TFindAllSettings Small(int32_t _Workers) {
    TFindAllSettings settings;
    settings.Search.ChunkBytes = SmallChunk;
    settings.Search.Workers = _Workers;
    settings.IndexPollMs = 1;
    return settings;
  }
  static std::shared_ptr<const TPattern> Pattern(const std::string& _Pattern, bool _Regex, bool _IgnoreCase) {
    return std::make_shared<const TPattern>(_Pattern, TPatternOptions{_Regex, _IgnoreCase, true});
  }
  std::vector<int32_t> All(const TFindAll& _Search) { return _Search.Lines(0, _Search.Count()); }

  TempDir FDir;
  const std::string FFile = FDir.file("text.log");
};

TEST_F(FindAll, FindsTheLinesALineByLineSearchFinds) {
  const std::string text = Text(3000, 120, 1);
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  index.RevealAll();
  const struct {
    const char* Pattern;
    bool Regex;
    bool IgnoreCase;
    std::function<bool(const std::string&)> Matches;
  } cases[] = {
      {"needle", false, false, [](const std::string& _Line) { return _Line.find("needle") != std::string::npos; }},
      {"needle", false, true,
       [](const std::string& _Line) {
         return _Line.find("needle") != std::string::npos || _Line.find("NEEDLE") != std::string::npos;
       }},
      {"^[0-9]", true, false, [](const std::string& _Line) { return !_Line.empty() && std::isdigit(_Line[0]); }},
      {"absent", false, false, [](const std::string&) { return false; }},
  };
  for (const auto& c : cases)
    for (int32_t workers : {1, 3}) {
      SCOPED_TRACE(std::string(c.Pattern) + " workers " + std::to_string(workers));
      TFindAll search(FFile, Pattern(c.Pattern, c.Regex, c.IgnoreCase), index.Source(), Small(workers));
      ASSERT_TRUE(search.Run().WaitFor(10000));
      EXPECT_EQ(TSearchRun::TState::Finished, search.Run().State()) << search.Run().Error();
      EXPECT_EQ(Reference(text, c.Matches), All(search));
      EXPECT_EQ(search.Size(), search.BytesDone());
      EXPECT_EQ(static_cast<int64_t>(text.size()), search.Size());
      EXPECT_FALSE(search.Full());
    }
}

TEST_F(FindAll, TheIndexIsReadABlockAtATimeRatherThanAtEachMatch) {
  std::string text;
  for (int i = 0; i < 50000; ++i)
    text += "match " + std::to_string(i) + "\n";
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  index.RevealAll();
  std::atomic<int64_t> reads{0};
  TLineIndexSource counted = index.Source();
  counted.LineOffset = [&reads, read = counted.LineOffset](int32_t _Line) {
    ++reads;
    return read(_Line);
  };
  TFindAll search(FFile, Pattern("match", false, false), counted, Small(2));
  ASSERT_TRUE(search.Run().WaitFor(10000));
  ASSERT_EQ(50000, search.Count());
  // Each entry about once, and one more read per look at the index (a chunk's matches or fewer).
  EXPECT_LT(reads.load(), 50001 + 2000) << "the index was read for every match";
}

TEST_F(FindAll, MatchesPastTheGrowingIndexWaitAndTheSearchPausesWhileTooManyWait) {
  const std::string text = Text(20000, 80, 2);
  WriteFile(FFile, text);
  const std::vector<int32_t> expected =
      Reference(text, [](const std::string& _Line) { return _Line.find("needle") != std::string::npos; });
  ASSERT_GT(expected.size(), 100u);
  TRevealedIndex index(text);
  TFindAllSettings settings = Small(2);
  settings.MaxWaiting = 50;
  TFindAll search(FFile, Pattern("needle", false, false), index.Source(), settings);

  // Nothing indexed: every match waits, and the search holds still once more than 50 do.
  ASSERT_TRUE(Soon([&] { return search.Waiting() > 50; }));
  EXPECT_EQ(0, search.Count());
  EXPECT_LT(search.BytesDone(), search.Size());
  EXPECT_FALSE(Ended(search.Run()));

  // The lines up to the 100th match's line come as the index reaches past it.
  const int32_t hundredth = expected[99];
  index.Reveal(hundredth + 2, false);
  ASSERT_TRUE(Soon([&] { return search.Count() >= 100; }));
  EXPECT_EQ(std::vector<int32_t>(expected.begin(), expected.begin() + 100), search.Lines(0, 100));

  index.RevealAll();
  ASSERT_TRUE(search.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::Finished, search.Run().State());
  EXPECT_EQ(expected, All(search));
  EXPECT_EQ(0, search.Waiting());
}

TEST_F(FindAll, AnAbortEndsTheSearchWhileItWaitsForTheIndexOrReads) {
  const std::string text = Text(4000, 80, 3);
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  TFindAll waiting(FFile, Pattern("needle", false, false), index.Source(), Small(2));
  ASSERT_TRUE(Soon([&] { return waiting.BytesDone() == waiting.Size() && waiting.Size() > 0; }));
  EXPECT_FALSE(Ended(waiting.Run()));
  waiting.Run().RequestAbort();
  ASSERT_TRUE(waiting.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::Aborted, waiting.Run().State());

  // One aborted before its first read, and one destroyed while it runs, end too.
  index.RevealAll();
  for (int i = 0; i < 2; ++i) {
    TFindAll search(FFile, Pattern("[a-z]+[0-9]", true, false), index.Source(), Small(2));
    if (i == 0) {
      search.Run().RequestAbort();
      ASSERT_TRUE(search.Run().WaitFor(10000));
      EXPECT_EQ(TSearchRun::TState::Aborted, search.Run().State());
    }
  }
}

TEST_F(FindAll, TheListStopsAtItsLimitAndAFileThatCannotBeReadFailsTheRun) {
  const std::string text = Text(2000, 80, 4);
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  index.RevealAll();
  TFindAllSettings settings = Small(2);
  settings.MaxLines = 7;
  TFindAll search(FFile, Pattern("needle", false, true), index.Source(), settings);
  ASSERT_TRUE(search.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::Finished, search.Run().State());
  EXPECT_TRUE(search.Full());
  const std::vector<int32_t> expected = Reference(text, [](const std::string& _Line) {
    return _Line.find("needle") != std::string::npos || _Line.find("NEEDLE") != std::string::npos;
  });
  EXPECT_EQ(std::vector<int32_t>(expected.begin(), expected.begin() + 7), All(search));
  EXPECT_EQ(expected[6], search.Line(6));
  EXPECT_EQ(-1, search.Line(7));

  TFindAll missing(FDir.file("missing.log"), Pattern("needle", false, false), index.Source(), Small(1));
  ASSERT_TRUE(missing.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::Failed, missing.Run().State());
  EXPECT_NE(std::string::npos, missing.Run().Error().find("missing.log")) << missing.Run().Error();
}

TEST_F(FindAll, AStepFindsTheNextOrPreviousMatchAndItsLineWrappingAroundTheFile) {
  // Lines 0..5; "ab" in lines 1 (twice) and 4.
  const std::string text = "zero\nab ab\ntwo\nthree\nxxab\nfive\n";
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  index.RevealAll();
  const struct {
    bool Forward;
    int64_t From;
    TFindStepResult Expected;
  } cases[] = {
      {true, 0, {true, false, {5, 2, true}, 1}},    {true, 6, {true, false, {8, 2, false}, 1}},
      {true, 9, {true, false, {23, 2, true}, 4}},   {true, 24, {true, true, {5, 2, true}, 1}},
      {false, 23, {true, false, {8, 2, false}, 1}}, {false, 8, {true, false, {5, 2, true}, 1}},
      {false, 5, {true, true, {23, 2, true}, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.Forward ? "next from " : "previous before ") + std::to_string(c.From));
    TFindStep step(FFile, Pattern("ab", false, false), index.Source(), c.Forward, c.From);
    ASSERT_TRUE(step.Run().WaitFor(10000));
    ASSERT_EQ(TSearchRun::TState::Finished, step.Run().State()) << step.Run().Error();
    const TFindStepResult result = step.Result();
    EXPECT_EQ(c.Expected.Found, result.Found);
    EXPECT_EQ(c.Expected.Wrapped, result.Wrapped);
    EXPECT_EQ(c.Expected.Match.Offset, result.Match.Offset);
    EXPECT_EQ(c.Expected.Match.Length, result.Match.Length);
    EXPECT_EQ(c.Expected.Line, result.Line);
  }
  TFindStep none(FFile, Pattern("absent", false, false), index.Source(), true, 0);
  ASSERT_TRUE(none.Run().WaitFor(10000));
  EXPECT_FALSE(none.Result().Found);
}

TEST_F(FindAll, AStepWaitsForTheIndexToReachItsMatch) {
  const std::string text = "one\ntwo\nthree\nfour\n";
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  index.Reveal(2, false);
  TFindStep step(FFile, Pattern("four", false, false), index.Source(), true, 0, {}, 1);
  EXPECT_FALSE(step.Run().WaitFor(50));
  index.RevealAll();
  ASSERT_TRUE(step.Run().WaitFor(10000));
  EXPECT_EQ(3, step.Result().Line);

  // Aborted while it waits.
  index.Reveal(1, false);
  TFindStep stuck(FFile, Pattern("three", false, false), index.Source(), true, 0, {}, 1);
  EXPECT_FALSE(stuck.Run().WaitFor(20));
  stuck.Run().RequestAbort();
  ASSERT_TRUE(stuck.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::Aborted, stuck.Run().State());
}

TEST_F(FindAll, AMatchPastAnIndexThatStoppedEndsTheSearchInsteadOfWaitingForever) {
  // Lines 0..4; "hit" in lines 1 and 3; the index stopped after line 2's start (3 lines), so
  // line 3's match lies past it (line 2 may be longer than it looks).
  const std::string text = "zero\nhit one\ntwo\nhit three\nfour\n";
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  const struct {
    const char* Name;
    std::function<void()> StopIndex;
  } cases[] = {
      {"stopped before the search", [&] { index.Stop(3); }},
      {"stopped while the search waits", [&] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    index.Reveal(3, false);
    c.StopIndex();
    TFindAll all(FFile, Pattern("hit", false, false), index.Source(), Small(1));
    TFindStep step(FFile, Pattern("three", false, false), index.Source(), true, 0, {}, 1);
    // Without the stop both would wait for the index.
    index.Stop(3);
    ASSERT_TRUE(all.Run().WaitFor(10000));
    ASSERT_TRUE(step.Run().WaitFor(10000));
    EXPECT_EQ(TSearchRun::TState::IndexStopped, all.Run().State()) << all.Run().Error();
    EXPECT_EQ(std::vector<int32_t>{1}, All(all)) << "the lines before the stop stay listed";
    EXPECT_EQ(TSearchRun::TState::IndexStopped, step.Run().State()) << step.Run().Error();
  }
  // A match before the stop is found as ever.
  TFindStep before(FFile, Pattern("one", false, false), index.Source(), true, 0, {}, 1);
  ASSERT_TRUE(before.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::Finished, before.Run().State());
  EXPECT_EQ(1, before.Result().Line);
}

TEST_F(FindAll, AUtf16FileIsSearchedAtItsCodeUnitsAndEachOfItsLinesIsListedOnce) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "BE" : "LE");
    const auto lines = [&](std::u16string_view _Text) { return Utf16(_Text, bigEndian); };
    // Line 3's U+010A holds a 0A byte, which splits the line for the file search. Line 4 holds
    // "needle"'s bytes a byte off the units; line 5 a U+4141 U+4141 a byte off before one on them.
    const std::string text = lines(u"\uFEFFNeedle here\nno match\na needle and NEEDLE\nneedle \u010A needle\n") + " " +
                             lines(u"needle") + " " + lines(u"\n") + std::string("\0AAAAAA\0", 8) + lines(u"\nlast\n");
    WriteFile(FFile, text);
    TRevealedIndex index(text, bigEndian ? TCodeUnit::Utf16BE : TCodeUnit::Utf16LE);
    index.RevealAll();
    ASSERT_EQ(lines(u"\uFEFFNeedle here\n").size(), static_cast<size_t>(index.Start(1)));
    const TTextEncoding encoding = bigEndian ? TTextEncoding::Utf16BE : TTextEncoding::Utf16LE;
    const struct {
      std::string Pattern;
      bool MatchCase;
      std::vector<int32_t> Lines;
    } cases[] = {
        {"needle", false, {0, 2, 3}},
        {"needle", true, {2, 3}},
        {"NEEDLE", true, {2}},
        {"\xE4\x85\x81\xE4\x85\x81", true, {5}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Pattern + (c.MatchCase ? " matching case" : " ignoring case"));
      const TEncodedRequest pattern({c.Pattern, false, c.MatchCase}, encoding);
      ASSERT_EQ(TEncodedRequest::TKind::Searchable, pattern.Kind()) << pattern.Message();
      TFindAll search(FFile, pattern.Pattern(), index.Source(), Small(1));
      ASSERT_TRUE(search.Run().WaitFor(10000));
      EXPECT_EQ(TSearchRun::TState::Finished, search.Run().State()) << search.Run().Error();
      EXPECT_EQ(c.Lines, All(search));
    }

    // The steps skip line 4 too, and take the lines from the index.
    const TEncodedRequest needle({"needle", false, false}, encoding);
    const struct {
      bool Forward;
      int64_t From;
      TFindStepResult Expected;
    } steps[] = {
        {true, index.Start(4), {true, true, {2, 12, true}, 0}},
        {false, index.Start(4), {true, false, {index.Start(3) + 18, 12, false}, 3}},
    };
    for (const auto& c : steps) {
      SCOPED_TRACE(c.Forward ? "next" : "previous");
      TFindStep step(FFile, needle.Pattern(), index.Source(), c.Forward, c.From);
      ASSERT_TRUE(step.Run().WaitFor(10000));
      ASSERT_EQ(TSearchRun::TState::Finished, step.Run().State()) << step.Run().Error();
      const TFindStepResult result = step.Result();
      EXPECT_EQ(c.Expected.Wrapped, result.Wrapped);
      EXPECT_EQ(c.Expected.Match.Offset, result.Match.Offset);
      EXPECT_EQ(c.Expected.Match.Length, result.Match.Length);
      EXPECT_EQ(c.Expected.Line, result.Line);
    }
  }
}

} // namespace
