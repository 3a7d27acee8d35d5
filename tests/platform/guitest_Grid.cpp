/*
 * Drives a grid control with simulated key, mouse, wheel and context menu events and checks the
 * selection, scroll position, drawing and notifications that follow. A recording subclass logs the
 * cells drawn, the cells offered for selection and the texts typed. One fixture shows a new 400 x
 * 300 grid before each test, so scrolling has a laid out viewport to work on; a second builds on
 * it with vertical pixel scrolling and one row taller than the view. Expected positions are
 * computed from the viewport's actual size, which depends on the frame and on the scroll bars
 * showing.
 */
#include "gui/Grid.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "GuiWait.h"
#include "Wheel.h"
#include "rtl/Exceptions.h"

using namespace gui;
using vandrel_test::Wheel;

namespace gui {
// GoogleTest's failure messages name the block.
void PrintTo(const TGridRect& _Rect, std::ostream* _Out) {
  *_Out << "{" << _Rect.Left << ", " << _Rect.Top << ", " << _Rect.Right << ", " << _Rect.Bottom << "}";
}
} // namespace gui

namespace {

/// A grid that records which cells it was asked to draw, refuses the cells in `Refused`, and
/// keeps an editable text per cell for the editor hooks.
class TTestGrid : public TCustomGrid {
public:
  // Cells in the order they were drawn. The log grows with each paint until a test clears it.
  std::vector<TGridCoord> Drawn;
  // Pairs of column and row, in that order.
  std::set<std::pair<int, int>> Refused;
  // Cells offered to SelectCell, refused ones included, so a move that did not happen still leaves
  // a trace.
  std::vector<TGridCoord> Asked;
  // Texts reported by the editor, one entry per change. They are not stored as cell texts, so
  // GetEditText goes on returning the original.
  std::vector<std::string> EditTexts;

  using TCustomGrid::ColAxis;

protected:
  void DrawCell(int _Col, int _Row, const TRect&, TGridDrawState) override { Drawn.push_back(TGridCoord{_Col, _Row}); }
  bool SelectCell(int _Col, int _Row) override {
    Asked.push_back(TGridCoord{_Col, _Row});
    return !Refused.count({_Col, _Row});
  }
  std::string GetEditText(int _Col, int _Row) override {
    // Derived from the position alone, for example "cell 1,2" for column 1, row 2. Typed text
    // never comes back from here, which lets a test see whether the editor asked again.
    return "cell " + std::to_string(_Col) + "," + std::to_string(_Row);
  }
  void SetEditText(int, int, const std::string& _Value) override { EditTexts.push_back(_Value); }
};

// GoogleTest builds a new fixture for each test, so options, sizes and logs do not carry over from
// one test to the next.
class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    FGrid.resize(400, 300);
    FGrid.show();
    // Row counts, scroll ranges and cell positions come from the viewport size, which is settled
    // once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FGrid));
  }

  void Key(Qt::Key _Key, Qt::KeyboardModifiers _Modifiers = Qt::NoModifier) {
    QTest::keyClick(&FGrid, _Key, _Modifiers);
  }
  // The point is in viewport coordinates. CellRect is empty for a cell out of view, so the cell
  // has to be showing for the point to hit it.
  QPoint Center(int _Col, int _Row) const { return ToQRect(FGrid.CellRect(_Col, _Row)).center(); }
  void Click(int _Col, int _Row, Qt::KeyboardModifiers _Modifiers = Qt::NoModifier) {
    QTest::mouseClick(FGrid.viewport(), Qt::LeftButton, _Modifiers, Center(_Col, _Row));
  }
  /// Presses the left button on the first cell and moves it over the others, without a release.
  void DragThrough(const std::vector<TGridCoord>& _Cells) {
    // Reads _Cells[0] unchecked, so the list must not be empty. The button stays down until
    // Release, which lets a test look at the grid in the middle of a drag.
    QTest::mousePress(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, Center(_Cells[0].X, _Cells[0].Y));
    for (size_t i = 1; i < _Cells.size(); ++i)
      QTest::mouseMove(FGrid.viewport(), Center(_Cells[i].X, _Cells[i].Y));
  }
  void Release(int _Col, int _Row) {
    QTest::mouseRelease(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, Center(_Col, _Row));
  }
  /// Paints now and returns the cells drawn.
  std::vector<TGridCoord> PaintAll() {
    // Cleared first, so the result holds this paint alone and not the cells of earlier ones.
    FGrid.Drawn.clear();
    FGrid.Repaint();
    return FGrid.Drawn;
  }

  TTestGrid FGrid;
};

} // namespace

TEST_F(GridTest, StartsWithTheUsualDefaults) {
  EXPECT_EQ(FGrid.ColCount(), 5);
  EXPECT_EQ(FGrid.RowCount(), 5);
  EXPECT_EQ(FGrid.FixedCols(), 1);
  EXPECT_EQ(FGrid.FixedRows(), 1);
  EXPECT_EQ(FGrid.DefaultColWidth(), 64);
  EXPECT_EQ(FGrid.DefaultRowHeight(), 24);
  EXPECT_EQ(FGrid.GridLineWidth(), 1);
  EXPECT_EQ(FGrid.Options(), goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
  EXPECT_TRUE(FGrid.DefaultDrawing());
  // Row 0 and column 0 are fixed, so the first cell that can be current is (1, 1).
  EXPECT_EQ(FGrid.Col(), 1);
  EXPECT_EQ(FGrid.Row(), 1);
  // A selection includes its right and bottom cells, so one cell has equal edges. Pixel rectangles
  // differ: their right and bottom lie just outside.
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, 1, 1, 1}));
  EXPECT_EQ(FGrid.ClientWidth(), FGrid.viewport()->width());
  EXPECT_EQ(FGrid.ClientHeight(), FGrid.viewport()->height());
}

TEST_F(GridTest, CellRectAndMouseCoordAgree) {
  FGrid.SetColCount(10);
  FGrid.SetRowCount(100);
  FGrid.SetColWidths(2, 100);
  FGrid.SetRowHeights(3, 40);
  struct TCase {
    // A column takes its width plus a line of 1 pixel: column 1 starts at 65, column 2 at 130, and
    // column 3 at 130 + 101 = 231 because column 2 is 100 wide. Rows add up the same way: row 3
    // starts at 75, and row 4 at 75 + 41 = 116.
    int Col, Row;
    TRect Rect;
  } cases[] = {
      {0, 0, Bounds(0, 0, 64, 24)},
      {1, 0, Bounds(65, 0, 64, 24)},
      {2, 1, Bounds(130, 25, 100, 24)},
      {3, 3, Bounds(231, 75, 64, 40)},
      {1, 4, Bounds(65, 116, 64, 24)},
      {10, 1, TRect{}}, // outside the grid
      {1, -1, TRect{}},
      {9, 1, TRect{}},  // right of the client area
      {1, 99, TRect{}}, // below it
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FGrid.CellRect(c.Col, c.Row), c.Rect) << c.Col << "," << c.Row;
    // Maps the first and last pixel back to the cell. An empty rectangle has no pixel to map.
    if (c.Rect.Width() > 0) {
      EXPECT_EQ(FGrid.MouseCoord(c.Rect.Left, c.Rect.Top), (TGridCoord{c.Col, c.Row}));
      EXPECT_EQ(FGrid.MouseCoord(c.Rect.Right - 1, c.Rect.Bottom - 1), (TGridCoord{c.Col, c.Row}));
    }
  }
  // Row 10 now takes the place right under the fixed row, at y = 25.
  FGrid.SetTopRow(10);
  EXPECT_EQ(FGrid.CellRect(1, 5), TRect{}) << "scrolled away";
  EXPECT_EQ(FGrid.CellRect(1, 10), Bounds(65, 25, 64, 24));
  EXPECT_EQ(FGrid.CellRect(1, 0), Bounds(65, 0, 64, 24)) << "fixed rows stay";
  // 0 would be a valid cell, so the -1 read below must have been written by MouseToCell.
  int col = 0, row = 0;
  FGrid.MouseToCell(-1, 5000, col, row);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
}

