// The virtual string grid: the cell-data event chain, cell drawing with alignment and clipping,
// the editor hooks, the Tab walk with row appending, and the clipboard and selection operations.
#include "c_jxVirtualStringGrid.h"

#include <algorithm>

#include "gui/Clipboard.h"
#include "gui/GridText.h"

using namespace gui;

namespace {

TShownPart ShownPartFor(TAlignment align) {
  switch (align) {
  case taRightJustify: return TShownPart::spEnd;
  case taCenter: return TShownPart::spMiddle;
  default: return TShownPart::spStart;
  }
}

// Gives a flag a value for a scope and puts the old one back, also when a handler throws.
class TFlagScope {
public:
  TFlagScope(bool& Flag, bool Value) : FFlag(Flag), FSaved(Flag) { FFlag = Value; }
  ~TFlagScope() { FFlag = FSaved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
  const bool FSaved;
};

} // namespace

TCustomjxVirtualStringGrid::TCustomjxVirtualStringGrid(QWidget* Parent) : TCustomGrid(Parent) {
  SetDefaultRowHeight(16);
  SetFixedCols(0);
  SetRowCount(2);
  SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
}

TCustomjxVirtualStringGrid::~TCustomjxVirtualStringGrid() = default;

void TCustomjxVirtualStringGrid::SetCellHorzAlign(TAlignment Value) {
  FCellHorzAlign = Value;
  Invalidate();
}

void TCustomjxVirtualStringGrid::SetCellVertAlign(TjxCellVertAlign Value) {
  FCellVertAlign = Value;
  Invalidate();
}

void TCustomjxVirtualStringGrid::SetColumnHeaders(const rtl::TStringList& Value) {
  FColumnHeaders.Assign(Value);
  for (int i = 0; i < FixedRows(); ++i)
    InvalidateRowAndEditor(i);
}

void TCustomjxVirtualStringGrid::InvalidateRowAndEditor(int ARow) {
  HideEditor();
  InvalidateRow(ARow);
  if (Options() & goAlwaysShowEditor)
    ShowEditor();
}

// --- Cell data ----------------------------------------------------------------------------------

void TCustomjxVirtualStringGrid::QueryCellData(int ACol, int ARow, TGridDrawState State, std::string& Text,
                                               TAlignment& HAlign, TjxCellVertAlign& VAlign, TFont& Font,
                                               TColor& Color) {
  if (ARow < FixedRows()) {
    if (ACol < FColumnHeaders.Count())
      Text = FColumnHeaders.Strings(ACol);
    if (OnGetColHead)
      OnGetColHead(this, ACol, State, Text, HAlign, VAlign, Font, Color);
    if (OnGetFixedCellData)
      OnGetFixedCellData(this, ACol, ARow, State, Text, HAlign, VAlign, Font, Color);
  } else if (ACol < FixedCols()) {
    if (OnGetRowHead)
      OnGetRowHead(this, ARow, State, Text, HAlign, VAlign, Font, Color);
    if (OnGetFixedCellData)
      OnGetFixedCellData(this, ACol, ARow, State, Text, HAlign, VAlign, Font, Color);
  } else if (OnGetNonfixedCellData) {
    OnGetNonfixedCellData(this, ACol - FixedCols(), ARow - FixedRows(), State, Text, HAlign, VAlign, Font, Color);
  }
  if (OnGetData)
    OnGetData(this, ACol, ARow, State, Text, HAlign, VAlign, Font, Color);
}

TRect TCustomjxVirtualStringGrid::GetCellRect(int ACol, int ARow) const { return CellRect(ACol, ARow); }

std::string TCustomjxVirtualStringGrid::GetCellText(int ACol, int ARow) {
  std::string text;
  TAlignment hAlign = taLeftJustify;
  TjxCellVertAlign vAlign = cvTop;
  TColor color = 0;
  TFont font;
  const TFlagScope notPainting(FPainting, false);
  QueryCellData(ACol, ARow, 0, text, hAlign, vAlign, font, color);
  return text;
}

void TCustomjxVirtualStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas& canvas = Canvas();
  // Outside a paint the canvas has nothing to draw on.
  if (!canvas.Painter())
    return;
  if (OnDrawCell) {
    bool drawn = false;
    OnDrawCell(this, ACol, ARow, ARect, AState, drawn);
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
    QueryCellData(ACol, ARow, AState, text, hAlign, vAlign, canvas.Font(), color);
  }

