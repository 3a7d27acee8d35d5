/*
 * Checks a sorted set of zero-based line numbers: how marks are put in, stepped through, trimmed
 * to a line count and turned into text and back. Tables of cases drive the larger tests, and
 * results are mostly compared through Lines, which gives the whole set in order. The text form
 * counts lines from 1, so ToText and FromText shift by one in opposite directions, and the tables
 * must be read with that shift in mind.
 */
#include "document/u_Marks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using TLines = std::vector<int32_t>;

TEST(Marks, ToggleMarksALineOnceAndTakesTheMarkAwayAgainKeepingTheLinesInOrder) {
  TMarks marks;
  EXPECT_EQ(0, marks.Count());
  const struct {
    int32_t Line;
    bool MarkedNow;
    TLines Expected;
  } steps[] = {
      {40, true, {40}},
      {5, true, {5, 40}},
      {INT32_MAX, true, {5, 40, INT32_MAX}},
      {0, true, {0, 5, 40, INT32_MAX}},
      {20, true, {0, 5, 20, 40, INT32_MAX}},
      {5, false, {0, 20, 40, INT32_MAX}},
      {-1, false, {0, 20, 40, INT32_MAX}}, // no line
      {INT32_MIN, false, {0, 20, 40, INT32_MAX}},
      {INT32_MAX, false, {0, 20, 40}},
      {0, false, {20, 40}},
  };
  // The rows share one TMarks, so Expected is what all rows up to this one leave behind and their
  // order matters: 5 goes away in the sixth row because the second put it in. A negative line
  // reports false and changes nothing.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Line);
    EXPECT_EQ(s.MarkedNow, marks.Toggle(s.Line));
    EXPECT_EQ(s.MarkedNow, marks.Marked(s.Line));
    EXPECT_EQ(s.Expected, marks.Lines());
    EXPECT_EQ(static_cast<int64_t>(s.Expected.size()), marks.Count());
  }
  // Marks 20 and 40 are left, so this tries both neighbours of each, and 0, which was marked and
  // taken away again.
  for (int32_t line : {-1, 0, 19, 21, 39, 41})
    EXPECT_FALSE(marks.Marked(line)) << line;
  marks.Clear();
  EXPECT_EQ(0, marks.Count());
  EXPECT_FALSE(marks.Marked(20));
}

TEST(Marks, LinesGivenInAnyOrderAreKeptSortedOnceAndNeverNegative) {
  // -4 and INT32_MIN are dropped, the repeated 3 and 9 are kept once.
  EXPECT_EQ((TLines{0, 3, 7, 9}), TMarks({9, 3, -4, 7, 3, 0, INT32_MIN, 9}).Lines());
  EXPECT_EQ(TLines{}, TMarks({-1, -2}).Lines());
  EXPECT_EQ(TMarks({1, 2}), TMarks({2, 1, 2}));
}

TEST(Marks, NextAndPreviousStepToTheNearestMarkAndWrapRoundAtEitherEnd) {
  const TMarks marks({10, 20, 30});
  const struct {
    int32_t From;
    int32_t Next;
    int32_t Previous;
  } cases[] = {
      {INT32_MIN, 10, 30}, {-1, 10, 30}, {0, 10, 30},  {9, 10, 30},  {10, 20, 30}, {11, 20, 10},
      {19, 20, 10},        {20, 30, 10}, {25, 30, 20}, {30, 10, 20}, {31, 10, 30}, {INT32_MAX, 10, 30},
  };
  // Both steps leave the starting line itself out: from 10 the next is 20 and the previous wraps
  // to 30. From need not be marked, as 25 gives 30 and 20, and at the ends of int32_t a step that
  // added or took off one would overflow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.From);
    EXPECT_EQ(c.Next, marks.Next(c.From));
    EXPECT_EQ(c.Previous, marks.Previous(c.From));
  }
}

TEST(Marks, OneMarkIsEveryStepsWayAndNoMarksGiveNone) {
  const TMarks one({7});
  // From 7 itself the step goes all the way round and comes back to 7.
  for (int32_t from : {0, 6, 7, 8, INT32_MAX}) {
    EXPECT_EQ(7, one.Next(from)) << from;
    EXPECT_EQ(7, one.Previous(from)) << from;
  }
  TMarks none;
  EXPECT_EQ(std::nullopt, none.Next(0));
  EXPECT_EQ(std::nullopt, none.Previous(0));
  none.Toggle(3);
  none.Toggle(3);
  EXPECT_EQ(std::nullopt, none.Next(3)) << "the last mark taken away";
}

