#include "search/u_SearchRun.h"

#include <gtest/gtest.h>

#include "SearchRunFixture.h"
#include "search/u_FindAll.h"
#include "search/u_FindStep.h"

namespace {

using namespace vandrel_test;

class SearchRun : public TSearchRunFixture {};

TEST_F(SearchRun, AMatchPastAnIndexThatStoppedEndsTheSearchInsteadOfWaitingForever) {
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

} // namespace
