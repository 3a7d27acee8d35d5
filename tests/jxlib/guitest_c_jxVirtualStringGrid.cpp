/*
 * Drives a shown virtual grid through its events, keys, mouse and clipboard, and checks what it
 * answers and what it paints. The grid holds no cell texts of its own: each test installs handlers
 * that supply text, alignment, font and colour, then reads the result back with GetCellText or
 * from the pixels of a grabbed picture. The fixture owns the grid and the list of recorded events.
 * The picture tests work in a fixed order: set up columns and handlers, call Picture, then look
 * for dark or coloured pixels inside the rectangle CellRect gives.
 */
#include "c_jxVirtualStringGrid.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "GuiWait.h"
#include "TempDir.h"
#include "gui/Clipboard.h"
#include "gui/GridText.h"

using namespace gui;

namespace {

/// One raised event: which one and with what coordinates.
struct TCall {
  // A is the column and B the row. An event that carries just one of them gets -1 for the other,
  // so a column heading of column 4 is recorded as ColHead(4,-1).
  std::string Event;
  int A;
  int B;
  // Lets a whole vector of calls be compared at once, so a missing, extra or swapped event fails a
  // test as well as a wrong coordinate.
  friend bool operator==(const TCall&, const TCall&) = default;
};

// GoogleTest prints the calls through this when a comparison fails. It has to stay in the
// namespace of TCall to be found.
std::ostream& operator<<(std::ostream& _Out, const TCall& _Call) {
  return _Out << _Call.Event << "(" << _Call.A << "," << _Call.B << ")";
}

// GoogleTest makes a new fixture object for every test, so no option, handler or recorded call
// carries over from one test to the next.
class VirtualGridTest : public ::testing::Test {
protected:
  // The tests read pixels and send input, so the window must be exposed first. A failed ASSERT
  // here keeps the test body from running. The size matters too: tests count on their first rows
  // and columns being in view without scrolling.
  void SetUp() override {
    FGrid.resize(420, 260);
    FGrid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FGrid));
  }

  /// Records every cell event of the chain into `FCalls`, and lets each append its mark to Text.
  void RecordChain() {
    // Each handler appends to the text it is given instead of replacing it. The finished text
    // therefore shows both the order of the events and that each one receives what the one before
    // it left, as in "[rh][f][d]".
    FGrid.OnGetColHead = [this](TCustomjxVirtualStringGrid* _Sender, int _Col, TGridDrawState, std::string& _Text,
                                TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
      EXPECT_EQ(_Sender, &FGrid);
      FCalls.push_back({"ColHead", _Col, -1});
      _Text += "[ch]";
    };
    FGrid.OnGetRowHead = [this](TCustomjxVirtualStringGrid*, int _Row, TGridDrawState, std::string& _Text, TAlignment&,
                                TjxCellVertAlign&, TFont&, TColor&) {
      FCalls.push_back({"RowHead", -1, _Row});
      _Text += "[rh]";
    };
    FGrid.OnGetFixedCellData = [this](TCustomjxVirtualStringGrid*, int _Col, int _Row, TGridDrawState,
                                      std::string& _Text, TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
      FCalls.push_back({"Fixed", _Col, _Row});
      _Text += "[f]";
    };
    FGrid.OnGetNonfixedCellData = [this](TCustomjxVirtualStringGrid*, int _Col, int _Row, TGridDrawState,
                                         std::string& _Text, TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
      FCalls.push_back({"Nonfixed", _Col, _Row});
      _Text += "[n]";
    };
    FGrid.OnGetData = [this](TCustomjxVirtualStringGrid*, int _Col, int _Row, TGridDrawState, std::string& _Text,
                             TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
      FCalls.push_back({"Data", _Col, _Row});
      _Text += "[d]";
    };
  }

  /// Sets the text of the data cells of column 1 to `_Text` with the given alignment, in black.
  void ShowText(const std::string& _Text, TAlignment _Align) {
    // Replaces whatever handler was installed for the data cells. The text and alignment are
    // captured by value, since the handler runs long after this call returned. The column compared
    // is a data column: it equals grid column 1 while the grid has no fixed columns, as in the
    // tests that call this.
    FGrid.OnGetNonfixedCellData = [_Text, _Align](TCustomjxVirtualStringGrid*, int _Col, int, TGridDrawState,
                                                  std::string& _CellText, TAlignment& _HAlign, TjxCellVertAlign&,
                                                  TFont& _Font, TColor&) {
      if (_Col != 1)
        return;
      _CellText = _Text;
      _HAlign = _Align;
      // DarkSpan counts pixels darker than 96, so the text needs a dark colour whatever the
      // desktop's palette gives.
      _Font.SetColor(clBlack);
    };
  }

  // The viewport is grabbed, not the whole widget, so the picture has the same origin as the
  // rectangles of CellRect. Grabbing renders the widget once more after the repaint, so handlers
  // can run more than once for each cell; callers look at the last value seen or check every one,
  // not the number of calls.
  QImage Picture() {
    FGrid.Repaint();
    return FGrid.viewport()->grab().toImage();
  }

  /// Leftmost and rightmost column of dark pixels inside the row band of `_Rect`, searched over
  /// the whole client width (or from `_FromX` to before `_ToX`); -1, -1 when none.
  static std::pair<int, int> DarkSpan(const QImage& _Image, const TRect& _Rect, int _FromX = 0, int _ToX = INT_MAX) {
    // Dark pixels at x = 5 and x = 9 in any rows of the band give {5, 9}. The columns are limited
    // to the picture's width but the rows are not, so the rectangle must lie within the picture's
    // height.
    int left = -1, right = -1;
    for (int y = _Rect.Top; y < _Rect.Bottom; ++y)
      for (int x = _FromX; x < std::min(_ToX, _Image.width()); ++x)
        if (qGray(_Image.pixel(x, y)) < 96) {
          // -1 stands for nothing found yet, so a plain minimum would never move off it. The
          // maximum for the right side needs no such test.
          if (left < 0 || x < left)
            left = x;
          right = std::max(right, x);
        }
    return {left, right};
  }

  // The key goes to the grid itself. Once the in-place editor is open, its keys have to be sent to
  // the editor instead.
  void Key(Qt::Key _Key, Qt::KeyboardModifiers _Modifiers = Qt::NoModifier) {
    QTest::keyClick(&FGrid, _Key, _Modifiers);
  }
  // Grid coordinates, fixed rows and columns included: with one of each, the first data cell is
  // (1, 1).
  TGridCoord Current() const { return TGridCoord{FGrid.Col(), FGrid.Row()}; }

  TjxVirtualStringGrid FGrid;
  std::vector<TCall> FCalls;
};

} // namespace