TEST_F(GridTest, RowCountOfTwoBillionScrollsToEveryEnd) {
  FGrid.SetRowCount(INT_MAX);
  QScrollBar* bar = FGrid.verticalScrollBar();
  int visible = FGrid.VisibleRowCount();
  ASSERT_GT(visible, 3);
  // Rows run from 0 to INT_MAX - 1. With 10 visible rows the last top row is 2147483637, and the
  // rows from there to 2147483646 are exactly ten.
  int lastTop = INT_MAX - visible;
  // Bar value 0 stands for top row 1, the first below the fixed row, so the value is the top row
  // less 1.
  EXPECT_EQ(bar->maximum(), lastTop - 1) << "one value per possible top row";
  bar->setValue(bar->maximum());
  EXPECT_EQ(FGrid.TopRow(), lastTop);
  // 25 pixels of fixed row and line, then 25 for each visible row, less the line under the last
  // one.
  EXPECT_EQ(FGrid.CellRect(1, INT_MAX - 1).Bottom, 25 + visible * 25 - 1) << "the last row shows whole";
  bar->setValue(bar->maximum() - 1);
  EXPECT_EQ(FGrid.TopRow(), lastTop - 1);
  bar->setValue(0);
  EXPECT_EQ(FGrid.TopRow(), 1);

  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(FGrid.Row(), INT_MAX - 1);
  EXPECT_EQ(FGrid.Col(), 4);
  EXPECT_EQ(FGrid.TopRow(), lastTop);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The current row plus a page is more than an int can hold here, so the stop has to come without
  // an overflow.
  Key(Qt::Key_PageDown);
  EXPECT_EQ(FGrid.Row(), INT_MAX - 1) << "a page past the end stops at the last row";
  Key(Qt::Key_PageUp);
  EXPECT_EQ(FGrid.Row(), INT_MAX - 1 - visible);

  std::vector<TGridCoord> drawn = PaintAll();
  // Two rows are added to the visible ones for the fixed row and a row cut by the bottom edge; the
  // grid has five columns.
  EXPECT_LE(drawn.size(), static_cast<size_t>((visible + 2) * 5)) << "a paint asks only for visible cells";
  EXPECT_FALSE(drawn.empty());
  // Asks for a row past the last, which is INT_MAX - 1.
  FGrid.SetTopRow(INT_MAX);
  EXPECT_EQ(FGrid.TopRow(), lastTop) << "TopRow is clamped to the last useful top row";
}

TEST_F(GridTest, KeysMoveTheCurrentCell) {
  FGrid.SetColCount(8);
  FGrid.SetRowCount(50);
  const int page = FGrid.VisibleRowCount();
  // The grid has 8 columns and 50 rows, so moves stay within columns 1 to 7 and rows 1 to 49.
  // Moves that would leave this range stop at its edge, and Ctrl+Tab moves nothing.
  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    TGridCoord From, To;
  } cases[] = {
      {Qt::Key_Down, Qt::NoModifier, {2, 2}, {2, 3}},      {Qt::Key_Up, Qt::NoModifier, {2, 2}, {2, 1}},
      {Qt::Key_Up, Qt::NoModifier, {2, 1}, {2, 1}}, // fixed row 0 is never current
      {Qt::Key_Left, Qt::NoModifier, {1, 2}, {1, 2}},      {Qt::Key_Right, Qt::NoModifier, {7, 2}, {7, 2}},
      {Qt::Key_Right, Qt::NoModifier, {2, 2}, {3, 2}},     {Qt::Key_Home, Qt::NoModifier, {5, 9}, {1, 9}},
      {Qt::Key_End, Qt::NoModifier, {2, 9}, {7, 9}},       {Qt::Key_Home, Qt::ControlModifier, {5, 9}, {1, 1}},
      {Qt::Key_End, Qt::ControlModifier, {2, 9}, {7, 49}}, {Qt::Key_PageDown, Qt::NoModifier, {2, 1}, {2, 1 + page}},
      {Qt::Key_PageUp, Qt::NoModifier, {2, 3}, {2, 1}},    {Qt::Key_Tab, Qt::ControlModifier, {2, 3}, {2, 3}},
  };
  for (const TCase& c : cases) {
    // The view goes back to the top before the cell is set, so a scroll left by the case before
    // does not affect a page move.
    FGrid.SetTopRow(1);
    FGrid.SetCol(c.From.X);
    FGrid.SetRow(c.From.Y);
    Key(c.Key, c.Modifiers);
    EXPECT_EQ((TGridCoord{FGrid.Col(), FGrid.Row()}), c.To)
        << QTest::toString(c.Key) << " from " << c.From.X << "," << c.From.Y;
  }
}

TEST_F(GridTest, OnKeyDownSeesKeysFirstAndCanConsumeThem) {
  std::vector<int> keys;
  FGrid.OnKeyDown = [&](QObject* _Sender, int& _Key, TShiftState _Shift) {
    EXPECT_EQ(_Sender, &FGrid);
    if (_Key == Qt::Key_Control)
      return; // QTest presses the modifier key itself first
    keys.push_back(_Key);
    // The key arrives by reference, and setting it to 0 keeps the grid from acting on it.
    if (_Shift & ssCtrl)
      _Key = 0;
  };
  Key(Qt::Key_Down);
  Key(Qt::Key_Down, Qt::ControlModifier);
  // Both presses reached the handler, yet the row went from 1 to 2 just once, by the plain Down.
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Down}));
  EXPECT_EQ(FGrid.Row(), 2) << "the consumed key did not move";
  EXPECT_EQ(FGrid.TopRow(), 1);
}

TEST_F(GridTest, ShiftArrowsAndMouseSelectRanges) {
  FGrid.SetColCount(6);
  FGrid.SetRowCount(20);
  // The range runs from the anchor (1, 1) to the current cell, which moves down twice and right
  // once to (2, 3). The plain Up then goes from that cell to (2, 2), not from the anchor.
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, 1, 2, 3}));
  Key(Qt::Key_Up);
  EXPECT_EQ(FGrid.Selection(), (TGridRect{2, 2, 2, 2})) << "a plain arrow collapses the range";

  Click(3, 4);
  // The plain click set the anchor at (3, 4). Clicking above and to the left of it still gives a
  // rectangle with ordered edges, while the current cell is the clicked corner (1, 2).
  Click(1, 2, Qt::ShiftModifier);
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, 2, 3, 4}));
  EXPECT_EQ((TGridCoord{FGrid.Col(), FGrid.Row()}), (TGridCoord{1, 2}));

  QTest::mousePress(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, Center(2, 1));
  QTest::mouseMove(FGrid.viewport(), Center(3, 2));
  QTest::mouseMove(FGrid.viewport(), Center(4, 5));
  QTest::mouseRelease(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, Center(4, 5));
  EXPECT_EQ(FGrid.Selection(), (TGridRect{2, 1, 4, 5}));

  // The drag ended on (4, 5), so Down leads to (4, 6), and with the option off Shift no longer
  // keeps the anchor.
  FGrid.SetOptions(FGrid.Options() & ~goRangeSelect);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(FGrid.Selection(), (TGridRect{4, 6, 4, 6})) << "without goRangeSelect the selection is one cell";
}

TEST_F(GridTest, SelectCellCanRefuseAMove) {
  FGrid.SetRowCount(10);
  // Blocks the cell below the start and one to the right of it, so a refusal is tried once by key
  // and once by mouse.
  FGrid.Refused = {{1, 2}, {3, 1}};
  Key(Qt::Key_Down);
  EXPECT_EQ(FGrid.Row(), 1);
  EXPECT_EQ(FGrid.Asked.back(), (TGridCoord{1, 2})) << "asked before moving";
  Click(3, 1);
  EXPECT_EQ(FGrid.Col(), 1);
  Click(2, 3);
  EXPECT_EQ((TGridCoord{FGrid.Col(), FGrid.Row()}), (TGridCoord{2, 3}));
  // Column 2 is current by now, so this goes to (2, 2), which is not refused; the refused (1, 2)
  // lies in another column.
  FGrid.SetRow(2);
  EXPECT_EQ(FGrid.Row(), 2);
  // Rows run from 0 to 9. Setting a row out of range throws, whereas a key press stops at the
  // edge.
  EXPECT_THROW(FGrid.SetRow(10), rtl::EInvalidOperation);
}

TEST_F(GridTest, DraggingAColumnEdgeInTheHeaderSizesIt) {
  FGrid.SetOptions(FGrid.Options() | goColSizing);
  // Right is exclusive, so the press lands on the grid line after column 1. The pointer moves 30
  // to the right and 40 down; the width becomes 64 + 30 = 94, although the pointer has left the
  // header by then.
  TRect header = FGrid.CellRect(1, 0);
  QPoint edge(header.Right, header.Top + 5);
  QTest::mousePress(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, edge);
  QTest::mouseMove(FGrid.viewport(), edge + QPoint(30, 40));
  QTest::mouseRelease(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(30, 40));
  EXPECT_EQ(FGrid.ColWidths(1), 94);
  EXPECT_EQ(FGrid.CellRect(2, 1).Left, 65 + 95);
  EXPECT_EQ(FGrid.Col(), 1) << "sizing selects nothing";

  // The same drag on the same kind of edge, but starting in row 2.
  TRect body = FGrid.CellRect(2, 2);
  QTest::mousePress(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(body.Right, body.Top + 5));
  QTest::mouseMove(FGrid.viewport(), QPoint(body.Right + 30, body.Top + 5));
  QTest::mouseRelease(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(body.Right + 30, body.Top + 5));
  EXPECT_EQ(FGrid.ColWidths(2), 64) << "below the header rows an edge does not size";

  FGrid.SetOptions(FGrid.Options() & ~goColSizing);
  header = FGrid.CellRect(2, 0);
  QTest::mousePress(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(header.Right, 5));
  QTest::mouseMove(FGrid.viewport(), QPoint(header.Right + 20, 5));
  QTest::mouseRelease(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(header.Right + 20, 5));
  EXPECT_EQ(FGrid.ColWidths(2), 64) << "without goColSizing nothing sizes";
}

