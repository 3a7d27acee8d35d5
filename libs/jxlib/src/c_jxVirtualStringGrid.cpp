// The virtual string grid: the cell-data event chain, cell drawing with alignment and clipping,
// the editor hooks, the Tab walk with row appending, and the clipboard and selection operations.
#include "c_jxVirtualStringGrid.h"

#include <algorithm>

#include "gui/Clipboard.h"
#include "gui/GridText.h"

using namespace gui;

namespace {

// Room kept between a cell's edges and its text.
constexpr int TextMargin = 2;
// Between a cut text and its note.
const QString NoteGap = QStringLiteral(" ");

TShownPart ShownPartFor(TAlignment _Align) {
  switch (_Align) {
  case taRightJustify:
    return TShownPart::spEnd;
  case taCenter:
    return TShownPart::spMiddle;
  default:
    return TShownPart::spStart;
  }
}

// Gives a flag a value for a scope and puts the old one back, also when a handler throws.
class TFlagScope {
public:
  TFlagScope(bool& _Flag, bool _Value) : FFlag(_Flag), FSaved(_Flag) { FFlag = _Value; }
  ~TFlagScope() { FFlag = FSaved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
  const bool FSaved;
};

} // namespace

TCustomjxVirtualStringGrid::TCustomjxVirtualStringGrid(QWidget* _Parent) : TCustomGrid(_Parent) {
  SetDefaultRowHeight(16);
  SetFixedCols(0);
  SetRowCount(2);
  SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
}

TCustomjxVirtualStringGrid::~TCustomjxVirtualStringGrid() = default;

void TCustomjxVirtualStringGrid::SetCellHorzAlign(TAlignment _Value) {
  FCellHorzAlign = _Value;
  Invalidate();
}

void TCustomjxVirtualStringGrid::SetCellVertAlign(TjxCellVertAlign _Value) {
  FCellVertAlign = _Value;
  Invalidate();
}

void TCustomjxVirtualStringGrid::SetColumnHeaders(const rtl::TStringList& _Value) {
  FColumnHeaders.Assign(_Value);
  for (int i = 0; i < FixedRows(); ++i)
    InvalidateRowAndEditor(i);
}

void TCustomjxVirtualStringGrid::InvalidateRowAndEditor(int _Row) {
  HideEditor();
  InvalidateRow(_Row);
  if (Options() & goAlwaysShowEditor)
    ShowEditor();
}

// --- Cell data ----------------------------------------------------------------------------------

void TCustomjxVirtualStringGrid::QueryCellData(int _Col, int _Row, TGridDrawState _State, std::string& _Text,
                                               TAlignment& _HAlign, TjxCellVertAlign& _VAlign, TFont& _Font,
                                               TColor& _Color) {
  if (_Row < FixedRows()) {
    if (_Col < FColumnHeaders.Count())
      _Text = FColumnHeaders.Strings(_Col);
    if (OnGetColHead)
      OnGetColHead(this, _Col, _State, _Text, _HAlign, _VAlign, _Font, _Color);
    if (OnGetFixedCellData)
      OnGetFixedCellData(this, _Col, _Row, _State, _Text, _HAlign, _VAlign, _Font, _Color);
  } else if (_Col < FixedCols()) {
    if (OnGetRowHead)
      OnGetRowHead(this, _Row, _State, _Text, _HAlign, _VAlign, _Font, _Color);
    if (OnGetFixedCellData)
      OnGetFixedCellData(this, _Col, _Row, _State, _Text, _HAlign, _VAlign, _Font, _Color);
  } else if (OnGetNonfixedCellData) {
    OnGetNonfixedCellData(this, _Col - FixedCols(), _Row - FixedRows(), _State, _Text, _HAlign, _VAlign, _Font, _Color);
  }
  if (OnGetData)
    OnGetData(this, _Col, _Row, _State, _Text, _HAlign, _VAlign, _Font, _Color);
}

TRect TCustomjxVirtualStringGrid::GetCellRect(int _Col, int _Row) const { return CellRect(_Col, _Row); }

std::string TCustomjxVirtualStringGrid::GetCellText(int _Col, int _Row) {
  std::string text;
  TAlignment hAlign = taLeftJustify;
  TjxCellVertAlign vAlign = cvTop;
  TColor color = 0;
  TFont font;
  const TFlagScope notPainting(FPainting, false);
  QueryCellData(_Col, _Row, 0, text, hAlign, vAlign, font, color);
  return text;
}

void TCustomjxVirtualStringGrid::DrawCell(int _Col, int _Row, const TRect& _Rect, TGridDrawState _State) {
  TCanvas& canvas = Canvas();
  // Outside a paint the canvas has nothing to draw on.
  if (!canvas.Painter())
    return;
  if (OnDrawCell) {
    bool drawn = false;
    OnDrawCell(this, _Col, _Row, _Rect, _State, drawn);
    if (drawn)
      return;
  }
  // Copies, so that whatever the handlers change applies to this cell only.
  const TFont savedFont = canvas.Font();
  const TBrush savedBrush = canvas.Brush();
  const TPen savedPen = canvas.Pen();

  std::string text;
  TAlignment hAlign = FCellHorzAlign;
  TjxCellVertAlign vAlign = FCellVertAlign;
  const TColor startColor = canvas.Brush().Color();
  TColor color = startColor;
  {
    const TFlagScope painting(FPainting, true);
    QueryCellData(_Col, _Row, _State, text, hAlign, vAlign, canvas.Font(), color);
  }

  // Only the part of a long text that can show is decoded and measured.
  const TShownCell shown = ShownCell(_Col, _Row, text, hAlign);
  const int textHeight = canvas.TextHeight(QStringLiteral("Mg"));
  const int textWidth = canvas.TextWidth(shown.Text);
  int x = _Rect.Left + TextMargin;
  if (hAlign == taRightJustify)
    x = _Rect.Right - TextMargin - textWidth;
  else if (hAlign == taCenter)
    x = _Rect.Left + (_Rect.Right - _Rect.Left - textWidth) / 2;
  int y = _Rect.Top + (_Rect.Bottom - _Rect.Top - textHeight) / 2;
  if (vAlign == cvTop)
    y = _Rect.Top + 2;
  else if (vAlign == cvBottom)
    y = _Rect.Bottom - 2 - textHeight;

  if (!DefaultDrawing() || color != startColor) {
    canvas.Brush().SetColor(color);
    canvas.FillRect(_Rect);
  }
  canvas.TextRect(_Rect, x, y, shown.Text);
  if (!(_State & gdSelected))
    DrawMarksDimmed(_Rect, x, y, shown, color);
  DrawHighlights(_Col, _Row, _Rect, x, y, text, hAlign, shown.Text);
  if (!shown.Note.isEmpty()) {
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    if (!(_State & gdSelected))
      canvas.Font().SetColor(clGrayText);
    canvas.TextRect(_Rect, x + textWidth, y, NoteGap + shown.Note);
  }
  if (OnTextDrawn)
    OnTextDrawn(this, _Col, _Row, ExtentOf(canvas, shown));

  canvas.Font() = savedFont;
  canvas.Brush() = savedBrush;
  canvas.Pen() = savedPen;
}

void TCustomjxVirtualStringGrid::DrawHighlights(int _Col, int _Row, const TRect& _Rect, int _X, int _Y,
                                                const std::string& _Text, TAlignment _HAlign, const QString& _Shown) {
  if (!OnGetHighlights)
    return;
  std::vector<TjxCellHighlight> highlights;
  OnGetHighlights(this, _Col, _Row, _Text, highlights);
  const auto size = static_cast<int64_t>(_Text.size());
  const auto edgeOf = [size](int64_t _Offset) { return static_cast<size_t>(std::clamp<int64_t>(_Offset, 0, size)); };
  // Every edge once, ascending: one pass over the text places them all.
  std::vector<size_t> edges;
  for (const TjxCellHighlight& highlight : highlights)
    if (highlight.Length > 0) {
      edges.push_back(edgeOf(highlight.Start));
      edges.push_back(edgeOf(highlight.Start + highlight.Length));
    }
  if (edges.empty())
    return;
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<qsizetype> positions;
  const QString placed = ShownText(_Text, ShownPartFor(_HAlign), edges, positions);
  TCanvas& canvas = Canvas();
  // The width of the text before each edge, summed piece by piece.
  std::vector<int> lefts(edges.size());
  int width = 0;
  qsizetype from = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    width += canvas.TextWidth(placed.mid(from, positions[i] - from));
    from = positions[i];
    lefts[i] = width;
  }
  const TColor textColor = canvas.Font().Color();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  for (const TjxCellHighlight& highlight : highlights) {
    if (highlight.Length <= 0)
      continue;
    const auto edge = [&](int64_t _Offset) {
      return lefts[static_cast<size_t>(std::lower_bound(edges.begin(), edges.end(), edgeOf(_Offset)) - edges.begin())];
    };
    const TRect area{std::max(_Rect.Left, _X + edge(highlight.Start)), _Rect.Top,
                     std::min(_Rect.Right, _X + edge(highlight.Start + highlight.Length)), _Rect.Bottom};
    canvas.Brush().SetColor(highlight.Color);
    canvas.Font().SetColor(highlight.TextColor);
    canvas.TextRect(area, _X, _Y, _Shown);
  }
  canvas.Font().SetColor(textColor);
}