TEST(Marks, TrimKeepsOnlyTheMarksOfTheLinesLeft) {
  const struct {
    int64_t LineCount;
    TLines Expected;
  } cases[] = {
      {INT64_MAX, {0, 4, 5, INT32_MAX - 1}},
      {INT32_MAX, {0, 4, 5, INT32_MAX - 1}},
      {INT32_MAX - 1, {0, 4, 5}},
      {6, {0, 4, 5}},
      {5, {0, 4}},
      {1, {0}},
      {0, {}},
      {-3, {}},
      {INT64_MIN, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LineCount);
    // Trim changes the set, so each row needs a fresh one. A mark stays when its line is below the
    // count: 5 keeps 4 and drops 5. The count is 64-bit, and INT64_MAX narrowed to int32_t would
    // become -1 and lose every mark.
    TMarks marks({0, 4, 5, INT32_MAX - 1});
    marks.Trim(c.LineCount);
    EXPECT_EQ(c.Expected, marks.Lines());
  }
}

TEST(Marks, TheTextFormNamesLineNumbersWithRunsAsRangesAndReadsBackExactly) {
  const struct {
    TLines Lines;
    std::string Text;
  } cases[] = {
      {{}, ""},
      {{0}, "1"},
      {{11, 39, 40, 41, 42, 43, 44, 99}, "12,40-45,100"},
      {{3, 4}, "4-5"},
      {{0, 2, 4}, "1,3,5"},
      {{0, 1, 2, 5, 6}, "1-3,6-7"},
      {{INT32_MAX - 2, INT32_MAX - 1}, "2147483646-2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TMarks marks(c.Lines);
    EXPECT_EQ(c.Text, marks.ToText());
    // The limit of 1000 is above the size of each list here, so it cuts nothing off.
    EXPECT_EQ(c.Lines, TMarks::FromText(c.Text, 1000).Lines());
  }
}

TEST(Marks, TheTextFormSkipsWhatMakesNoSenseAndTakesTheRest) {
  const struct {
    const char* Text;
    TLines Expected;
  } cases[] = {
      {" 12 , 40 - 42 ,100 ", {11, 39, 40, 41, 99}}, // spaces around parts and numbers
      {"\t3\t", {2}},
      {"7,,3,", {2, 6}},                         // empty parts, out of order
      {"5,1-6,4-8,8", {0, 1, 2, 3, 4, 5, 6, 7}}, // overlaps
      {"abc,2", {1}},
      {"0,2", {1}},  // no line 0
      {"-3,2", {1}}, // a sign
      {"+3,2", {1}},
      {"3-,2", {1}},  // a range cut short
      {"3-1,2", {1}}, // a range backwards
      {"1-2-3,2", {1}},
      {"2.5,2", {1}},
      {"2147483648,2", {1}}, // past the most lines
      {"1-2147483648,2", {1}},
      {"99999999999999999999999,2", {1}},
      {"12x,4 4,2", {1}},
      {"2;3", {}},
      {",", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(c.Expected, TMarks::FromText(c.Text, 1000).Lines());
  }
  const std::string withNul("4\0,2", 4);
  EXPECT_EQ(TLines{1}, TMarks::FromText(withNul, 1000).Lines()) << "a NUL inside a part";
}

TEST(Marks, TheTextFormGivesAtMostTheFirstMarksAskedFor) {
  const struct {
    const char* Text;
    int64_t Max;
    TLines Expected;
  } cases[] = {
      {"1-2147483647", 3, {0, 1, 2}},
      {"100,1-2147483647", 2, {0, 1}},
      {"9,5,1", 2, {0, 4}},
      {"1-3,2-5", 4, {0, 1, 2, 3}},
      {"1-3", 0, {}},
      {"1-3", -1, {}},
      {"1-3", 3, {0, 1, 2}},
  };
  // The limit keeps the lowest lines, not the parts written first: "9,5,1" with 2 gives 0 and 4.
  // Overlapping lines count once. A range up to 2147483647 expanded in full would take about 8 GB.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " at most " + std::to_string(c.Max));
    EXPECT_EQ(c.Expected, TMarks::FromText(c.Text, c.Max).Lines());
  }
}

TEST(Marks, AMarkedNumberHasTheSignBeforeItAndAnUnmarkedOneNone) {
  EXPECT_EQ("1,234", MarkedNumberText("1,234", false));
  EXPECT_EQ(std::string(MarkSign) + "1,234", MarkedNumberText("1,234", true));
  // The bytes are spelled out, a black circle in UTF-8 and a space, so this fails if MarkSign
  // changes, while the check above would follow it.
  EXPECT_EQ("\xE2\x97\x8F 7", MarkedNumberText("7", true));
  EXPECT_EQ("", MarkedNumberText("", false));
}

} // namespace
