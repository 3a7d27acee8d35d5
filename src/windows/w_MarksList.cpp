// The list of a document's marked lines, each with its number and text.
#include "windows/w_MarksList.h"

#include <algorithm>
#include <exception>
#include <functional>

#include <QFontMetrics>
#include <QString>

#include "document/u_LineNumberFormat.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

using namespace gui;

namespace {

// Room beside the widest number, as the document's grid leaves it.
constexpr int NumberPadding = 8;

} // namespace

// The handlers are bound before SetClientControl and SetLines run, as these can resize or fill the
// grid, and SetLines needs sg_Marks to exist. The closing SetLines({}) gives the empty window its
// caption, its single row and its column widths.
Tf_MarksList::Tf_MarksList(QWidget* _Owner) : TForm(_Owner) {
  SetName("f_MarksList");
  SetBorderStyle(bsSizeable);
  SetClientSize(560, 300);

  sg_Marks = new TjxVirtualStringGrid(this);
  sg_Marks->setObjectName("sg_Marks");
  sg_Marks->SetColCount(2);
  sg_Marks->SetFixedCols(1);
  sg_Marks->SetFixedRows(0);
  sg_Marks->SetRowCount(1);
  sg_Marks->SetOptions(goFixedVertLine | goVertLine | goRowSelect);
  using namespace std::placeholders;
  sg_Marks->OnGetRowHead = std::bind(&Tf_MarksList::sg_MarksGetRowHead, this, _1, _2, _3, _4, _5, _6, _7, _8);
  sg_Marks->OnGetNonfixedCellData =
      std::bind(&Tf_MarksList::sg_MarksGetNonfixedCellData, this, _1, _2, _3, _4, _5, _6, _7, _8, _9);
  sg_Marks->OnKeyDown = std::bind(&Tf_MarksList::sg_MarksKeyDown, this, _1, _2, _3);
  sg_Marks->OnDblClick = std::bind(&Tf_MarksList::sg_MarksDblClick, this, _1);
  sg_Marks->OnResize = [this](QObject*) { FitColumns(); };
  SetClientControl(sg_Marks);
  sg_Marks->setFocus(Qt::OtherFocusReason);
  SetLines({});
}

void Tf_MarksList::SetLines(const std::vector<int32_t>& _Lines) {
  // Read before FLines is replaced: SelectedLine looks the grid's row up in FLines, so afterwards
  // it would name a line of the new list.
  const int32_t selected = SelectedLine();
  FLines = _Lines;
  // An empty list still keeps one row, in which sg_MarksGetNonfixedCellData paints its note.
  sg_Marks->SetRowCount(std::max<int>(1, static_cast<int>(FLines.size())));
  SetCaption(rtl::Format(_("Marked lines (%s)"), {FormatLineNumber(static_cast<int64_t>(FLines.size()))}));
  int row = 0;
  if (selected >= 0 && !FLines.empty()) {
    // The search relies on ascending lines. With 4, 9, 20 listed and 9 selected, a new list 4, 20
    // gives index 1, so 20 is selected; a new list of 4 alone also gives index 1, which is cut to
    // row 0.
    const auto at = std::lower_bound(FLines.begin(), FLines.end(), selected);
    row = static_cast<int>(std::min<ptrdiff_t>(at - FLines.begin(), static_cast<ptrdiff_t>(FLines.size()) - 1));
  }
  sg_Marks->SetRow(row);
  FitColumns();
  sg_Marks->Invalidate();
}

int32_t Tf_MarksList::SelectedLine() const { return LineOfRow(sg_Marks->Row()); }

void Tf_MarksList::SelectLine(int32_t _Line) {
  // The index found serves as the grid row as it is, because the grid has no fixed rows; SetLines
  // counts on the same.
  const auto at = std::lower_bound(FLines.begin(), FLines.end(), _Line);
  if (at != FLines.end() && *at == _Line)
    sg_Marks->SetRow(static_cast<int>(at - FLines.begin()));
}