TEST_F(GridTest, WheelScrollsWithoutMovingTheCurrentCell) {
  FGrid.SetRowCount(100);
  QPoint pos = Center(1, 2);
  // A delta of -120 is one notch of a common wheel, turned towards the user; it moves the view by
  // as many rows as the system sets for a notch.
  QWheelEvent down(pos, FGrid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(FGrid.viewport(), &down);
  EXPECT_EQ(FGrid.TopRow(), 1 + QApplication::wheelScrollLines());
  EXPECT_EQ(FGrid.Row(), 1);
  // The handler's answer goes back through its reference argument. Answering true leaves the top
  // row where the first event put it.
  bool handled = true;
  int ups = 0;
  FGrid.OnMouseWheelUp = [&](QObject*, TShiftState, TPoint, bool& _Handled) {
    ++ups;
    _Handled = handled;
  };
  QWheelEvent up(pos, FGrid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(FGrid.viewport(), &up);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(FGrid.TopRow(), 1 + QApplication::wheelScrollLines()) << "a handler that handles it stops the scroll";
}

TEST_F(GridTest, PixelScrollingReadsAColumnWiderThanTheViewToItsEndAndKeepsTheFixedColumnWhole) {
  FGrid.SetColCount(2);
  FGrid.SetRowCount(100);
  FGrid.SetOptions(FGrid.Options() | goHorzPixelScroll);
  FGrid.SetColWidths(1, 3000);
  QScrollBar* bar = FGrid.horizontalScrollBar();
  ASSERT_SOON(bar->isVisible());
  const int boundary = 65; // column 0 and its line
  // Column 1 takes 3000 pixels and a line, and the view has what column 0 leaves free. With a
  // client width of 385, for example, the view has 320 pixels and the greatest offset is 2681.
  const int64_t max = 3001 - (FGrid.ClientWidth() - boundary);
  EXPECT_EQ(FGrid.MaxLeftPixel(), max);
  EXPECT_EQ(bar->maximum(), max);
  EXPECT_EQ(bar->pageStep(), FGrid.ClientWidth() - boundary);

  // A point in the fixed column beside row 1. Column 1 would cover it if the scrolled cells were
  // drawn without being clipped at the boundary.
  const QColor fixedColor = FGrid.viewport()->grab().toImage().pixelColor(10, 30);
  bar->setValue(bar->maximum());
  EXPECT_EQ(FGrid.LeftPixel(), max);
  EXPECT_EQ(FGrid.viewport()->grab().toImage().pixelColor(10, 30), fixedColor) << "painted over by column 1";
  EXPECT_EQ(FGrid.LeftCol(), 1);
  const TRect rect = FGrid.CellRect(1, 1);
  // The rectangle is the whole cell, including the part scrolled off to the left, so its left edge
  // is far below 0.
  EXPECT_EQ(rect.Left, boundary - max);
  EXPECT_EQ(rect.Right, FGrid.ClientWidth() - 1) << "the end of the column, its line after it, at the edge";
  EXPECT_EQ(FGrid.CellRect(0, 1), Bounds(0, 25, 64, 24));
  // The first pixel after the fixed column belongs to column 1, though that column starts far to
  // the left; left of the boundary the fixed column wins.
  EXPECT_EQ(FGrid.MouseCoord(boundary, 30), (TGridCoord{1, 1}));
  EXPECT_EQ(FGrid.MouseCoord(10, 30), (TGridCoord{0, 1}));
  const std::vector<TGridCoord> drawn = PaintAll();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), TGridCoord{0, 1}), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), TGridCoord{1, 1}), drawn.end());

  // Moving through the rows of the wide column, and scrolling down, stay where the reader is.
  FGrid.SetLeftPixel(1234);
  // The current column is wider than the view, so it never shows whole. Keys that change just the
  // row must not bring its start or end into view.
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up})
    Key(key);
  Wheel(FGrid, QPoint(0, -120));
  EXPECT_EQ(FGrid.LeftPixel(), 1234);
  EXPECT_GT(FGrid.TopRow(), 1);
  FGrid.SetLeftPixel(-5);
  EXPECT_EQ(FGrid.LeftPixel(), 0);
  // The largest value there is, so adding the width of the view to it before clamping would
  // overflow.
  FGrid.SetLeftPixel(INT64_MAX);
  EXPECT_EQ(FGrid.LeftPixel(), max);

  // A narrower column pulls the view back; one that fits needs no scrolling.
  FGrid.SetColWidths(1, 1000);
  // 1001 pixels with the line are still more than the view has, so the offset drops to the new
  // maximum and not to 0.
  EXPECT_EQ(FGrid.LeftPixel(), 1001 - (FGrid.ClientWidth() - boundary));
  FGrid.SetColWidths(1, 100);
  EXPECT_EQ(FGrid.LeftPixel(), 0);
  EXPECT_EQ(FGrid.MaxLeftPixel(), 0);
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(GridTest, ACellOutOfViewScrollsInWholeByPixels) {
  FGrid.SetOptions(FGrid.Options() | goHorzPixelScroll);
  FGrid.SetColCount(8);
  FGrid.SetDefaultColWidth(150);
  // The default width applies to the fixed column too, so it takes 151 pixels with its line and
  // the rest is left for scrolling.
  const int64_t view = FGrid.ClientWidth() - 151;
  Key(Qt::Key_End);
  ASSERT_EQ(FGrid.Col(), 7);
  // Seven scrolled columns of 151 pixels end at 1057. The offset puts that end at the right edge
  // of the view.
  EXPECT_EQ(FGrid.LeftPixel(), 7 * 151 - view) << "the last column's end at the right edge";
  EXPECT_EQ(FGrid.LeftPixel(), FGrid.MaxLeftPixel());
  Key(Qt::Key_Home);
  EXPECT_EQ(FGrid.LeftPixel(), 0);
  FGrid.SetCol(4);
  // Column 4 ends at 604. It lies to the right of the view at offset 0, so the grid scrolls just
  // far enough to show that end.
  EXPECT_EQ(FGrid.LeftPixel(), 4 * 151 - view);
  FGrid.SetLeftCol(2);
  // Of the scrolled columns only column 1, 151 pixels with its line, comes before column 2.
  EXPECT_EQ(FGrid.LeftPixel(), 151) << "a column set as the first starts at the left edge";
}

TEST_F(GridTest, AWheelTurnedWithShiftOrSidewaysScrollsSideways) {
  FGrid.SetRowCount(100);
  FGrid.SetColCount(30);
  const int64_t lines = QApplication::wheelScrollLines();
  // One notch sideways moves one column, or with pixel scrolling as many single steps as a notch
  // has lines. Shift turns a vertical notch into a sideways one. A delta of 60 is half a notch and
  // moves nothing by itself.
  struct TCase {
    const char* Name;
    QPoint Delta;
    Qt::KeyboardModifiers Modifiers;
    int64_t Pixels; // with goHorzPixelScroll, in units of the scroll bar's single step
    int Cols;       // without it
    int Rows;
  } cases[] = {
      {"tilted right", QPoint(-120, 0), Qt::NoModifier, lines, 1, 0},
      {"tilted left", QPoint(120, 0), Qt::NoModifier, -lines, -1, 0},
      {"down with Shift", QPoint(0, -120), Qt::ShiftModifier, lines, 1, 0},
      {"two half notches", QPoint(-60, 0), Qt::NoModifier, 0, 0, 0},
      {"down", QPoint(0, -120), Qt::NoModifier, 0, 0, static_cast<int>(lines)},
  };
  for (const bool pixels : {false, true}) {
    FGrid.SetOptions(pixels ? FGrid.Options() | goHorzPixelScroll : FGrid.Options() & ~goHorzPixelScroll);
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (pixels ? ", by pixels" : ", by columns"));
      // Starting at row 10 and column 10 leaves room on all sides, so no case is cut short by an
      // edge.
      FGrid.SetTopRow(10);
      FGrid.SetLeftCol(10);
      // Taken as a base because the pixel position of column 10 is not 0; the case is about the
      // difference.
      const int64_t left = FGrid.LeftPixel();
      Wheel(FGrid, c.Delta, c.Modifiers);
      if (pixels)
        EXPECT_EQ(FGrid.LeftPixel() - left, c.Pixels * FGrid.horizontalScrollBar()->singleStep());
      else
        EXPECT_EQ(FGrid.LeftCol(), 10 + c.Cols);
      EXPECT_EQ(FGrid.TopRow(), 10 + c.Rows);
      Wheel(FGrid, -c.Delta, c.Modifiers); // leaves no half notch behind
    }
  }
}

