/*
 * Checks how byte offsets of matches become line numbers through a function that gives each line's
 * start. A made-up index with lines of 10 bytes stands behind that function and counts its reads,
 * so the cost of a lookup can be checked as well as its result. The index may still be growing,
 * and then an offset may have to wait.
 */
#include "search/u_MatchLines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Line starts 0, 10, 20, ... (lines of 10 bytes), the reads counted.
struct TIndex {
  int32_t Count = 0;
  int64_t Reads = 0;
  // The function returned refers to this object, so a later change of Count moves the bounds it
  // checks, and the index must outlive it.
  TLineOffsetFunction Function() {
    return [this](int32_t _Line) {
      EXPECT_GE(_Line, 0);
      EXPECT_LT(_Line, Count);
      ++Reads;
      return int64_t(_Line) * 10;
    };
  }
};

TEST(MatchLines, AnOffsetMapsToTheLastLineStartingAtOrBeforeIt) {
  TIndex index{1000000};
  struct TCase {
    int64_t Offset;
    int32_t Hint;
    int32_t Line;
  } cases[] = {{0, 0, 0},
               {9, 0, 0},
               {10, 0, 1},
               {12345, 0, 1234},
               {12345, 1200, 1234},
               {12345, 5000, 1234},
               {9999989, 0, 999998},
               {9999990, 0, 999999},
               {99999999, 0, 999999}};
  // The hint may lie before or beyond the line: 1200 and 5000 both lead to 1234. In a complete
  // index the last line has no end, so 99999999 still maps to 999999.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Offset);
    int32_t line = -1;
    index.Reads = 0;
    EXPECT_EQ(TLineLookup::Found, LineOfOffset(index.Function(), index.Count, true, c.Offset, line, c.Hint));
    EXPECT_EQ(c.Line, line);
    EXPECT_LE(index.Reads, 2 * 21 + 2); // O(log n): a gallop and a bisection of 2^20 lines
  }
  // From a hint just before it, an offset costs a few reads.
  int32_t line = -1;
  index.Reads = 0;
  LineOfOffset(index.Function(), index.Count, true, 500025, line, 50001);
  EXPECT_EQ(50002, line);
  EXPECT_LE(index.Reads, 6);
}

TEST(MatchLines, PastTheLastIndexedStartOfAGrowingIndexTheLineIsNotKnownYet) {
  TIndex index{100};
  int32_t line = -1;
  EXPECT_EQ(TLineLookup::Found, LineOfOffset(index.Function(), index.Count, false, 989, line));
  EXPECT_EQ(98, line);
  EXPECT_EQ(TLineLookup::NotYetIndexed, LineOfOffset(index.Function(), index.Count, false, 990, line));
  EXPECT_EQ(TLineLookup::Found, LineOfOffset(index.Function(), index.Count, true, 990, line));
  EXPECT_EQ(99, line);
  EXPECT_EQ(TLineLookup::NotYetIndexed, LineOfOffset(index.Function(), 0, false, 5, line));
}

TEST(MatchLines, QueuedMatchesAreMappedAsTheIndexReachesThem) {
  TIndex index{10};
  TPendingMatchLines pending;
  for (int64_t offset : {5, 55, 95, 105, 250})
    pending.Add({offset, 1, true});
  std::vector<std::pair<int64_t, int32_t>> mapped;
  auto onLine = [&](const TFileMatch& _Match, int32_t _Line) { mapped.emplace_back(_Match.Offset, _Line); };
  // With 10 lines the last start is 90, so 5 and 55 are mapped and 95 waits. With 20 lines it is
  // 190, which lets 95 and 105 through.
  EXPECT_EQ(2, pending.MapIndexed(index.Function(), index.Count, false, onLine));
  index.Count = 20;
  EXPECT_EQ(2, pending.MapIndexed(index.Function(), index.Count, false, onLine));
  EXPECT_EQ(1, pending.Pending());
  index.Count = 21;
  EXPECT_EQ(1, pending.MapIndexed(index.Function(), index.Count, true, onLine));
  const std::vector<std::pair<int64_t, int32_t>> expected{{5, 0}, {55, 5}, {95, 9}, {105, 10}, {250, 20}};
  // The list gathers the matches of all three calls, so this also shows that none is mapped twice
  // or out of order.
  EXPECT_EQ(expected, mapped);
  EXPECT_EQ(0, pending.Pending());
}

} // namespace
