/*
 * Compares the line numbers that TLineFilter shows with those of a slow reference that tests each
 * line by itself. A test writes a text to the file, builds an index from the same text, reveals
 * some or all of it, runs the filter and reads the shown lines once the run has ended. The index
 * must match the file's contents and is declared before the filter that uses its source, so it
 * outlives that filter. Further tests cover UTF-16 files, a filter resumed after the file has
 * grown, and an index that lags behind or stops.
 */
#include "search/u_LineFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "SearchRunFixture.h"
#include "search/u_EncodedRequest.h"

namespace {

using namespace vandrel_test;

// One condition as the test reads it: a literal or an expression, matching case or not.
struct TCondition {
  // The cases below fill these fields by position, so {"error", false, true} is a literal that
  // ignores case; a new field belongs at the end.
  std::string Pattern;
  bool Regex = false;
  bool IgnoreCase = false;
};

// The parameter is unsigned because tolower is undefined for negative values other than EOF, which
// a plain char can hold.
std::string Lower(std::string _Text) {
  std::transform(_Text.begin(), _Text.end(), _Text.begin(), [](unsigned char _C) { return std::tolower(_C); });
  return _Text;
}

// The brute force: the condition tested on one line's text alone.
bool Matches(const TCondition& _Condition, const std::string& _Line) {
  if (_Condition.Regex) {
    // An expression is searched for anywhere in the line. As the line comes alone, ^ and $ can't
    // see its neighbours.
    const auto flags = _Condition.IgnoreCase ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript;
    return std::regex_search(_Line, std::regex(_Condition.Pattern, flags));
  }
  if (_Condition.IgnoreCase)
    return Lower(_Line).find(Lower(_Condition.Pattern)) != std::string::npos;
  return _Line.find(_Condition.Pattern) != std::string::npos;
}

// The lines of `_Text` (split at LF, none after a last LF) that the conditions show.
std::vector<int32_t> Reference(const std::string& _Text, const std::vector<TCondition>& _Includes,
                               const std::vector<TCondition>& _Excludes) {
  std::vector<int32_t> lines;
  int32_t number = 0;
  // An empty text gives no line, and a final LF adds none, because start then equals the size: "a
  // error\nb\nc error\n" has starts 0, 8 and 10 and stops at 18.
  for (size_t start = 0; start < _Text.size(); ++number) {
    size_t end = _Text.find('\n', start);
    end = end == std::string::npos ? _Text.size() : end;
    // Only the LF is cut off, so in a CRLF text the CR stays part of the line that the conditions
    // see.
    const std::string line = _Text.substr(start, end - start);
    const auto matches = [&](const TCondition& _Condition) { return Matches(_Condition, line); };
    // No includes means every line is a candidate. That needs its own test, since any_of over an
    // empty list is false.
    if ((_Includes.empty() || std::any_of(_Includes.begin(), _Includes.end(), matches)) &&
        std::none_of(_Excludes.begin(), _Excludes.end(), matches))
      lines.push_back(number);
    start = end + 1;
  }
  return lines;
}

// Log-like lines of 0 to about 110 bytes: levels in either case, words, numbers, a rare "zq";
// CRLF line ends with `_Crlf`, and no LF after the last line with `_OpenEnd`; seeded.
std::string LogText(int32_t _Lines, bool _Crlf, bool _OpenEnd, uint64_t _Seed) {
  static const char* const words[] = {"error", "ERROR", "warn", "info", "db", "net", "42", "7", "", "retry"};
  std::mt19937_64 random(_Seed);
  std::string text;
  for (int32_t i = 0; i < _Lines; ++i) {
    const size_t count = random() % 14;
    std::string line;
    // With 6.5 words a line on average, 1200 lines hold about 7800 words and so around five "zq".
    // A third of the words get no space after them and run into the next one.
    for (size_t w = 0; w < count; ++w)
      line += std::string(random() % 1500 == 0 ? "zq" : words[random() % 10]) + (random() % 3 ? " " : "");
    text += line + (_Crlf ? "\r\n" : "\n");
  }
  // Takes off the last line end, two bytes with CRLF and one without, so at least one line must
  // have been generated.
  if (_OpenEnd)
    text.erase(text.size() - (_Crlf ? 2 : 1));
  return text;
}

class LineFilter : public TSearchRunFixture {
protected:
  static TLineFilterSettings Settings(int32_t _Workers) {
    TLineFilterSettings settings;
    settings.Search = Small(_Workers).Search;
    settings.IndexPollMs = 1;
    return settings;
  }
  static std::vector<std::shared_ptr<const TPattern>> Patterns(const std::vector<TCondition>& _Conditions) {
    std::vector<std::shared_ptr<const TPattern>> patterns;
    for (const TCondition& c : _Conditions)
      patterns.push_back(Pattern(c.Pattern, c.Regex, c.IgnoreCase));
    return patterns;
  }
  static std::vector<int32_t> Shown(const TLineFilter& _Filter) { return _Filter.Lines()->Lines(0, _Filter.Count()); }
  // A failed ASSERT leaves only this helper, and the calling test goes on to its own checks.
  static void ExpectFinished(TLineFilter& _Filter) {
    ASSERT_TRUE(_Filter.Run().WaitFor(10000));
    ASSERT_EQ(TSearchRun::TState::Finished, _Filter.Run().State()) << _Filter.Run().Error();
  }
};

TEST_F(LineFilter, ShowsTheLinesAnyIncludeAndNoExcludeMatchAsALineByLineTestDoes) {
  // In the last case the excludes hit a space and every word but "ERROR" and "zq", so besides
  // empty lines those made of just these two, unspaced, are shown as well.
  const struct {
    const char* Name;
    std::vector<TCondition> Includes;
    std::vector<TCondition> Excludes;
  } cases[] = {
      {"no condition: every line", {}, {}},
      {"one include", {{"error"}}, {}},
      {"any of two includes", {{"error"}, {"warn"}}, {}},
      {"an exclude alone", {}, {{"info"}}},
      {"an include and an exclude", {{"error"}}, {{"warn"}}},
      {"ignoring case, then excluding the upper case", {{"error", false, true}}, {{"ERROR"}}},
      {"expressions", {{"^[0-9]", true}, {"e[a-z]+r", true}}, {{"db$", true}, {"n.t", true, true}}},
      {"a rare include tested line by line by the exclude", {{"zq"}}, {{"net"}}},
      {"a dense include, two excludes over the whole run", {{" "}}, {{"db"}, {"42"}}},
      {"an include never found", {{"absent"}}, {}},
      {"an exclude that is the include", {{"warn"}}, {{"warn"}}},
      {"empty lines shown without includes", {}, {{" "}, {"e"}, {"d"}, {"i"}, {"4"}, {"7"}, {"n"}, {"r"}}},
  };
  for (const bool crlf : {false, true})
    for (const bool openEnd : {false, true}) {
      // The seed runs from 0 to 3, a different text for each pairing of line end and open end.
      const std::string text = LogText(1200, crlf, openEnd, crlf * 2 + openEnd);
      WriteFile(FFile, text);
      TRevealedIndex index(text);
      index.RevealAll();
      for (const auto& c : cases)
        for (const int32_t workers : {1, 3}) {
          SCOPED_TRACE(std::string(c.Name) + (crlf ? ", CRLF" : "") + (openEnd ? ", no LF at the end" : "") +
                       ", workers " + std::to_string(workers));
          TLineFilter filter(FFile, {Patterns(c.Includes), Patterns(c.Excludes)}, index.Source(), Settings(workers));
          ExpectFinished(filter);
          EXPECT_EQ(Reference(text, c.Includes, c.Excludes), Shown(filter));
          EXPECT_EQ(static_cast<int64_t>(text.size()), filter.Size());
          // Even conditions that show no line must leave the progress at the full size.
          EXPECT_EQ(filter.Size(), filter.BytesDone());
        }
    }
}

TEST_F(LineFilter, AnEmptyFileShowsNothingAndAPatternNeverFoundMatchesNoLine) {
  WriteFile(FFile, "");
  TRevealedIndex empty("");
  empty.RevealAll();
  TLineFilter nothing(FFile, {}, empty.Source(), Settings(2));
  ExpectFinished(nothing);
  EXPECT_EQ(0, nothing.Count());
  EXPECT_EQ(0, nothing.Size());

  const std::string text = "a error\nb\nc error\n";
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  index.RevealAll();
  // A null pattern stands for one that can't be found. As the only include it still counts as a
  // condition, so no line is shown; as an exclude it removes nothing.
  TLineFilter neverIncluded(FFile, {{nullptr}, {}}, index.Source(), Settings(2));
  TLineFilter neverExcluded(FFile, {{}, {nullptr}}, index.Source(), Settings(2));
  TLineFilter either(FFile, {{nullptr, Pattern("error", false, false)}, {nullptr}}, index.Source(), Settings(2));
  for (TLineFilter* filter : {&neverIncluded, &neverExcluded, &either})
    ExpectFinished(*filter);
  EXPECT_EQ(std::vector<int32_t>{}, Shown(neverIncluded));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Shown(neverExcluded));
  EXPECT_EQ((std::vector<int32_t>{0, 2}), Shown(either));
}

