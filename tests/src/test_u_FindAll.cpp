/*
 * Runs TFindAll, which lists the matching lines of a file while the file's line index may still be
 * growing, and compares the list with a plain line-by-line one. A search starts when it is built
 * and goes on by itself. The tests steer it through TRevealedIndex, which shows as many lines as
 * they choose, and watch it through Run, Count, Waiting and BytesDone. Matches wait until the
 * index reaches past their line, then join the list in file order. Other tests cover aborts, the
 * limit on lines, a missing file and UTF-16.
 */
#include "search/u_FindAll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <random>

#include "SearchRunFixture.h"
#include "search/u_EncodedRequest.h"

namespace {

using namespace vandrel_test;

// Lines of 0 to `_Max` bytes, "needle" (in either case) in some, lines of many KiB now and then
// so that chunk edges cut them; seeded.
std::string Text(int32_t _Lines, int _Max, uint64_t _Seed) {
  std::mt19937_64 random(_Seed);
  std::string text;
  for (int32_t i = 0; i < _Lines; ++i) {
    // About one line in 97 gets 6000 to 10999 bytes, the others at most `_Max` - 1, and a needle
    // put on last can add five more. The single characters hold no n, so a needle comes only from
    // a whole word, in one of two spellings.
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
  // The number goes up for empty lines too, and a line is listed once however many matches it has.
  // A last LF starts no further line.
  for (size_t start = 0; start < _Text.size(); ++number) {
    size_t end = _Text.find('\n', start);
    end = end == std::string::npos ? _Text.size() : end;
    if (_Matches(_Text.substr(start, end - start)))
      lines.push_back(number);
    start = end + 1;
  }
  return lines;
}

// Adds nothing of its own: TEST_F takes the suite's name from the class, and the shared helpers
// come from the base.
class FindAll : public TSearchRunFixture {};

TEST_F(FindAll, FindsTheLinesALineByLineSearchFinds) {
  const std::string text = Text(3000, 120, 1);
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  // With the index complete from the start no match has to wait, so this test is about the
  // matching alone.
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
         // These two spellings are enough for ignoring case, as Text writes no others.
         return _Line.find("needle") != std::string::npos || _Line.find("NEEDLE") != std::string::npos;
       }},
      {"^[0-9]", true, false, [](const std::string& _Line) { return !_Line.empty() && std::isdigit(_Line[0]); }},
      {"absent", false, false, [](const std::string&) { return false; }},
  };
  for (const auto& c : cases)
    for (int32_t workers : {1, 3}) {
      SCOPED_TRACE(std::string(c.Pattern) + " workers " + std::to_string(workers));
      TFindAll search(FFile, Pattern(c.Pattern, c.Regex, c.IgnoreCase), index.Source(), Small(workers));
      // The wait is bounded, so a search that hangs fails here instead of holding up the test run.
      // The list and the counts below are final only once it has returned true.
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
  // Atomic because the search reads the index while this test's own thread goes on.
  std::atomic<int64_t> reads{0};
  TLineIndexSource counted = index.Source();
  // The capture copies the index's own function before the assignment replaces it. Calling
  // `counted.LineOffset` inside the lambda instead would make it call itself without end.
  counted.LineOffset = [&reads, read = counted.LineOffset](int32_t _Line) {
    ++reads;
    return read(_Line);
  };
  TFindAll search(FFile, Pattern("match", false, false), counted, Small(2));
  ASSERT_TRUE(search.Run().WaitFor(10000));
  // The index has 50001 entries: one for each line and one for the empty line after the last LF.
  // The margin below leaves room for 2000 extra reads, while one more read for each match would
  // add 50000.
  ASSERT_EQ(50000, search.Count());
  // Each entry about once, and one more read per look at the index (a chunk's matches or fewer).
  EXPECT_LT(reads.load(), 50001 + 2000) << "the index was read for every match";
}