// Later tests build on these values without setting them: one fixed row and no fixed column, so
// data row 0 is grid row 1 while the column numbers agree. Range selection, editing and the Tab
// walk are not among the options, so tests of them add the flag.
TEST_F(VirtualGridTest, ConstructorChangesTheBaseSettings) {
  EXPECT_EQ(FGrid.DefaultRowHeight(), 16);
  EXPECT_EQ(FGrid.FixedCols(), 0);
  EXPECT_EQ(FGrid.FixedRows(), 1);
  EXPECT_EQ(FGrid.RowCount(), 2);
  EXPECT_EQ(FGrid.ColCount(), 5);
  EXPECT_EQ(FGrid.DefaultColWidth(), 64);
  EXPECT_EQ(FGrid.Options(), goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
  EXPECT_EQ(FGrid.CellHorzAlign(), taLeftJustify);
  EXPECT_EQ(FGrid.CellVertAlign(), cvCenter);
  EXPECT_EQ(FGrid.ColumnHeaders().Count(), 0);
}

// The nonfixed event counts from the first data cell, the others in grid coordinates. With one
// fixed row and one fixed column, cell (3, 5) raises Nonfixed(2,4) and then Data(3,5). A cell that
// is both in a fixed row and in a fixed column raises the column heading event and not the row
// heading one.
TEST_F(VirtualGridTest, EventChainRunsInOrderWithGridAndDataCoordinates) {
  FGrid.SetColCount(6);
  FGrid.SetRowCount(8);
  FGrid.SetFixedCols(1);
  RecordChain();
  struct TCase {
    int Col, Row;
    std::vector<TCall> Calls;
    std::string Text;
  } cases[] = {
      {3, 5, {{"Nonfixed", 2, 4}, {"Data", 3, 5}}, "[n][d]"},
      {0, 5, {{"RowHead", -1, 5}, {"Fixed", 0, 5}, {"Data", 0, 5}}, "[rh][f][d]"},
      {0, 0, {{"ColHead", 0, -1}, {"Fixed", 0, 0}, {"Data", 0, 0}}, "[ch][f][d]"}, // corner: header path
      {4, 0, {{"ColHead", 4, -1}, {"Fixed", 4, 0}, {"Data", 4, 0}}, "[ch][f][d]"},
  };
  for (const TCase& c : cases) {
    // No events are processed between this and the comparison, so the calls compared are those of
    // the one GetCellText.
    FCalls.clear();
    EXPECT_EQ(FGrid.GetCellText(c.Col, c.Row), c.Text);
    EXPECT_EQ(FCalls, c.Calls) << c.Col << "," << c.Row;
  }

  // A paint raises the same chain, once per visible cell and for no other cell.
  FCalls.clear();
  FGrid.Repaint();
  int dataCalls = 0;
  for (const TCall& call : FCalls)
    if (call.Event == "Data") {
      ++dataCalls;
      EXPECT_NE(FGrid.CellRect(call.A, call.B), TRect{}) << call;
    }
  // The product holds only while the whole grid fits the window: 6 columns of 64 pixels and 8 rows
  // of 16, even with a pixel of line each, take 390 by 136 of the 420 by 260.
  EXPECT_EQ(dataCalls, 6 * 8);
}

TEST_F(VirtualGridTest, GetCellTextStartsEmptyWithDefaultsEveryTime) {
  EXPECT_EQ(FGrid.GetCellText(1, 1), "");
  EXPECT_EQ(FGrid.GetCellText(2, 1), "");
  // The starting values all differ from the ones expected below, so a handler that was not called,
  // or was passed nothing new, cannot make the checks pass.
  TAlignment seenAlign = taCenter;
  TjxCellVertAlign seenVAlign = cvBottom;
  TColor seenColor = clRed;
  TGridDrawState seenState = gdFixed;
  std::string seenFont;
  FGrid.OnGetData = [&](TCustomjxVirtualStringGrid*, int, int, TGridDrawState _State, std::string& _Text,
                        TAlignment& _HAlign, TjxCellVertAlign& _VAlign, TFont& _Font, TColor& _Color) {
    seenAlign = _HAlign, seenVAlign = _VAlign, seenColor = _Color, seenState = _State, seenFont = _Font.Name();
    _Text = std::string(10'000'000, 'w');
  };
  // Comparing the length instead of the text keeps a failure from printing ten megabytes.
  EXPECT_EQ(FGrid.GetCellText(3, 1).size(), 10'000'000u) << "the whole text, however long";
  EXPECT_EQ(seenAlign, taLeftJustify);
  // The grid's own vertical alignment is cvCenter, yet the handler receives cvTop: GetCellText
  // starts from fixed defaults and not from the grid's settings. The same goes for the colour, 0,
  // and the empty state.
  EXPECT_EQ(seenVAlign, cvTop);
  EXPECT_EQ(seenColor, 0);
  EXPECT_EQ(seenState, 0);
  EXPECT_EQ(seenFont, TFont().Name());
  FGrid.Repaint(); // ten megabytes in every visible cell still paint
}

TEST_F(VirtualGridTest, HeaderRowsTakeColumnHeaders) {
  FGrid.SetRowCount(5);
  FGrid.SetFixedRows(2);
  rtl::TStringList headers;
  headers.Add("Line");
  headers.Add("Text");
  FGrid.SetColumnHeaders(headers);
  headers.SetStrings(0, "changed");
  EXPECT_EQ(FGrid.ColumnHeaders().Strings(0), "Line") << "the grid keeps its own copy";
  struct TCase {
    int Col, Row;
    // Both heading rows take the header of their column, so "Line" appears in rows 0 and 1. Column
    // 2 has no entry in the list of two and gives an empty text, not an error; row 2 is the first
    // data row and takes no header.
    std::string Text;
  } cases[] = {{0, 0, "Line"}, {0, 1, "Line"}, {1, 1, "Text"}, {2, 0, ""}, {0, 2, ""}};
  for (const TCase& c : cases)
    EXPECT_EQ(FGrid.GetCellText(c.Col, c.Row), c.Text) << c.Col << "," << c.Row;
  // The heading event can supply a text where the list has none: column 3 lies past the two
  // headers given.
  FGrid.OnGetColHead = [](TCustomjxVirtualStringGrid*, int _Col, TGridDrawState, std::string& _Text, TAlignment&,
                          TjxCellVertAlign&, TFont&, TColor&) {
    if (_Col == 3)
      _Text = "Extra";
  };
  EXPECT_EQ(FGrid.GetCellText(3, 1), "Extra");
}

TEST_F(VirtualGridTest, SettingColumnHeadersRepaintsOnlyTheFixedRows) {
  FGrid.SetRowCount(10);
  FGrid.SetFixedRows(2);
  std::vector<int> paintedRows;
  FGrid.OnDrawCell = [&](TCustomjxVirtualStringGrid*, int, int _Row, const TRect&, TGridDrawState, bool&) {
    paintedRows.push_back(_Row);
  };
  // Works off the paints still due from showing and resizing the grid. Without it they would be
  // recorded after the clear and report data rows that SetColumnHeaders did not touch.
  QApplication::processEvents();
  paintedRows.clear();
  rtl::TStringList headers;
  headers.Add("H");
  FGrid.SetColumnHeaders(headers);
  // The repaint is waited for. The loop below would pass on an empty list, so at least one painted
  // row has to be seen first.
  ASSERT_SOON(!paintedRows.empty());
  for (int r : paintedRows)
    EXPECT_LT(r, 2);
}

// Four letters fit the column of 150 pixels and 400 do not. The short texts show where each
// alignment puts the text; the long ones show that it is clipped at both edges of the cell,
// whichever end or middle is shown.
TEST_F(VirtualGridTest, AlignmentPlacesTheTextAndWideTextIsClipped) {
  FGrid.SetColWidths(1, 150);
  FGrid.SetRowCount(3);
  FGrid.SetRow(2); // the focus frame of the current cell stays out of the measured row
  const TRect cell = FGrid.CellRect(1, 1);
  struct TCase {
    std::string Text;
    TAlignment Align;
  } cases[] = {{"MMMM", taLeftJustify},
               {"MMMM", taRightJustify},
               {"MMMM", taCenter},
               {std::string(400, 'M'), taRightJustify},
               {std::string(400, 'M'), taCenter},
               {std::string(400, 'M'), taLeftJustify}};
  for (const TCase& c : cases) {
    ShowText(c.Text, c.Align);
    auto [left, right] = DarkSpan(Picture(), cell);
    ASSERT_GE(left, 0) << "text is drawn";
    EXPECT_GE(left, cell.Left) << "nothing left of the cell";
    EXPECT_LT(right, cell.Right) << "nothing right of the cell";
    bool wide = c.Text.size() > 10;
    if (c.Align == taLeftJustify) {
      // Text starts two pixels inside the cell, the margin that later tests add when they compute
      // positions. The range leaves room for the blank space a glyph has at its own side, which
      // differs between fonts.
      EXPECT_GE(left, cell.Left + 1);
      EXPECT_LE(left, cell.Left + 5);
    }
    if (c.Align == taRightJustify) {
      EXPECT_LE(right, cell.Right - 2);
      EXPECT_GE(right, cell.Right - 6);
    }
    if (c.Align == taCenter) {
      // Compares the empty space on both sides. In a cell from 65 to 215 with ink from 120 to 159,
      // the left gap is 120 - 65 = 55 and the right gap 215 - 1 - 159 = 55. The tolerance covers
      // rounding and uneven glyph sides.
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
  FGrid.SetFixedCols(1);
  FGrid.SetRowCount(4);
  FGrid.SetOptions(FGrid.Options() | goRangeSelect);
  FGrid.SetSelection(TGridRect{1, 1, 2, 2});
  FGrid.OnGetNonfixedCellData = [](TCustomjxVirtualStringGrid*, int _Col, int _Row, TGridDrawState, std::string&,
                                   TAlignment&, TjxCellVertAlign&, TFont&, TColor& _Color) {
    // These are data coordinates: with one fixed row and one fixed column this is grid cell (3,
    // 3), the one probed at the end. It lies outside the selection, so the test does not settle
    // which of the two colours would win.
    if (_Col == 2 && _Row == 2)
      _Color = clYellow;
  };
  QImage image = Picture();
  auto colourAt = [&](int _Col, int _Row) {
    // Three pixels in from the corner keeps the probe off the grid lines and the cell's edge. The
    // handler supplies no text, so nothing but background can be there.
    QPoint p = ToQRect(FGrid.CellRect(_Col, _Row)).topLeft() + QPoint(3, 3);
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
  FGrid.OnDrawCell = [this](TCustomjxVirtualStringGrid*, int, int, const TRect& _Rect, TGridDrawState, bool& _Drawn) {
    FGrid.Canvas().Painter()->fillRect(ToQRect(_Rect), QColor(Qt::red));
    FGrid.Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    _Drawn = false;
  };
  QPoint probe = ToQRect(FGrid.CellRect(1, 1)).topLeft() + QPoint(3, 3);
  // The red painted by the handler survives because the clear brush leaves nothing to fill with.
  // After DefaultDrawing is switched off, the same handler runs but its red is covered by the
  // window colour.
  EXPECT_EQ(Picture().pixelColor(probe), ColorToQColor(clRed));
  FGrid.SetDefaultDrawing(false);
  EXPECT_EQ(Picture().pixelColor(probe), ColorToQColor(clWindow));

  FGrid.OnDrawCell = [](TCustomjxVirtualStringGrid*, int, int, const TRect&, TGridDrawState, bool& _Drawn) {
    _Drawn = true;
  };
  int asked = 0;
  FGrid.OnGetData = [&](TCustomjxVirtualStringGrid*, int, int, TGridDrawState, std::string&, TAlignment&,
                        TjxCellVertAlign&, TFont&, TColor&) { ++asked; };
  Picture();
  EXPECT_EQ(asked, 0) << "a cell the owner drew itself asks for no data";
}

// With one fixed row and column, the 3 by 3 grid has four data cells. Tab visits (1, 1), (2, 1),
// (1, 2), (2, 2) and then, as no handler can append a row, starts again at (1, 1).
TEST_F(VirtualGridTest, TabWalksAndAsksToAppendAtTheEnd) {
  FGrid.SetColCount(3);
  FGrid.SetRowCount(3);
  FGrid.SetFixedCols(1);
  FGrid.SetOptions(FGrid.Options() | goTabs);
  int keyDowns = 0;
  // Counts just the Tab presses that reach the ordinary key handling. The walk must leave this at
  // 0 and Ctrl+Tab must raise it to 1.
  FGrid.OnKeyDown = [&](QObject*, int& _Key, TShiftState) { keyDowns += _Key == Qt::Key_Tab; };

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
  FGrid.OnInsertRow = [&](TCustomjxVirtualStringGrid* _Sender, int _Row, bool& _Inserted) {
    // The handler is asked with the index the new row would get: 3 in a grid of rows 0 to 2. It
    // has to enlarge the grid itself and set the flag as well; with the flag left false the walk
    // wraps round.
    insertAsked.push_back(_Row);
    if (append) {
      _Sender->SetRowCount(_Sender->RowCount() + 1);
      _Inserted = true;
    }
  };
  Key(Qt::Key_Tab);
  EXPECT_EQ(insertAsked, std::vector<int>{3});
  EXPECT_EQ(Current(), (TGridCoord{1, 1})) << "the handler left _Inserted false";
  // The Tab before wrapped to the first cell, so the last one has to be made current again for the
  // grid to ask a second time.
  FGrid.SetRow(2);
  FGrid.SetCol(2);
  append = true;
  Key(Qt::Key_Tab);
  EXPECT_EQ(FGrid.RowCount(), 4);
  EXPECT_EQ(Current(), (TGridCoord{1, 3})) << "the appended row becomes current";
}

TEST_F(VirtualGridTest, ShiftTabOntoANonTabStopEndsOnTheCurrentColumn) {
  FGrid.SetFixedCols(1);
  FGrid.SetRowCount(3);
  FGrid.SetOptions(FGrid.Options() | goTabs);
  FGrid.SetCol(3);
  FGrid.SetTabStops(2, false);
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  // Column 2, the neighbour to the left, is no tab stop. The walk does not go on to column 1 but
  // comes back to the column it started from.
  EXPECT_EQ(Current(), (TGridCoord{3, 1}));
}

TEST_F(VirtualGridTest, CopyToClipboardJoinsCellsWithTheTabRule) {
  FGrid.SetColCount(4);
  FGrid.SetRowCount(4);
  FGrid.OnGetNonfixedCellData = [](TCustomjxVirtualStringGrid*, int _Col, int _Row, TGridDrawState, std::string& _Text,
                                   TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
    // Column 0 stays empty so that the cases can show what an empty cell at the start of a line
    // does. The row in the text is a data row: grid row 1 gives "1:0".
    if (_Col != 0)
      _Text = std::to_string(_Col) + ":" + std::to_string(_Row);
  };
  struct TCase {
    TGridRect Selection;
    std::string Text;
  } cases[] = {
      {{1, 1, 1, 1}, "1:0\r\n"},
      {{0, 1, 1, 1}, "1:0\r\n"}, // "" then "b": no TAB before b
      {{0, 1, 2, 2}, "1:0\t2:0\r\n1:1\t2:1\r\n"},
      {{0, 0, 0, 0}, "\r\n"}, // header row without headers
  };
  // An empty cell at the start of a line gets no TAB after it, so the cells behind it move to the
  // left: columns 0 to 2 give "1:0\t2:0". Every line ends in CR LF, the last one and an empty one
  // too.
  for (const TCase& c : cases) {
    FGrid.SetSelection(c.Selection);
    FGrid.CopyToClipboard();
    EXPECT_EQ(Clipboard().AsText(), c.Text);
  }
  // A known text in the clipboard shows whether the grid wrote to it. With _Done set to true the
  // handler has taken over the copy and the text must still be there.
  Clipboard().SetAsText("untouched");
  int raised = 0;
  FGrid.OnCopyToClipboard = [&](TCustomjxVirtualStringGrid*, bool& _Done) {
    ++raised;
    _Done = true;
  };
  FGrid.CopyToClipboard();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(Clipboard().AsText(), "untouched");
  FGrid.OnCopyToClipboard = [](TCustomjxVirtualStringGrid*, bool&) {};
  FGrid.SetSelection(TGridRect{1, 1, 1, 1});
  FGrid.CopyToClipboard();
  EXPECT_EQ(Clipboard().AsText(), "1:0\r\n") << "a handler that leaves _Done false lets the grid copy";
}

TEST_F(VirtualGridTest, ClipboardTextGoesThroughTheLocaleCharset) {
  Clipboard().SetAsText("gr\xC3\xBC\xC3\x9F");
  // The first check asks Qt for characters, the second asks the wrapper for bytes. The six bytes
  // are UTF-8 for four characters; a wrong conversion that undid itself on the way back would pass
  // the second check but not the first.
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("gr\xC3\xBC\xC3\x9F"));
  EXPECT_EQ(Clipboard().AsText(), "gr\xC3\xBC\xC3\x9F");
}

TEST_F(VirtualGridTest, SelectAllAndPaste) {
  FGrid.SetFixedCols(1);
  // The largest possible row count puts the last row at INT_MAX - 1, so any sum of a row and a
  // count in the selection or the scrolling would overflow here. The selection leaves out the
  // fixed row and column.
  FGrid.SetRowCount(INT_MAX);
  FGrid.SelectAll();
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, 1, 4, INT_MAX - 1}));
  EXPECT_EQ(FGrid.TopRow(), 1) << "nothing scrolls";
  int pasted = 0;
  FGrid.OnPasteFromClipboard = [&](QObject* _Sender) { pasted += _Sender == &FGrid; };
  FGrid.PasteFromClipboard();
  EXPECT_EQ(pasted, 1);
}