TEST_F(GridTest, ARightClickSelectsTheCellUnderItUnlessItIsSelectedBeforeThePopupShows) {
  FGrid.SetRowCount(10);
  auto menu = std::make_unique<QMenu>();
  menu->addAction("Copy");
  // No selection has negative cells, so this value shows that the menu has not been shown yet.
  TGridRect shownWith{-1, -1, -1, -1};
  // Read at the moment the menu is about to show: checking the selection afterwards could not tell
  // which came first.
  QObject::connect(menu.get(), &QMenu::aboutToShow, [&] { shownWith = FGrid.Selection(); });
  bool handled = false;
  std::vector<TGridRect> seenByHandler;
  // The selection moves when a mouse click outside it lands on a cell that is not fixed and there
  // is a menu or handler to answer. If one of these is missing, the block {1, 1, 3, 3} stays with
  // (3, 3) as its current cell.
  struct TCase {
    const char* What;
    bool Menu, Handler;
    TGridCoord Clicked;
    QContextMenuEvent::Reason Reason;
    TGridRect Expected;
    TGridCoord Current;
  } cases[] = {
      {"outside the selection", true, false, {2, 5}, QContextMenuEvent::Mouse, {2, 5, 2, 5}, {2, 5}},
      {"inside the selection", true, false, {2, 2}, QContextMenuEvent::Mouse, {1, 1, 3, 3}, {3, 3}},
      {"on a fixed cell", true, false, {0, 5}, QContextMenuEvent::Mouse, {1, 1, 3, 3}, {3, 3}},
      {"from the keyboard", true, false, {2, 5}, QContextMenuEvent::Keyboard, {1, 1, 3, 3}, {3, 3}},
      {"nothing to pop up", false, false, {2, 5}, QContextMenuEvent::Mouse, {1, 1, 3, 3}, {3, 3}},
      {"a handler instead of a menu", false, true, {2, 5}, QContextMenuEvent::Mouse, {2, 5, 2, 5}, {2, 5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Puts the block back after a case that moved it; its bottom-right cell becomes the current
    // one.
    FGrid.SetSelection({1, 1, 3, 3});
    FGrid.SetPopupMenu(c.Menu ? menu.get() : nullptr);
    FGrid.OnContextPopup = nullptr;
    if (c.Handler)
      FGrid.OnContextPopup = [&](QObject*, TPoint, bool& _Handled) {
        seenByHandler.push_back(FGrid.Selection());
        // handled stays false throughout, so the handler looks at the selection without claiming
        // the popup.
        _Handled = handled;
      };
    shownWith = TGridRect{-1, -1, -1, -1};
    const QPoint pos = Center(c.Clicked.X, c.Clicked.Y);
    QContextMenuEvent event(c.Reason, pos, FGrid.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(FGrid.viewport(), &event);
    EXPECT_EQ(FGrid.Selection(), c.Expected);
    EXPECT_EQ((TGridCoord{FGrid.Col(), FGrid.Row()}), c.Current);
    if (c.Menu) {
      // The popup is waited for and then closed, as an open menu would take the mouse input meant
      // for the next case.
      ASSERT_SOON(menu->isVisible());
      EXPECT_EQ(shownWith, c.Expected) << "the menu showed before the selection moved";
      menu->close();
    }
    if (c.Handler) {
      ASSERT_EQ(seenByHandler.size(), 1u);
      EXPECT_EQ(seenByHandler[0], c.Expected) << "the handler came before the selection moved";
    }
  }
  FGrid.OnContextPopup = nullptr;

  FGrid.SetPopupMenu(menu.get());
  // The last case left (2, 5) current. Refusing (2, 7) stops the move but not the menu, which
  // still shows.
  FGrid.Refused = {{2, 7}};
  const QPoint refused = Center(2, 7);
  QContextMenuEvent event(QContextMenuEvent::Mouse, refused, FGrid.viewport()->mapToGlobal(refused));
  QApplication::sendEvent(FGrid.viewport(), &event);
  EXPECT_EQ(FGrid.Asked.back(), (TGridCoord{2, 7})) << "SelectCell was asked";
  EXPECT_EQ(FGrid.Row(), 5) << "and could refuse the move";
  ASSERT_SOON(menu->isVisible());
  menu->close();

  menu.reset();
  EXPECT_EQ(FGrid.PopupMenu(), nullptr) << "a destroyed menu is forgotten";
  // With the menu destroyed and no handler set, the grid has to come through the event without
  // touching the old pointer.
  QApplication::sendEvent(FGrid.viewport(), &event);
}

TEST_F(GridTest, OnRangeSelectedComesOnceWhenAGestureThatMadeARangeEnds) {
  FGrid.SetRowCount(50);
  std::vector<TGridRect> raised;
  FGrid.OnRangeSelected = [&](QObject* _Sender) {
    EXPECT_EQ(_Sender, &FGrid);
    raised.push_back(FGrid.Selection());
  };
  QWidget* view = FGrid.viewport();
  // Sends at once, so the temporary event lives as long as its delivery takes.
  const auto send = [](QWidget* _To, QEvent&& _Event) { QApplication::sendEvent(_To, &_Event); };
  // Builds the Shift+Down event by hand, because a held key differs from single presses just by
  // the repeat flag.
  const auto downKey = [&](QWidget* _To, QEvent::Type _Type, bool _Repeat) {
    send(_To, QKeyEvent(_Type, Qt::Key_Down, Qt::ShiftModifier, QString(), _Repeat));
  };
  // A gesture is a press up to its release. It is reported if it selected a range by Shift or
  // drag, even when it ends on one cell; plain clicks, plain keys and calls from the program are
  // not.
  struct TCase {
    const char* What;
    std::function<void()> Gesture;
    std::vector<TGridRect> Raised;
  } cases[] = {
      {"plain click", [&] { Click(2, 4); }, {}},
      {"plain key", [&] { Key(Qt::Key_Down); }, {}},
      {"program",
       [&] {
         FGrid.SetSelection({1, 1, 3, 3});
         FGrid.SetRow(6);
       },
       {}},
      {"Shift+Down", [&] { Key(Qt::Key_Down, Qt::ShiftModifier); }, {{1, 1, 1, 2}}},
      {"Shift+click", [&] { Click(3, 4, Qt::ShiftModifier); }, {{1, 1, 3, 4}}},
      {"Shift+click on the anchor", [&] { Click(1, 1, Qt::ShiftModifier); }, {{1, 1, 1, 1}}},
      {"Shift+Down held, repeating",
       [&] {
         // One press and three repeats move from row 1 to row 5. Releases flagged as repeats do
         // not end the gesture; the unflagged one at the end does.
         downKey(&FGrid, QEvent::KeyPress, false);
         for (int i = 0; i < 3; ++i) {
           downKey(&FGrid, QEvent::KeyRelease, true);
           downKey(&FGrid, QEvent::KeyPress, true);
         }
         EXPECT_TRUE(raised.empty()) << "raised while the key repeats";
         downKey(&FGrid, QEvent::KeyRelease, false);
       },
       {{1, 1, 1, 5}}},
      {"drag over many rows",
       [&] {
         DragThrough({{2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {3, 9}});
         EXPECT_TRUE(raised.empty()) << "raised during the drag";
         Release(3, 9);
       },
       {{2, 2, 3, 9}}},
      {"drag back to where it started",
       [&] {
         // The range existed on the way, so the report comes even though the drag ends on the
         // single cell (2, 2).
         DragThrough({{2, 2}, {2, 3}, {2, 2}});
         Release(2, 2);
       },
       {{2, 2, 2, 2}}},
      {"drag cut short by the popup menu, the mouse then moving without a button",
       [&] {
         // The popup ends the drag with the button still down. The later move to row 8 must not
         // extend the range, and the release must not report it a second time.
         FGrid.OnContextPopup = [](QObject*, TPoint, bool& _Handled) { _Handled = true; };
         DragThrough({{2, 2}, {2, 4}});
         send(view, QContextMenuEvent(QContextMenuEvent::Mouse, Center(2, 4), view->mapToGlobal(Center(2, 4))));
         QTest::mouseMove(view, Center(2, 8));
         EXPECT_EQ(FGrid.Selection(), (TGridRect{2, 2, 2, 4})) << "the drag went on";
         Release(2, 8);
         FGrid.OnContextPopup = nullptr;
       },
       {{2, 2, 2, 4}}},
      {"Shift+Down whose release goes elsewhere",
       [&] {
         downKey(&FGrid, QEvent::KeyPress, false);
         // The grid gets no key release in this case, so losing the focus has to close the
         // gesture.
         send(&FGrid, QFocusEvent(QEvent::FocusOut, Qt::ActiveWindowFocusReason));
       },
       {{1, 1, 1, 2}}},
      {"Shift+Down in the editor",
       [&] {
         FGrid.SetOptions(FGrid.Options() | goEditing | goAlwaysShowEditor);
         ASSERT_NE(FGrid.InplaceEditor(), nullptr);
         // The key goes to the editor and not to the grid, yet it has to extend the selection and
         // be reported all the same.
         QTest::keyClick(FGrid.InplaceEditor(), Qt::Key_Down, Qt::ShiftModifier);
       },
       {{1, 1, 1, 2}}},
      {"without goRangeSelect",
       [&] {
         FGrid.SetOptions(FGrid.Options() & ~goRangeSelect);
         Key(Qt::Key_Down, Qt::ShiftModifier);
         Click(3, 4, Qt::ShiftModifier);
       },
       {}},
  };
  const TGridOptions options = FGrid.Options();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Two cases change the options, so they are put back before each one. Selecting (1, 1) also
    // resets the anchor that the Shift cases extend from.
    FGrid.SetOptions(options);
    FGrid.SetTopRow(1);
    FGrid.SetSelection({1, 1, 1, 1});
    // Cleared after the preparation, so that the list holds what the gesture alone caused.
    raised.clear();
    c.Gesture();
    EXPECT_EQ(raised, c.Raised);
  }
}

TEST_F(GridTest, ResizeRaisesOnResizeWithTheNewClientWidth) {
  int width = -1;
  // The handler reads the client width itself: the viewport must have its new size before OnResize
  // is raised.
  FGrid.OnResize = [&](QObject*) { width = FGrid.ClientWidth(); };
  FGrid.resize(500, 300);
  ASSERT_SOON(width == FGrid.viewport()->width());
  EXPECT_GT(width, 400);
}

TEST_F(GridTest, EditorShowsCellTextAndReportsEveryChange) {
  FGrid.SetOptions(FGrid.Options() | goEditing);
  Key(Qt::Key_F2);
  QLineEdit* editor = FGrid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), "cell 1,1");
  EXPECT_EQ(editor->geometry(), ToQRect(FGrid.CellRect(1, 1)));
  // Moves the cursor behind the text and drops a selection, so the typed letters are added and do
  // not replace it.
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, "xy");
  // Two letters give two reports, each with the whole text so far and not just the added letter.
  EXPECT_EQ(FGrid.EditTexts, (std::vector<std::string>{"cell 1,1x", "cell 1,1xy"}));
  QTest::keyClick(editor, Qt::Key_Escape);
  // The undo is reported like typing, so the receiver of the texts learns that the original is
  // back.
  EXPECT_EQ(FGrid.EditTexts.back(), "cell 1,1") << "Escape gives the original text back";
  EXPECT_FALSE(editor->isVisible());
  Key(Qt::Key_F2);
  QTest::keyClick(editor, Qt::Key_Down);
  EXPECT_EQ(FGrid.Row(), 2) << "Down in the editor moves the current cell";
  EXPECT_FALSE(FGrid.EditorMode());
}

