#include "gui/Grid.h"

#include <climits>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "GuiWait.h"

using namespace gui;

namespace {

/// A grid that records which cells it was asked to draw, refuses the cells in `Refused`, and
/// keeps an editable text per cell for the editor hooks.
class TTestGrid : public TCustomGrid {
public:
  std::vector<TGridCoord> Drawn;
  std::set<std::pair<int, int>> Refused;
  std::vector<TGridCoord> Asked;
  std::vector<std::string> EditTexts;

  using TCustomGrid::ColAxis;

protected:
  void DrawCell(int ACol, int ARow, const TRect&, TGridDrawState) override { Drawn.push_back(TGridCoord{ACol, ARow}); }
  bool SelectCell(int ACol, int ARow) override {
    Asked.push_back(TGridCoord{ACol, ARow});
    return !Refused.count({ACol, ARow});
  }
  std::string GetEditText(int ACol, int ARow) override { return "cell " + std::to_string(ACol) + "," + std::to_string(ARow); }
  void SetEditText(int, int, const std::string& Value) override { EditTexts.push_back(Value); }
};

class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&grid, key, modifiers); }
  QPoint Center(int col, int row) const { return ToQRect(grid.CellRect(col, row)).center(); }
  void Click(int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, Center(col, row));
  }
  /// Paints now and returns the cells drawn.
  std::vector<TGridCoord> PaintAll() {
    grid.Drawn.clear();
    grid.Repaint();
    return grid.Drawn;
  }

  TTestGrid grid;
};

} // namespace

TEST_F(GridTest, StartsWithTheUsualDefaults) {
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.FixedCols(), 1);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.DefaultColWidth(), 64);
  EXPECT_EQ(grid.DefaultRowHeight(), 24);
  EXPECT_EQ(grid.GridLineWidth(), 1);
  EXPECT_EQ(grid.Options(), goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
  EXPECT_TRUE(grid.DefaultDrawing());
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 1, 1}));
  EXPECT_EQ(grid.ClientWidth(), grid.viewport()->width());
  EXPECT_EQ(grid.ClientHeight(), grid.viewport()->height());
}

TEST_F(GridTest, CellRectAndMouseCoordAgree) {
  grid.SetColCount(10);
  grid.SetRowCount(100);
  grid.SetColWidths(2, 100);
  grid.SetRowHeights(3, 40);
  struct Case {
    int col, row;
    TRect rect;
  } cases[] = {
      {0, 0, Bounds(0, 0, 64, 24)},
      {1, 0, Bounds(65, 0, 64, 24)},
      {2, 1, Bounds(130, 25, 100, 24)},
      {3, 3, Bounds(231, 75, 64, 40)},
      {1, 4, Bounds(65, 116, 64, 24)},
      {10, 1, TRect{}},  // outside the grid
      {1, -1, TRect{}},
      {9, 1, TRect{}},   // right of the client area
      {1, 99, TRect{}},  // below it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid.CellRect(c.col, c.row), c.rect) << c.col << "," << c.row;
    if (c.rect.Width() > 0) {
      EXPECT_EQ(grid.MouseCoord(c.rect.Left, c.rect.Top), (TGridCoord{c.col, c.row}));
      EXPECT_EQ(grid.MouseCoord(c.rect.Right - 1, c.rect.Bottom - 1), (TGridCoord{c.col, c.row}));
    }
  }
  grid.SetTopRow(10);
  EXPECT_EQ(grid.CellRect(1, 5), TRect{}) << "scrolled away";
  EXPECT_EQ(grid.CellRect(1, 10), Bounds(65, 25, 64, 24));
  EXPECT_EQ(grid.CellRect(1, 0), Bounds(65, 0, 64, 24)) << "fixed rows stay";
  int col = 0, row = 0;
  grid.MouseToCell(-1, 5000, col, row);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
}