TEST_F(VirtualGridTest, RangeSelectionByKeysAndMouseAndAVeto) {
  FGrid.SetFixedCols(1);
  FGrid.SetRowCount(12);
  FGrid.SetOptions(FGrid.Options() | goRangeSelect);
  std::vector<TGridCoord> asked;
  FGrid.OnSelectCell = [&](QObject*, int _Col, int _Row, bool& _Can) {
    asked.push_back({_Col, _Row});
    // Refuses the one cell (1, 6), given in grid coordinates. The keyboard and the mouse are both
    // tried against it below.
    _Can = !(_Col == 1 && _Row == 6);
  };
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, 1, 2, 2}));
  auto center = [this](int _Col, int _Row) { return ToQRect(FGrid.CellRect(_Col, _Row)).center(); };
  // Mouse events go to the viewport, where the rectangles of CellRect are measured. The press sets
  // the corner that stays, (1, 3), and the move to (3, 5) drags the opposite one.
  QTest::mousePress(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, center(1, 3));
  QTest::mouseMove(FGrid.viewport(), center(3, 5));
  QTest::mouseRelease(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, center(3, 5));
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, 3, 3, 5}));
  QTest::mouseClick(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, center(1, 5));
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(), (TGridCoord{1, 5})) << "the veto keeps the current cell";
  EXPECT_EQ(asked.back(), (TGridCoord{1, 6}));
  QTest::mouseClick(FGrid.viewport(), Qt::LeftButton, Qt::NoModifier, center(1, 6));
  EXPECT_EQ(Current(), (TGridCoord{1, 5}));
}

