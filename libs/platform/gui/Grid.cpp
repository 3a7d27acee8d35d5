// The grid base's state: sizes, options, the current cell, the selection, the top-left cell,
// the scroll bars and the geometry queries. Painting is in GridPaint.cpp, input in GridInput.cpp.
#include "gui/Grid.h"

#include <algorithm>

#include <QLineEdit>
#include <QScrollBar>

#include "rtl/Exceptions.h"

namespace gui {
namespace {

constexpr TGridOptions kDefaultOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

int ClampInt(int64_t value, int low, int high) {
  return static_cast<int>(std::clamp<int64_t>(value, low, std::max(low, high)));
}

Qt::ScrollBarPolicy PolicyOf(bool wanted) { return wanted ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff; }

} // namespace

TCustomGrid::TCustomGrid(QWidget* Parent) : QAbstractScrollArea(Parent) {
  FCols.SetCount(5);
  FCols.SetFixedCount(1);
  FCols.SetDefaultExtent(64);
  FRows.SetCount(5);
  FRows.SetFixedCount(1);
  FRows.SetDefaultExtent(24);
  FOptions = kDefaultOptions;
  UpdateLineWidths();
  FCurrent = FAnchor = FTopLeft = TGridCoord{1, 1};

  setFocusPolicy(Qt::WheelFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { OnScrollValue(Qt::Vertical, value); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { OnScrollValue(Qt::Horizontal, value); });
  UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() = default;

// --- Sizes and options -----------------------------------------------------------------------

void TCustomGrid::SetColCount(int Value) {
  Value = std::max(1, Value);
  if (Value == ColCount())
    return;
  if (FixedCols() >= Value)
    FCols.SetFixedCount(Value - 1);
  FCols.SetCount(Value);
  FTabStops.erase(FTabStops.lower_bound(Value), FTabStops.end());
  FCurrent.X = std::min(FCurrent.X, Value - 1);
  FAnchor.X = std::min(FAnchor.X, Value - 1);
  AfterSizeChange();
}

void TCustomGrid::SetRowCount(int Value) {
  Value = std::max(1, Value);
  if (Value == RowCount())
    return;
  if (FixedRows() >= Value)
    FRows.SetFixedCount(Value - 1);
  FRows.SetCount(Value);
  FCurrent.Y = std::min(FCurrent.Y, Value - 1);
  FAnchor.Y = std::min(FAnchor.Y, Value - 1);
  AfterSizeChange();
}

void TCustomGrid::SetFixedCols(int Value) {
  if (Value < 0 || Value >= ColCount())
    throw rtl::EInvalidOperation("Fixed column count must be less than column count");
  FCols.SetFixedCount(Value);
  ResetPositions();
  AfterSizeChange();
}

void TCustomGrid::SetFixedRows(int Value) {
  if (Value < 0 || Value >= RowCount())
    throw rtl::EInvalidOperation("Fixed row count must be less than row count");
  FRows.SetFixedCount(Value);
  ResetPositions();
  AfterSizeChange();
}

void TCustomGrid::SetDefaultColWidth(int Value) {
  FCols.SetDefaultExtent(Value);
  AfterSizeChange();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
  FRows.SetDefaultExtent(Value);
  AfterSizeChange();
}

void TCustomGrid::SetGridLineWidth(int Value) {
  FGridLineWidth = std::max(0, Value);
  UpdateLineWidths();
  AfterSizeChange();
}

void TCustomGrid::SetColWidths(int Index, int Value) {
  if (Index < 0 || Index >= ColCount() || ColWidths(Index) == Value)
    return;
  FCols.SetExtent(Index, Value);
  AfterSizeChange();
}

void TCustomGrid::SetRowHeights(int Index, int Value) {
  if (Index < 0 || Index >= RowCount() || RowHeights(Index) == Value)
    return;
  FRows.SetExtent(Index, Value);
  AfterSizeChange();
}

bool TCustomGrid::TabStops(int Index) const {
  auto it = FTabStops.find(Index);
  return it == FTabStops.end() || it->second;
}

void TCustomGrid::SetTabStops(int Index, bool Value) {
  if (Index < 0 || Index >= ColCount())
    return;
  if (Value)
    FTabStops.erase(Index);
  else
    FTabStops[Index] = false;
}

void TCustomGrid::SetOptions(TGridOptions Value) {
  if (Value == FOptions)
    return;
  FOptions = Value;
  if (!(FOptions & goEditing))
    HideEditor();
  UpdateLineWidths();
  AfterSizeChange();
  if (FOptions & goAlwaysShowEditor)
    SetEditorMode(true);
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
  FDefaultDrawing = Value;
  Invalidate();
}

void TCustomGrid::SetColor(TColor Value) {
  FColor = Value;
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value) {
  FFixedColor = Value;
  Invalidate();
}

void TCustomGrid::SetFont(const TFont& Value) {
  FFont = Value;
  if (FEditor)
    FEditor->setFont(FFont.ToQFont());
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  UpdateScrollBars();
}

void TCustomGrid::UpdateLineWidths() {
  FCols.SetLineWidth((FOptions & (goVertLine | goFixedVertLine)) ? FGridLineWidth : 0);
  FRows.SetLineWidth((FOptions & (goHorzLine | goFixedHorzLine)) ? FGridLineWidth : 0);
}

void TCustomGrid::ResetPositions() {
  HideEditor();
  FTopLeft = TGridCoord{FixedCols(), FixedRows()};
  FCurrent = FAnchor = FTopLeft;
  if (FOptions & goRowSelect)
    FAnchor.X = ColCount() - 1;
}

void TCustomGrid::AfterSizeChange() {
  ClampPositions();
  UpdateScrollBars();
  UpdateEditor();
  Invalidate();
}

// --- Position ----------------------------------------------------------------------------------

void TCustomGrid::SetCol(int Value) {
  if (Value != Col())
    FocusCell(Value, Row(), true);
}

void TCustomGrid::SetRow(int Value) {
  if (Value != Row())
    FocusCell(Col(), Value, true);
}

void TCustomGrid::SetLeftCol(int Value) { MoveTopLeft(Value, TopRow()); }

void TCustomGrid::SetTopRow(int Value) { MoveTopLeft(LeftCol(), Value); }

void TCustomGrid::SetSelection(const TGridRect& Value) {
  TGridRect old = Selection();
  FAnchor = TGridCoord{ClampInt(Value.Left, 0, ColCount() - 1), ClampInt(Value.Top, 0, RowCount() - 1)};
  FCurrent = TGridCoord{ClampInt(Value.Right, 0, ColCount() - 1), ClampInt(Value.Bottom, 0, RowCount() - 1)};
  InvalidateRect(old);
  InvalidateRect(Selection());
}

void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  MoveCurrent(ACol, ARow, MoveAnchor, true);
  UpdateEditor();
  if (OnClick)
    OnClick(this);
}

void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    throw rtl::EInvalidOperation("Grid index out of range");
  if (!SelectCell(ACol, ARow))
    return;
  TGridRect old = Selection();
  FCurrent = TGridCoord{ACol, ARow};
  if (!(FOptions & goAlwaysShowEditor))
    HideEditor();
  if (MoveAnchor || !(FOptions & goRangeSelect)) {
    FAnchor = FCurrent;
    if (FOptions & goRowSelect)
      FAnchor.X = ColCount() - 1;
  }
  if (FOptions & goRowSelect)
    FCurrent.X = FixedCols();
  if (Show)
    ClampInView(FCurrent);
  InvalidateRect(old);
  InvalidateRect(Selection());
}

void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
  TGridCoord max = MaxTopLeft(TGridCoord{ColCount() - 1, RowCount() - 1});
  TGridCoord next{ClampInt(ALeft, FixedCols(), max.X), ClampInt(ATop, FixedRows(), max.Y)};
  if (next == FTopLeft)
    return;
  FTopLeft = next;
  UpdateScrollBars();
  UpdateEditor();
  Invalidate();
  TopLeftChanged();
}