void Tf_MarksList::SetTextFont(const TFont& _Font, int _RowHeight) {
  sg_Marks->SetFont(_Font);
  sg_Marks->SetDefaultRowHeight(_RowHeight);
  FitColumns();
  sg_Marks->Invalidate();
}

void Tf_MarksList::sg_MarksGetRowHead(TCustomjxVirtualStringGrid*, int _Row, TGridDrawState, std::string& _Text,
                                      TAlignment& _HAlign, TjxCellVertAlign&, TFont&, TColor&) {
  const int32_t line = LineOfRow(_Row);
  // Widened before the 1 is added, so that the largest int32_t line cannot overflow.
  _Text = line >= 0 ? FormatLineNumber(int64_t(line) + 1) : std::string();
  _HAlign = taRightJustify;
}

void Tf_MarksList::sg_MarksGetNonfixedCellData(TCustomjxVirtualStringGrid* _Sender, int, int _DataRow, TGridDrawState,
                                               std::string& _Text, TAlignment&, TjxCellVertAlign&, TFont& _Font,
                                               TColor& _Color) {
  // Data rows count from the first nonfixed row, while LineOfRow takes a grid row and subtracts
  // the fixed ones again.
  const int32_t line = LineOfRow(_DataRow + _Sender->FixedRows());
  if (line < 0) {
    // A note, not a row to choose: it never looks selected.
    _Text = FLines.empty() ? _("No lines are marked") : std::string();
    _Color = clWindow;
    _Font.SetColor(clGrayText);
    return;
  }
  if (!OnLineText)
    return;
  // Nothing is raised out of a paint: it would come back at every repaint.
  try {
    _Text = OnLineText(line);
  } catch (const std::exception&) {
    _Text.clear();
  }
}

void Tf_MarksList::sg_MarksKeyDown(QObject*, int& _Key, TShiftState _Shift) {
  // A list beside the document, not a question: Esc puts it away (the form's Esc wants a Cancel
  // button).
  if (_Key == Qt::Key_Escape && _Shift == 0) {
    _Key = 0;
    Close();
    return;
  }
  // Taken before a callback runs, since OnRemove may call SetLines and so move the selection. It
  // is -1 on the empty list's note row, where Enter and Delete then do nothing.
  const int32_t line = SelectedLine();
  if (line < 0 || _Shift != 0)
    return;
  if ((_Key == Qt::Key_Return || _Key == Qt::Key_Enter) && OnGo) {
    // The key is cleared through the reference before the call, so the caller sees it as used even
    // if OnGo raises.
    _Key = 0;
    OnGo(line);
  } else if (_Key == Qt::Key_Delete && OnRemove) {
    _Key = 0;
    OnRemove(line);
  }
}

void Tf_MarksList::sg_MarksDblClick(QObject*) {
  if (const int32_t line = SelectedLine(); line >= 0 && OnGo)
    OnGo(line);
}

int32_t Tf_MarksList::LineOfRow(int _Row) const {
  // The range check also covers the note row: with no lines listed, row 0 gives index 0, which is
  // not below the size 0, and so -1.
  const int64_t index = int64_t(_Row) - sg_Marks->FixedRows();
  return index >= 0 && index < static_cast<int64_t>(FLines.size()) ? FLines[static_cast<size_t>(index)] : -1;
}

void Tf_MarksList::FitColumns() {
  // Lines are ascending, so the last has the largest number: a last line of 1233 is measured as
  // 1234, with its separators. An empty list is measured as 1.
  const int64_t widest = FLines.empty() ? 1 : int64_t(FLines.back()) + 1;
  const int numbers =
      QFontMetrics(sg_Marks->Font().ToQFont()).horizontalAdvance(QString::fromStdString(FormatLineNumber(widest))) +
      NumberPadding;
  sg_Marks->SetColWidths(0, numbers);
  // At least 1, as a window narrower than the numbers would otherwise give a zero or negative
  // width.
  sg_Marks->SetColWidths(1, std::max(1, sg_Marks->ClientWidth() - numbers - sg_Marks->GridLineWidth()));
}