TEST_F(VirtualGridTest, EditorHooksReachTheEvents) {
  FGrid.SetOptions(FGrid.Options() | goEditing);
  // The text tells which path asked for it: the editor asks with an empty state, while painting
  // the current cell passes a state that is not 0.
  FGrid.OnGetNonfixedCellData = [](TCustomjxVirtualStringGrid*, int, int, TGridDrawState _State, std::string& _Text,
                                   TAlignment&, TjxCellVertAlign&, TFont&,
                                   TColor&) { _Text = _State == 0 ? "plain" : "drawn"; };
  Key(Qt::Key_F2);
  ASSERT_NE(FGrid.InplaceEditor(), nullptr);
  EXPECT_EQ(FGrid.InplaceEditor()->text(), "plain") << "without OnGetEditText: the cell text, empty state";
  QTest::keyClick(FGrid.InplaceEditor(), Qt::Key_Escape);

  std::vector<std::string> set;
  std::vector<TGridCoord> modifyAsked;
  FGrid.OnGetEditText = [](QObject*, int, int, std::string& _Value) { _Value = "edit"; };
  FGrid.OnSetEditText = [&](QObject*, int, int, const std::string& _Value) { set.push_back(_Value); };
  FGrid.OnCanEditAcceptKey = [](TCustomjxVirtualStringGrid*, char _Key, bool& _Accept) { _Accept = _Key != 'x'; };
  FGrid.OnCanEditModify = [&](TCustomjxVirtualStringGrid*, int _Col, int _Row, bool&) {
    modifyAsked.push_back({_Col, _Row});
  };
  Key(Qt::Key_F2);
  QLineEdit* editor = FGrid.InplaceEditor();
  EXPECT_EQ(editor->text(), "edit");
  // Puts the cursor behind "edit" and drops any selection, so the letters typed are added to the
  // text and do not replace it.
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, "axb");
  EXPECT_EQ(editor->text(), "editab") << "x was refused";
  EXPECT_EQ(set.back(), "editab");
  // The grid has no fixed column, so its first data cell, current from the start, is (0, 1). The
  // handler leaves its flag alone, and the letters were accepted, so editing is allowed unless a
  // handler objects.
  EXPECT_EQ(modifyAsked.back(), (TGridCoord{0, 1})) << "grid coordinates of the current cell";
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(editor->isVisible());

  FGrid.OnCanEditShow = [](TCustomjxVirtualStringGrid*, int, int, bool& _Show) { _Show = false; };
  Key(Qt::Key_F2);
  EXPECT_FALSE(editor->isVisible());
}