TEST_F(FindAll, MatchesPastTheGrowingIndexWaitAndTheSearchPausesWhileTooManyWait) {
  const std::string text = Text(20000, 80, 2);
  WriteFile(FFile, text);
  const std::vector<int32_t> expected =
      Reference(text, [](const std::string& _Line) { return _Line.find("needle") != std::string::npos; });
  // The step below to the 100th match needs at least that many, and the rest give the search
  // something to pause before.
  ASSERT_GT(expected.size(), 100u);
  TRevealedIndex index(text);
  TFindAllSettings settings = Small(2);
  settings.MaxWaiting = 50;
  TFindAll search(FFile, Pattern("needle", false, false), index.Source(), settings);

  // Nothing indexed: every match waits, and the search holds still once more than 50 do.
  ASSERT_TRUE(Soon([&] { return search.Waiting() > 50; }));
  EXPECT_EQ(0, search.Count());
  // Bytes left over tell a pause from a wait at the end of the file: without the limit the search
  // would read on to the end while its matches wait.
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

TEST_F(FindAll, ALineTheSearchCountedIsListedOnlyOnceTheIndexHoldsALineAfterIt) {
  // The search counts its matches' lines itself; the last line of an index still growing may go
  // on past the index, and a match in it waits as one past the index does.
  const std::string text = Text(6000, 80, 6);
  WriteFile(FFile, text);
  const std::vector<int32_t> expected =
      Reference(text, [](const std::string& _Line) { return _Line.find("needle") != std::string::npos; });
  ASSERT_GT(expected.size(), 40u);
  TRevealedIndex index(text);
  TFindAll search(FFile, Pattern("needle", false, false), index.Source(), Small(2));
  for (const size_t listed : {size_t(10), size_t(30)}) {
    SCOPED_TRACE("the index ends at the line of match " + std::to_string(listed));
    index.Reveal(expected[listed] + 1, false);
    // Waits until the file is read through and matches are still held back, so that a line listed
    // too early has had its chance to appear. The count is tested with >=, so a list that grew too
    // long gets past this wait and fails in the comparison below.
    ASSERT_TRUE(Soon([&] {
      return search.BytesDone() == search.Size() && search.Waiting() > 0 &&
             search.Count() >= static_cast<int64_t>(listed);
    }));
    EXPECT_EQ(std::vector<int32_t>(expected.begin(), expected.begin() + static_cast<ptrdiff_t>(listed)), All(search));
  }
  index.RevealAll();
  ASSERT_TRUE(search.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::Finished, search.Run().State());
  EXPECT_EQ(expected, All(search));
}

TEST_F(FindAll, AnIndexThatGrowsAtEveryLookStillListsEveryLineOnceInOrder) {
  // Each look at the count finds more lines, by steps shorter and longer than a chunk's (about
  // thirty): matches wait, and a later one, which the search counted, may find the index past it
  // while earlier ones still wait.
  const std::string text = Text(3000, 80, 7);
  WriteFile(FFile, text);
  const std::vector<int32_t> expected =
      Reference(text, [](const std::string& _Line) { return _Line.find("needle") != std::string::npos; });
  TRevealedIndex index(text);
  // One more than the LFs, for the empty line that the index holds after the last of them.
  const int32_t lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const int32_t step : {20, 40, 150})
    for (const int32_t workers : {1, 3}) {
      SCOPED_TRACE("steps of " + std::to_string(step) + " lines, workers " + std::to_string(workers));
      // All the runs share one index, so its lines have to be hidden again before each.
      index.Reveal(0, false);
      std::atomic<int32_t> visible{0};
      TLineIndexSource growing = index.Source();
      growing.LineCount = [&, count = growing.LineCount] {
        // Each look adds lines before it is answered: with steps of 20 the first sees 20 lines and
        // the second 40. At `lines` the growth stops and the index is marked as complete. The
        // copied `count` then answers from the index itself.
        const int32_t now = std::min(visible += step, lines);
        index.Reveal(now, now == lines);
        return count();
      };
      TFindAll search(FFile, Pattern("needle", false, false), growing, Small(workers));
      ASSERT_TRUE(search.Run().WaitFor(10000));
      EXPECT_EQ(TSearchRun::TState::Finished, search.Run().State()) << search.Run().Error();
      EXPECT_EQ(expected, All(search));
    }
}

TEST_F(FindAll, AnAbortEndsTheSearchWhileItWaitsForTheIndexOrReads) {
  const std::string text = Text(4000, 80, 3);
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  TFindAll waiting(FFile, Pattern("needle", false, false), index.Source(), Small(2));
  // Size may still be 0 just after the start, and 0 == 0 would end this wait before anything was
  // read.
  ASSERT_TRUE(Soon([&] { return waiting.BytesDone() == waiting.Size() && waiting.Size() > 0; }));
  // The whole file is read, yet the run cannot end, as no line is indexed and its matches wait.
  // The abort has to reach it in that wait.
  EXPECT_FALSE(Ended(waiting.Run()));
  waiting.Run().RequestAbort();
  ASSERT_TRUE(waiting.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::Aborted, waiting.Run().State());

  // One aborted before its first read, and one destroyed while it runs, end too.
  index.RevealAll();
  // The second pass asks for no abort: the search goes out of scope while it may still be running,
  // so its destructor has to end the run. `index` is declared earlier and outlives it.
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
  // Reaching the limit is a normal end, not a failure; Full is what tells the caller that the list
  // stopped at its limit.
  EXPECT_EQ(TSearchRun::TState::Finished, search.Run().State());
  EXPECT_TRUE(search.Full());
  const std::vector<int32_t> expected = Reference(text, [](const std::string& _Line) {
    return _Line.find("needle") != std::string::npos || _Line.find("NEEDLE") != std::string::npos;
  });
  EXPECT_EQ(std::vector<int32_t>(expected.begin(), expected.begin() + 7), All(search));
  EXPECT_EQ(expected[6], search.Line(6));
  // Seven lines fill the entries 0 to 6, so 7 is the first one past the end and gives -1.
  EXPECT_EQ(-1, search.Line(7));

  // A missing file does not make the constructor raise, as it does for TFileSearch. The error
  // shows up in the run's state and text instead.
  TFindAll missing(FDir.file("missing.log"), Pattern("needle", false, false), index.Source(), Small(1));
  ASSERT_TRUE(missing.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::Failed, missing.Run().State());
  EXPECT_NE(std::string::npos, missing.Run().Error().find("missing.log")) << missing.Run().Error();
}

TEST_F(FindAll, AUtf16FileIsSearchedAtItsCodeUnitsAndEachOfItsLinesIsListedOnce) {
  ForEachUtf16File([&](TRevealedIndex& _Index, TTextEncoding _Encoding) {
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
      const TEncodedRequest pattern({c.Pattern, false, c.MatchCase}, _Encoding);
      // The request has to be searchable in this encoding before its Pattern is used; if it is
      // not, Message says why.
      ASSERT_EQ(TEncodedRequest::TKind::Searchable, pattern.Kind()) << pattern.Message();
      TFindAll search(FFile, pattern.Pattern(), _Index.Source(), Small(1));
      ASSERT_TRUE(search.Run().WaitFor(10000));
      EXPECT_EQ(TSearchRun::TState::Finished, search.Run().State()) << search.Run().Error();
      EXPECT_EQ(c.Lines, All(search));
    }
  });
}

} // namespace
