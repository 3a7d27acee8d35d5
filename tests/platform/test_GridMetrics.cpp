#include "grid/GridMetrics.h"

#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

using gui::TAxisPlace;
using gui::TGridAxis;
using gui::TScrollMap;

namespace {

/// Rows of height 10 plus a line of 1, one fixed row; row 3 is 30 high and row 5 hidden.
TGridAxis SampleAxis(int _Count = 100) {
  TGridAxis axis;
  axis.SetCount(_Count);
  axis.SetFixedCount(1);
  axis.SetDefaultExtent(10);
  axis.SetLineWidth(1);
  axis.SetExtent(3, 30);
  axis.SetExtent(5, 0);
  return axis;
}

/// Span and CellAt by walking every cell, to check the run arithmetic against.
int64_t SlowSpan(const TGridAxis& _Axis, int _From, int _To) {
  int64_t sum = 0;
  for (int i = _From; i < _To; ++i)
    sum += _Axis.Step(i);
  return sum;
}

} // namespace

TEST(GridAxis, SpansCountLinesOverridesAndHiddenCells) {
  TGridAxis axis = SampleAxis();
  EXPECT_EQ(axis.FixedBoundary(), 11);
  EXPECT_EQ(axis.Step(3), 31);
  EXPECT_EQ(axis.Step(5), 0);
  for (int from : {0, 1, 3, 4, 5, 6, 50})
    for (int to : {0, 2, 4, 5, 6, 7, 99, 100})
      EXPECT_EQ(axis.Span(from, to), SlowSpan(axis, from, to)) << from << ".." << to;
  axis.SetExtent(3, 10);
  EXPECT_EQ(axis.OverrideCount(), 1) << "setting the default removes the entry";
  axis.SetCount(4);
  EXPECT_EQ(axis.OverrideCount(), 0) << "entries past the count are dropped";
}

TEST(GridAxis, CellAtFindsTheCellUnderEveryOffset) {
  TGridAxis axis = SampleAxis();
  for (int from : {0, 1, 2, 4, 5})
    for (int64_t offset = 0; offset < 200; ++offset) {
      int expected = from;
      while (expected < axis.Count() && SlowSpan(axis, from, expected + 1) <= offset)
        ++expected;
      EXPECT_EQ(axis.CellAt(from, offset), expected) << from << " +" << offset;
    }
  EXPECT_NE(axis.CellAt(0, 11 * 5 + 31 - 11), 5) << "a hidden cell is never the answer";
  EXPECT_EQ(axis.CellAt(0, 1'000'000), axis.Count());
  EXPECT_EQ(axis.CellAt(7, -3), 7);
}