TEST_F(GridTest, RowCountOfTwoBillionScrollsToEveryEnd) {
  grid.SetRowCount(INT_MAX);
  QScrollBar* bar = grid.verticalScrollBar();
  int visible = grid.VisibleRowCount();
  ASSERT_GT(visible, 3);
  int lastTop = INT_MAX - visible;
  EXPECT_EQ(bar->maximum(), lastTop - 1) << "one value per possible top row";
  bar->setValue(bar->maximum());
  EXPECT_EQ(grid.TopRow(), lastTop);
  EXPECT_EQ(grid.CellRect(1, INT_MAX - 1).Bottom, 25 + visible * 25 - 1) << "the last row shows whole";
  bar->setValue(bar->maximum() - 1);
  EXPECT_EQ(grid.TopRow(), lastTop - 1);
  bar->setValue(0);
  EXPECT_EQ(grid.TopRow(), 1);

  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid.Row(), INT_MAX - 1);
  EXPECT_EQ(grid.Col(), 4);
  EXPECT_EQ(grid.TopRow(), lastTop);
  EXPECT_EQ(bar->value(), bar->maximum());
  Key(Qt::Key_PageDown);
  EXPECT_EQ(grid.Row(), INT_MAX - 1) << "a page past the end stops at the last row";
  Key(Qt::Key_PageUp);
  EXPECT_EQ(grid.Row(), INT_MAX - 1 - visible);

  std::vector<TGridCoord> drawn = PaintAll();
  EXPECT_LE(drawn.size(), static_cast<size_t>((visible + 2) * 5)) << "a paint asks only for visible cells";
  EXPECT_FALSE(drawn.empty());
  grid.SetTopRow(INT_MAX);
  EXPECT_EQ(grid.TopRow(), lastTop) << "TopRow is clamped to the last useful top row";
}

TEST_F(GridTest, KeysMoveTheCurrentCell) {
  grid.SetColCount(8);
  grid.SetRowCount(50);
  const int page = grid.VisibleRowCount();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    TGridCoord from, to;
  } cases[] = {
      {Qt::Key_Down, Qt::NoModifier, {2, 2}, {2, 3}},
      {Qt::Key_Up, Qt::NoModifier, {2, 2}, {2, 1}},
      {Qt::Key_Up, Qt::NoModifier, {2, 1}, {2, 1}},  // fixed row 0 is never current
      {Qt::Key_Left, Qt::NoModifier, {1, 2}, {1, 2}},
      {Qt::Key_Right, Qt::NoModifier, {7, 2}, {7, 2}},
      {Qt::Key_Right, Qt::NoModifier, {2, 2}, {3, 2}},
      {Qt::Key_Home, Qt::NoModifier, {5, 9}, {1, 9}},
      {Qt::Key_End, Qt::NoModifier, {2, 9}, {7, 9}},
      {Qt::Key_Home, Qt::ControlModifier, {5, 9}, {1, 1}},
      {Qt::Key_End, Qt::ControlModifier, {2, 9}, {7, 49}},
      {Qt::Key_PageDown, Qt::NoModifier, {2, 1}, {2, 1 + page}},
      {Qt::Key_PageUp, Qt::NoModifier, {2, 3}, {2, 1}},
      {Qt::Key_Tab, Qt::ControlModifier, {2, 3}, {2, 3}},
  };
  for (const Case& c : cases) {
    grid.SetTopRow(1);
    grid.SetCol(c.from.X);
    grid.SetRow(c.from.Y);
    Key(c.key, c.modifiers);
    EXPECT_EQ((TGridCoord{grid.Col(), grid.Row()}), c.to) << QTest::toString(c.key) << " from " << c.from.X << "," << c.from.Y;
  }
}

TEST_F(GridTest, OnKeyDownSeesKeysFirstAndCanConsumeThem) {
  std::vector<int> keys;
  grid.OnKeyDown = [&](QObject* sender, int& key, TShiftState shift) {
    EXPECT_EQ(sender, &grid);
    if (key == Qt::Key_Control)
      return; // QTest presses the modifier key itself first
    keys.push_back(key);
    if (shift & ssCtrl)
      key = 0;
  };
  Key(Qt::Key_Down);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Down}));
  EXPECT_EQ(grid.Row(), 2) << "the consumed key did not move";
  EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(GridTest, ShiftArrowsAndMouseSelectRanges) {
  grid.SetColCount(6);
  grid.SetRowCount(20);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 2, 3}));
  Key(Qt::Key_Up);
  EXPECT_EQ(grid.Selection(), (TGridRect{2, 2, 2, 2})) << "a plain arrow collapses the range";

  Click(3, 4);
  Click(1, 2, Qt::ShiftModifier);
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 2, 3, 4}));
  EXPECT_EQ((TGridCoord{grid.Col(), grid.Row()}), (TGridCoord{1, 2}));

  QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, Center(2, 1));
  QTest::mouseMove(grid.viewport(), Center(3, 2));
  QTest::mouseMove(grid.viewport(), Center(4, 5));
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, Center(4, 5));
  EXPECT_EQ(grid.Selection(), (TGridRect{2, 1, 4, 5}));

  grid.SetOptions(grid.Options() & ~goRangeSelect);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid.Selection(), (TGridRect{4, 6, 4, 6})) << "without goRangeSelect the selection is one cell";
}