TEST_F(GridTest, EditorKeepsTypedTextWhileTheGridMovesOrResizes) {
  FGrid.SetOptions(FGrid.Options() | goEditing);
  FGrid.SetRowCount(50);
  Key(Qt::Key_F2);
  QLineEdit* editor = FGrid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, "xy");
  // Typed text must outlast these changes. The grid's own text for the cell is still "cell 1,1",
  // so an editor that asked for it again would lose the xy and fail the check.
  struct TCase {
    const char* What;
    std::function<void()> Change;
  } cases[] = {
      {"resize", [this] { FGrid.resize(460, 320); }},
      {"own column wider", [this] { FGrid.SetColWidths(1, 90); }},
      {"other column narrower", [this] { FGrid.SetColWidths(0, 30); }},
      {"more rows", [this] { FGrid.SetRowCount(60); }},
      {"scrolled away and back",
       [this] {
         // Row 1 leaves the view and comes back; the editor has to return with it, typed text
         // included.
         FGrid.SetTopRow(20);
         FGrid.SetTopRow(1);
       }},
      {"F2 again", [this] { FGrid.SetEditorMode(true); }},
  };
  for (const TCase& c : cases) {
    c.Change();
    EXPECT_TRUE(editor->isVisible()) << c.What;
    EXPECT_EQ(editor->text(), "cell 1,1xy") << c.What;
    EXPECT_EQ(editor->geometry(), ToQRect(FGrid.CellRect(1, 1))) << c.What;
  }
  // Return closes the editor. The next F2 starts a new edit, and the typed xy is gone because the
  // test grid does not store it.
  QTest::keyClick(editor, Qt::Key_Return);
  Key(Qt::Key_F2);
  EXPECT_EQ(editor->text(), "cell 1,1") << "shown again, the editor asks for the text afresh";
  QTest::keyClick(editor, Qt::Key_Down);
  Key(Qt::Key_F2);
  EXPECT_EQ(editor->text(), "cell 1,2") << "another cell, another text";
}

TEST_F(GridTest, TabWalksTheCellsOnlyWithGoTabs) {
  // Tab goes from column 1 straight to 3. Shift+Tab from 3 comes to 2, finds no stop there and
  // turns forward to 3 again.
  FGrid.SetTabStops(2, false);
  FGrid.SetOptions(FGrid.Options() | goTabs);
  Key(Qt::Key_Tab);
  EXPECT_EQ(FGrid.Col(), 3) << "column 2 is no tab stop";
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(FGrid.Col(), 3) << "one step back, then forward again to the current column";
  FGrid.SetTabStops(2, true);
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(FGrid.Col(), 2);
  // In a 5 x 5 grid with one fixed row and column the cells to walk run from (1, 1) to (4, 4), and
  // going back from the first wraps to the last.
  FGrid.SetCol(1);
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ((TGridCoord{FGrid.Col(), FGrid.Row()}), (TGridCoord{4, 4})) << "back from the first cell to the last";
  FGrid.SetOptions(FGrid.Options() & ~goTabs);

  // The in-place editor keeps to the same rule: Tab walks only with goTabs.
  FGrid.SetOptions(FGrid.Options() | goEditing);
  FGrid.SetCol(1);
  // Without goTabs the column stays 1; with it the same key leads from 1 to 2. The editor is
  // opened again on each round, as the round before may have closed it.
  for (bool tabs : {false, true}) {
    FGrid.SetOptions(tabs ? FGrid.Options() | goTabs : FGrid.Options() & ~goTabs);
    FGrid.SetEditorMode(true);
    ASSERT_NE(FGrid.InplaceEditor(), nullptr);
    int before = FGrid.Col();
    QTest::keyClick(FGrid.InplaceEditor(), Qt::Key_Tab);
    EXPECT_EQ(FGrid.Col(), tabs ? before + 1 : before) << "goTabs " << tabs;
  }
}

TEST_F(GridTest, ShrinkingTheRowCountPullsEverythingBack) {
  FGrid.SetRowCount(1000);
  FGrid.SetRow(900);
  // Makes sure the view is far down, or the shrink below would have nothing to pull back.
  ASSERT_GT(FGrid.TopRow(), 800);
  FGrid.SetRowCount(10);
  EXPECT_EQ(FGrid.Row(), 9);
  EXPECT_LE(FGrid.TopRow(), 9);
  // A grid keeps at least one row, and at least one that is not fixed, so 0 becomes 1, the fixed
  // row goes and row 0 becomes the current one.
  FGrid.SetRowCount(0);
  EXPECT_EQ(FGrid.RowCount(), 1);
  EXPECT_EQ(FGrid.FixedRows(), 0) << "fixed rows shrink below the row count";
  EXPECT_EQ(FGrid.Row(), 0);
  EXPECT_THROW(FGrid.SetFixedRows(1), rtl::EInvalidOperation);
}

TEST_F(GridTest, ARowShownWholeStaysWholeWhenTheViewGetsShorter) {
  // A row scrolled out of view by the user is left where it is; one shown whole, at the bottom
  // edge or above it, is still whole after a scroll bar appears or the grid is made shorter.
  enum class TShrink { ScrollBarAppears, GridShorter };
  const struct TCase {
    const char* Name;
    TShrink Shrink;
    bool RowScrolledAway;
  } cases[] = {
      {"a scroll bar appears under the last row", TShrink::ScrollBarAppears, false},
      {"the grid is made shorter", TShrink::GridShorter, false},
      {"a row scrolled out of view", TShrink::ScrollBarAppears, true},
  };
  for (const TCase& c : cases)
    for (const bool byPixels : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (byPixels ? ", rows by pixels" : ", by rows"));
      FGrid.SetOptions(byPixels ? FGrid.Options() | goHorzPixelScroll | goVertPixelScroll
                                : (FGrid.Options() | goHorzPixelScroll) & ~goVertPixelScroll);
      // Rows of 25 pixels with their lines fill the view to its last pixel: whatever takes height
      // from it takes it from the last row.
      FGrid.resize(400, 300);
      // Takes off the remainder. If the client height is 298 at 300, the remainder is 23, and a
      // height of 277 gives a client height of 275, which is eleven rows.
      FGrid.resize(400, 300 - FGrid.ClientHeight() % 25);
      ASSERT_EQ(0, FGrid.ClientHeight() % 25);
      FGrid.SetColCount(2);
      // Both columns fit again, so the scroll bar of the round before goes away and its height
      // comes back before the last row is placed.
      FGrid.SetColWidths(1, 64);
      FGrid.SetRowCount(100);
      ASSERT_SOON(!FGrid.horizontalScrollBar()->isVisible());
      Key(Qt::Key_End, Qt::ControlModifier);
      ASSERT_EQ(FGrid.Row(), 99);
      ASSERT_EQ(FGrid.TopRow() + FGrid.VisibleRowCount() - 1, 99) << "the last row at the bottom edge";
      if (c.RowScrolledAway)
        FGrid.SetTopRow(1);
      // Noted before the shrink: a row that was scrolled away has to leave this value alone.
      const int top = FGrid.TopRow();
      if (c.Shrink == TShrink::ScrollBarAppears) {
        // 2000 pixels exceed the view's width, so a horizontal scroll bar appears and takes its
        // height from the bottom of the view.
        FGrid.SetColWidths(1, 2000);
        ASSERT_SOON(FGrid.horizontalScrollBar()->isVisible());
      } else {
        FGrid.resize(400, 200);
        ASSERT_SOON(FGrid.ClientHeight() < 200);
      }
      if (c.RowScrolledAway) {
        EXPECT_EQ(FGrid.TopRow(), top);
      } else {
        EXPECT_EQ(FGrid.TopRow() + FGrid.VisibleRowCount() - 1, 99) << "top row " << FGrid.TopRow();
        // By whole rows some space can be left at the bottom. With a client height of 260, ten
        // rows end at 250 and the last cell at 249; by pixels it ends at 259, just above its line.
        EXPECT_EQ(FGrid.CellRect(1, 99).Bottom, FGrid.ClientHeight() - (byPixels ? 1 : 1 + FGrid.ClientHeight() % 25))
            << "by pixels its line is at the bottom edge";
      }
    }
}