void TCustomGrid::ClampInView(TGridCoord Cell) {
  int left = LeftCol();
  int top = TopRow();
  if (Cell.X >= FixedCols()) {
    if (Cell.X < left)
      left = Cell.X;
    else if (Cell.X > FCols.LastFullVisible(left, ClientWidth()))
      left = FCols.MaxFirst(Cell.X, ClientWidth());
  }
  if (Cell.Y >= FixedRows()) {
    if (Cell.Y < top)
      top = Cell.Y;
    else if (Cell.Y > FRows.LastFullVisible(top, ClientHeight()))
      top = FRows.MaxFirst(Cell.Y, ClientHeight());
  }
  MoveTopLeft(left, top);
}

void TCustomGrid::ClampPositions() {
  TGridCoord max = MaxTopLeft(TGridCoord{ColCount() - 1, RowCount() - 1});
  TGridCoord next{ClampInt(FTopLeft.X, FixedCols(), max.X), ClampInt(FTopLeft.Y, FixedRows(), max.Y)};
  if (next != FTopLeft)
    MoveTopLeft(next.X, next.Y);
}

bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::TopLeftChanged() {}

// --- Geometry ----------------------------------------------------------------------------------

int TCustomGrid::ClientWidth() const { return viewport()->width(); }

int TCustomGrid::ClientHeight() const { return viewport()->height(); }

int TCustomGrid::VisibleColCount() const {
  return std::max(0, FCols.LastFullVisible(LeftCol(), ClientWidth()) - LeftCol() + 1);
}

int TCustomGrid::VisibleRowCount() const {
  return std::max(0, FRows.LastFullVisible(TopRow(), ClientHeight()) - TopRow() + 1);
}

TGridCoord TCustomGrid::MaxTopLeft(TGridCoord Cell) const {
  return TGridCoord{FCols.MaxFirst(Cell.X, ClientWidth()), FRows.MaxFirst(Cell.Y, ClientHeight())};
}

int64_t TCustomGrid::CellPos(const TGridAxis& Axis, int First, int Index) const {
  if (Index < Axis.FixedCount())
    return Axis.Span(0, Index);
  if (Index < First)
    return -1;
  return Axis.FixedBoundary() + Axis.Span(First, Index);
}