TEST_F(LineFilter, AUtf16FileIsFilteredAtItsCodeUnitsEachLineOnce) {
  ForEachUtf16File([&](TRevealedIndex& _Index, TTextEncoding _Encoding) {
    // The flag here is match case, the opposite of the ignore case flag in TCondition.
    const auto encoded = [&](const std::string& _Pattern, bool _MatchCase) {
      const TEncodedRequest request({_Pattern, false, _MatchCase}, _Encoding);
      EXPECT_EQ(TEncodedRequest::TKind::Searchable, request.Kind()) << request.Message();
      return request.Pattern();
    };
    const struct {
      const char* Name;
      TLineConditions Conditions;
      std::vector<int32_t> Lines;
    } cases[] = {
        // Lines 0, 2 and 3 hold "needle" in some case, 2 and 3 in lower case, 2 "NEEDLE"; line 3
        // is two pieces for the search (its U+010A holds an LF byte), both with "needle".
        {"every line", {}, {0, 1, 2, 3, 4, 5, 6}},
        {"an include ignoring case", {{encoded("needle", false)}, {}}, {0, 2, 3}},
        {"without a lower case needle", {{}, {encoded("needle", true)}}, {0, 1, 4, 5, 6}},
        {"any needle but NEEDLE", {{encoded("needle", false)}, {encoded("NEEDLE", true)}}, {0, 3}},
        {"no t", {{}, {encoded("t", true)}}, {0, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Name);
      TLineFilter filter(FFile, c.Conditions, _Index.Source(), Settings(1));
      ExpectFinished(filter);
      EXPECT_EQ(c.Lines, Shown(filter));
    }
  });
}

TEST_F(LineFilter, AFilterResumedOnAGrownFileShowsWhatAFreshOneShows) {
  // The first part ends inside a line that the rest makes an excluded one, then adds lines.
  const std::string first = LogText(1200, false, false, 11) + "last error but";
  const std::string text = first + " then info\n" + LogText(1500, false, true, 12);
  const std::vector<TCondition> includes = {{"error"}, {"zq"}}, excludes = {{"info"}};
  const TLineConditions conditions = {Patterns(includes), Patterns(excludes)};
  for (const int32_t workers : {1, 3}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    WriteFile(FFile, first);
    TRevealedIndex before(first);
    before.RevealAll();
    TLineFilter filter(FFile, conditions, before.Source(), Settings(workers));
    ExpectFinished(filter);
    // Checked before resuming, because the resumed filter goes on with this same set of lines and
    // changes it.
    ASSERT_EQ(Reference(first, includes, excludes), Shown(filter));
    // The resume point is the open line itself, not the one after it, so that its completed text
    // is tested again.
    ASSERT_EQ(1200, filter.Resume().FromLine);
    ASSERT_EQ(1200, filter.Lines()->Line(filter.Count() - 1)) << "the open line shows before it grows";

    WriteFile(FFile, text);
    TRevealedIndex after(text);
    after.Reveal(1300, false);
    TLineFilter resumed(FFile, conditions, after.Source(), filter.Resume(), Settings(workers));
    // The rest of the index appears only after the resumed filter was created, so the run has to
    // cope with an index that is still growing.
    after.RevealAll();
    ExpectFinished(resumed);
    EXPECT_EQ(Reference(text, includes, excludes), Shown(resumed));
    EXPECT_EQ(resumed.Lines(), filter.Lines()) << "the same set goes on";
    // Size covers only what this run has to search, so progress is measured against that part and
    // not against the whole file.
    EXPECT_LT(resumed.Size(), static_cast<int64_t>(text.size())) << "the part searched before is not read again";
    EXPECT_EQ(resumed.Size(), resumed.BytesDone());

    TLineFilter fresh(FFile, conditions, after.Source(), Settings(workers));
    ExpectFinished(fresh);
    EXPECT_EQ(Shown(fresh), Shown(resumed));
  }
}

TEST_F(LineFilter, LinesPastTheIndexWaitForItAndAnIndexThatStoppedEndsTheRun) {
  const std::string text = LogText(3000, false, false, 5);
  WriteFile(FFile, text);
  const std::vector<TCondition> includes = {{"warn"}};
  {
    TRevealedIndex index(text);
    index.Reveal(10, false);
    TLineFilter filter(FFile, {Patterns(includes), {}}, index.Source(), Settings(2));
    // All bytes are searched although the index is incomplete. The test for a size above 0 is
    // needed because 0 == 0 would hold before the run has set its size.
    ASSERT_TRUE(Soon([&] { return filter.BytesDone() == filter.Size() && filter.Size() > 0; }));
    EXPECT_EQ(TSearchRun::TState::Running, filter.Run().State()) << "it waits for the index";
    index.RevealAll();
    ExpectFinished(filter);
    EXPECT_EQ(Reference(text, includes, {}), Shown(filter));
  }
  TRevealedIndex index(text);
  index.Stop(100);
  TLineFilter filter(FFile, {Patterns(includes), {}}, index.Source(), Settings(2));
  // Waits directly instead of calling ExpectFinished, since this run ends in a state other than
  // Finished.
  ASSERT_TRUE(filter.Run().WaitFor(10000));
  EXPECT_EQ(TSearchRun::TState::IndexStopped, filter.Run().State());
  const std::vector<int32_t> all = Reference(text, includes, {});
  const std::vector<int32_t> within(all.begin(), std::lower_bound(all.begin(), all.end(), 99));
  EXPECT_EQ(within, Shown(filter));
}

} // namespace