namespace {

/// A grid scrolled up and down by pixels: 100 rows of 24 pixels and a line, one fixed; row 5,
/// 1000 high, is taller than the view. The scrolled rows start at 25 * (row - 1) up to row 5 (at
/// 100) and at 1101 + 25 * (row - 6) after it.
class GridVertPixelTest : public GridTest {
protected:
  void SetUp() override {
    // The base shows the grid first, so the client height read below is the real one.
    GridTest::SetUp();
    FGrid.SetOptions(FGrid.Options() | goVertPixelScroll);
    FGrid.SetRowCount(100);
    FGrid.SetRowHeights(TallRow, 1000);
    // The fixed row and its line take 25 pixels from the view.
    FHeight = FGrid.ClientHeight() - 25;
    ASSERT_LT(FHeight, 1000) << "the tall row is taller than the view";
    // More than four rows fit, so with the view at the start row 4, the one before the tall row,
    // shows whole. Several tests start from there.
    ASSERT_GT(FHeight, 4 * 25);
  }
  // Row 5 starts at 100 and takes 1001 pixels with its line, so row 6 starts at 1101 and row 7 at
  // 1126.
  static int64_t Start(int _Row) { return _Row <= TallRow ? 25 * (_Row - 1) : 1101 + 25 * (_Row - 6); }
  /// The pixels of TopRow scrolled away.
  int64_t Offset() const { return FGrid.TopPixel() - Start(FGrid.TopRow()); }

  static constexpr int TallRow = 5;
  // 99 scrolled rows of 25 pixels are 2475; the tall row adds 1000 - 24 = 976, which makes 3451.
  static constexpr int64_t Total = 99 * 25 + 1000 - 24;
  int64_t FHeight = 0; // the view's height for the scrolled rows
};

} // namespace

TEST_F(GridVertPixelTest, TopPixelRoundTripsAndIsClampedIntoTheRows) {
  const int64_t max = Total - FHeight;
  EXPECT_EQ(FGrid.MaxTopPixel(), max);
  // The expected top row is the one holding the pixel. 30 lies 5 pixels into row 2, which starts
  // at 25; 1100 is the line under the tall row and still counts as that row; 1101 begins row 6.
  struct TCase {
    int64_t Pixel;
    int Top;
  } cases[] = {
      {-10, 1},
      {0, 1},
      {30, 2},
      {100, TallRow},
      {600, TallRow},
      {1100, TallRow},
      {1101, 6},
      {1130, 7},
      {max, static_cast<int>(6 + (max - 1101) / 25)},
      {INT64_MAX, static_cast<int>(6 + (max - 1101) / 25)},
  };
  for (const TCase& c : cases) {
    FGrid.SetTopPixel(c.Pixel);
    // Pixels below 0 or past the end are pulled to the nearest position the view can have, and the
    // row and offset follow from that.
    const int64_t pixel = std::clamp<int64_t>(c.Pixel, 0, max);
    EXPECT_EQ(FGrid.TopPixel(), pixel) << c.Pixel;
    EXPECT_EQ(FGrid.TopRow(), c.Top) << c.Pixel;
    EXPECT_EQ(Offset(), pixel - Start(c.Top)) << c.Pixel;
  }
  FGrid.SetTopRow(TallRow);
  EXPECT_EQ(FGrid.TopPixel(), 100) << "a row set as the top starts at the top edge";
  // Row 99 starts at 3426, but the view cannot go past 3451 less its own height, so a higher row
  // ends up at the top.
  FGrid.SetTopRow(99);
  EXPECT_EQ(FGrid.TopPixel(), max) << "but the view never passes the end of the last row";
  EXPECT_EQ(FGrid.CellRect(1, 99).Bottom, FGrid.ClientHeight() - 1) << "its line at the bottom edge";

  // Without the option the view keeps to whole rows: the pixel picks the row.
  FGrid.SetOptions(FGrid.Options() & ~goVertPixelScroll);
  EXPECT_EQ(Offset(), 0) << "switching the option off drops the offset";
  // 600 falls in the tall row and gives its start, 100; 1110 gives 1101 and 30 gives 25. The pixel
  // set is not the pixel read back.
  for (const TCase& c : {TCase{600, TallRow}, TCase{1110, 6}, TCase{30, 2}}) {
    FGrid.SetTopPixel(c.Pixel);
    EXPECT_EQ(FGrid.TopRow(), c.Top) << c.Pixel;
    EXPECT_EQ(FGrid.TopPixel(), Start(c.Top)) << c.Pixel;
  }
}

TEST_F(GridVertPixelTest, CellsAndPointsFollowTheOffsetAndTheFixedRowStaysWhole) {
  // Taken before any scrolling, to compare the fixed row with later.
  const QImage before = FGrid.viewport()->grab().toImage();
  // The top of a cell is 25 + Start(row) less the top pixel. At 10 row 1 is at 15 and row 2 at 40;
  // at 1090 row 6 is at 25 + 1101 - 1090 = 36.
  struct TCase {
    int64_t Pixel;
    int Row;
    TRect Rect;
  } cases[] = {
      {10, 1, Bounds(65, 15, 64, 24)}, // partly under the fixed row
      {10, 2, Bounds(65, 40, 64, 24)},
      {24, 1, TRect{}},                               // only its line is left in view
      {30, 1, TRect{}},                               // scrolled away
      {600, TallRow, Bounds(65, 25 - 500, 64, 1000)}, // reaching far above the view
      {1090, TallRow, Bounds(65, 25 - 990, 64, 1000)},
      {1090, 6, Bounds(65, 25 + 11, 64, 24)},
      {1090, 0, Bounds(65, 0, 64, 24)}, // the fixed row stays
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.Row << " at " << c.Pixel);
    FGrid.SetTopPixel(c.Pixel);
    EXPECT_EQ(FGrid.CellRect(1, c.Row), c.Rect);
    if (c.Rect.Width() > 0) {
      // The rectangle may reach under the fixed row or out of the view, so the points are taken
      // from the part that shows: from 25 down for a scrolled row and not past the client height.
      const int top = std::max(c.Rect.Top, c.Row > 0 ? 25 : 0);
      EXPECT_EQ(FGrid.MouseCoord(70, top), (TGridCoord{1, c.Row}));
      EXPECT_EQ(FGrid.MouseCoord(70, std::min(c.Rect.Bottom, FGrid.ClientHeight()) - 1), (TGridCoord{1, c.Row}));
    }
  }
  FGrid.SetTopPixel(600);
  // y = 24 is the line under the fixed row and counts as that row, even with the tall row reaching
  // far above it.
  EXPECT_EQ(FGrid.MouseCoord(70, 24), (TGridCoord{1, 0}));
  EXPECT_EQ(FGrid.MouseCoord(70, FGrid.ClientHeight() - 1), (TGridCoord{1, TallRow})) << "the tall row fills the view";
  const std::vector<TGridCoord> drawn = PaintAll();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), TGridCoord{1, TallRow}), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), TGridCoord{1, 0}), drawn.end());
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), TGridCoord{1, TallRow - 1}), drawn.end()) << "a row above the view";
  const QImage after = FGrid.viewport()->grab().toImage();
  for (const QPoint point : {QPoint(100, 10), QPoint(10, 10)})
    EXPECT_EQ(after.pixelColor(point), before.pixelColor(point)) << "painted over by the tall row at " << point.x();

  // A cell repaints where it shows: row 6 starts 11 pixels below the fixed row, not a row's
  // height further down out of view.
  FGrid.SetTopPixel(1090);
  // Paints what is still pending and then empties the log, so the entry awaited next comes from
  // InvalidateCell.
  PaintAll();
  FGrid.Drawn.clear();
  FGrid.InvalidateCell(1, 6);
  ASSERT_SOON(!FGrid.Drawn.empty());
  EXPECT_NE(std::find(FGrid.Drawn.begin(), FGrid.Drawn.end(), TGridCoord{1, 6}), FGrid.Drawn.end());
  FGrid.SetTopPixel(600);

  // The editor goes on the part of the current cell that shows.
  FGrid.SetOptions(FGrid.Options() | goEditing);
  FGrid.SetRow(TallRow);
  // Making the tall row current must not jump to its start, because no scroll could show it whole.
  ASSERT_EQ(FGrid.TopPixel(), 600) << "the current row fills the view already";
  FGrid.SetEditorMode(true);
  ASSERT_NE(FGrid.InplaceEditor(), nullptr);
  // Starts at 25 under the fixed row and ends with the client area; the full cell would be 1000
  // high and begin at -475.
  EXPECT_EQ(FGrid.InplaceEditor()->geometry(), QRect(65, 25, 64, FGrid.ClientHeight() - 25));
}