int TCustomGrid::CellAtPixel(const TGridAxis& Axis, int First, int Pixel, int ClientExtent) const {
  if (Pixel < 0 || Pixel >= ClientExtent)
    return -1;
  int64_t boundary = Axis.FixedBoundary();
  int cell = Pixel < boundary ? Axis.CellAt(0, Pixel) : Axis.CellAt(First, Pixel - boundary);
  return cell >= Axis.Count() ? -1 : cell;
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    return TRect{};
  int64_t x = CellPos(FCols, LeftCol(), ACol);
  int64_t y = CellPos(FRows, TopRow(), ARow);
  int width = ColWidths(ACol);
  int height = RowHeights(ARow);
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight() || width <= 0 || height <= 0)
    return TRect{};
  return Bounds(static_cast<int>(x), static_cast<int>(y), width, height);
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
  return TGridCoord{CellAtPixel(FCols, LeftCol(), X, ClientWidth()), CellAtPixel(FRows, TopRow(), Y, ClientHeight())};
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  TGridCoord cell = MouseCoord(X, Y);
  ACol = cell.X;
  ARow = cell.Y;
}

TRect TCustomGrid::PixelRectOf(const TGridRect& ARect) const {
  // Per axis: the pixels of the block's fixed part and of its part from the first scrolled
  // cell on, clipped to the client area; the block's cells scrolled away have no pixels.
  auto axisPixels = [](const TGridAxis& axis, int first, int low, int high, int client, int64_t& start, int64_t& end) {
    start = INT64_MAX;
    end = -1;
    low = std::max(low, 0);
    high = std::min(high, axis.Count() - 1);
    if (high < low)
      return;
    if (low < axis.FixedCount()) {
      start = axis.Span(0, low);
      end = axis.Span(0, std::min(high, axis.FixedCount() - 1) + 1);
    }
    if (high >= first) {
      int from = std::max(low, first);
      int64_t scrolledStart = axis.FixedBoundary() + axis.Span(first, from);
      if (scrolledStart < client) {
        start = std::min(start, scrolledStart);
        end = std::max(end, axis.FixedBoundary() + axis.Span(first, high + 1));
      }
    }
    end = std::min<int64_t>(end, client);
  };
  int64_t left, right, top, bottom;
  axisPixels(FCols, LeftCol(), ARect.Left, ARect.Right, ClientWidth(), left, right);
  axisPixels(FRows, TopRow(), ARect.Top, ARect.Bottom, ClientHeight(), top, bottom);
  if (right <= left || bottom <= top)
    return TRect{};
  return TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

// --- Repainting ----------------------------------------------------------------------------------

void TCustomGrid::InvalidateRect(const TGridRect& ARect) {
  TRect pixels = PixelRectOf(ARect);
  if (pixels.Width() > 0 && pixels.Height() > 0)
    viewport()->update(ToQRect(pixels));
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) { InvalidateRect(TGridRect{ACol, ARow, ACol, ARow}); }

void TCustomGrid::InvalidateRow(int ARow) { InvalidateRect(TGridRect{0, ARow, ColCount() - 1, ARow}); }

void TCustomGrid::InvalidateCol(int ACol) { InvalidateRect(TGridRect{ACol, 0, ACol, RowCount() - 1}); }

void TCustomGrid::Invalidate() { viewport()->update(); }

void TCustomGrid::Repaint() { viewport()->repaint(); }

// --- Scroll bars --------------------------------------------------------------------------------

TScrollMap TCustomGrid::RowScrollMap() const {
  TGridCoord max = MaxTopLeft(TGridCoord{ColCount() - 1, RowCount() - 1});
  return TScrollMap{FixedRows(), std::max(FixedRows(), max.Y)};
}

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
  setHorizontalScrollBarPolicy(PolicyOf(FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth));
  TScrollMap rows = RowScrollMap();
  verticalScrollBar()->setRange(0, rows.Maximum());
  verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setValue(rows.ToScroll(TopRow()));
  TScrollMap cols = ColScrollMap();
  horizontalScrollBar()->setRange(0, cols.Maximum());
  horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
  horizontalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setValue(cols.ToScroll(LeftCol()));
  FUpdatingScrollBars = wasUpdating;
}

void TCustomGrid::OnScrollValue(Qt::Orientation Orientation, int Value) {
  if (FUpdatingScrollBars)
    return;
  if (Orientation == Qt::Vertical)
    MoveTopLeft(LeftCol(), static_cast<int>(RowScrollMap().FromScroll(Value)));
  else
    MoveTopLeft(static_cast<int>(ColScrollMap().FromScroll(Value)), TopRow());
}

void TCustomGrid::scrollContentsBy(int, int) {
  // The top-left cell follows the scroll bars through OnScrollValue, which repaints.
}

void TCustomGrid::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  ClampPositions();
  UpdateScrollBars();
  UpdateEditor();
  if (OnResize)
    OnResize(this);
}

} // namespace gui
