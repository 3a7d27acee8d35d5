#include "c_jxVirtualStringGrid.h"

#include <climits>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "gui/Clipboard.h"
#include "gui/GridText.h"
#include "GuiWait.h"

using namespace gui;

namespace {

/// One raised event: which one and with what coordinates.
struct TCall {
  std::string Event;
  int A;
  int B;
  friend bool operator==(const TCall&, const TCall&) = default;
};

std::ostream& operator<<(std::ostream& out, const TCall& call) {
  return out << call.Event << "(" << call.A << "," << call.B << ")";
}

class VirtualGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    grid.resize(420, 260);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  }

  /// Records every cell event of the chain into `calls`, and lets each append its mark to Text.
  void RecordChain() {
    grid.OnGetColHead = [this](TCustomjxVirtualStringGrid* s, int c, TGridDrawState, std::string& t, TAlignment&,
                               TjxCellVertAlign&, TFont&, TColor&) {
      EXPECT_EQ(s, &grid);
      calls.push_back({"ColHead", c, -1});
      t += "[ch]";
    };
    grid.OnGetRowHead = [this](TCustomjxVirtualStringGrid*, int r, TGridDrawState, std::string& t, TAlignment&,
                               TjxCellVertAlign&, TFont&, TColor&) {
      calls.push_back({"RowHead", -1, r});
      t += "[rh]";
    };
    grid.OnGetFixedCellData = [this](TCustomjxVirtualStringGrid*, int c, int r, TGridDrawState, std::string& t,
                                     TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
      calls.push_back({"Fixed", c, r});
      t += "[f]";
    };
    grid.OnGetNonfixedCellData = [this](TCustomjxVirtualStringGrid*, int c, int r, TGridDrawState, std::string& t,
                                        TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
      calls.push_back({"Nonfixed", c, r});
      t += "[n]";
    };
    grid.OnGetData = [this](TCustomjxVirtualStringGrid*, int c, int r, TGridDrawState, std::string& t, TAlignment&,
                            TjxCellVertAlign&, TFont&, TColor&) {
      calls.push_back({"Data", c, r});
      t += "[d]";
    };
  }

  /// Sets the text of the data cells of column 1 to `text` with the given alignment, in black.
  void ShowText(const std::string& text, TAlignment align) {
    grid.OnGetNonfixedCellData = [text, align](TCustomjxVirtualStringGrid*, int c, int, TGridDrawState,
                                               std::string& t, TAlignment& h, TjxCellVertAlign&, TFont& f, TColor&) {
      if (c != 1)
        return;
      t = text;
      h = align;
      f.SetColor(clBlack);
    };
  }

  QImage Picture() {
    grid.Repaint();
    return grid.viewport()->grab().toImage();
  }

  /// Leftmost and rightmost column of dark pixels inside the row band of `rect`, searched over
  /// the whole client width (or from `fromX` to before `toX`); -1, -1 when none.
  static std::pair<int, int> DarkSpan(const QImage& image, const TRect& rect, int fromX = 0, int toX = INT_MAX) {
    int left = -1, right = -1;
    for (int y = rect.Top; y < rect.Bottom; ++y)
      for (int x = fromX; x < std::min(toX, image.width()); ++x)
        if (qGray(image.pixel(x, y)) < 96) {
          if (left < 0 || x < left)
            left = x;
          right = std::max(right, x);
        }
    return {left, right};
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&grid, key, modifiers); }
  TGridCoord Current() const { return TGridCoord{grid.Col(), grid.Row()}; }

  TjxVirtualStringGrid grid;
  std::vector<TCall> calls;
};

} // namespace

TEST_F(VirtualGridTest, ConstructorChangesTheBaseSettings) {
  EXPECT_EQ(grid.DefaultRowHeight(), 16);
  EXPECT_EQ(grid.FixedCols(), 0);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.DefaultColWidth(), 64);
  EXPECT_EQ(grid.Options(), goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
  EXPECT_EQ(grid.CellHorzAlign(), taLeftJustify);
  EXPECT_EQ(grid.CellVertAlign(), cvCenter);
  EXPECT_EQ(grid.ColumnHeaders().Count(), 0);
}