TEST_F(GridVertPixelTest, TheScrollBarFollowsTopPixelAndItsThumbSetsIt) {
  QScrollBar* bar = FGrid.verticalScrollBar();
  EXPECT_EQ(bar->maximum(), FGrid.MaxTopPixel());
  EXPECT_EQ(bar->pageStep(), FHeight);
  // A single step is the default row height without its line.
  EXPECT_EQ(bar->singleStep(), 24);
  // Each value differs from the one before, as a scroll bar does not signal a value it already
  // has.
  for (int value : {500, 1, bar->maximum(), 0}) {
    bar->setValue(value);
    EXPECT_EQ(FGrid.TopPixel(), value);
  }
  FGrid.SetTopPixel(777);
  EXPECT_EQ(bar->value(), 777) << "the thumb moves through the tall row";
}

TEST_F(GridVertPixelTest, TwoBillionRowsWithAFewTallOnesReachBothEndsThroughTheScrollBar) {
  FGrid.SetRowCount(INT_MAX);
  // One tall row in the middle and one at the very end: the position of the rows after them can no
  // longer be a plain multiple of 25.
  FGrid.SetRowHeights(1'000'000, 5000);
  FGrid.SetRowHeights(INT_MAX - 1, 5000);
  QScrollBar* bar = FGrid.verticalScrollBar();
  // About 53.7 billion pixels do not fit the bar's int, so one value stands for roughly 25 pixels.
  ASSERT_EQ(bar->maximum(), INT_MAX) << "more pixels than an int: the values scale";
  const int64_t max = FGrid.MaxTopPixel();
  // 25 pixels for each scrolled row, 976 more for row 5 and 4976 more for each of the two
  // 5000-pixel rows, less the view. The factor is widened to 64 bits before multiplying, since the
  // product exceeds an int.
  EXPECT_EQ(max, int64_t(INT_MAX - 1) * 25 + 976 + 2 * (5000 - 24) - FHeight);
  EXPECT_GT(bar->pageStep(), 1);
  bar->setValue(bar->maximum());
  EXPECT_EQ(FGrid.TopPixel(), max);
  EXPECT_EQ(FGrid.TopRow(), INT_MAX - 1) << "inside the tall last row";
  EXPECT_EQ(FGrid.CellRect(1, INT_MAX - 1).Bottom, FGrid.ClientHeight() - 1) << "its end at the bottom edge";
  bar->setValue(bar->maximum() - 1);
  EXPECT_LT(FGrid.TopPixel(), max);
  // Setting a value picks a pixel and the pixel sets the value again; if the two conversions
  // rounded differently, the thumb would slip from where it was put.
  EXPECT_EQ(bar->value(), bar->maximum() - 1) << "the view's pixel maps back to the thumb's value";
  bar->setValue(0);
  EXPECT_EQ(FGrid.TopPixel(), 0);

  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(FGrid.Row(), INT_MAX - 1);
  EXPECT_EQ(FGrid.TopPixel(), max) << "the end of the last row, taller than the view";
  EXPECT_EQ(bar->value(), bar->maximum());
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(FGrid.Row(), 1);
  EXPECT_EQ(FGrid.TopPixel(), 0);
  const std::vector<TGridCoord> drawn = PaintAll();
  // The rows that fit, with two more for the rows cut at the edges, times five columns. Finding
  // the first visible row must not need a walk over the rows above.
  EXPECT_LE(drawn.size(), static_cast<size_t>((FGrid.ClientHeight() / 25 + 2) * 5)) << "only visible cells";
}

TEST_F(GridVertPixelTest, TheWheelScrollsByPixelsThroughATallRowAndLeavesTheCurrentCell) {
  // A wheel line is 24 pixels, as the scroll bar's single step, so 3 lines per notch would make
  // 72.
  const int64_t notch = int64_t(QApplication::wheelScrollLines()) * 24;
  FGrid.SetTopPixel(100);
  // The cases build on each other. With 72 pixels per notch the view goes 100, 172, 244, stays at
  // 244 for half a notch, reaches 316 with the other half, returns to 100 and stops at 0.
  struct TCase {
    const char* What;
    std::vector<QPoint> Deltas;
    int64_t Expected;
  } cases[] = {
      {"a notch down", {QPoint(0, -120)}, 100 + notch},
      {"two half notches", {QPoint(0, -60), QPoint(0, -60)}, 100 + 2 * notch},
      {"a half notch", {QPoint(0, -60)}, 100 + 2 * notch},
      {"and its other half", {QPoint(0, -60)}, 100 + 3 * notch},
      {"three notches up", {QPoint(0, 120), QPoint(0, 120), QPoint(0, 120)}, 100},
      {"past the start", {QPoint(0, 120 * 50)}, 0},
  };
  for (const TCase& c : cases) {
    for (QPoint delta : c.Deltas)
      Wheel(FGrid, delta);
    EXPECT_EQ(FGrid.TopPixel(), c.Expected) << c.What;
    EXPECT_EQ(FGrid.Row(), 1) << c.What;
  }
}

TEST_F(GridVertPixelTest, DownAndUpReadThroughARowTallerThanTheViewBeforeMovingOn) {
  // With goRowSelect, Right and Left move through the rows as Down and Up do.
  for (const bool rowSelect : {false, true}) {
    SCOPED_TRACE(rowSelect ? "Right and Left with goRowSelect" : "Down and Up");
    FGrid.SetOptions(rowSelect ? FGrid.Options() | goRowSelect : FGrid.Options() & ~goRowSelect);
    const Qt::Key down = rowSelect ? Qt::Key_Right : Qt::Key_Down, up = rowSelect ? Qt::Key_Left : Qt::Key_Up;
    FGrid.SetTopPixel(0);
    FGrid.SetRow(TallRow - 1);
    ASSERT_EQ(FGrid.TopPixel(), 0);
    Key(down);
    EXPECT_EQ(FGrid.Row(), TallRow);
    EXPECT_EQ(FGrid.TopPixel(), Start(TallRow)) << "entered from above: its top at the top";
    // The offset at which the end of the tall row meets the bottom edge. With a view of 275 pixels
    // it is 1101 - 275 = 826.
    const int64_t endShown = Start(6) - FHeight;
    int64_t expected = Start(TallRow);
    while (expected < endShown) {
      // Steps are 24 pixels, the last one shorter so that it stops exactly at the end: 100, 124
      // and so on to 820, then 826.
      expected = std::min(expected + 24, endShown);
      Key(down);
      ASSERT_EQ(FGrid.Row(), TallRow) << "while its end is out of view";
      ASSERT_EQ(FGrid.TopPixel(), expected);
    }
    Key(down);
    EXPECT_EQ(FGrid.Row(), 6);
    // Row 6 ends where row 7 starts, so this puts its end at the bottom edge: 1126 - 275 = 851 for
    // the same view.
    EXPECT_EQ(FGrid.TopPixel(), Start(7) - FHeight) << "the least scroll that shows row 6";
    Key(up);
    EXPECT_EQ(FGrid.Row(), TallRow);
    EXPECT_EQ(FGrid.TopPixel(), endShown) << "entered from below: its end at the bottom";
    expected = endShown;
    while (expected > Start(TallRow)) {
      expected = std::max(expected - 24, Start(TallRow));
      Key(up);
      ASSERT_EQ(FGrid.Row(), TallRow) << "while its top is out of view";
      ASSERT_EQ(FGrid.TopPixel(), expected);
    }
    Key(up);
    EXPECT_EQ(FGrid.Row(), TallRow - 1);
    // Row 4 is above the view by now, so the view moves up until row 4 starts at its top edge, at
    // 75.
    EXPECT_EQ(FGrid.TopPixel(), Start(TallRow - 1));
  }
  FGrid.SetOptions(FGrid.Options() & ~goRowSelect);
  FGrid.SetSelection(TGridRect{1, TallRow - 1, 1, TallRow - 1});

  // Shift reads through it as well, the selection growing only as the rows do.
  FGrid.SetTopPixel(0);
  // The first press takes the tall row into the selection and shows its top; the second scrolls 24
  // pixels and changes no cell.
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, TallRow - 1, 1, TallRow}));
  EXPECT_EQ(FGrid.TopPixel(), Start(TallRow) + 24);

  // Ctrl+Down and Ctrl+Up scroll a line and leave the current row.
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(FGrid.TopPixel(), Start(TallRow) + 48);
  Key(Qt::Key_Up, Qt::ControlModifier);
  // Two steps up undo the 24 pixels of Ctrl+Down and the 24 of the Shift step before it.
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(FGrid.TopPixel(), Start(TallRow));
  EXPECT_EQ(FGrid.Row(), TallRow);
}