TEST_F(GridTest, SelectCellCanRefuseAMove) {
  grid.SetRowCount(10);
  grid.Refused = {{1, 2}, {3, 1}};
  Key(Qt::Key_Down);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Asked.back(), (TGridCoord{1, 2})) << "asked before moving";
  Click(3, 1);
  EXPECT_EQ(grid.Col(), 1);
  Click(2, 3);
  EXPECT_EQ((TGridCoord{grid.Col(), grid.Row()}), (TGridCoord{2, 3}));
  grid.SetRow(2);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_THROW(grid.SetRow(10), rtl::EInvalidOperation);
}

TEST_F(GridTest, DraggingAColumnEdgeInTheHeaderSizesIt) {
  grid.SetOptions(grid.Options() | goColSizing);
  TRect header = grid.CellRect(1, 0);
  QPoint edge(header.Right, header.Top + 5);
  QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, edge);
  QTest::mouseMove(grid.viewport(), edge + QPoint(30, 40));
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(30, 40));
  EXPECT_EQ(grid.ColWidths(1), 94);
  EXPECT_EQ(grid.CellRect(2, 1).Left, 65 + 95);
  EXPECT_EQ(grid.Col(), 1) << "sizing selects nothing";

  TRect body = grid.CellRect(2, 2);
  QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(body.Right, body.Top + 5));
  QTest::mouseMove(grid.viewport(), QPoint(body.Right + 30, body.Top + 5));
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(body.Right + 30, body.Top + 5));
  EXPECT_EQ(grid.ColWidths(2), 64) << "below the header rows an edge does not size";

  grid.SetOptions(grid.Options() & ~goColSizing);
  header = grid.CellRect(2, 0);
  QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(header.Right, 5));
  QTest::mouseMove(grid.viewport(), QPoint(header.Right + 20, 5));
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(header.Right + 20, 5));
  EXPECT_EQ(grid.ColWidths(2), 64) << "without goColSizing nothing sizes";
}

TEST_F(GridTest, WheelScrollsWithoutMovingTheCurrentCell) {
  grid.SetRowCount(100);
  QPoint pos = Center(1, 2);
  QWheelEvent down(pos, grid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid.viewport(), &down);
  EXPECT_EQ(grid.TopRow(), 1 + QApplication::wheelScrollLines());
  EXPECT_EQ(grid.Row(), 1);
  bool handled = true;
  int ups = 0;
  grid.OnMouseWheelUp = [&](QObject*, TShiftState, TPoint, bool& h) {
    ++ups;
    h = handled;
  };
  QWheelEvent up(pos, grid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid.viewport(), &up);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(grid.TopRow(), 1 + QApplication::wheelScrollLines()) << "a handler that handles it stops the scroll";
}

TEST_F(GridTest, RightClickShowsThePopupMenuWithoutOwningIt) {
  auto menu = std::make_unique<QMenu>();
  menu->addAction("Copy");
  grid.SetPopupMenu(menu.get());
  QPoint pos = Center(2, 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, pos, grid.viewport()->mapToGlobal(pos));
  QApplication::sendEvent(grid.viewport(), &event);
  ASSERT_SOON(menu->isVisible());
  menu->close();
  EXPECT_EQ(grid.Col(), 1) << "the right click moves nothing";
  menu.reset();
  EXPECT_EQ(grid.PopupMenu(), nullptr) << "a destroyed menu is forgotten";
  QApplication::sendEvent(grid.viewport(), &event);
}

TEST_F(GridTest, ResizeRaisesOnResizeWithTheNewClientWidth) {
  int width = -1;
  grid.OnResize = [&](QObject*) { width = grid.ClientWidth(); };
  grid.resize(500, 300);
  ASSERT_SOON(width == grid.viewport()->width());
  EXPECT_GT(width, 400);
}