TEST_F(VirtualGridTest, EventChainRunsInOrderWithGridAndDataCoordinates) {
  grid.SetColCount(6);
  grid.SetRowCount(8);
  grid.SetFixedCols(1);
  RecordChain();
  struct Case {
    int col, row;
    std::vector<TCall> calls;
    std::string text;
  } cases[] = {
      {3, 5, {{"Nonfixed", 2, 4}, {"Data", 3, 5}}, "[n][d]"},
      {0, 5, {{"RowHead", -1, 5}, {"Fixed", 0, 5}, {"Data", 0, 5}}, "[rh][f][d]"},
      {0, 0, {{"ColHead", 0, -1}, {"Fixed", 0, 0}, {"Data", 0, 0}}, "[ch][f][d]"}, // corner: header path
      {4, 0, {{"ColHead", 4, -1}, {"Fixed", 4, 0}, {"Data", 4, 0}}, "[ch][f][d]"},
  };
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_EQ(grid.GetCellText(c.col, c.row), c.text);
    EXPECT_EQ(calls, c.calls) << c.col << "," << c.row;
  }

  // A paint raises the same chain, once per visible cell and for no other cell.
  calls.clear();
  grid.Repaint();
  int dataCalls = 0;
  for (const TCall& call : calls)
    if (call.Event == "Data") {
      ++dataCalls;
      EXPECT_NE(grid.CellRect(call.A, call.B), TRect{}) << call;
    }
  EXPECT_EQ(dataCalls, 6 * 8);
}

TEST_F(VirtualGridTest, GetCellTextStartsEmptyWithDefaultsEveryTime) {
  EXPECT_EQ(grid.GetCellText(1, 1), "");
  EXPECT_EQ(grid.GetCellText(2, 1), "");
  TAlignment seenAlign = taCenter;
  TjxCellVertAlign seenVAlign = cvBottom;
  TColor seenColor = clRed;
  TGridDrawState seenState = gdFixed;
  std::string seenFont;
  grid.OnGetData = [&](TCustomjxVirtualStringGrid*, int, int, TGridDrawState s, std::string& t, TAlignment& h,
                       TjxCellVertAlign& v, TFont& f, TColor& c) {
    seenAlign = h, seenVAlign = v, seenColor = c, seenState = s, seenFont = f.Name();
    t = std::string(10'000'000, 'w');
  };
  EXPECT_EQ(grid.GetCellText(3, 1).size(), 10'000'000u) << "the whole text, however long";
  EXPECT_EQ(seenAlign, taLeftJustify);
  EXPECT_EQ(seenVAlign, cvTop);
  EXPECT_EQ(seenColor, 0);
  EXPECT_EQ(seenState, 0);
  EXPECT_EQ(seenFont, TFont().Name());
  grid.Repaint(); // ten megabytes in every visible cell still paint
}

