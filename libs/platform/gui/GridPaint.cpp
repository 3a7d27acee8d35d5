// The grid base's painting: walks only the cells inside the dirty rectangle, prepares the canvas
// for each cell's state, lets DrawCell draw it and adds the grid lines and the focus frame.
#include "gui/Grid.h"

#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>

namespace gui {
namespace {

/// Unbinds the canvas from the painter however the paint ends.
class TCanvasBinding {
public:
  TCanvasBinding(TCanvas& canvas, QPainter* painter, const QPalette* palette) : FCanvas(canvas) {
    FCanvas.SetPainter(painter, palette);
  }
  ~TCanvasBinding() { FCanvas.SetPainter(nullptr); }
  TCanvasBinding(const TCanvasBinding&) = delete;
  TCanvasBinding& operator=(const TCanvasBinding&) = delete;

private:
  TCanvas& FCanvas;
};

/// One visible cell position along an axis.
struct TShownCell {
  int Index;
  int Pos;
};

/// The cells of an axis that reach into [DirtyLow, DirtyHigh): the fixed ones, then the scrolled
/// ones from `First`, stopping at the client edge; hidden cells are skipped without a walk.
std::vector<TShownCell> ShownCells(const TGridAxis& axis, int first, int client, int dirtyLow, int dirtyHigh) {
  std::vector<TShownCell> cells;
  auto walk = [&](int from, int to, int64_t pos) {
    for (int i = axis.NextShown(from); i < to && pos < client && pos < dirtyHigh; i = axis.NextShown(i + 1)) {
      int64_t end = pos + axis.Step(i);
      if (end > dirtyLow)
        cells.push_back(TShownCell{i, static_cast<int>(pos)});
      pos = end;
    }
  };
  walk(0, axis.FixedCount(), 0);
  walk(first, axis.Count(), axis.FixedBoundary());
  return cells;
}

} // namespace

void TCustomGrid::paintEvent(QPaintEvent* Event) {
  QPainter painter(viewport());
  TCanvasBinding binding(FCanvas, &painter, &palette());
  const QRect dirty = Event->rect();
  painter.fillRect(dirty, ColorToQColor(FColor, &palette()));
  std::vector<TShownCell> cols = ShownCells(FCols, LeftCol(), ClientWidth(), dirty.left(), dirty.right() + 1);
  std::vector<TShownCell> rows = ShownCells(FRows, TopRow(), ClientHeight(), dirty.top(), dirty.bottom() + 1);
  for (const TShownCell& row : rows) {
    for (const TShownCell& col : cols) {
      TRect rect = Bounds(col.Pos, row.Pos, FCols.Extent(col.Index), FRows.Extent(row.Index));
      PaintCell(col.Index, row.Index, rect);
      PaintLines(col.Index, row.Index, rect);
    }
  }
}

TGridDrawState TCustomGrid::DrawStateOf(int ACol, int ARow) const {
  if (ACol < FixedCols() || ARow < FixedRows())
    return gdFixed;
  TGridDrawState state = 0;
  if (Selection().Contains(ACol, ARow))
    state |= gdSelected;
  bool focused = hasFocus() || (FEditor && FEditor->hasFocus());
  if (focused && ACol == Col() && ARow == Row())
    state |= gdFocused;
  return state;
}

void TCustomGrid::PrepareCanvas(TGridDrawState State) {
  FCanvas.Font() = FFont;
  FCanvas.Brush() = TBrush();
  FCanvas.Pen() = TPen();
  bool highlighted = (State & gdSelected) &&
                     (!(State & gdFocused) || (FOptions & (goDrawFocusSelected | goRowSelect)));
  if (State & gdFixed) {
    FCanvas.Brush().SetColor(FFixedColor);
  } else if (highlighted) {
    FCanvas.Brush().SetColor(clHighlight);
    FCanvas.Font().SetColor(clHighlightText);
  } else {
    FCanvas.Brush().SetColor(FColor);
  }
}

void TCustomGrid::PaintCell(int ACol, int ARow, const TRect& ARect) {
  TGridDrawState state = DrawStateOf(ACol, ARow);
  PrepareCanvas(state);
  if (FDefaultDrawing)
    FCanvas.FillRect(ARect);
  DrawCell(ACol, ARow, ARect, state);
  bool editorShown = FEditor && FEditor->isVisible();
  if (FDefaultDrawing && (state & gdFocused) && !(FOptions & goRowSelect) && !editorShown) {
    FCanvas.Font().SetColor(FFont.Color());
    FCanvas.DrawFocusRect(ARect);
  }
}

void TCustomGrid::PaintLines(int ACol, int ARow, const TRect& ARect) {
  QPainter* painter = FCanvas.Painter();
  bool fixed = ACol < FixedCols() || ARow < FixedRows();
  int vertical = FCols.LineWidth();
  int horizontal = FRows.LineWidth();
  QColor color = ColorToQColor(fixed ? clBtnShadow : clSilver, &palette());
  if (vertical > 0 && (FOptions & (fixed ? goFixedVertLine : goVertLine)))
    painter->fillRect(QRect(ARect.Right, ARect.Top, vertical, ARect.Height() + horizontal), color);
  if (horizontal > 0 && (FOptions & (fixed ? goFixedHorzLine : goHorzLine)))
    painter->fillRect(QRect(ARect.Left, ARect.Bottom, ARect.Width() + vertical, horizontal), color);
}

} // namespace gui
