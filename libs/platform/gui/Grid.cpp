// The grid base's state: sizes, options, the current cell, the selection, the top-left cell,
// the scroll bars and the geometry queries. Painting is in GridPaint.cpp, input in GridInput.cpp.
#include "gui/Grid.h"

#include <algorithm>
#include <climits>

#include <QLineEdit>
#include <QScrollBar>

#include "rtl/Exceptions.h"

namespace gui {
namespace {

// Keeps a grid's view, current cell and selection consistent while its counts, sizes, options and
// window change. Two axes hold the counts and extents; the size setters change an axis and end in
// AfterSizeChange, which clamps the view and refreshes the scroll bars, the editor and the
// picture. Scrolling ends in MoveView, which stores the first cells with their pixel offsets.
// Signals from the scroll bars enter through OnScrollValue, which ignores them while
// UpdateScrollBars itself writes to the bars. The geometry queries work from the same first cells
// and offsets, so they hold only until the next move.
constexpr TGridOptions DefaultOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

// The value comes in as 64 bits so that large pixel sums are clamped instead of wrapping. An upper
// limit below the lower one yields the lower one, since std::clamp requires ordered limits: 5
// within 1 and 0 gives 1.
int ClampInt(int64_t _Value, int _Low, int _High) {
  return static_cast<int>(std::clamp<int64_t>(_Value, _Low, std::max(_Low, _High)));
}

Qt::ScrollBarPolicy PolicyOf(bool _Wanted) { return _Wanted ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff; }

/// The place whose first cell is `_First`, clamped: by whole cells up to the last first cell that
/// leaves no empty room at the end, or by pixels up to the axis's last scroll pixel, keeping the
/// part of `_Current`'s cell scrolled away while it stays first (a cell made smaller cuts it, so
/// that a pixel of it still shows).
TAxisPlace FirstPlace(const TGridAxis& _Axis, bool _Pixels, TAxisPlace _Current, int _First, int _Client) {
  const int fixed = _Axis.FixedCount();
  if (!_Pixels)
    return TAxisPlace{ClampInt(_First, fixed, _Axis.MaxFirst(_Axis.Count() - 1, _Client)), 0};
  const int first = ClampInt(_First, fixed, _Axis.Count() - 1);
  // A first cell scrolled 30 pixels and then shrunk to 20 keeps min(30, 19) = 19. An extent of 0
  // gives -1 here, which the next line raises to 0.
  const int64_t kept = first == _Current.First ? std::min(_Current.Offset, _Axis.Extent(first) - 1) : 0;
  return _Axis.PlaceAt(_Axis.ScrolledStart(first) + std::max<int64_t>(0, kept), _Client);
}

/// The first cell, moved by whole cells, nearest to `_First` from which `_Cell` is wholly in view.
int FirstShowing(const TGridAxis& _Axis, int _First, int _Cell, int _Client) {
  // Fixed cells do not scroll, so no move of the view is needed to show one.
  if (_Cell < _Axis.FixedCount())
    return _First;
  if (_Cell < _First)
    return _Cell;
  if (_Cell > _Axis.LastFullVisible(_First, _Client))
    return _Axis.MaxFirst(_Cell, _Client);
  return _First;
}

/// The scroll bar's steps for `_Pixels` pixels through `_Map`, at least 1.
int ScrollStepOf(const TScrollMap& _Map, int64_t _Pixels) {
  // The step is the difference of two mapped values. Where the map squeezes many pixels into one
  // value the difference can be 0, and a step of 0 would leave the bar's arrows dead.
  return std::max(1, _Map.ToScroll(_Map.First + _Pixels) - _Map.ToScroll(_Map.First));
}

} // namespace

TCustomGrid::TCustomGrid(QWidget* _Parent) : QAbstractScrollArea(_Parent) {
  FCols.SetCount(5);
  FCols.SetFixedCount(1);
  FCols.SetDefaultExtent(64);
  FRows.SetCount(5);
  FRows.SetFixedCount(1);
  FRows.SetDefaultExtent(24);
  FOptions = DefaultOptions;
  // Reads FOptions, so the options must be set first.
  UpdateLineWidths();
  // Matches the one fixed column and one fixed row set above: cell (1, 1) is the first that
  // scrolls.
  FCurrent = FAnchor = FTopLeft = TGridCoord{1, 1};

  setFocusPolicy(Qt::WheelFocus);
  // With tracking on, Qt reports mouse moves even while no button is held.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the background before a paint, so the paint code has to cover every pixel
  // of the area it is given.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int _Value) { OnScrollValue(Qt::Vertical, _Value); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int _Value) { OnScrollValue(Qt::Horizontal, _Value); });
  UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() = default;

// --- Sizes and options -----------------------------------------------------------------------

void TCustomGrid::SetColCount(int _Value) {
  // At least one column stays, so ColCount() - 1 is a valid index wherever it serves as a limit.
  _Value = std::max(1, _Value);
  if (_Value == ColCount())
    return;
  // The fixed count must stay below the count, so it is lowered first: going from 5 columns with 2
  // fixed to 2 columns leaves 1 fixed, going to 1 column leaves none.
  if (FixedCols() >= _Value)
    FCols.SetFixedCount(_Value - 1);
  FCols.SetCount(_Value);
  // Entries of removed columns are dropped, so columns added again later start as tab stops.
  FTabStops.erase(FTabStops.lower_bound(_Value), FTabStops.end());
  // The current cell and the anchor are pulled in directly, without asking SelectCell, because
  // their old column no longer exists.
  FCurrent.X = std::min(FCurrent.X, _Value - 1);
  FAnchor.X = std::min(FAnchor.X, _Value - 1);
  AfterSizeChange();
}

// Follows the same order as SetColCount: fixed count, count, current cell and anchor, then the
// view.
void TCustomGrid::SetRowCount(int _Value) {
  _Value = std::max(1, _Value);
  if (_Value == RowCount())
    return;
  if (FixedRows() >= _Value)
    FRows.SetFixedCount(_Value - 1);
  FRows.SetCount(_Value);
  FCurrent.Y = std::min(FCurrent.Y, _Value - 1);
  FAnchor.Y = std::min(FAnchor.Y, _Value - 1);
  AfterSizeChange();
}

void TCustomGrid::SetFixedCols(int _Value) {
  if (_Value < 0 || _Value >= ColCount())
    throw rtl::EInvalidOperation("Fixed column count must be less than column count");
  FCols.SetFixedCount(_Value);
  // The old current cell or first cell could now lie among the fixed columns, so both start again
  // at the first cell that scrolls.
  ResetPositions();
  AfterSizeChange();
}

void TCustomGrid::SetFixedRows(int _Value) {
  if (_Value < 0 || _Value >= RowCount())
    throw rtl::EInvalidOperation("Fixed row count must be less than row count");
  FRows.SetFixedCount(_Value);
  ResetPositions();
  AfterSizeChange();
}

void TCustomGrid::SetDefaultColWidth(int _Value) {
  FCols.SetDefaultExtent(_Value);
  AfterSizeChange();
}

void TCustomGrid::SetDefaultRowHeight(int _Value) {
  FRows.SetDefaultExtent(_Value);
  AfterSizeChange();
}

void TCustomGrid::SetGridLineWidth(int _Value) {
  FGridLineWidth = std::max(0, _Value);
  // The axes hold their own copy of the line width, which stays 0 while the lines are switched
  // off.
  UpdateLineWidths();
  AfterSizeChange();
}

void TCustomGrid::SetColWidths(int _Index, int _Value) {
  // An index out of range is ignored here, whereas MoveCurrent throws for one.
  if (_Index < 0 || _Index >= ColCount() || ColWidths(_Index) == _Value)
    return;
  FCols.SetExtent(_Index, _Value);
  AfterSizeChange();
}

void TCustomGrid::SetRowHeights(int _Index, int _Value) {
  if (_Index < 0 || _Index >= RowCount() || RowHeights(_Index) == _Value)
    return;
  FRows.SetExtent(_Index, _Value);
  AfterSizeChange();
}

bool TCustomGrid::TabStops(int _Index) const {
  auto it = FTabStops.find(_Index);
  // Only columns that are not tab stops have an entry; a missing one counts as true, also for an
  // index outside the grid.
  return it == FTabStops.end() || it->second;
}

void TCustomGrid::SetTabStops(int _Index, bool _Value) {
  if (_Index < 0 || _Index >= ColCount())
    return;
  if (_Value)
    FTabStops.erase(_Index);
  else
    FTabStops[_Index] = false;
}

void TCustomGrid::SetOptions(TGridOptions _Value) {
  if (_Value == FOptions)
    return;
  FOptions = _Value;
  if (!(FOptions & goEditing))
    HideEditor();
  // The line widths depend on the options and take part in the cell positions, so they come before
  // AfterSizeChange.
  UpdateLineWidths();
  AfterSizeChange();
  // The editor is asked for last, when the view and the scroll bars have settled for the new
  // options.
  if (FOptions & goAlwaysShowEditor)
    SetEditorMode(true);
}

void TCustomGrid::SetDefaultDrawing(bool _Value) {
  FDefaultDrawing = _Value;
  Invalidate();
}

void TCustomGrid::SetColor(TColor _Value) {
  FColor = _Value;
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor _Value) {
  FFixedColor = _Value;
  Invalidate();
}

void TCustomGrid::SetFont(const TFont& _Value) {
  FFont = _Value;
  // An editor that already exists has its own font and would otherwise keep the old one.
  if (FEditor)
    FEditor->setFont(FFont.ToQFont());
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle _Value) {
  FScrollBars = _Value;
  UpdateScrollBars();
}

void TCustomGrid::UpdateLineWidths() {
  // An axis has one line width for fixed and scrolled cells together, so either option is enough
  // to reserve it on the whole axis.
  FCols.SetLineWidth((FOptions & (goVertLine | goFixedVertLine)) ? FGridLineWidth : 0);
  FRows.SetLineWidth((FOptions & (goHorzLine | goFixedHorzLine)) ? FGridLineWidth : 0);
}

// Closes the editor and puts the view and the current cell on the first cell that scrolls. It
// writes the fields directly, without SelectCell or MoveView, so callers must run AfterSizeChange
// to bring the bars and the picture up to date.
void TCustomGrid::ResetPositions() {
  HideEditor();
  FTopLeft = TGridCoord{FixedCols(), FixedRows()};
  FLeftOffset = FTopOffset = 0;
  FCurrent = FAnchor = FTopLeft;
  // In row select mode the anchor holds the last column and the current cell the first scrolled
  // one: with 5 columns, 1 of them fixed, that is 4 and 1.
  if (FOptions & goRowSelect)
    FAnchor.X = ColCount() - 1;
}

// Clamping comes first because the scroll bars and the editor are placed from the view. MoveView
// does nothing when the view is already valid, so the bars must be updated here as well: their
// ranges depend on the sizes.
void TCustomGrid::AfterSizeChange() {
  ClampPositions();
  UpdateScrollBars();
  UpdateEditor();
  Invalidate();
}

// --- Position ----------------------------------------------------------------------------------

void TCustomGrid::SetCol(int _Value) {
  // Setting the column it already has does nothing, so OnClick does not run either.
  if (_Value != Col())
    FocusCell(_Value, Row(), true);
}

void TCustomGrid::SetRow(int _Value) {
  if (_Value != Row())
    FocusCell(Col(), _Value, true);
}

void TCustomGrid::SetLeftCol(int _Value) { MoveTopLeft(_Value, TopRow()); }

void TCustomGrid::SetTopRow(int _Value) {
  // The row is placed at its start pixel. MoveTopLeft would keep the part scrolled away if the row
  // were already the top one.
  if (VertPixelScrolling())
    MoveTopPixel(FRows.ScrolledStart(ClampInt(_Value, FixedRows(), RowCount() - 1)));
  else
    MoveTopLeft(LeftCol(), _Value);
}

// Left and Top become the anchor, Right and Bottom the current cell. Values are clamped to the
// grid, fixed cells included, and neither SelectCell nor OnClick is called, nor is the view
// scrolled.
void TCustomGrid::SetSelection(const TGridRect& _Value) {
  TGridRect old = Selection();
  FAnchor = TGridCoord{ClampInt(_Value.Left, 0, ColCount() - 1), ClampInt(_Value.Top, 0, RowCount() - 1)};
  FCurrent = TGridCoord{ClampInt(_Value.Right, 0, ColCount() - 1), ClampInt(_Value.Bottom, 0, RowCount() - 1)};
  InvalidateRect(old);
  InvalidateRect(Selection());
}

void TCustomGrid::FocusCell(int _Col, int _Row, bool _MoveAnchor) {
  MoveCurrent(_Col, _Row, _MoveAnchor, true);
  UpdateEditor();
  // Runs last, so that a handler finds the cell, the view and the editor settled.
  if (OnClick)
    OnClick(this);
}

// Does the work behind FocusCell: checks the index, lets SelectCell refuse, then moves the cell,
// the anchor and, if wanted, the view. A refusal returns before any state has changed.
void TCustomGrid::MoveCurrent(int _Col, int _Row, bool _MoveAnchor, bool _Show) {
  if (_Col < 0 || _Row < 0 || _Col >= ColCount() || _Row >= RowCount())
    throw rtl::EInvalidOperation("Grid index out of range");
  if (!SelectCell(_Col, _Row))
    return;
  // Taken before the cell moves, because the old block must be repainted too.
  TGridRect old = Selection();
  FCurrent = TGridCoord{_Col, _Row};
  if (!(FOptions & goAlwaysShowEditor))
    HideEditor();
  // Without goRangeSelect the anchor follows the cell in each case, so the selection cannot grow
  // beyond it, or beyond its row in row select mode.
  if (_MoveAnchor || !(FOptions & goRangeSelect)) {
    FAnchor = FCurrent;
    if (FOptions & goRowSelect)
      FAnchor.X = ColCount() - 1;
  } else {
    // Only the user's keys and mouse keep the anchor: the program moves it with the cell.
    FRangeGesture = true;
  }
  // Choosing cell (3, 2) of 5 columns with 1 fixed leaves the current cell at (1, 2) and, when the
  // anchor moves, the anchor at (4, 2). This must precede ClampInView, which then shows the row's
  // first scrolled column.
  if (FOptions & goRowSelect)
    FCurrent.X = FixedCols();
  if (_Show)
    ClampInView(FCurrent);
  // Both blocks are turned into pixels only now, with the view in its final place.
  InvalidateRect(old);
  InvalidateRect(Selection());
}

void TCustomGrid::MoveTopLeft(int _Left, int _Top) { MoveView(ColPlaceOf(_Left), RowPlaceOf(_Top)); }

TAxisPlace TCustomGrid::ColPlaceOf(int _Left) const {
  return FirstPlace(FCols, HorzPixelScrolling(), ColPlace(), _Left, ClientWidth());
}

TAxisPlace TCustomGrid::RowPlaceOf(int _Top) const {
  return FirstPlace(FRows, VertPixelScrolling(), RowPlace(), _Top, ClientHeight());
}

void TCustomGrid::MoveView(TAxisPlace _Cols, TAxisPlace _Rows) {
  // An unchanged place stops here, which spares a repaint and keeps TopLeftChanged for real moves.
  if (_Cols == ColPlace() && _Rows == RowPlace())
    return;
  // The cells and offsets must be stored before the calls below, since the scroll bars and the
  // editor read them.
  FTopLeft = TGridCoord{_Cols.First, _Rows.First};
  FLeftOffset = _Cols.Offset;
  FTopOffset = _Rows.Offset;
  UpdateScrollBars();
  UpdateEditor();
  Invalidate();
  TopLeftChanged();
}

// Pixels are counted from the first scrolled column, so 0 means scrolled fully back.
int64_t TCustomGrid::LeftPixel() const { return FCols.ScrolledStart(LeftCol()) + FLeftOffset; }

int64_t TCustomGrid::MaxLeftPixel() const { return FCols.MaxScrollPixel(ClientWidth()); }

void TCustomGrid::SetLeftPixel(int64_t _Value) {
  if (HorzPixelScrolling())
    MoveView(FCols.PlaceAt(_Value, ClientWidth()), RowPlace());
  else
    MoveTopLeft(FCols.CellAt(FixedCols(), std::max<int64_t>(0, _Value)), TopRow());
}

int64_t TCustomGrid::TopPixel() const { return FRows.ScrolledStart(TopRow()) + FTopOffset; }

int64_t TCustomGrid::MaxTopPixel() const { return FRows.MaxScrollPixel(ClientHeight()); }

void TCustomGrid::SetTopPixel(int64_t _Value) {
  if (VertPixelScrolling())
    MoveTopPixel(_Value);
  else
    MoveTopLeft(LeftCol(), FRows.CellAt(FixedRows(), std::max<int64_t>(0, _Value)));
}

// Scrolls just far enough to show the cell. The pixel path is meant for scrolled columns; a fixed
// one takes the other branch, where FirstShowing returns the present first column.
void TCustomGrid::ClampInView(TGridCoord _Cell) {
  const TAxisPlace cols = HorzPixelScrolling() && _Cell.X >= FixedCols()
                              ? FCols.PlaceAt(PixelShowing(_Cell.X), ClientWidth())
                              : ColPlaceOf(FirstShowing(FCols, LeftCol(), _Cell.X, ClientWidth()));
  // Both axes move in one call, so there is one repaint and one TopLeftChanged.
  MoveView(cols, RowPlaceShowing(_Cell.Y));
}

TAxisPlace TCustomGrid::RowPlaceShowing(int _Row) const {
  if (VertPixelScrolling() && _Row >= FixedRows())
    return FRows.PlaceAt(FRows.NearestShowing(_Row, TopPixel(), ClientHeight()), ClientHeight());
  return RowPlaceOf(FirstShowing(FRows, TopRow(), _Row, ClientHeight()));
}

bool TCustomGrid::RowWhole(int _Row, int _ClientHeight) const {
  // A top row scrolled in part is not whole: with TopRow 4 and an offset of 10 the first whole row
  // is 5. Fixed rows lie before TopRow and give false. The height is a parameter so that
  // resizeEvent can ask about the earlier one.
  return _Row >= TopRow() + (FTopOffset > 0 ? 1 : 0) && _Row <= LastWholeRow(_ClientHeight);
}

int64_t TCustomGrid::PixelShowing(int _Col) const {
  const int64_t start = FCols.ScrolledStart(_Col), end = start + FCols.Step(_Col);
  const int64_t view = LeftPixel(), width = FCols.ScrolledExtent(ClientWidth());
  // With the view at 100 and 200 wide, a column from 50 to 90 moves it to 50, one from 280 to 350
  // moves it to 350 - 200 = 150, and one from 120 to 180 leaves it alone.
  if (end - start <= width)
    return start < view ? start : (end > view + width ? end - width : view);
  // A column wider than the view is being read somewhere along it: moving to another row of it
  // must not throw the view back to its start.
  return end <= view || start >= view + width ? start : view;
}

// Assigning the present position again sends it through FirstPlace, which pulls it back into the
// valid range.
void TCustomGrid::ClampPositions() { MoveTopLeft(LeftCol(), TopRow()); }

// The base grid accepts each cell; a result of false makes MoveCurrent leave everything as it is.
bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::TopLeftChanged() {}

// --- Geometry ----------------------------------------------------------------------------------

int TCustomGrid::ClientWidth() const { return viewport()->width(); }

// The viewport excludes the scroll bars, so this shrinks when the horizontal one appears.
int TCustomGrid::ClientHeight() const { return viewport()->height(); }

int TCustomGrid::VisibleColCount() const {
  return std::max(0, FCols.LastFullVisible(LeftCol(), ClientWidth()) - LeftCol() + 1);
}

int TCustomGrid::VisibleRowCount() const { return std::max(0, LastWholeRow(ClientHeight()) - TopRow() + 1); }

int TCustomGrid::LastWholeRow(int _ClientHeight) const {
  // Measuring starts at the top row's own start, which lies FTopOffset above the visible edge: 100
  // pixels of height with an offset of 10 count as 110.
  return FRows.LastFullVisible(TopRow(), ClampInt(int64_t(_ClientHeight) + FTopOffset, 0, INT_MAX));
}

TGridCoord TCustomGrid::MaxTopLeft(TGridCoord _Cell) const {
  return TGridCoord{FCols.MaxFirst(_Cell.X, ClientWidth()), FRows.MaxFirst(_Cell.Y, ClientHeight())};
}

int64_t TCustomGrid::CellPos(const TGridAxis& _Axis, int _First, int _Offset, int _Index) const {
  if (_Index < _Axis.FixedCount())
    return _Axis.Span(0, _Index);
  if (_Index < _First)
    return -1;
  // With a fixed boundary at 65 and an offset of 10 the first scrolled cell starts at 55, partly
  // under the fixed ones. A position can thus be negative for a visible cell, so callers must not
  // take -1 alone as a sign of a hidden one.
  return _Axis.FixedBoundary() + _Axis.Span(_First, _Index) - _Offset;
}

int TCustomGrid::CellAtPixel(const TGridAxis& _Axis, int _First, int _Offset, int _Pixel, int _ClientExtent) const {
  if (_Pixel < 0 || _Pixel >= _ClientExtent)
    return -1;
  int64_t boundary = _Axis.FixedBoundary();
  // Past the fixed cells the pixel is counted from the first cell's start: boundary 65, offset 10
  // and pixel 70 give 15.
  int cell = _Pixel < boundary ? _Axis.CellAt(0, _Pixel) : _Axis.CellAt(_First, _Pixel - boundary + _Offset);
  // The room behind the last cell belongs to no cell.
  return cell >= _Axis.Count() ? -1 : cell;
}

TRect TCustomGrid::CellRect(int _Col, int _Row) const {
  if (_Col < 0 || _Row < 0 || _Col >= ColCount() || _Row >= RowCount())
    return TRect{};
  const bool scrolled = _Col >= FixedCols();
  const bool scrolledRow = _Row >= FixedRows();
  // Cells scrolled away are sorted out first, because CellPos answers -1 for them, which would
  // pass for a position below.
  if ((scrolled && _Col < LeftCol()) || (scrolledRow && _Row < TopRow()))
    return TRect{};
  int64_t x = CellPos(FCols, LeftCol(), FLeftOffset, _Col);
  int64_t y = CellPos(FRows, TopRow(), FTopOffset, _Row);
  int width = ColWidths(_Col);
  int height = RowHeights(_Row);
  // A scrolled cell shows only right of the fixed columns and below the fixed rows.
  const int64_t shownFromX = scrolled ? FCols.FixedBoundary() : 0;
  const int64_t shownFromY = scrolledRow ? FRows.FixedBoundary() : 0;
  if (x + width <= shownFromX || y + height <= shownFromY || x >= ClientWidth() || y >= ClientHeight() || width <= 0 ||
      height <= 0)
    return TRect{};
  // The rectangle is not clipped: it may begin under the fixed cells or run past the client area.
  return Bounds(static_cast<int>(x), static_cast<int>(y), width, height);
}

// Each axis is looked up on its own, so one part can be -1 while the other names a real column or
// row.
TGridCoord TCustomGrid::MouseCoord(int _X, int _Y) const {
  return TGridCoord{CellAtPixel(FCols, LeftCol(), FLeftOffset, _X, ClientWidth()),
                    CellAtPixel(FRows, TopRow(), FTopOffset, _Y, ClientHeight())};
}

void TCustomGrid::MouseToCell(int _X, int _Y, int& _Col, int& _Row) const {
  TGridCoord cell = MouseCoord(_X, _Y);
  _Col = cell.X;
  _Row = cell.Y;
}

TRect TCustomGrid::PixelRectOf(const TGridRect& _Rect) const {
  // Per axis: the pixels of the block's fixed part and of its part from the first scrolled
  // cell on, clipped to the client area; the block's cells scrolled away have no pixels.
  auto axisPixels = [](const TGridAxis& _Axis, int _First, int _Offset, int _Low, int _High, int _Client,
                       int64_t& _Start, int64_t& _End) {
    // This start and end mark an empty range, which the test after both axes turns into an empty
    // rectangle.
    _Start = INT64_MAX;
    _End = -1;
    _Low = std::max(_Low, 0);
    _High = std::min(_High, _Axis.Count() - 1);
    if (_High < _Low)
      return;
    if (_Low < _Axis.FixedCount()) {
      _Start = _Axis.Span(0, _Low);
      _End = _Axis.Span(0, std::min(_High, _Axis.FixedCount() - 1) + 1);
    }
    if (_High >= _First) {
      int from = std::max(_Low, _First);
      // A cell scrolled in part shows only from the fixed cells' boundary on.
      int64_t scrolledStart =
          std::max(_Axis.FixedBoundary(), _Axis.FixedBoundary() + _Axis.Span(_First, from) - _Offset);
      int64_t scrolledEnd = _Axis.FixedBoundary() + _Axis.Span(_First, _High + 1) - _Offset;
      if (scrolledStart < _Client && scrolledEnd > scrolledStart) {
        // A block reaching from the fixed cells into the scrolled ones has two parts that meet at
        // the fixed boundary, so the smaller start and larger end join them without a gap.
        _Start = std::min(_Start, scrolledStart);
        _End = std::max(_End, scrolledEnd);
      }
    }
    _End = std::min<int64_t>(_End, _Client);
  };
  int64_t left, right, top, bottom;
  axisPixels(FCols, LeftCol(), FLeftOffset, _Rect.Left, _Rect.Right, ClientWidth(), left, right);
  axisPixels(FRows, TopRow(), FTopOffset, _Rect.Top, _Rect.Bottom, ClientHeight(), top, bottom);
  if (right <= left || bottom <= top)
    return TRect{};
  return TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

// --- Repainting ----------------------------------------------------------------------------------

void TCustomGrid::InvalidateRect(const TGridRect& _Rect) {
  TRect pixels = PixelRectOf(_Rect);
  if (pixels.Width() > 0 && pixels.Height() > 0)
    viewport()->update(ToQRect(pixels));
}

void TCustomGrid::InvalidateCell(int _Col, int _Row) { InvalidateRect(TGridRect{_Col, _Row, _Col, _Row}); }

void TCustomGrid::InvalidateRow(int _Row) { InvalidateRect(TGridRect{0, _Row, ColCount() - 1, _Row}); }

void TCustomGrid::InvalidateCol(int _Col) { InvalidateRect(TGridRect{_Col, 0, _Col, RowCount() - 1}); }

void TCustomGrid::Invalidate() { viewport()->update(); }

// Paints at once, while Invalidate only schedules a paint that Qt can merge with others.
void TCustomGrid::Repaint() { viewport()->repaint(); }

// --- Scroll bars --------------------------------------------------------------------------------

TScrollMap TCustomGrid::RowScrollMap() const {
  if (VertPixelScrolling())
    return TScrollMap{0, MaxTopPixel()};
  TGridCoord max = MaxTopLeft(TGridCoord{ColCount() - 1, RowCount() - 1});
  // In whole-row mode the map begins at the first scrolled row. The maximum is held at that row or
  // above, so the map is never reversed.
  return TScrollMap{FixedRows(), std::max(FixedRows(), max.Y)};
}

// Serves whole-column scrolling only; with pixel scrolling the horizontal bar holds the pixel
// position itself.
TScrollMap TCustomGrid::ColScrollMap() const {
  TGridCoord max = MaxTopLeft(TGridCoord{ColCount() - 1, RowCount() - 1});
  return TScrollMap{FixedCols(), std::max(FixedCols(), max.X)};
}

void TCustomGrid::UpdateScrollBars() {
  // Changing a range may show or hide a scroll bar, which resizes the viewport and comes back
  // here; the guard keeps the value signals of these updates from moving the top-left cell.
  bool wasUpdating = FUpdatingScrollBars;
  FUpdatingScrollBars = true;
  setVerticalScrollBarPolicy(PolicyOf(FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth));
  setHorizontalScrollBarPolicy(
      PolicyOf(FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth));
  TScrollMap rows = RowScrollMap();
  // The range is set before the value, because a QScrollBar cuts its value to the range it has at
  // that moment.
  verticalScrollBar()->setRange(0, rows.Maximum());
  if (VertPixelScrolling()) {
    // Past 2^31 pixels a value stands for several, and so do the steps.
    verticalScrollBar()->setPageStep(ScrollStepOf(rows, FRows.ScrolledExtent(ClientHeight())));
    verticalScrollBar()->setSingleStep(ScrollStepOf(rows, DefaultRowHeight()));
    verticalScrollBar()->setValue(rows.ToScroll(TopPixel()));
  } else {
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setValue(rows.ToScroll(TopRow()));
  }
  if (HorzPixelScrolling()) {
    // No map is used here, so a position beyond the int range is held at INT_MAX.
    horizontalScrollBar()->setRange(0, ClampInt(MaxLeftPixel(), 0, INT_MAX));
    horizontalScrollBar()->setPageStep(ClampInt(FCols.ScrolledExtent(ClientWidth()), 1, INT_MAX));
    horizontalScrollBar()->setSingleStep(std::max(1, DefaultRowHeight()));
    horizontalScrollBar()->setValue(ClampInt(LeftPixel(), 0, INT_MAX));
  } else {
    TScrollMap cols = ColScrollMap();
    horizontalScrollBar()->setRange(0, cols.Maximum());
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setValue(cols.ToScroll(LeftCol()));
  }
  // Restores the earlier state instead of clearing it, so that a nested call does not lift the
  // guard of the one still running.
  FUpdatingScrollBars = wasUpdating;
}

void TCustomGrid::OnScrollValue(Qt::Orientation _Orientation, int _Value) {
  if (FUpdatingScrollBars)
    return;
  // Vertical values pass through the map that UpdateScrollBars used to set them, while horizontal
  // pixel values are taken as they are, just as they were written.
  if (_Orientation == Qt::Vertical && VertPixelScrolling())
    MoveTopPixel(RowScrollMap().FromScroll(_Value));
  else if (_Orientation == Qt::Vertical)
    MoveTopLeft(LeftCol(), static_cast<int>(RowScrollMap().FromScroll(_Value)));
  else if (HorzPixelScrolling())
    MoveView(FCols.PlaceAt(_Value, ClientWidth()), RowPlace());
  else
    MoveTopLeft(static_cast<int>(ColScrollMap().FromScroll(_Value)), TopRow());
}

void TCustomGrid::scrollContentsBy(int, int) {
  // The top-left cell follows the scroll bars through OnScrollValue, which repaints.
}

void TCustomGrid::resizeEvent(QResizeEvent* _Event) {
  QAbstractScrollArea::resizeEvent(_Event);
  // What the handler changes may show or hide a scroll bar, which resizes the view once more
  // without a resize event of its own while this one runs: the handler hears of it too. A few
  // rounds settle it (a bar that comes and goes with the size would never).
  // A row the user could read whole stays whole when the view gets shorter: a scroll bar that
  // appears under it (a wider line came into view) would otherwise cover half of it.
  const int row = Row();
  // The viewport already has its new size here, so the row is judged by the height kept from the
  // last resize, and before clamping moves the view.
  const bool rowWhole = RowWhole(row, FShownHeight);
  for (int round = 0; round < 3; ++round) {
    const QSize client = viewport()->size();
    ClampPositions();
    UpdateScrollBars();
    UpdateEditor();
    if (OnResize)
      OnResize(this);
    // A round in which the viewport kept its size has settled everything.
    if (viewport()->size() == client)
      break;
  }
  // Only a row that was whole and no longer is moves the view, so a row the user had already
  // scrolled partly out stays where it is.
  if (rowWhole && !RowWhole(row, ClientHeight()))
    MoveView(ColPlace(), RowPlaceShowing(row));
  // Kept for the next resize, which needs the height the user saw before it.
  FShownHeight = ClientHeight();
}

} // namespace gui