TEST_F(VirtualGridTest, HeaderRowsTakeColumnHeaders) {
  grid.SetRowCount(5);
  grid.SetFixedRows(2);
  rtl::TStringList headers;
  headers.Add("Line");
  headers.Add("Text");
  grid.SetColumnHeaders(headers);
  headers.SetStrings(0, "changed");
  EXPECT_EQ(grid.ColumnHeaders().Strings(0), "Line") << "the grid keeps its own copy";
  struct Case {
    int col, row;
    std::string text;
  } cases[] = {{0, 0, "Line"}, {0, 1, "Line"}, {1, 1, "Text"}, {2, 0, ""}, {0, 2, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(grid.GetCellText(c.col, c.row), c.text) << c.col << "," << c.row;
  grid.OnGetColHead = [](TCustomjxVirtualStringGrid*, int c, TGridDrawState, std::string& t, TAlignment&,
                         TjxCellVertAlign&, TFont&, TColor&) {
    if (c == 3)
      t = "Extra";
  };
  EXPECT_EQ(grid.GetCellText(3, 1), "Extra");
}

TEST_F(VirtualGridTest, SettingColumnHeadersRepaintsOnlyTheFixedRows) {
  grid.SetRowCount(10);
  grid.SetFixedRows(2);
  std::vector<int> paintedRows;
  grid.OnDrawCell = [&](TCustomjxVirtualStringGrid*, int, int r, const TRect&, TGridDrawState, bool&) {
    paintedRows.push_back(r);
  };
  QApplication::processEvents();
  paintedRows.clear();
  rtl::TStringList headers;
  headers.Add("H");
  grid.SetColumnHeaders(headers);
  ASSERT_SOON(!paintedRows.empty());
  for (int r : paintedRows)
    EXPECT_LT(r, 2);
}

TEST_F(VirtualGridTest, AlignmentPlacesTheTextAndWideTextIsClipped) {
  grid.SetColWidths(1, 150);
  grid.SetRowCount(3);
  grid.SetRow(2); // the focus frame of the current cell stays out of the measured row
  const TRect cell = grid.CellRect(1, 1);
  struct Case {
    std::string text;
    TAlignment align;
  } cases[] = {{"MMMM", taLeftJustify}, {"MMMM", taRightJustify}, {"MMMM", taCenter},
               {std::string(400, 'M'), taRightJustify}, {std::string(400, 'M'), taCenter},
               {std::string(400, 'M'), taLeftJustify}};
  for (const Case& c : cases) {
    ShowText(c.text, c.align);
    auto [left, right] = DarkSpan(Picture(), cell);
    ASSERT_GE(left, 0) << "text is drawn";
    EXPECT_GE(left, cell.Left) << "nothing left of the cell";
    EXPECT_LT(right, cell.Right) << "nothing right of the cell";
    bool wide = c.text.size() > 10;
    if (c.align == taLeftJustify) {
      EXPECT_GE(left, cell.Left + 1);
      EXPECT_LE(left, cell.Left + 5);
    }
    if (c.align == taRightJustify) {
      EXPECT_LE(right, cell.Right - 2);
      EXPECT_GE(right, cell.Right - 6);
    }
    if (c.align == taCenter) {
      EXPECT_NEAR(left - cell.Left, cell.Right - 1 - right, 3);
    }
    if (wide) {
      EXPECT_TRUE(left <= cell.Left + 4 && right >= cell.Right - 5) << "wide text fills the cell, clipped";
    } else {
      EXPECT_LT(right - left, 80) << "short text stays short";
    }
  }
}

TEST_F(VirtualGridTest, ColoursFollowTheStateUnlessAHandlerSetsOne) {
  grid.SetFixedCols(1);
  grid.SetRowCount(4);
  grid.SetOptions(grid.Options() | goRangeSelect);
  grid.SetSelection(TGridRect{1, 1, 2, 2});
  grid.OnGetNonfixedCellData = [](TCustomjxVirtualStringGrid*, int c, int r, TGridDrawState, std::string&,
                                  TAlignment&, TjxCellVertAlign&, TFont&, TColor& color) {
    if (c == 2 && r == 2)
      color = clYellow;
  };
  QImage image = Picture();
  auto colourAt = [&](int col, int row) {
    QPoint p = ToQRect(grid.CellRect(col, row)).topLeft() + QPoint(3, 3);
    return image.pixelColor(p);
  };
  EXPECT_EQ(colourAt(0, 2), ColorToQColor(clBtnFace)) << "fixed";
  EXPECT_EQ(colourAt(1, 0), ColorToQColor(clBtnFace)) << "header";
  EXPECT_EQ(colourAt(1, 3), ColorToQColor(clWindow)) << "normal";
  EXPECT_EQ(colourAt(2, 1), ColorToQColor(clHighlight)) << "selected";
  EXPECT_EQ(colourAt(3, 3), ColorToQColor(clYellow)) << "handler's colour";
}

TEST_F(VirtualGridTest, DefaultDrawingOffFillsEveryCellItself) {
  // A handler paints the cell red and clears the brush; with DefaultDrawing on and the colour
  // unchanged, DrawCell neither fills nor paints behind the text, so the red stays.
  grid.OnDrawCell = [this](TCustomjxVirtualStringGrid*, int, int, const TRect& rect, TGridDrawState, bool& drawn) {
    grid.Canvas().Painter()->fillRect(ToQRect(rect), QColor(Qt::red));
    grid.Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    drawn = false;
  };
  QPoint probe = ToQRect(grid.CellRect(1, 1)).topLeft() + QPoint(3, 3);
  EXPECT_EQ(Picture().pixelColor(probe), ColorToQColor(clRed));
  grid.SetDefaultDrawing(false);
  EXPECT_EQ(Picture().pixelColor(probe), ColorToQColor(clWindow));

  grid.OnDrawCell = [](TCustomjxVirtualStringGrid*, int, int, const TRect&, TGridDrawState, bool& drawn) { drawn = true; };
  int asked = 0;
  grid.OnGetData = [&](TCustomjxVirtualStringGrid*, int, int, TGridDrawState, std::string&, TAlignment&,
                       TjxCellVertAlign&, TFont&, TColor&) { ++asked; };
  Picture();
  EXPECT_EQ(asked, 0) << "a cell the owner drew itself asks for no data";
}

TEST_F(VirtualGridTest, TabWalksAndAsksToAppendAtTheEnd) {
  grid.SetColCount(3);
  grid.SetRowCount(3);
  grid.SetFixedCols(1);
  grid.SetOptions(grid.Options() | goTabs);
  int keyDowns = 0;
  grid.OnKeyDown = [&](QObject*, int& key, TShiftState) { keyDowns += key == Qt::Key_Tab; };

  Key(Qt::Key_Tab);
  EXPECT_EQ(Current(), (TGridCoord{2, 1}));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Current(), (TGridCoord{1, 2}));
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Current(), (TGridCoord{1, 1})) << "no OnInsertRow: back to the first data cell";
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Current(), (TGridCoord{2, 2})) << "Shift+Tab from the first cell goes to the last";
  EXPECT_EQ(keyDowns, 0) << "the Tab walk skips the base key handling";

  Key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Current(), (TGridCoord{2, 2})) << "Ctrl+Tab is no walk";
  EXPECT_EQ(keyDowns, 1) << "Ctrl+Tab goes to the base handling";

  std::vector<int> insertAsked;
  bool append = false;
  grid.OnInsertRow = [&](TCustomjxVirtualStringGrid* s, int row, bool& inserted) {
    insertAsked.push_back(row);
    if (append) {
      s->SetRowCount(s->RowCount() + 1);
      inserted = true;
    }
  };
  Key(Qt::Key_Tab);
  EXPECT_EQ(insertAsked, std::vector<int>{3});
  EXPECT_EQ(Current(), (TGridCoord{1, 1})) << "the handler left _Inserted false";
  grid.SetRow(2);
  grid.SetCol(2);
  append = true;
  Key(Qt::Key_Tab);
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(Current(), (TGridCoord{1, 3})) << "the appended row becomes current";
}

