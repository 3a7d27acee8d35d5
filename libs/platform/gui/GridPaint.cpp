// The grid base's painting: walks only the cells inside the dirty rectangle, prepares the canvas
// for each cell's state, lets DrawCell draw it and adds the grid lines and the focus frame.
#include "gui/Grid.h"

#include <algorithm>

#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>

namespace gui {
namespace {

/// Unbinds the canvas from the painter however the paint ends.
class TCanvasBinding {
public:
  TCanvasBinding(TCanvas& _Canvas, QPainter* _Painter, const QPalette* _Palette) : FCanvas(_Canvas) {
    FCanvas.SetPainter(_Painter, _Palette);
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

/// The cells of an axis that reach into [`_DirtyLow`, `_DirtyHigh`): the fixed ones, then the
/// scrolled ones from `_First` (`_Offset` pixels of it scrolled away), stopping at the client
/// edge; hidden cells are skipped without a walk.
std::vector<TShownCell> ShownCells(const TGridAxis& _Axis, int _First, int _Offset, int _Client, int _DirtyLow,
                                   int _DirtyHigh) {
  std::vector<TShownCell> cells;
  auto walk = [&](int _From, int _To, int64_t _Pos) {
    for (int i = _Axis.NextShown(_From); i < _To && _Pos < _Client && _Pos < _DirtyHigh; i = _Axis.NextShown(i + 1)) {
      int64_t end = _Pos + _Axis.Step(i);
      if (end > _DirtyLow)
        cells.push_back(TShownCell{i, static_cast<int>(_Pos)});
      _Pos = end;
    }
  };
  walk(0, _Axis.FixedCount(), 0);
  walk(_First, _Axis.Count(), _Axis.FixedBoundary() - _Offset);
  return cells;
}

} // namespace

void TCustomGrid::paintEvent(QPaintEvent* _Event) {
  QPainter painter(viewport());
  TCanvasBinding binding(FCanvas, &painter, &palette());
  const QRect dirty = _Event->rect();
  painter.fillRect(dirty, ColorToQColor(FColor, &palette()));
  std::vector<TShownCell> cols =
      ShownCells(FCols, LeftCol(), FLeftOffset, ClientWidth(), dirty.left(), dirty.right() + 1);
  std::vector<TShownCell> rows =
      ShownCells(FRows, TopRow(), FTopOffset, ClientHeight(), dirty.top(), dirty.bottom() + 1);
  const auto colsFixedEnd =
      std::find_if(cols.begin(), cols.end(), [this](const TShownCell& _Col) { return _Col.Index >= FixedCols(); });
  const auto rowsFixedEnd =
      std::find_if(rows.begin(), rows.end(), [this](const TShownCell& _Row) { return _Row.Index >= FixedRows(); });
  const int left = static_cast<int>(FCols.FixedBoundary()), top = static_cast<int>(FRows.FixedBoundary());
  // A cell scrolled in part reaches left under the fixed columns, or up under the fixed rows,
  // which must stay whole: each block of cells paints inside its own part of the view.
  const auto paintBlock = [&](auto _ColFrom, auto _ColTo, auto _RowFrom, auto _RowTo, int _Left, int _Top) {
    if (_ColFrom == _ColTo || _RowFrom == _RowTo)
      return;
    painter.save();
    painter.setClipRect(QRect(_Left, _Top, ClientWidth() - _Left, ClientHeight() - _Top), Qt::IntersectClip);
    for (auto row = _RowFrom; row != _RowTo; ++row) {
      for (auto col = _ColFrom; col != _ColTo; ++col) {
        TRect rect = Bounds(col->Pos, row->Pos, FCols.Extent(col->Index), FRows.Extent(row->Index));
        PaintCell(col->Index, row->Index, rect);
        PaintLines(col->Index, row->Index, rect);
      }
    }
    painter.restore();
  };
  paintBlock(cols.begin(), colsFixedEnd, rows.begin(), rowsFixedEnd, 0, 0);
  paintBlock(colsFixedEnd, cols.end(), rows.begin(), rowsFixedEnd, left, 0);
  paintBlock(cols.begin(), colsFixedEnd, rowsFixedEnd, rows.end(), 0, top);
  paintBlock(colsFixedEnd, cols.end(), rowsFixedEnd, rows.end(), left, top);
}

TGridDrawState TCustomGrid::DrawStateOf(int _Col, int _Row) const {
  if (_Col < FixedCols() || _Row < FixedRows())
    return gdFixed;
  TGridDrawState state = 0;
  if (Selection().Contains(_Col, _Row))
    state |= gdSelected;
  bool focused = hasFocus() || (FEditor && FEditor->hasFocus());
  if (focused && _Col == Col() && _Row == Row())
    state |= gdFocused;
  return state;
}

void TCustomGrid::PrepareCanvas(TGridDrawState _State) {
  FCanvas.Font() = FFont;
  FCanvas.Brush() = TBrush();
  FCanvas.Pen() = TPen();
  bool highlighted =
      (_State & gdSelected) && (!(_State & gdFocused) || (FOptions & (goDrawFocusSelected | goRowSelect)));
  if (_State & gdFixed) {
    FCanvas.Brush().SetColor(FFixedColor);
  } else if (highlighted) {
    FCanvas.Brush().SetColor(clHighlight);
    FCanvas.Font().SetColor(clHighlightText);
  } else {
    FCanvas.Brush().SetColor(FColor);
  }
}

void TCustomGrid::PaintCell(int _Col, int _Row, const TRect& _Rect) {
  TGridDrawState state = DrawStateOf(_Col, _Row);
  PrepareCanvas(state);
  // The paint filled the view in the grid's colour already: a cell of that colour needs no
  // second fill, which would cost as much as the text again.
  if (FDefaultDrawing && FCanvas.Brush().Color() != FColor)
    FCanvas.FillRect(_Rect);
  DrawCell(_Col, _Row, _Rect, state);
  bool editorShown = FEditor && FEditor->isVisible();
  if (FDefaultDrawing && (state & gdFocused) && !(FOptions & goRowSelect) && !editorShown) {
    FCanvas.Font().SetColor(FFont.Color());
    FCanvas.DrawFocusRect(_Rect);
  }
}

void TCustomGrid::PaintLines(int _Col, int _Row, const TRect& _Rect) {
  QPainter* painter = FCanvas.Painter();
  bool fixed = _Col < FixedCols() || _Row < FixedRows();
  int vertical = FCols.LineWidth();
  int horizontal = FRows.LineWidth();
  QColor color = ColorToQColor(fixed ? clBtnShadow : clSilver, &palette());
  if (vertical > 0 && (FOptions & (fixed ? goFixedVertLine : goVertLine)))
    painter->fillRect(QRect(_Rect.Right, _Rect.Top, vertical, _Rect.Height() + horizontal), color);
  if (horizontal > 0 && (FOptions & (fixed ? goFixedHorzLine : goHorzLine)))
    painter->fillRect(QRect(_Rect.Left, _Rect.Bottom, _Rect.Width() + vertical, horizontal), color);
}

} // namespace gui