TEST_F(GridTest, EditorShowsCellTextAndReportsEveryChange) {
  grid.SetOptions(grid.Options() | goEditing);
  Key(Qt::Key_F2);
  QLineEdit* editor = grid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), "cell 1,1");
  EXPECT_EQ(editor->geometry(), ToQRect(grid.CellRect(1, 1)));
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, "xy");
  EXPECT_EQ(grid.EditTexts, (std::vector<std::string>{"cell 1,1x", "cell 1,1xy"}));
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(grid.EditTexts.back(), "cell 1,1") << "Escape gives the original text back";
  EXPECT_FALSE(editor->isVisible());
  Key(Qt::Key_F2);
  QTest::keyClick(editor, Qt::Key_Down);
  EXPECT_EQ(grid.Row(), 2) << "Down in the editor moves the current cell";
  EXPECT_FALSE(grid.EditorMode());
}

TEST_F(GridTest, EditorKeepsTypedTextWhileTheGridMovesOrResizes) {
  grid.SetOptions(grid.Options() | goEditing);
  grid.SetRowCount(50);
  Key(Qt::Key_F2);
  QLineEdit* editor = grid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, "xy");
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"resize", [this] { grid.resize(460, 320); }},
      {"own column wider", [this] { grid.SetColWidths(1, 90); }},
      {"other column narrower", [this] { grid.SetColWidths(0, 30); }},
      {"more rows", [this] { grid.SetRowCount(60); }},
      {"scrolled away and back", [this] { grid.SetTopRow(20); grid.SetTopRow(1); }},
      {"F2 again", [this] { grid.SetEditorMode(true); }},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_TRUE(editor->isVisible()) << c.what;
    EXPECT_EQ(editor->text(), "cell 1,1xy") << c.what;
    EXPECT_EQ(editor->geometry(), ToQRect(grid.CellRect(1, 1))) << c.what;
  }
  QTest::keyClick(editor, Qt::Key_Return);
  Key(Qt::Key_F2);
  EXPECT_EQ(editor->text(), "cell 1,1") << "shown again, the editor asks for the text afresh";
  QTest::keyClick(editor, Qt::Key_Down);
  Key(Qt::Key_F2);
  EXPECT_EQ(editor->text(), "cell 1,2") << "another cell, another text";
}

TEST_F(GridTest, TabWalksTheCellsOnlyWithGoTabs) {
  grid.SetTabStops(2, false);
  grid.SetOptions(grid.Options() | goTabs);
  Key(Qt::Key_Tab);
  EXPECT_EQ(grid.Col(), 3) << "column 2 is no tab stop";
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(grid.Col(), 3) << "one step back, then forward again to the current column";
  grid.SetTabStops(2, true);
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(grid.Col(), 2);
  grid.SetCol(1);
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ((TGridCoord{grid.Col(), grid.Row()}), (TGridCoord{4, 4})) << "back from the first cell to the last";
  grid.SetOptions(grid.Options() & ~goTabs);

  // The in-place editor keeps to the same rule: Tab walks only with goTabs.
  grid.SetOptions(grid.Options() | goEditing);
  grid.SetCol(1);
  for (bool tabs : {false, true}) {
    grid.SetOptions(tabs ? grid.Options() | goTabs : grid.Options() & ~goTabs);
    grid.SetEditorMode(true);
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    int before = grid.Col();
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Tab);
    EXPECT_EQ(grid.Col(), tabs ? before + 1 : before) << "goTabs " << tabs;
  }
}

TEST_F(GridTest, ShrinkingTheRowCountPullsEverythingBack) {
  grid.SetRowCount(1000);
  grid.SetRow(900);
  ASSERT_GT(grid.TopRow(), 800);
  grid.SetRowCount(10);
  EXPECT_EQ(grid.Row(), 9);
  EXPECT_LE(grid.TopRow(), 9);
  grid.SetRowCount(0);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.FixedRows(), 0) << "fixed rows shrink below the row count";
  EXPECT_EQ(grid.Row(), 0);
  EXPECT_THROW(grid.SetFixedRows(1), rtl::EInvalidOperation);
}