TEST_F(VirtualGridTest, ShiftTabOntoANonTabStopEndsOnTheCurrentColumn) {
  grid.SetFixedCols(1);
  grid.SetRowCount(3);
  grid.SetOptions(grid.Options() | goTabs);
  grid.SetCol(3);
  grid.SetTabStops(2, false);
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Current(), (TGridCoord{3, 1}));
}

TEST_F(VirtualGridTest, CopyToClipboardJoinsCellsWithTheTabRule) {
  grid.SetColCount(4);
  grid.SetRowCount(4);
  grid.OnGetNonfixedCellData = [](TCustomjxVirtualStringGrid*, int c, int r, TGridDrawState, std::string& t,
                                  TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
    if (c != 0)
      t = std::to_string(c) + ":" + std::to_string(r);
  };
  struct Case {
    TGridRect selection;
    std::string text;
  } cases[] = {
      {{1, 1, 1, 1}, "1:0\r\n"},
      {{0, 1, 1, 1}, "1:0\r\n"},           // "" then "b": no TAB before b
      {{0, 1, 2, 2}, "1:0\t2:0\r\n1:1\t2:1\r\n"},
      {{0, 0, 0, 0}, "\r\n"},              // header row without headers
  };
  for (const Case& c : cases) {
    grid.SetSelection(c.selection);
    grid.CopyToClipboard();
    EXPECT_EQ(Clipboard().AsText(), c.text);
  }
  Clipboard().SetAsText("untouched");
  int raised = 0;
  grid.OnCopyToClipboard = [&](TCustomjxVirtualStringGrid*, bool& done) {
    ++raised;
    done = true;
  };
  grid.CopyToClipboard();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(Clipboard().AsText(), "untouched");
  grid.OnCopyToClipboard = [](TCustomjxVirtualStringGrid*, bool&) {};
  grid.SetSelection(TGridRect{1, 1, 1, 1});
  grid.CopyToClipboard();
  EXPECT_EQ(Clipboard().AsText(), "1:0\r\n") << "a handler that leaves _Done false lets the grid copy";
}

TEST_F(VirtualGridTest, ClipboardTextGoesThroughTheLocaleCharset) {
  Clipboard().SetAsText("gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("gr\xC3\xBC\xC3\x9F"));
  EXPECT_EQ(Clipboard().AsText(), "gr\xC3\xBC\xC3\x9F");
}

TEST_F(VirtualGridTest, SelectAllAndPaste) {
  grid.SetFixedCols(1);
  grid.SetRowCount(INT_MAX);
  grid.SelectAll();
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 4, INT_MAX - 1}));
  EXPECT_EQ(grid.TopRow(), 1) << "nothing scrolls";
  int pasted = 0;
  grid.OnPasteFromClipboard = [&](QObject* s) { pasted += s == &grid; };
  grid.PasteFromClipboard();
  EXPECT_EQ(pasted, 1);
}