void TCustomjxVirtualStringGrid::DrawMarksDimmed(const TRect& _Rect, int _X, int _Y, const TShownCell& _Shown,
                                                 TColor _Background) {
  if (_Shown.Marks.empty())
    return;
  TCanvas& canvas = Canvas();
  const TColor textColor = canvas.Font().Color();
  const TBrushStyle style = canvas.Brush().Style();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(_Background);
  canvas.Font().SetColor(clGrayText);
  for (const TShownRun& mark : _Shown.Marks) {
    const int left = _X + canvas.TextWidth(_Shown.Text.left(mark.Start));
    const int right = _X + canvas.TextWidth(_Shown.Text.left(mark.Start + mark.Length));
    canvas.TextRect({std::max(_Rect.Left, left), _Rect.Top, std::min(_Rect.Right, right), _Rect.Bottom}, _X, _Y,
                    _Shown.Text);
  }
  canvas.Font().SetColor(textColor);
  canvas.Brush().SetStyle(style);
}

TCustomjxVirtualStringGrid::TShownCell
TCustomjxVirtualStringGrid::ShownCell(int _Col, int _Row, const std::string& _Text, TAlignment _HAlign) {
  const TShownPart part = ShownPartFor(_HAlign);
  TShownCell shown;
  shown.Text = ShownText(_Text, part, shown.Marks);
  const std::string_view drawn = ShownBytes(_Text, part);
  if (part == TShownPart::spStart && drawn.size() < _Text.size() && OnGetCutNote) {
    std::string note;
    OnGetCutNote(this, _Col, _Row, drawn, note);
    shown.Note = QString::fromLocal8Bit(note.data(), static_cast<qsizetype>(note.size()));
  }
  return shown;
}