TEST_F(VirtualGridTest, PictureOfLineNumbersTextAndASelection) {
  // The look of the viewer: a fixed column of right-aligned numbers and a text column.
  FGrid.resize(360, 200);
  FGrid.SetColCount(2);
  FGrid.SetFixedRows(0);
  FGrid.SetFixedCols(1);
  FGrid.SetRowCount(1'000'000);
  FGrid.SetOptions(goFixedVertLine | goVertLine | goRangeSelect);
  // The text column takes all the width the number column leaves, so its right end stays free of
  // text for the colour probe below.
  FGrid.SetColWidths(1, FGrid.ClientWidth() - FGrid.ColWidths(0));
  FGrid.OnGetRowHead = [](TCustomjxVirtualStringGrid*, int _Row, TGridDrawState, std::string& _Text,
                          TAlignment& _HAlign, TjxCellVertAlign&, TFont&, TColor&) {
    _Text = std::to_string(_Row + 1);
    _HAlign = taRightJustify;
  };
  FGrid.OnGetNonfixedCellData = [](TCustomjxVirtualStringGrid*, int, int _Row, TGridDrawState, std::string& _Text,
                                   TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
    _Text =
        _Row % 3 == 0 ? "while (i < n)\tgr\xC3\xBC\xC3\x9F\xFF" : "line " + std::to_string(_Row + 1) + " of the file";
  };
  // Scrolling first and then choosing a row two below the top keeps rows 99,990 to 99,994 in view,
  // so the rows measured below have rectangles.
  FGrid.SetTopRow(99'990);
  FGrid.SetRow(99'992);
  QTest::keyClick(&FGrid, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&FGrid, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(FGrid.Selection(), (TGridRect{1, 99'992, 1, 99'994}));
  QApplication::processEvents();
  ASSERT_SOON(FGrid.verticalScrollBar()->isVisible());
  QImage image = FGrid.grab().toImage();
  // The picture is kept for a person to look at and is compared with nothing; the checks are the
  // pixel probes that follow.
  std::string path = vandrel_test::TestOutputDir() + "/grid.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  // The middle row of the three selected, so neither end of the selection, where the current cell
  // is, gets probed. The point near the right edge lies beyond the text.
  TRect selected = FGrid.CellRect(1, 99'993);
  EXPECT_EQ(FGrid.viewport()->grab().toImage().pixelColor(selected.Right - 3, selected.Top + 1),
            ColorToQColor(clHighlight));
  // The search stops at the end of the number column, as the dark text of the next column would
  // otherwise set the right end of the span.
  auto [left, right] = DarkSpan(FGrid.viewport()->grab().toImage(), FGrid.CellRect(0, 99'990), 0, FGrid.ColWidths(0));
  ASSERT_GE(left, 0);
  EXPECT_GT(left, 8) << "numbers are right-aligned";
  EXPECT_GE(right, FGrid.ColWidths(0) - 6);
  EXPECT_LT(right, FGrid.ColWidths(0));
}

TEST_F(VirtualGridTest, PaintingIsTrueOnlyWhileDrawingAsksForTheText) {
  FGrid.SetRowCount(3);
  std::vector<bool> seen, seenInGetCellText, seenAfterGetCellText;
  bool nested = false;
  FGrid.OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row, TGridDrawState,
                                    std::string& _Text, TAlignment&, TjxCellVertAlign&, TFont&, TColor&) {
    _Text = "x";
    // GetCellText below calls this same handler again from within itself. The flag sends that
    // inner call to a list of its own and keeps it from asking for yet another cell.
    if (nested) {
      seenInGetCellText.push_back(_Sender->Painting());
      return;
    }
    seen.push_back(_Sender->Painting());
    // Asking for another cell's whole text from inside a paint is not painting that cell.
    if (_Sender->Painting() && _Col == 1 && _Row == 1) {
      nested = true;
      EXPECT_EQ("x", _Sender->GetCellText(2, 1));
      nested = false;
      // Painting has to be true again here: the inner request must put the flag back as it was and
      // not simply clear it, or the rest of the paint would look like a request for whole texts.
      seenAfterGetCellText.push_back(_Sender->Painting());
    }
  };
  Picture();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(std::vector<bool>(seen.size(), true), seen) << "every cell of the paint";
  ASSERT_FALSE(seenInGetCellText.empty());
  EXPECT_EQ(std::vector<bool>(seenInGetCellText.size(), false), seenInGetCellText);
  EXPECT_EQ(std::vector<bool>(seenAfterGetCellText.size(), true), seenAfterGetCellText);
  EXPECT_FALSE(FGrid.Painting()) << "after the paint";

  seen.clear();
  // Asked for outside a paint, the same handler runs exactly once and sees false.
  EXPECT_EQ("x", FGrid.GetCellText(1, 1));
  EXPECT_EQ(std::vector<bool>{false}, seen);
}

// A handler may save work by giving no more than DrawnPrefixBytes of a left-aligned text. This
// holds only if the cut cannot be told from the whole text, so the cases put characters of two,
// three and four bytes, stray continuation bytes and TABs right at the drawing limit. A two-byte
// character that starts at bound - 1, for instance, has its second byte past the limit.
TEST_F(VirtualGridTest, ATextCutToTheDrawnPrefixDrawsAsTheWholeText) {
  const size_t bound = TCustomjxVirtualStringGrid::MaxDrawnBytes;
  const std::string euro = "\xE2\x82\xAC", clef = "\xF0\x9D\x84\x9E", eAcute = "\xC3\xA9";
  struct TCase {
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
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // substr takes what is there when the text is shorter than the prefix, so the case of just the
    // drawn bytes needs no special treatment.
    const std::string cut = c.Text.substr(0, static_cast<size_t>(prefix));
    EXPECT_EQ(ShownText(c.Text, TShownPart::spStart), ShownText(cut, TShownPart::spStart));
  }
  EXPECT_EQ(-1, TCustomjxVirtualStringGrid::DrawnPrefixBytes(taCenter)) << "a middle needs the whole text";
  EXPECT_EQ(-1, TCustomjxVirtualStringGrid::DrawnPrefixBytes(taRightJustify)) << "the end needs the whole text";
}

// The note is asked for when a left-aligned text is longer than the drawing limit, and it is given
// exactly the bytes drawn. A text of just the limit, a short one and a right-aligned one raise no
// request.
TEST_F(VirtualGridTest, ATextCutAtTheBoundEndsWithTheNoteItsHandlerGivesAndTellsTheWidthItNeeds) {
  const size_t bound = TCustomjxVirtualStringGrid::MaxDrawnBytes;
  struct TCase {
    const char* What;
    std::string Text;
    TAlignment Align;
    int64_t DrawnBytes; // -1: no note is asked for
  } cases[] = {
      {"one byte more than drawn", std::string(bound + 1, 'x'), taLeftJustify, int64_t(bound)},
      {"a character across the bound", "a" + std::string(bound / 2, '\xC3') + "\xA9", taLeftJustify, -2},
      {"as many as drawn", std::string(bound, 'x'), taLeftJustify, -1},
      {"a short text", "short", taLeftJustify, -1},
      {"the end of a long text", std::string(bound + 1, 'x'), taRightJustify, -1},
  };
  FGrid.SetRowCount(3);
  FGrid.SetRow(2);
  // A copy of the case, because the marked one has its text and its expected count filled in here.
  for (TCase c : cases) {
    SCOPED_TRACE(c.What);
    // The value -2 marks the case whose text is built here. Were the limit 10, "a" and five
    // two-byte characters would make 11 bytes, with characters starting at 1, 3, 5, 7 and 9. The
    // last covers bytes 9 and 10, so the cut goes back to 9, the limit less one. This needs an
    // even limit.
    if (c.DrawnBytes == -2) {
      // "a" and two-byte characters: the cut backs off to the start of the one across the bound.
      c.Text = "a";
      while (c.Text.size() <= bound)
        c.Text += "\xC3\xA9";
      c.DrawnBytes = int64_t(bound) - 1;
    }
    ShowText(c.Text, c.Align);
    std::vector<int64_t> asked;
    FGrid.OnGetCutNote = [&](TCustomjxVirtualStringGrid*, int _Col, int _Row, std::string_view _Drawn,
                             std::string& _Note) {
      EXPECT_EQ(std::string_view(c.Text).substr(0, _Drawn.size()), _Drawn);
      if (_Col == 1 && _Row == 1)
        asked.push_back(static_cast<int64_t>(_Drawn.size()));
      _Note = "and more";
    };
    int drawnExtent = -1;
    FGrid.OnTextDrawn = [&](TCustomjxVirtualStringGrid*, int _Col, int _Row, int _Extent) {
      if (_Col == 1 && _Row == 1)
        drawnExtent = _Extent;
    };
    Picture();
    EXPECT_EQ(c.DrawnBytes < 0, asked.empty());
    // A picture can paint the cell more than once, so every request is checked and their number is
    // not.
    for (int64_t drawn : asked)
      EXPECT_EQ(c.DrawnBytes, drawn);
    TCanvas measure;
    measure.Font() = FGrid.Font();
    const QString shown = ShownText(c.Text, c.Align == taLeftJustify ? TShownPart::spStart : TShownPart::spEnd);
    const int note = c.DrawnBytes < 0 ? 0 : measure.TextWidth(QStringLiteral(" and more"));
    // The extent is the text's width, two pixels of margin on each side and, after a cut, the
    // note. The handler gives "and more" without a space in front; the grid puts one there, which
    // is why the measured string starts with one.
    EXPECT_EQ(4 + measure.TextWidth(shown) + note, drawnExtent);
    // The width told while drawing and the width asked for must agree, as a column made TextExtent
    // wide would otherwise cut off the end.
    EXPECT_EQ(drawnExtent, FGrid.TextExtent(1, 1));
  }
}

TEST_F(VirtualGridTest, AHandlerGivesAPartFromWithinALongTextOrItsVisualLinesAndEachIsDrawnInItsPlace) {
  FGrid.SetColCount(2);
  FGrid.SetFixedCols(1);
  FGrid.SetRowCount(3);
  FGrid.SetRow(2); // not the row looked at, which would be drawn selected
  FGrid.SetOptions(FGrid.Options() | goHorzPixelScroll);
  FGrid.SetColWidths(1, static_cast<int>(FGrid.ColumnsExtent(100'000)));
  // The column the view asks for goes down to a multiple of this step, so small scrolls ask for
  // the same part again. Were the step 4,096, column 50,000 would ask for 50,000 / 4,096 * 4,096 =
  // 49,152.
  const int64_t step = TCustomjxVirtualStringGrid::ShownColumnStep;
  const std::string part(static_cast<size_t>(TCustomjxVirtualStringGrid::MaxDrawnBytes), 'x');
  bool placed = true;
  std::vector<int64_t> asked;
  FGrid.OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int, int _DataRow, TGridDrawState,
                                    std::string& _Text, TAlignment&, TjxCellVertAlign&, TFont& _Font, TColor&) {
    _Font.SetColor(clBlack);
    if (_DataRow != 0) // grid row 1, below the heading row
      return;
    asked.push_back(_Sender->ViewColumn());
    // The part from the column the view asks for, said to start there or not.
    _Text = part;
    // Tells the grid at which column of the whole text the given part begins. Without this call
    // the part is drawn as the start of the text, far to the left of a scrolled view, and nothing
    // shows.
    if (placed)
      _Sender->SetTextColumn(_Sender->ViewColumn());
  };
  const TRect head = FGrid.CellRect(0, 1);
  // The visible part of the row, taken from the fixed column's right edge. The text cell's own
  // rectangle would not serve, since its left edge is scrolled out of view in most of the cases.
  const TRect row{head.Right + 1, head.Top, FGrid.ClientWidth(), head.Bottom};
  const struct {
    int64_t Column; // of the view's left edge
    bool Placed;
    int64_t Asked;
    bool Drawn;
  } cases[] = {
      {0, true, 0, true},
      {step - 10, true, 0, true},                   // still the start's own part
      {50'000, true, 50'000 / step * step, true},   // a part from within
      {50'000, false, 50'000 / step * step, false}, // not said to start there: drawn at the start
      {step * 2 + int64_t(part.size()) + 100, true, step * 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.Column << (c.Placed ? "" : ", not placed"));
    placed = c.Placed;
    FGrid.SetLeftPixel(FGrid.ColumnLeft(c.Column));
    asked.clear();
    const QImage image = Picture();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(c.Asked, asked.back());
    EXPECT_EQ(c.Drawn, DarkSpan(image, row, row.Left).first >= 0);
  }

  // Three visual lines of a row three lines high, each drawn in its band from the left.
  FGrid.SetLeftPixel(0);
  const int line = FGrid.DefaultRowHeight();
  FGrid.SetRowHeights(1, 3 * line);
  bool wrapped = true;
  FGrid.OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int, int _DataRow, TGridDrawState,
                                    std::string& _Text, TAlignment&, TjxCellVertAlign&, TFont& _Font, TColor&) {
    _Font.SetColor(clBlack);
    if (_DataRow != 0) // grid row 1, below the heading row
      return;
    _Text = "aaaaabbbbbccccc";
    // The list holds where each visual line starts in the text: 0, 5 and 10 split the fifteen
    // characters into "aaaaa", "bbbbb" and "ccccc".
    if (wrapped)
      _Sender->SetWrapped(0, {0, 5, 10});
  };
  for (const bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "wrapped" : "one line");
    wrapped = wrap;
    const QImage image = Picture();
    const TRect cell = FGrid.CellRect(1, 1);
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < 3; ++i)
      spans.push_back(DarkSpan(image, {cell.Left, cell.Top + i * line, cell.Right, cell.Top + (i + 1) * line}));
    if (wrap) {
      for (const auto& span : spans)
        EXPECT_GE(span.first, 0);
      EXPECT_EQ(spans[0].first, spans[2].first) << "each from the cell's left";
      // Eight columns is wider than five characters and narrower than the fifteen of the whole
      // text, so a line that was not split would fail.
      EXPECT_LT(spans[0].second - spans[0].first, FGrid.ColumnsExtent(8)) << "five characters";
    } else {
      // The grid centres a single line vertically, so in a row three lines high the top band stays
      // empty and the middle one has the text.
      EXPECT_LT(spans[0].first, 0);
      EXPECT_GE(spans[1].first, 0) << "in the middle, as one line";
    }
  }
}

TEST_F(VirtualGridTest, TheNoteOfACutTextIsGreyAfterItsEnd) {
  FGrid.SetColCount(2);
  FGrid.SetRowCount(3);
  FGrid.SetRow(2);
  FGrid.SetOptions(FGrid.Options() | goHorzPixelScroll);
  // Dots leave little ink, and the ten capitals of the note leave much, so the two cannot be
  // mistaken for each other in the count below.
  ShowText(std::string(TCustomjxVirtualStringGrid::MaxDrawnBytes + 1, '.'), taLeftJustify);
  FGrid.OnGetCutNote = [](TCustomjxVirtualStringGrid*, int, int, std::string_view, std::string& _Note) {
    _Note = "MMMMMMMMMM";
  };
  // The extent includes the note, so its handler must be installed first. With this width the note
  // ends at the cell's right edge, and scrolling as far right as possible brings it into view.
  FGrid.SetColWidths(1, FGrid.TextExtent(1, 1));
  FGrid.SetLeftPixel(FGrid.MaxLeftPixel());
  const QImage image = Picture();
  const TRect cell = FGrid.CellRect(1, 1);
  const int noteWidth = QFontMetrics(FGrid.Font().ToQFont()).horizontalAdvance(QStringLiteral("MMMMMMMMMM"));
  const QColor grey = ColorToQColor(clGrayText);
  int ink = 0, darker = 0;
  for (int y = cell.Top; y < cell.Bottom; ++y)
    for (int x = cell.Right - noteWidth - 2; x < cell.Right; ++x) {
      const int gray = qGray(image.pixelColor(x, y).rgb());
      // Anything darker than 224 counts as ink, faint glyph edges included. Smoothed edges lie
      // between the text colour and the light background, so a note in the grey colour has no
      // pixel darker than that grey; black text would.
      ink += gray < 224 ? 1 : 0;
      darker += gray < qGray(grey.rgb()) ? 1 : 0;
    }
  EXPECT_GT(ink, noteWidth) << "the note at the end of the cell";
  EXPECT_EQ(0, darker) << "drawn in the grey text colour";
}

TEST_F(VirtualGridTest, AControlByteShowsAsItsPictureInTheGreyTextColourAndTheTextAroundItDoesNot) {
  FGrid.SetColCount(2);
  FGrid.SetRowCount(3);
  FGrid.SetRow(2);
  FGrid.SetColWidths(1, 400);
  ShowText("MMMM\rMMMM", taLeftJustify);
  const QImage image = Picture();
  const TRect cell = FGrid.CellRect(1, 1);
  const QFontMetrics metrics(FGrid.Font().ToQFont());
  // Where the text after _Shown begins: the cell's left edge, the two pixels of margin and the
  // width of what comes before.
  const auto left = [&](const QString& _Shown) { return cell.Left + 2 + metrics.horizontalAdvance(_Shown); };
  const QColor grey = ColorToQColor(clGrayText);
  // The pixels with ink, and those darker than the grey, in the columns [_From, _To) of the row.
  const auto inkAndDarker = [&](int _From, int _To) {
    std::pair<int, int> n{0, 0};
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = _From; x < _To; ++x) {
        const int gray = qGray(image.pixelColor(x, y).rgb());
        n.first += gray < 224 ? 1 : 0;
        n.second += gray < qGray(grey.rgb()) ? 1 : 0;
      }
    return n;
  };
  // U+240D is the Unicode picture for carriage return, 0x2400 plus the byte 0x0D. Its columns run
  // from the end of the first four letters to the end of the letters and the picture together.
  const int mark = left("MMMM"), markEnd = left(QStringLiteral("MMMM") + QChar(0x240D));
  const auto [markInk, markDarker] = inkAndDarker(mark, markEnd);
  EXPECT_GT(markInk, 0) << "the mark is drawn";
  EXPECT_EQ(0, markDarker) << "in the grey text colour";
  EXPECT_GT(inkAndDarker(cell.Left, mark).second, 0) << "the text before it in black";
  EXPECT_GT(inkAndDarker(markEnd, cell.Right).second, 0) << "and the text after it";
}

TEST_F(VirtualGridTest, HighlightsFillTheirBytesBackgroundAndDrawTheirTextInTheirColour) {
  FGrid.SetColCount(2);
  FGrid.SetRowCount(3);
  FGrid.SetColWidths(1, 400);
  // "\t" spreads the second highlight to the right of eight characters.
  ShowText("WWWW\tWWWW WWWW", taLeftJustify);
  std::vector<std::string> texts;
  FGrid.OnGetHighlights = [&](TCustomjxVirtualStringGrid*, int _Col, int _Row, const std::string& _Text, int64_t,
                              std::vector<TjxCellHighlight>& _Highlights) {
    if (_Col != 1 || _Row != 1)
      return;
    texts.push_back(_Text);
    // A highlight is a first byte, a number of bytes, a background and a text colour. {5, 4}
    // covers bytes 5 to 8, the second group of letters, as the TAB is byte 4. The third has no
    // bytes and must leave no trace.
    _Highlights = {{1, 2, clYellow, clRed}, {5, 4, clAqua, clBlack}, {12, 0, clLime, clBlack}};
  };
  const QImage image = Picture();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ("WWWW\tWWWW WWWW", texts.back());
  const TRect cell = FGrid.CellRect(1, 1);
  const QFontMetrics metrics(FGrid.Font().ToQFont());
  const auto left = [&](const char* _Shown) { return cell.Left + 2 + metrics.horizontalAdvance(_Shown); };
  // Counts the pixels of a colour in the columns [_From, _To) of the cell's row.
  const auto count = [&](TColor _Color, int _From, int _To) {
    int n = 0;
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = _From; x < _To; ++x)
        n += image.pixelColor(x, y) == ColorToQColor(_Color) ? 1 : 0;
    return n;
  };
  const int height = cell.Bottom - cell.Top;
  const int first = left("W"), firstEnd = left("WWW");
  // More pixels than the row is high means more than one column of background, so a stray vertical
  // line would not be enough.
  EXPECT_GT(count(clYellow, first, firstEnd), height) << "the background under bytes 1 and 2";
  EXPECT_GT(count(clRed, first, firstEnd), 0) << "their text in red";
  // One pixel on either side is left out, since the computed edges are rounded and may differ by
  // that much from the drawn ones.
  EXPECT_EQ(0, count(clYellow, cell.Left, first - 1) + count(clYellow, firstEnd + 1, cell.Right));
  // The TAB after four letters runs to column 8 and so shows as four spaces, which puts the
  // highlight of byte 5 at the ninth character.
  const int second = left("WWWW    "), secondEnd = left("WWWW    WWWW");
  EXPECT_GT(count(clAqua, second, secondEnd), height);
  EXPECT_EQ(0, count(clAqua, cell.Left, second - 1) + count(clAqua, secondEnd + 1, cell.Right));
  EXPECT_EQ(0, count(clLime, cell.Left, cell.Right)) << "an empty highlight draws nothing";
}

TEST_F(VirtualGridTest, ALineFullOfHighlightsDrawsEachHighlightedCharacterOnItsColour) {
  FGrid.resize(900, 260);
  FGrid.SetColCount(2);
  FGrid.SetRowCount(3);
  FGrid.SetColWidths(1, 860);
  // A letter spacing that puts the characters between pixels, whatever the font: places summed
  // from the rounded widths of single characters drift off the characters drawn.
  QFont font = FGrid.Font().ToQFont();
  const qreal plain = QFontMetricsF(font).horizontalAdvance(QLatin1Char('n'));
  // Gives every character a width whose fraction is .4. A plain width of 7.25 gets 1.4 - 0.25 =
  // 1.15 more and becomes 8.4. Rounded to 8 for each character, the place of the sixtieth would be
  // off by about 24 pixels, several characters.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4 - (plain - std::floor(plain)));
  FGrid.Font().FromQFont(font);
  constexpr int Length = 300;
  ShowText(std::string(Length, 'n'), taLeftJustify);
  struct TCase {
    const char* Name;
    std::vector<TjxCellHighlight> Highlights;
    // The background under each character; clNone: the grid's own.
    std::vector<TColor> Under;
  };
  std::vector<TCase> cases(3);
  cases[0].Name = "every other character";
  cases[1].Name = "every character, one in a colour of its own";
  for (int i = 0; i < Length; ++i) {
    if (i % 2 == 0)
      cases[0].Highlights.push_back({i, 1, clYellow, clBlack});
    cases[0].Under.push_back(i % 2 == 0 ? clYellow : clNone);
    cases[1].Highlights.push_back({i, 1, i == 37 ? clAqua : clYellow, clBlack});
    cases[1].Under.push_back(i == 37 ? clAqua : clYellow);
  }
  cases[2] = {"overlapping, the last given on top",
              {{0, Length, clYellow, clBlack}, {40, 20, clAqua, clBlack}, {50, 20, clLime, clRed}},
              {}};
  for (int i = 0; i < Length; ++i)
    cases[2].Under.push_back(i >= 50 && i < 70 ? clLime : i >= 40 && i < 50 ? clAqua : clYellow);
  const TRect cell = FGrid.CellRect(1, 1);
  const QFontMetricsF metrics(font);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FGrid.OnGetHighlights = [&](TCustomjxVirtualStringGrid*, int _Col, int _Row, const std::string&, int64_t,
                                std::vector<TjxCellHighlight>& _Highlights) {
      if (_Col == 1 && _Row == 1)
        _Highlights = c.Highlights;
    };
    const QImage image = Picture();
    int checked = 0, wrong = 0, firstWrong = -1;
    for (int i = 0; i < Length; ++i) {
      // The middle of the character as the whole text lays it out, on the cell's top pixel row,
      // which no glyph reaches.
      const qreal left = cell.Left + 2 + metrics.horizontalAdvance(QString(i, QLatin1Char('n')));
      const int middle = qRound(left + metrics.horizontalAdvance(QLatin1Char('n')) / 2);
      // Stops two pixels before the edge of the cell or the picture, whichever comes first; a
      // character there may be cut off.
      if (middle >= std::min(cell.Right, image.width()) - 2)
        break;
      const TColor under = c.Under[static_cast<size_t>(i)];
      const QColor expected = under == clNone ? ColorToQColor(FGrid.Color(), &FGrid.palette()) : ColorToQColor(under);
      ++checked;
      if (image.pixelColor(middle, cell.Top) != expected) {
        ++wrong;
        // Remembers just the first failure, so one message tells where the backgrounds began to
        // drift instead of one for each character.
        firstWrong = firstWrong < 0 ? i : firstWrong;
      }
    }
    // Keeps the check below from passing because the loop stopped after a few characters, too
    // early for a drift to show.
    EXPECT_GT(checked, 60) << "characters in view";
    EXPECT_EQ(0, wrong) << "the first on the wrong background: " << firstWrong << " of " << checked;
  }
}

// Draws each text twice: once with a character added that makes the grid lay out the whole text,
// and once as plain ASCII. Both pictures must match pixel for pixel, so a quicker way of drawing
// may not lose joined or kerned pairs.
TEST_F(VirtualGridTest, PlainTextDrawsAsTheFontsOwnLayoutOfItWhateverTheFont) {
  FGrid.SetColCount(2);
  FGrid.SetRowCount(3);
  FGrid.SetColWidths(1, 300);
  // Pairs that fonts join or kern, and every sort of ASCII character, wider than the cell.
  std::string text;
  while (text.size() < 300)
    text += "fi ffl -> => != AV To Wa y, 0O1l |{}[]~^`'\"#$%&*+:;<>?@\\_ ";
  // Cuts the repeated pattern to exactly 300 characters. They have to be wider than the cell of
  // 300 pixels, or the added accented character would show in the first picture and the two could
  // not be equal.
  text.resize(300);
  QFont spaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
  const struct TCase {
    const char* What;
    QFont Font;
  } cases[] = {{"the widget's font", FGrid.Font().ToQFont()},
               {"the desktop's fixed-pitch font", QFontDatabase::systemFont(QFontDatabase::FixedFont)},
               {"a fixed-pitch font spaced apart", spaced}};
  const TRect cell = FGrid.CellRect(1, 1);
  const QRect shown(cell.Left, cell.Top, cell.Right - cell.Left, cell.Bottom - cell.Top);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    FGrid.Font().FromQFont(c.Font);
    // A character no table holds, past the cell's end, has the whole text laid out.
    ShowText(text + "\xC3\xA9", taLeftJustify);
    const QImage laidOut = Picture().copy(shown);
    ShowText(text, taLeftJustify);
    EXPECT_EQ(laidOut, Picture().copy(shown)) << "a short text";
    // Starts with the same 300 characters, so the visible part must not change although the text
    // is three times as long.
    ShowText(text + text + text, taLeftJustify);
    EXPECT_EQ(laidOut, Picture().copy(shown)) << "a long text drawn as far as it shows";
  }
}