TEST_F(VirtualGridTest, RangeSelectionByKeysAndMouseAndAVeto) {
  grid.SetFixedCols(1);
  grid.SetRowCount(12);
  grid.SetOptions(grid.Options() | goRangeSelect);
  std::vector<TGridCoord> asked;
  grid.OnSelectCell = [&](QObject*, int c, int r, bool& can) {
    asked.push_back({c, r});
    can = !(c == 1 && r == 6);
  };
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 2, 2}));
  auto center = [this](int c, int r) { return ToQRect(grid.CellRect(c, r)).center(); };
  QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, center(1, 3));
  QTest::mouseMove(grid.viewport(), center(3, 5));
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, center(3, 5));
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 3, 3, 5}));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, center(1, 5));
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(), (TGridCoord{1, 5})) << "the veto keeps the current cell";
  EXPECT_EQ(asked.back(), (TGridCoord{1, 6}));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, center(1, 6));
  EXPECT_EQ(Current(), (TGridCoord{1, 5}));
}

TEST_F(VirtualGridTest, EditorHooksReachTheEvents) {
  grid.SetOptions(grid.Options() | goEditing);
  grid.OnGetNonfixedCellData = [](TCustomjxVirtualStringGrid*, int, int, TGridDrawState s, std::string& t,
                                  TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
    t = s == 0 ? "plain" : "drawn";
  };
  Key(Qt::Key_F2);
  ASSERT_NE(grid.InplaceEditor(), nullptr);
  EXPECT_EQ(grid.InplaceEditor()->text(), "plain") << "without OnGetEditText: the cell text, empty state";
  QTest::keyClick(grid.InplaceEditor(), Qt::Key_Escape);

  std::vector<std::string> set;
  std::vector<TGridCoord> modifyAsked;
  grid.OnGetEditText = [](QObject*, int, int, std::string& v) { v = "edit"; };
  grid.OnSetEditText = [&](QObject*, int, int, const std::string& v) { set.push_back(v); };
  grid.OnCanEditAcceptKey = [](TCustomjxVirtualStringGrid*, char c, bool& accept) { accept = c != 'x'; };
  grid.OnCanEditModify = [&](TCustomjxVirtualStringGrid*, int c, int r, bool&) { modifyAsked.push_back({c, r}); };
  Key(Qt::Key_F2);
  QLineEdit* editor = grid.InplaceEditor();
  EXPECT_EQ(editor->text(), "edit");
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, "axb");
  EXPECT_EQ(editor->text(), "editab") << "x was refused";
  EXPECT_EQ(set.back(), "editab");
  EXPECT_EQ(modifyAsked.back(), (TGridCoord{0, 1})) << "grid coordinates of the current cell";
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(editor->isVisible());

  grid.OnCanEditShow = [](TCustomjxVirtualStringGrid*, int, int, bool& show) { show = false; };
  Key(Qt::Key_F2);
  EXPECT_FALSE(editor->isVisible());
}

