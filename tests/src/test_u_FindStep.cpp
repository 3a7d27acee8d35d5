/*
 * Runs TFindStep, which looks for one match forward or backward from an offset and also reports
 * its line. A step starts when it is built; the tests wait on its Run and read Result after that.
 * The search wraps around the file, and the line comes from the index, so a step whose match lies
 * past the revealed lines stays unfinished until more are shown or it is aborted.
 */
#include "search/u_FindStep.h"

#include <gtest/gtest.h>

#include "SearchRunFixture.h"
#include "search/u_EncodedRequest.h"

namespace {

using namespace vandrel_test;

class FindStep : public TSearchRunFixture {};

TEST_F(FindStep, AStepFindsTheNextOrPreviousMatchAndItsLineWrappingAroundTheFile) {
  // Lines 0..5; "ab" in lines 1 (twice) and 4.
  const std::string text = "zero\nab ab\ntwo\nthree\nxxab\nfive\n";
  WriteFile(FFile, text);
  TRevealedIndex index(text);
  index.RevealAll();
  // The matches start at 5, 8 and 23. Forward, a match at the start offset counts, so 9 goes on to
  // 23, and 24, inside the last match, wraps to 5. Backward, only an earlier start counts, so 23
  // gives 8, and 5 wraps to 23. The expected values are Found, Wrapped, the match and its 0-based
  // line.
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

TEST_F(FindStep, AStepWaitsForTheIndexToReachItsMatch) {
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

TEST_F(FindStep, InAUtf16FileAStepSkipsMatchesOffTheUnitsAndTakesItsLineFromTheIndex) {
  ForEachUtf16File([&](TRevealedIndex& _Index, TTextEncoding _Encoding) {
    // Line 4's bytes a byte off the units are skipped; the lines come from the index.
    const TEncodedRequest needle({"needle", false, false}, _Encoding);
    const struct {
      bool Forward;
      int64_t From;
      TFindStepResult Expected;
    } steps[] = {
        {true, _Index.Start(4), {true, true, {2, 12, true}, 0}},
        {false, _Index.Start(4), {true, false, {_Index.Start(3) + 18, 12, false}, 3}},
    };
    for (const auto& c : steps) {
      SCOPED_TRACE(c.Forward ? "next" : "previous");
      TFindStep step(FFile, needle.Pattern(), _Index.Source(), c.Forward, c.From);
      ASSERT_TRUE(step.Run().WaitFor(10000));
      ASSERT_EQ(TSearchRun::TState::Finished, step.Run().State()) << step.Run().Error();
      const TFindStepResult result = step.Result();
      EXPECT_EQ(c.Expected.Wrapped, result.Wrapped);
      EXPECT_EQ(c.Expected.Match.Offset, result.Match.Offset);
      EXPECT_EQ(c.Expected.Match.Length, result.Match.Length);
      EXPECT_EQ(c.Expected.Line, result.Line);
    }
  });
}

} // namespace