TEST_F(VirtualGridTest, TheReachOfAHighlightHoldsEveryCharacterDrawnAndNoMoreThanALongLineShows) {
  FGrid.SetColCount(2);
  FGrid.SetRowCount(3);
  FGrid.SetColWidths(1, 300);
  const QFontMetrics metrics(FGrid.Font().ToQFont());
  // About how many narrow letters fit the column: at 4 pixels each, 300 / 4 = 75. The lower limit
  // of 1 avoids a division by zero if the font reports no width.
  const int64_t shownChars = 300 / std::max(1, metrics.horizontalAdvance(QLatin1Char('i')));
  const std::string eAcute = "\xC3\xA9";
  std::string accented;
  for (int i = 0; i < 4000; ++i)
    accented += "e" + eAcute;
  const struct TCase {
    const char* What;
    std::string Text;
    // The fewest bytes that the characters the cell shows come from.
    int64_t Shown;
    bool Bounded;
  } cases[] = {
      {"a short line", "short", 5, false},
      {"a long ASCII line", std::string(4000, 'i'), shownChars, true},
      {"a long line of two-byte characters", accented, shownChars, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ShowText(c.Text, taLeftJustify);
    // Stays -1 if the handler is not called for the cell, which then fails the first check below.
    int64_t reach = -1;
    FGrid.OnGetHighlights = [&](TCustomjxVirtualStringGrid*, int _Col, int _Row, const std::string&, int64_t _Reach,
                                std::vector<TjxCellHighlight>&) {
      if (_Col == 1 && _Row == 1)
        reach = _Reach;
    };
    Picture();
    // The reach counts bytes and must cover at least the characters in view, or highlights there
    // would be missing. For "short" this means all 5 bytes.
    EXPECT_GE(reach, std::min<int64_t>(c.Shown, static_cast<int64_t>(c.Text.size())));
    if (c.Bounded) {
      // The 4,000 ASCII bytes must give a reach below 2,000, and the 4,000 pairs of one- and
      // two-byte characters, 12,000 bytes, one below 6,000. A handler can then stop searching a
      // long line early.
      EXPECT_LT(reach, static_cast<int64_t>(c.Text.size()) / 2) << "a long line's unseen end is left out";
    }
  }
}
