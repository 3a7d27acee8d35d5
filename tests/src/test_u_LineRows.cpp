#include "document/u_LineRows.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct TLineRowCase {
  int32_t Row;
  int32_t FixedRows;
  int64_t LineNumber;
};

TEST(LineRows, ARowAndItsLineNumberConvertBothWays) {
  const TLineRowCase cases[] = {
      {0, 0, 1},
      {1, 0, 2},
      {1, 1, 1},
      {0, 1, 0}, // a heading row
      {0, 2, -1},
      {5, 3, 3},
      {INT32_MAX - 1, 0, INT32_MAX},          // the last row of a full grid
      {INT32_MAX, 0, int64_t(INT32_MAX) + 1}, // no overflow
      {INT32_MAX, 1, INT32_MAX},
  };
  for (const TLineRowCase& c : cases) {
    EXPECT_EQ(c.LineNumber, LineNumberOfRow(c.Row, c.FixedRows)) << c.Row << " under " << c.FixedRows;
    EXPECT_EQ(c.Row, RowOfLineNumber(c.LineNumber, c.FixedRows)) << c.LineNumber << " under " << c.FixedRows;
  }
}

TEST(LineRows, ALineWithoutARowGivesTheNearerEndOfTheRows) {
  EXPECT_EQ(INT32_MAX, RowOfLineNumber(int64_t(INT32_MAX) + 2, 0));
  EXPECT_EQ(INT32_MAX, RowOfLineNumber(INT64_MAX, 5));
  EXPECT_EQ(INT32_MIN, RowOfLineNumber(int64_t(INT32_MIN), 0));
  EXPECT_EQ(INT32_MIN, RowOfLineNumber(INT64_MIN, INT32_MAX));
  EXPECT_EQ(INT32_MAX, RowOfLineNumber(INT64_MAX, INT32_MIN));
}

TEST(LineRows, TheRowCountHoldsTheHeadingsAndEveryLineUpToTheGridsMost) {
  const struct {
    int64_t LineCount;
    int32_t FixedRows;
    int32_t Expected;
  } cases[] = {
      {0, 0, 0},
      {1, 0, 1},
      {1, 1, 2},
      {0, 2, 2},
      {INT32_MAX, 0, INT32_MAX},
      {INT32_MAX, 1, INT32_MAX},
      {INT64_MAX, 0, INT32_MAX},
      {-1, 0, 0},
      {INT64_MIN, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, RowCountOfLines(c.LineCount, c.FixedRows)) << c.LineCount << " under " << c.FixedRows;
  // The row count is one past the row of the last line.
  for (const int64_t count : {1, 2, 1000})
    EXPECT_EQ(RowOfLineNumber(count, 2) + 1, RowCountOfLines(count, 2)) << count;
}

TEST(LineRows, AFileHoldsAtMostALineMoreThanItsBytesAndNoMoreThanTheGridsRows) {
  const struct {
    int64_t FileSize;
    int64_t Expected;
  } cases[] = {
      {0, 1},
      {1, 2},
      {99'999, 100'000},
      {INT32_MAX - 1, INT32_MAX},
      {INT32_MAX, INT32_MAX},
      {int64_t(1) << 40, INT32_MAX},
      {INT64_MAX, INT32_MAX},
      {-1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, MostLinesOfSize(c.FileSize)) << c.FileSize;
}

} // namespace