TEST_F(VirtualGridTest, PictureOfLineNumbersTextAndASelection) {
  // The look of the viewer: a fixed column of right-aligned numbers and a text column.
  grid.resize(360, 200);
  grid.SetColCount(2);
  grid.SetFixedRows(0);
  grid.SetFixedCols(1);
  grid.SetRowCount(1'000'000);
  grid.SetOptions(goFixedVertLine | goVertLine | goRangeSelect);
  grid.SetColWidths(1, grid.ClientWidth() - grid.ColWidths(0));
  grid.OnGetRowHead = [](TCustomjxVirtualStringGrid*, int r, TGridDrawState, std::string& t, TAlignment& h,
                         TjxCellVertAlign&, TFont&, TColor&) {
    t = std::to_string(r + 1);
    h = taRightJustify;
  };
  grid.OnGetNonfixedCellData = [](TCustomjxVirtualStringGrid*, int, int r, TGridDrawState, std::string& t,
                                  TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
    t = r % 3 == 0 ? "while (i < n)\tgr\xC3\xBC\xC3\x9F\xFF" : "line " + std::to_string(r + 1) + " of the file";
  };
  grid.SetTopRow(99'990);
  grid.SetRow(99'992);
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 99'992, 1, 99'994}));
  QApplication::processEvents();
  ASSERT_SOON(grid.verticalScrollBar()->isVisible());
  QImage image = grid.grab().toImage();
  std::string path = vandrel_test::TestOutputDir() + "/grid.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  TRect selected = grid.CellRect(1, 99'993);
  EXPECT_EQ(grid.viewport()->grab().toImage().pixelColor(selected.Right - 3, selected.Top + 1), ColorToQColor(clHighlight));
  auto [left, right] = DarkSpan(grid.viewport()->grab().toImage(), grid.CellRect(0, 99'990), 0, grid.ColWidths(0));
  ASSERT_GE(left, 0);
  EXPECT_GT(left, 8) << "numbers are right-aligned";
  EXPECT_GE(right, grid.ColWidths(0) - 6);
  EXPECT_LT(right, grid.ColWidths(0));
}

TEST_F(VirtualGridTest, PaintingIsTrueOnlyWhileDrawingAsksForTheText) {
  grid.SetRowCount(3);
  std::vector<bool> seen, seenInGetCellText, seenAfterGetCellText;
  bool nested = false;
  grid.OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* s, int c, int r, TGridDrawState, std::string& t,
                                   TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
    t = "x";
    if (nested) {
      seenInGetCellText.push_back(s->Painting());
      return;
    }
    seen.push_back(s->Painting());
    // Asking for another cell's whole text from inside a paint is not painting that cell.
    if (s->Painting() && c == 1 && r == 1) {
      nested = true;
      EXPECT_EQ("x", s->GetCellText(2, 1));
      nested = false;
      seenAfterGetCellText.push_back(s->Painting());
    }
  };
  Picture();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(std::vector<bool>(seen.size(), true), seen) << "every cell of the paint";
  ASSERT_FALSE(seenInGetCellText.empty());
  EXPECT_EQ(std::vector<bool>(seenInGetCellText.size(), false), seenInGetCellText);
  EXPECT_EQ(std::vector<bool>(seenAfterGetCellText.size(), true), seenAfterGetCellText);
  EXPECT_FALSE(grid.Painting()) << "after the paint";

  seen.clear();
  EXPECT_EQ("x", grid.GetCellText(1, 1));
  EXPECT_EQ(std::vector<bool>{false}, seen);
}

TEST_F(VirtualGridTest, ATextCutToTheDrawnPrefixDrawsAsTheWholeText) {
  const size_t bound = TCustomjxVirtualStringGrid::MaxDrawnBytes;
  const std::string euro = "\xE2\x82\xAC", clef = "\xF0\x9D\x84\x9E", eAcute = "\xC3\xA9";
  struct Case {
    const char* What;
    std::string Text;
  } cases[] = {
      {"just the drawn bytes", std::string(bound, 'a')},
      {"one more", std::string(bound + 1, 'a')},
      {"much longer", std::string(3 * bound, 'a')},
      {"two-byte character across the bound", std::string(bound - 1, 'a') + eAcute + "tail"},
      {"three-byte character ending after the bound", std::string(bound - 2, 'a') + euro + "tail"},
      {"three-byte character across the bound", std::string(bound - 1, 'a') + euro + "tail"},
      {"three-byte character at the bound", std::string(bound, 'a') + euro + "tail"},
      {"four-byte character across the bound", std::string(bound - 3, 'a') + clef + "tail"},
      {"four-byte character one further", std::string(bound - 2, 'a') + clef + "tail"},
      {"stray continuation bytes at the bound", std::string(bound - 1, 'a') + "\x80\x80\x80\x80\x80tail"},
      {"TABs and control bytes", std::string(bound - 4, '\t') + "\x01" + eAcute + std::string(100, '\t')},
  };
  const int32_t prefix = TCustomjxVirtualStringGrid::DrawnPrefixBytes(taLeftJustify);
  ASSERT_GT(prefix, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string cut = c.Text.substr(0, static_cast<size_t>(prefix));
    EXPECT_EQ(ShownText(c.Text, TShownPart::spStart), ShownText(cut, TShownPart::spStart));
  }
  EXPECT_EQ(-1, TCustomjxVirtualStringGrid::DrawnPrefixBytes(taCenter)) << "a middle needs the whole text";
  EXPECT_EQ(-1, TCustomjxVirtualStringGrid::DrawnPrefixBytes(taRightJustify)) << "the end needs the whole text";
}