int TCustomjxVirtualStringGrid::ExtentOf(const TCanvas& _Canvas, const TShownCell& _Shown) {
  const int note = _Shown.Note.isEmpty() ? 0 : _Canvas.TextWidth(NoteGap + _Shown.Note);
  return 2 * TextMargin + _Canvas.TextWidth(_Shown.Text) + note;
}

int TCustomjxVirtualStringGrid::TextExtent(int _Col, int _Row) {
  std::string text;
  TAlignment hAlign = FCellHorzAlign;
  TjxCellVertAlign vAlign = FCellVertAlign;
  TColor color = Color();
  TCanvas measure;
  measure.Font() = Font();
  {
    const TFlagScope painting(FPainting, true);
    QueryCellData(_Col, _Row, 0, text, hAlign, vAlign, measure.Font(), color);
  }
  return ExtentOf(measure, ShownCell(_Col, _Row, text, hAlign));
}

bool TCustomjxVirtualStringGrid::SelectCell(int _Col, int _Row) {
  bool canSelect = true;
  if (OnSelectCell)
    OnSelectCell(this, _Col, _Row, canSelect);
  return canSelect;
}

void TCustomjxVirtualStringGrid::TopLeftChanged() {
  TCustomGrid::TopLeftChanged();
  if (OnTopLeftChanged)
    OnTopLeftChanged(this);
}

// --- Editing ----------------------------------------------------------------------------------