  // Only the part of a long text that can show is decoded and measured.
  const QString shown = ShownText(text, ShownPartFor(hAlign));
  const int textHeight = canvas.TextHeight(QStringLiteral("Mg"));
  const int textWidth = canvas.TextWidth(shown);
  int x = ARect.Left + 2;
  if (hAlign == taRightJustify)
    x = ARect.Right - 2 - textWidth;
  else if (hAlign == taCenter)
    x = ARect.Left + (ARect.Right - ARect.Left - textWidth) / 2;
  int y = ARect.Top + (ARect.Bottom - ARect.Top - textHeight) / 2;
  if (vAlign == cvTop)
    y = ARect.Top + 2;
  else if (vAlign == cvBottom)
    y = ARect.Bottom - 2 - textHeight;

  if (!DefaultDrawing() || color != startColor) {
    canvas.Brush().SetColor(color);
    canvas.FillRect(ARect);
  }
  canvas.TextRect(ARect, x, y, shown);

  canvas.Font() = savedFont;
  canvas.Brush() = savedBrush;
  canvas.Pen() = savedPen;
}

bool TCustomjxVirtualStringGrid::SelectCell(int ACol, int ARow) {
  bool canSelect = true;
  if (OnSelectCell)
    OnSelectCell(this, ACol, ARow, canSelect);
  return canSelect;
}

void TCustomjxVirtualStringGrid::TopLeftChanged() {
  TCustomGrid::TopLeftChanged();
  if (OnTopLeftChanged)
    OnTopLeftChanged(this);
}

// --- Editing ----------------------------------------------------------------------------------

std::string TCustomjxVirtualStringGrid::GetEditText(int ACol, int ARow) {
  if (!OnGetEditText)
    return GetCellText(ACol, ARow);
  std::string value;
  OnGetEditText(this, ACol, ARow, value);
  return value;
}

void TCustomjxVirtualStringGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  if (OnSetEditText)
    OnSetEditText(this, ACol, ARow, Value);
}

std::string TCustomjxVirtualStringGrid::GetEditMask(int ACol, int ARow) {
  std::string mask;
  if (OnGetEditMask)
    OnGetEditMask(this, ACol, ARow, mask);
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

bool TCustomjxVirtualStringGrid::CanEditAcceptKey(char Key) {
  bool accept = true;
  if (OnCanEditAcceptKey)
    OnCanEditAcceptKey(this, Key, accept);
  return accept;
}

// --- Keys ---------------------------------------------------------------------------------------

void TCustomjxVirtualStringGrid::KeyDown(int& Key, TShiftState Shift) {
  if (!CanGridAcceptKey(Key, Shift))
    Key = 0;
  if (Key == Qt::Key_Tab && (Shift & ~ssShift) == 0) {
    TabWalk((Shift & ssShift) != 0);
    return;
  }
  TCustomGrid::KeyDown(Key, Shift);
}

void TCustomjxVirtualStringGrid::TabWalk(bool Backward) {
  int col = Col();
  int row = Row();
  do {
    if (Backward) {
      if (--col < FixedCols()) {
        col = ColCount() - 1;
        if (--row < FixedRows())
          row = RowCount() - 1;
      }
      Backward = false;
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

bool TCustomjxVirtualStringGrid::DoInsertRow(int ARow) {
  bool inserted = false;
  if (OnInsertRow)
    OnInsertRow(this, ARow, inserted);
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