TEST_F(GridVertPixelTest, CtrlPageUpAndDownTakeTheFirstAndLastRowsShownWhole) {
  const int64_t view = Start(6) + 10; // row 6 is cut by the top edge
  FGrid.SetTopPixel(view);
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  // Counted from the start of row 6, the view ends at 10 + FHeight. For 275 that is 285, which
  // holds eleven whole rows, so the last of them is row 16.
  EXPECT_EQ(FGrid.Row(), static_cast<int>(6 + (10 + FHeight) / 25 - 1)) << "the last row whose end shows";
  EXPECT_EQ(FGrid.TopPixel(), view) << "nothing scrolls";
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(FGrid.Row(), 7) << "the first row whose top shows";
  EXPECT_EQ(FGrid.TopPixel(), view);
  // Ten pixels into the tall row neither its top nor its end is in view.
  FGrid.SetTopPixel(Start(TallRow) + 10);
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(FGrid.Row(), TallRow) << "none whole: the tall row filling the view";
  EXPECT_EQ(FGrid.TopPixel(), Start(TallRow) + 10);
}

TEST_F(GridVertPixelTest, PageDownAndUpScrollAPageOfPixelsAndTakeTheRowAtTheSamePlace) {
  // A page is the view less one line of 24 pixels, so a strip of the old view stays visible after
  // the move.
  const int64_t page = FHeight - 24;
  struct TStep {
    Qt::Key Key;
    int Row;
    int64_t TopPixel;
  };
  // From row 2 at 25 in view; the tall row takes the place in the second page, and keeps it
  // while the view is inside it.
  FGrid.SetRow(2);
  std::vector<TStep> steps = {{Qt::Key_PageDown, 0, page}};
  steps[0].Row = static_cast<int>(25 + page < Start(TallRow) ? 2 + page / 25 : TallRow);
  int64_t top = page;
  // Adds pages while the view stays inside the tall row. With a view of 275 a page is 251, and the
  // tops are 251, 502, 753 and 1004.
  while (top + page + 25 < Start(6)) {
    top += page;
    steps.push_back({Qt::Key_PageDown, TallRow, top});
  }
  for (const TStep& step : steps) {
    Key(step.Key);
    EXPECT_EQ(FGrid.TopPixel(), step.TopPixel);
    EXPECT_EQ(FGrid.Row(), step.Row) << "at " << step.TopPixel;
  }
  ASSERT_EQ(FGrid.Row(), TallRow);
  // The row's top is above the view: the view's top edge is its place.
  Key(Qt::Key_PageDown);
  // From 1004 the next page leads to 1255, past the start of row 6 at 1101. (1255 - 1101) / 25 = 6
  // gives row 12, which starts at 1251, and the view goes back those 4 pixels.
  const int64_t after = top + page;
  EXPECT_EQ(FGrid.Row(), after < Start(6) ? TallRow : static_cast<int>(6 + (after - Start(6)) / 25));
  EXPECT_EQ(FGrid.TopPixel(), Start(FGrid.Row())) << "the row found there, cut by the top edge, shows whole";

  Key(Qt::Key_End, Qt::ControlModifier);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(FGrid.Row(), 99) << "a page past the end stops at the last row";
  EXPECT_EQ(FGrid.TopPixel(), FGrid.MaxTopPixel());
  Key(Qt::Key_PageUp);
  EXPECT_EQ(FGrid.TopPixel(), FGrid.MaxTopPixel() - page);
  // The view moves up by a page and row 99 was at 3426, so the row at 3426 - page takes its place.
  // For a page of 251 that is 3175 and row 88.
  EXPECT_EQ(FGrid.Row(), 6 + (Start(99) - page - Start(6)) / 25) << "the row where row 99 was in the view";
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(FGrid.Row(), 1);
  EXPECT_EQ(FGrid.TopPixel(), 0);
}

TEST_F(GridVertPixelTest, ADragPastTheBottomEdgeCrossesATallRowALineAtATime) {
  QTest::mousePress(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, Center(1, TallRow - 1));
  // Every move goes one pixel further down, so that each is a new position and counts as a move of
  // the mouse.
  int y = FGrid.ClientHeight();
  QTest::mouseMove(FGrid.viewport(), QPoint(70, ++y));
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, TallRow - 1, 1, TallRow}));
  EXPECT_EQ(FGrid.TopPixel(), Start(TallRow)) << "the tall row joins and fills the view from its top";
  int64_t expected = Start(TallRow);
  // Goes on while a further line of 24 pixels still ends inside the tall row. With a view of 275
  // it stops at 820, and the next move takes row 6 instead of scrolling the last 6 pixels.
  while (expected + 24 + FHeight <= Start(6)) {
    expected += 24;
    QTest::mouseMove(FGrid.viewport(), QPoint(70, ++y));
    ASSERT_EQ(FGrid.TopPixel(), expected);
    ASSERT_EQ(FGrid.Row(), TallRow);
  }
  QTest::mouseMove(FGrid.viewport(), QPoint(70, ++y));
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, TallRow - 1, 1, 6})) << "past its end the next row joins";
  // The view then shows the end of row 6 at its bottom edge, as it does when Down leaves the tall
  // row.
  EXPECT_EQ(FGrid.TopPixel(), Start(7) - FHeight);
  QTest::mouseRelease(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, Center(1, 6));
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, TallRow - 1, 1, 6}));
}

TEST_F(GridVertPixelTest, ARowShownWholeAtTheBottomStaysWholeWhenAScrollBarAppearsUnderIt) {
  FGrid.SetRow(50);
  // Row 50 ends where row 51 starts, and FHeight is still the height without a horizontal scroll
  // bar.
  const int64_t endShown = Start(51) - FHeight;
  ASSERT_EQ(FGrid.TopPixel(), endShown) << "its end at the bottom edge";
  FGrid.SetColWidths(1, 2000);
  ASSERT_SOON(FGrid.horizontalScrollBar()->isVisible());
  EXPECT_EQ(FGrid.CellRect(1, 50).Bottom, FGrid.ClientHeight() - 1);
  // The height is read again because the scroll bar has taken some: a bar of 16 pixels would move
  // the top pixel down by 16.
  EXPECT_EQ(FGrid.TopPixel(), Start(51) - (FGrid.ClientHeight() - 25));
}

TEST_F(GridVertPixelTest, HeightsChangedWhileTheViewIsInsideARowKeepItOnThatRow) {
  // The view keeps its row and the offset into it while the top pixel changes with the rows above.
  // An offset past the new height drops to its last pixel: 299 for 300, 23 for 24 and 39 for 40.
  struct TCase {
    const char* What;
    std::function<void()> Change;
    int Offset;
  } cases[] = {
      {"a row above grows", [this] { FGrid.SetRowHeights(2, 100); }, 500},
      {"a row above hides", [this] { FGrid.SetRowHeights(3, 0); }, 500},
      {"a row below shrinks", [this] { FGrid.SetRowHeights(8, 5); }, 500},
      {"the row grows", [this] { FGrid.SetRowHeights(TallRow, 2000); }, 500},
      {"the row shrinks below the offset", [this] { FGrid.SetRowHeights(TallRow, 300); }, 299},
      {"the row goes back to the default", [this] { FGrid.SetRowHeights(TallRow, 24); }, 23},
      {"every height goes back", [this] { FGrid.SetDefaultRowHeight(40); }, 39},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Setting the default height also resets rows with a height of their own, so it has to come
    // before the tall row is set again.
    FGrid.SetDefaultRowHeight(24);
    FGrid.SetRowHeights(TallRow, 1000);
    FGrid.SetTopPixel(Start(TallRow) + 500);
    ASSERT_EQ(FGrid.CellRect(1, TallRow).Top, 25 - 500);
    c.Change();
    EXPECT_EQ(FGrid.TopRow(), TallRow);
    const int boundary = FGrid.CellRect(1, 0).Bottom + 1; // the fixed row grows with the default
    EXPECT_EQ(FGrid.CellRect(1, TallRow).Top, boundary - c.Offset) << "a pixel of the row at least still shows";
    // The scroll bar has to follow as well, since the same row at the same offset can now lie at
    // another top pixel.
    EXPECT_EQ(FGrid.verticalScrollBar()->value(), FGrid.TopPixel());
  }
}