TEST(GridAxis, NextShownSkipsHiddenCellsAndRuns) {
  TGridAxis axis = SampleAxis();
  EXPECT_EQ(axis.NextShown(5), 6);
  EXPECT_EQ(axis.NextShown(4), 4);
  EXPECT_EQ(axis.NextShown(100), 100);
  axis.SetDefaultExtent(0);
  axis.SetCount(INT_MAX);
  axis.SetExtent(2'000'000'000, 5);
  EXPECT_EQ(axis.NextShown(0), 2'000'000'000) << "a run of hidden cells is skipped at once";
  EXPECT_EQ(axis.NextShown(2'000'000'001), INT_MAX);
}

TEST(GridAxis, MaxFirstIsTheSmallestTopThatStillShowsTheCellWhole) {
  TGridAxis axis = SampleAxis();
  struct TCase {
    int Last, Client, Expected;
  } cases[] = {
      {0, 50, 0},                 // a fixed cell is its own answer
      {99, 56, 96},               // 11 fixed + 4 * 11 = 55 <= 56 + 1 line
      {99, 54, 96},               // exactly four rows: the last line may fall outside
      {99, 53, 97},               // only three rows fit
      {4, 56, 3},                 // rows 3 (31) and 4 take 42; row 2 would make 53
      {4, 64, 2},                 // rows 2, 3 and 4 take 53
      {6, 56, 4},                 // hidden row 5 takes nothing: 4, 5, 6 take 22, row 3 would make 53
      {6, 67, 3},     {7, 32, 6}, // rows 5 to 7 fit, but hidden row 5 is no top: row 6
      {5, 15, 4},                 // hidden row 5 after row 4, which does not fit: row 4, never an empty view
      {5, 100000, 1},             // everything fits
      {99, 5, 99},                // nothing fits: the cell itself
      {99, 100000, 1}             // everything fits
  };
  for (const TCase& c : cases)
    EXPECT_EQ(axis.MaxFirst(c.Last, c.Client), c.Expected) << c.Last << " in " << c.Client;
}

TEST(GridAxis, LastFullVisibleCountsOnlyWholeCells) {
  TGridAxis axis = SampleAxis();
  EXPECT_EQ(axis.LastFullVisible(6, 11 + 3 * 11 - 1), 8) << "the last line may fall outside";
  EXPECT_EQ(axis.LastFullVisible(6, 11 + 3 * 11 - 2), 7);
  EXPECT_EQ(axis.LastFullVisible(6, 15), 5) << "not even the first fits";
  EXPECT_EQ(axis.LastFullVisible(90, 100000), 99);
}

TEST(GridAxis, TwoBillionRowsCostNothingExtra) {
  TGridAxis axis = SampleAxis(INT_MAX);
  axis.SetExtent(INT_MAX - 1, 50);
  EXPECT_EQ(axis.Span(0, INT_MAX), int64_t(INT_MAX) * 11 + 20 - 11 + 40);
  EXPECT_EQ(axis.MaxFirst(INT_MAX - 1, 16 * 11 + 11 + 40), INT_MAX - 16);
  EXPECT_EQ(axis.CellAt(1, axis.Span(1, INT_MAX - 1)), INT_MAX - 1);
  EXPECT_EQ(axis.LastFullVisible(INT_MAX - 3, 1000), INT_MAX - 1);
}

TEST(GridAxis, PlaceAtClampsThePixelAndFindsTheCellAndHowFarIntoIt) {
  // Scrolled rows start at 0 (row 1), 11, 22 (row 3, 31 high), 53, 64 (hidden row 5, then row 6);
  // they take 1098 pixels, of which a view of 111 shows 100 beside the fixed row.
  const TGridAxis axis = SampleAxis();
  ASSERT_EQ(axis.ScrolledStart(100), 1098);
  EXPECT_EQ(axis.ScrolledExtent(111), 100);
  EXPECT_EQ(axis.ScrolledExtent(5), 0) << "the fixed row alone overfills the view";
  EXPECT_EQ(axis.MaxScrollPixel(111), 998);
  EXPECT_EQ(axis.MaxScrollPixel(5), 1098);
  EXPECT_EQ(axis.MaxScrollPixel(1109), 0) << "everything fits";
  struct TCase {
    int64_t Pixel;
    int Client;
    TAxisPlace Expected;
  } cases[] = {
      {-5, 111, {1, 0}},
      {0, 111, {1, 0}},
      {10, 111, {1, 10}},
      {11, 111, {2, 0}},
      {30, 111, {3, 8}},
      {52, 111, {3, 30}},
      {53, 111, {4, 0}},
      {63, 111, {4, 10}},
      {64, 111, {6, 0}}, // hidden row 5 is never
                         // the place
      {998, 111, {90, 10}},
      {INT64_MAX, 111, {90, 10}}, // clamped to the last useful pixel
      {50, 1109, {1, 0}},         // everything fits: nothing to scroll
  };
  for (const TCase& c : cases) {
    const TAxisPlace place = axis.PlaceAt(c.Pixel, c.Client);
    EXPECT_EQ(place, c.Expected) << c.Pixel << " in " << c.Client << ": " << place.First << " +" << place.Offset;
    EXPECT_EQ(axis.ScrolledStart(place.First) + place.Offset,
              std::clamp<int64_t>(c.Pixel, 0, axis.MaxScrollPixel(c.Client)))
        << "the place is the clamped pixel";
  }
}

TEST(GridAxis, NearestShowingMovesTheLeastThatShowsACellOrFillsTheViewWithIt) {
  // A view of 100 pixels for the scrolled rows; row 20 spans 218..229, row 50 548..849.
  TGridAxis axis = SampleAxis();
  axis.SetExtent(50, 300);
  ASSERT_EQ(axis.ScrolledStart(20), 218);
  ASSERT_EQ(axis.ScrolledStart(50), 548);
  struct TCase {
    int Index;
    int64_t Pixel, Expected;
  } cases[] = {
      {2, 0, 0},            // row 2 (11..22) shows already
      {2, 50, 11},          // above the view: its start at the top
      {20, 0, 229 - 100},   // below the view: its end at the bottom
      {20, 150, 150},       // in view
      {20, 300, 218},       // above
      {50, 0, 548},         // taller than the view and starting lower: its start at the top
      {50, 600, 600},       // fills the view already
      {50, 749, 749},       // its end at the bottom
      {50, 800, 849 - 100}, // ending higher: its end at the bottom
      {5, 70, 64},          // a hidden row is a point: the view reaches to it
  };
  for (const TCase& c : cases)
    EXPECT_EQ(axis.NearestShowing(c.Index, c.Pixel, 111), c.Expected) << c.Index << " from " << c.Pixel;
}

TEST(GridAxis, TwoBillionRowsWithAFewTallOnesScrollByPixelsToTheirEnd) {
  TGridAxis axis;
  axis.SetCount(INT_MAX);
  axis.SetFixedCount(1);
  axis.SetDefaultExtent(18);
  axis.SetExtent(1000, 1800);
  axis.SetExtent(INT_MAX - 1, 24'000'000); // a line of 256 MiB wrapped, as the last row
  const int client = 500;
  const int64_t total = int64_t(INT_MAX - 1) * 18 + (1800 - 18) + (24'000'000 - 18);
  ASSERT_EQ(axis.ScrolledStart(INT_MAX), total);
  const int64_t max = total - (client - 18);
  EXPECT_EQ(axis.MaxScrollPixel(client), max);
  EXPECT_EQ(axis.PlaceAt(max, client), (TAxisPlace{INT_MAX - 1, 24'000'000 - (client - 18)}))
      << "the end of the last row at the bottom edge";
  EXPECT_EQ(axis.PlaceAt(axis.ScrolledStart(1000) + 900, client), (TAxisPlace{1000, 900}));
  EXPECT_EQ(axis.PlaceAt(axis.ScrolledStart(1000) + 1800, client), (TAxisPlace{1001, 0}));

  // The pixels do not fit a scroll bar's int: its values scale, and its ends stay exact.
  const TScrollMap map{0, max};
  EXPECT_EQ(map.Maximum(), INT_MAX);
  EXPECT_EQ(map.FromScroll(0), 0);
  EXPECT_EQ(map.FromScroll(INT_MAX), max);
  EXPECT_EQ(map.ToScroll(max), INT_MAX);
  EXPECT_EQ(map.ToScroll(max - 1), INT_MAX) << "the pixel before the end shares its value";
  EXPECT_EQ(map.ToScroll(map.FromScroll(INT_MAX - 1)), INT_MAX - 1) << "a value before the end comes back";
  EXPECT_LT(map.FromScroll(INT_MAX - 1), max);
}

TEST(ScrollMap, EveryRowOfTwoBillionHasItsOwnValue) {
  const int64_t fixedRows = 1;
  const int64_t lastTop = INT_MAX - 64;
  TScrollMap map{fixedRows, lastTop};
  EXPECT_EQ(map.Maximum(), lastTop - fixedRows);
  for (int64_t row : {fixedRows, fixedRows + 1, int64_t(1) << 30, lastTop - 1, lastTop}) {
    int value = map.ToScroll(row);
    EXPECT_EQ(value, row - fixedRows);
    EXPECT_EQ(map.FromScroll(value), row);
  }
  EXPECT_EQ(map.FromScroll(0), fixedRows) << "thumb at the top";
  EXPECT_EQ(map.FromScroll(map.Maximum()), lastTop) << "thumb at the bottom";
  EXPECT_EQ(map.ToScroll(lastTop + 100), map.Maximum());
  EXPECT_EQ(map.FromScroll(-5), fixedRows);
  EXPECT_EQ(map.FromScroll(INT_MAX), lastTop);
}

TEST(ScrollMap, LongerRangesScaleWithExactEnds) {
  TScrollMap map{3, (int64_t(1) << 40) + 3};
  EXPECT_EQ(map.Maximum(), INT_MAX);
  EXPECT_EQ(map.FromScroll(0), 3);
  EXPECT_EQ(map.FromScroll(INT_MAX), (int64_t(1) << 40) + 3);
  EXPECT_EQ(map.ToScroll(3), 0);
  EXPECT_EQ(map.ToScroll((int64_t(1) << 40) + 3), INT_MAX);
  int64_t previous = -1;
  for (int64_t value = 0; value <= INT_MAX; value += 99999989) {
    int64_t row = map.FromScroll(static_cast<int>(value));
    ASSERT_GT(row, previous);
    ASSERT_EQ(map.ToScroll(row), value) << "the row of a value maps back to it";
    previous = row;
  }
}

TEST(ScrollMap, EmptyOrSingleRangeStaysAtZero) {
  for (TScrollMap map : {TScrollMap{1, 1}, TScrollMap{4, 2}}) {
    EXPECT_EQ(map.Maximum(), 0);
    EXPECT_EQ(map.ToScroll(10), 0);
    EXPECT_EQ(map.FromScroll(10), map.First);
  }
}