std::string TCustomjxVirtualStringGrid::GetEditText(int _Col, int _Row) {
  if (!OnGetEditText)
    return GetCellText(_Col, _Row);
  std::string value;
  OnGetEditText(this, _Col, _Row, value);
  return value;
}

void TCustomjxVirtualStringGrid::SetEditText(int _Col, int _Row, const std::string& _Value) {
  if (OnSetEditText)
    OnSetEditText(this, _Col, _Row, _Value);
}

std::string TCustomjxVirtualStringGrid::GetEditMask(int _Col, int _Row) {
  std::string mask;
  if (OnGetEditMask)
    OnGetEditMask(this, _Col, _Row, mask);
  return mask;
}

bool TCustomjxVirtualStringGrid::CanEditModify() {
  bool canModify = TCustomGrid::CanEditModify();
  if (OnCanEditModify)
    OnCanEditModify(this, Col(), Row(), canModify);
  return canModify;
}

bool TCustomjxVirtualStringGrid::CanEditShow() {
  bool canShow = TCustomGrid::CanEditShow();
  if (OnCanEditShow)
    OnCanEditShow(this, Col(), Row(), canShow);
  return canShow;
}

bool TCustomjxVirtualStringGrid::CanEditAcceptKey(char _Key) {
  bool accept = true;
  if (OnCanEditAcceptKey)
    OnCanEditAcceptKey(this, _Key, accept);
  return accept;
}

// --- Keys ---------------------------------------------------------------------------------------

void TCustomjxVirtualStringGrid::KeyDown(int& _Key, TShiftState _Shift) {
  if (!CanGridAcceptKey(_Key, _Shift))
    _Key = 0;
  if (_Key == Qt::Key_Tab && (_Shift & ~ssShift) == 0) {
    TabWalk((_Shift & ssShift) != 0);
    return;
  }
  TCustomGrid::KeyDown(_Key, _Shift);
}

void TCustomjxVirtualStringGrid::TabWalk(bool _Backward) {
  int col = Col();
  int row = Row();
  do {
    if (_Backward) {
      if (--col < FixedCols()) {
        col = ColCount() - 1;
        if (--row < FixedRows())
          row = RowCount() - 1;
      }
      _Backward = false;
    } else if (++col >= ColCount()) {
      col = FixedCols();
      if (++row >= RowCount())
        row = DoInsertRow(row) ? RowCount() : FixedRows();
    }
  } while (!TabStops(col) && col != Col());

  TGridCoord max = MaxTopLeft(TGridCoord{ColCount() - 1, RowCount() - 1});
  int left = std::max(std::min(LeftCol(), max.X), FixedCols());
  int top = std::max(std::min(TopRow(), max.Y), FixedRows());
  if (left != LeftCol())
    SetLeftCol(left);
  if (top != TopRow())
    SetTopRow(top);

  col = std::max(std::min(col, ColCount() - 1), FixedCols());
  row = std::max(std::min(row, RowCount() - 1), FixedRows());
  if (col != Col())
    SetCol(col);
  if (row != Row())
    SetRow(row);
}

bool TCustomjxVirtualStringGrid::DoInsertRow(int _Row) {
  bool inserted = false;
  if (OnInsertRow)
    OnInsertRow(this, _Row, inserted);
  return inserted;
}

// --- Clipboard and selection ---------------------------------------------------------------------

void TCustomjxVirtualStringGrid::CopyToClipboard() {
  bool done = false;
  if (OnCopyToClipboard)
    OnCopyToClipboard(this, done);
  if (done)
    return;
  const TGridRect selection = Selection();
  std::string text;
  for (int64_t r = selection.Top; r <= selection.Bottom; ++r) {
    std::string line;
    for (int64_t c = selection.Left; c <= selection.Right; ++c) {
      if (!line.empty())
        line += '\t';
      line += GetCellText(static_cast<int>(c), static_cast<int>(r));
    }
    text += line;
    text += "\r\n";
  }
  Clipboard().SetAsText(text);
}

void TCustomjxVirtualStringGrid::PasteFromClipboard() {
  if (OnPasteFromClipboard)
    OnPasteFromClipboard(this);
}

void TCustomjxVirtualStringGrid::SelectAll() {
  SetSelection(TGridRect{FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1});
}
