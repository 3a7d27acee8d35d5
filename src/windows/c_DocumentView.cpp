// The main grid as a view of the document shown.
#include "windows/c_DocumentView.h"

#include <algorithm>
#include <cmath>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QTimer>

#include "document/u_ColourRules.h"
#include "document/u_CopyTextSize.h"
#include "document/u_LineNumberFormat.h"
#include "document/u_LineRows.h"
#include "document/u_Marks.h"
#include "document/u_OpenedText.h"
#include "gui/Application.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

using namespace gui;

namespace {

// The widest the text column gets: a line of more columns is shown sideways as far as this.
constexpr int64_t MaxTextExtent = int64_t(1) << 30;
// Room above and below a line's text in its row.
constexpr int RowMargin = 4;
// Room beside the widest line number: the cell's text margins and a little air.
constexpr int LineNumberPadding = 8;
// The text sizes a step may reach: smaller is unreadable, larger leaves no line on screen.
constexpr double MinTextSize = 4;
constexpr double MaxTextSize = 96;

// A cell of `_Text` takes the colours and boldness of the first of `_Rules` that matches it.
void PaintAsRuled(const TColourRules& _Rules, const std::string& _Text, TFont& _Font, TColor& _Color) {
  const TColourRule* rule = _Rules.Match(_Text);
  if (!rule)
    return;
  if (rule->Foreground)
    _Font.SetColor(RGB(rule->Foreground->Red, rule->Foreground->Green, rule->Foreground->Blue));
  if (rule->Background)
    _Color = RGB(rule->Background->Red, rule->Background->Green, rule->Background->Blue);
  if (rule->Bold)
    _Font.SetStyle(_Font.Style() | fsBold);
}

} // namespace

TDocumentView::TDocumentView(TjxVirtualStringGrid* _Grid, std::function<TOpenedText*()> _Text)
    : FGrid(_Grid), FText(std::move(_Text)), FWrapped(_Grid, FText), FPart(_Grid, FText) {
  FGrid->OnGetRowHead = [this](TCustomjxVirtualStringGrid* _Sender, int _Row, TGridDrawState, std::string& _Cell,
                               TAlignment& _HAlign, TjxCellVertAlign& _VAlign, TFont& _Font, TColor& _Color) {
    // Beside the first visual line of a wrapped line, as a one-line row has it.
    _VAlign = cvTop;
    PaintLineNumber(static_cast<int32_t>(LineNumberOfRow(_Row, _Sender->FixedRows()) - 1), _Cell, _HAlign, _Font,
                    _Color);
  };
  FGrid->OnGetNonfixedCellData = [this](TCustomjxVirtualStringGrid* _Sender, int, int _DataRow, TGridDrawState _State,
                                        std::string& _Cell, TAlignment& _HAlign, TjxCellVertAlign&, TFont& _Font,
                                        TColor& _Color) {
    PaintLine(_Sender, _DataRow, _State, _HAlign, _Cell, _Font, _Color);
  };
  FGrid->OnResize = [this](QObject*) { FitColumns(); };
  FGrid->OnGetCutNote = [this](TCustomjxVirtualStringGrid* _Sender, int, int _Row, std::string_view _Drawn,
                               std::string& _Note) { GetCutNote(_Sender, _Row, _Drawn, _Note); };
  FGrid->OnTextDrawn = [this](TCustomjxVirtualStringGrid* _Sender, int _Col, int, int _Extent) {
    TextDrawn(_Sender, _Col, _Extent);
  };
}

void TDocumentView::ReadLine(TCustomjxVirtualStringGrid* _Sender, int32_t _Line, TAlignment _HAlign,
                             std::string& _Text) {
  TOpenedText* text = FText();
  if (!text)
    return;
  // A paint draws only the start of a left-aligned line, so a line of gigabytes costs no more
  // to paint than a short one; any other read stops where Copy would refuse the text anyway.
  if (!_Sender || !_Sender->Painting()) {
    text->ReadViewLine(_Line, -1, _Text);
    return;
  }
  // Nothing is raised out of a paint: it would come back at every repaint. The cell stays empty
  // and the status bar tells why.
  try {
    const int32_t prefix = TCustomjxVirtualStringGrid::DrawnPrefixBytes(_HAlign);
    // A view scrolled past a long line's start shows a part from within it.
    int64_t start = 0;
    TIndexedLine read = TIndexedLine::Read;
    if (_Sender == FGrid && FWrapped.Tall(RowOfLineNumber(int64_t(_Line) + 1, _Sender->FixedRows())))
      FWrapped.Read(_Sender, _Line, _Text, start);
    else if (prefix >= 0 && _Sender->ViewColumn() > 0)
      read = text->ReadViewLinePart(_Line, _Sender->ViewColumn(), prefix, _Text, start);
    else
      read = text->ReadViewLine(_Line, prefix, _Text);
    _Sender->SetTextColumn(start);
    if (read == TIndexedLine::Read && _Line == FReadErrorLine) {
      ForgetReadError();
      QueueReadsOver();
    }
  } catch (const std::exception& error) {
    _Text.clear();
    NoteReadError(_Line, error.what());
  }
}

void TDocumentView::PaintLineNumber(int32_t _Line, std::string& _Cell, TAlignment& _HAlign, TFont& _Font,
                                    TColor& _Color) const {
  const bool marked = Marked && Marked(_Line);
  _Cell = MarkedNumberText(FormatLineNumber(int64_t(_Line) + 1), marked);
  _HAlign = taRightJustify;
  // The dot alone is easily missed in a column of numbers.
  if (marked) {
    _Color = MarkColor;
    _Font.SetColor(clBlack);
  }
}

void TDocumentView::PaintLine(TCustomjxVirtualStringGrid* _Sender, int32_t _Line, TGridDrawState _State,
                              TAlignment _HAlign, std::string& _Text, TFont& _Font, TColor& _Color) {
  ReadLine(_Sender, _Line, _HAlign, _Text);
  // A selected line keeps the selection's colours, which a rule's would make hard to read.
  if (!FRules || !_Sender->Painting() || (_State & gdSelected))
    return;
  if (_Sender->TextColumn() == 0) {
    PaintAsRuled(*FRules, _Text, _Font, _Color);
    return;
  }
  // A line is coloured by its start wherever the view shows it.
  std::string start;
  try {
    FText()->ReadViewLine(_Line, TCustomjxVirtualStringGrid::DrawnPrefixBytes(_HAlign), start);
  } catch (const std::exception&) {
    return;
  }
  PaintAsRuled(*FRules, start, _Font, _Color);
}

void TDocumentView::SetColourRules(const TColourRules* _Rules) {
  FRules = _Rules;
  FGrid->Invalidate();
}

void TDocumentView::NoteReadError(int32_t _Line, const std::string& _Message) {
  // The first line that failed is named until it reads again: a paint of many failing lines
  // would otherwise end on whichever came last.
  if (FReadErrorLine >= 0)
    return;
  FReadErrorLine = _Line;
  FReadError = rtl::Format(_("Cannot read line %s: %s"), {FormatLineNumber(LineNumberOfRow(_Line, 0)), _Message});
  QueueReadsOver();
}

void TDocumentView::ForgetReadError() {
  FReadErrorLine = -1;
  FReadError.clear();
}

void TDocumentView::Reset() {
  ForgetReadError();
  FWidestLine = 0;
}

void TDocumentView::QueueReadsOver() {
  if (FReadsOverQueued)
    return;
  FReadsOverQueued = true;
  QTimer::singleShot(0, FGrid, [this] {
    FReadsOverQueued = false;
    if (OnReadsOver)
      CallHandler(OnReadsOver);
  });
}

void TDocumentView::TextDrawn(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Extent) {
  if (_Col < _Sender->FixedCols() || _Extent <= FWidestLine)
    return;
  FWidestLine = _Extent;
  // A paint must not resize the columns it paints.
  if (_Extent > _Sender->ColWidths(_Col))
    QueueReadsOver();
}

void TDocumentView::GetCutNote(TCustomjxVirtualStringGrid* _Sender, int _Row, std::string_view _Drawn,
                               std::string& _Note) {
  const auto line = static_cast<int32_t>(LineNumberOfRow(_Row, _Sender->FixedRows()) - 1);
  TOpenedText* text = FText();
  int64_t more = -1;
  // The note is asked for inside a paint, where nothing may be raised: without the count the
  // mark alone tells that the line goes on.
  try {
    const int64_t length = text ? text->LineLength(line) : -1;
    if (length >= 0) {
      const int64_t unitBytes = CodeUnitBytes(text->CodeUnit());
      more = length - text->FileBytesOf(line, _Drawn) - _Sender->TextColumn() * unitBytes;
      // The text column reaches to the end of the line, however much of it is drawn (but for
      // a line not yet wrapped while lines are: it will be).
      if (!FWrapped.On())
        TextDrawn(_Sender, _Sender->FixedCols(), LineExtent(line));
    }
  } catch (const std::exception&) {
  }
  if (more == 1)
    _Note = _("... 1 more byte");
  else if (more > 1)
    _Note = rtl::Format(_("... %s more bytes"), {FormatLineNumber(more)});
  else
    _Note = "...";
}

int TDocumentView::LineNumberColumnWidth(const QFont& _Font, int64_t _LastLine) {
  // The room of a mark too, so that marking a line never moves the text.
  const std::string widest = MarkedNumberText(FormatLineNumber(_LastLine), true);
  return QFontMetrics(_Font).horizontalAdvance(QString::fromStdString(widest)) + LineNumberPadding;
}

QFont TDocumentView::TextFont() const {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (font.pointSizeF() > 0)
    font.setPointSizeF(std::clamp(font.pointSizeF() + FTextSizeSteps, MinTextSize, MaxTextSize));
  else
    font.setPixelSize(
        static_cast<int>(std::clamp<double>(font.pixelSize() + FTextSizeSteps, MinTextSize, MaxTextSize)));
  return font;
}

void TDocumentView::ChangeTextSize(int _Steps) {
  const QFont before = TextFont();
  FTextSizeSteps = _Steps == 0 ? 0 : FTextSizeSteps + _Steps;
  // Steps past a bound would only have to be taken back before the size changes again.
  if (TextFont() == before && _Steps != 0) {
    FTextSizeSteps -= _Steps;
    return;
  }
  ApplyTextSize();
}

void TDocumentView::SetTextSizeSteps(int _Steps) {
  // Steps are kept within the readable bounds, so that one step back always shows.
  const QFont desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const double size = desktop.pointSizeF() > 0 ? desktop.pointSizeF() : desktop.pixelSize();
  const int steps = std::clamp(_Steps, static_cast<int>(std::ceil(MinTextSize - size)),
                               static_cast<int>(std::floor(MaxTextSize - size)));
  if (steps == FTextSizeSteps)
    return;
  FTextSizeSteps = steps;
  ApplyTextSize();
}

void TDocumentView::ApplyTextSize() {
  const int32_t row = FGrid->Row();
  const bool rowShown = row >= FGrid->TopRow() && row < FGrid->TopRow() + FGrid->VisibleRowCount();
  const QFont font = TextFont();
  // A font change of the window that leaves the lines' font as it was (the general font, an
  // event sent again) keeps the lines measured and the view where it is.
  const bool changed = FGrid->Font().ToQFont() != font;
  TFont gridFont = FGrid->Font();
  gridFont.FromQFont(font);
  FGrid->SetFont(gridFont);
  FGrid->SetDefaultRowHeight(QFontMetrics(font).height() + RowMargin);
  // The lines drawn so far were measured in the old size; the rows painted next measure anew.
  if (changed)
    FWidestLine = 0;
  FitColumns();
  // The new height of a row took away the heights of the long lines' rows.
  FWrapped.Forget();
  FWrapped.Fit();
  const int32_t shown = std::max(1, FGrid->VisibleRowCount());
  if (rowShown && row >= FGrid->TopRow() + shown)
    FGrid->SetTopRow(row - shown + 1);
}

void TDocumentView::FitColumns() {
  // Wide enough for the most lines the file's size allows, the column stays put while the scan
  // counts them, and widens only when the file grows past that.
  const TOpenedText* text = FText();
  const int64_t lastLine = std::max(LineNumberOfRow(FGrid->RowCount() - 1, FGrid->FixedRows()),
                                    text && text->Open() ? MostLinesOfSize(text->FileSize()) : int64_t(1));
  FGrid->SetColWidths(0, LineNumberColumnWidth(FGrid->Font().ToQFont(), lastLine));
  // Two grid lines: after the numbers and after the text.
  const int view = TextViewWidth() - FGrid->GridLineWidth();
  // Wrapped, a visual line of TABs may still be wider than the view.
  const int width = std::max(FWidestLine, view);
  if (width != FGrid->ColWidths(1))
    FGrid->SetColWidths(1, width);
  // The view's width decides a wrapped line's rows.
  FitWrappedRows();
}

int TDocumentView::TextViewWidth() const { return FGrid->ClientWidth() - FGrid->ColWidths(0) - FGrid->GridLineWidth(); }

void TDocumentView::ScrollAlongLine(bool _ToEnd) {
  ScrollAlongLine(*FGrid, static_cast<int32_t>(LineNumberOfRow(FGrid->Row(), FGrid->FixedRows()) - 1), _ToEnd);
}

void TDocumentView::ScrollAlongLine(TCustomjxVirtualStringGrid& _Grid, int32_t _Line, bool _ToEnd) {
  if (!_ToEnd || FWrapped.On()) {
    _Grid.SetLeftPixel(0);
    return;
  }
  // The extent measured takes a long line's whole length into the column (GetCutNote).
  const int col = _Grid.FixedCols();
  const int extent = std::max(_Grid.TextExtent(col, _Grid.Row()), LineExtent(_Line));
  if (&_Grid == FGrid) {
    FWidestLine = std::max(FWidestLine, extent);
    // A paint may have measured the line already and left the column's widening to the reads'
    // end, which has not come yet.
    FitColumns();
  } else if (extent > _Grid.ColWidths(col)) {
    _Grid.SetColWidths(col, extent);
  }
  const int view = _Grid.ClientWidth() - _Grid.ColWidths(0) - _Grid.GridLineWidth();
  _Grid.SetLeftPixel(std::max(0, extent - view));
}

void TDocumentView::SetWrapped(bool _Wrapped) {
  if (_Wrapped == FWrapped.On())
    return;
  const int32_t row = FGrid->Row();
  const bool rowShown = row >= FGrid->TopRow() && FGrid->CellRect(FGrid->FixedCols(), row).Bottom > 0;
  FWidestLine = 0;
  // A wrapped line is selected whole.
  FPart.SetEnabled(!_Wrapped);
  FGrid->SetLeftPixel(0);
  FWrapped.SetOn(_Wrapped);
  FitColumns();
  // The current line stays in view when it was: its top, for a line taller than the view.
  if (rowShown) {
    const TRect cell = FGrid->CellRect(FGrid->FixedCols(), row);
    if (cell.Bottom <= cell.Top)
      FGrid->SetTopRow(row);
    else if (cell.Bottom > FGrid->ClientHeight())
      FGrid->SetTopPixel(FGrid->TopPixel() + std::min(cell.Top, cell.Bottom - FGrid->ClientHeight()));
  }
  FGrid->Invalidate();
}

int TDocumentView::LineExtent(int32_t _Line) {
  TOpenedText* text = FText();
  const int64_t length = text ? text->LineLength(_Line) : -1;
  if (length <= 0)
    return 0;
  const int64_t columns = (length - (_Line == 0 ? text->FirstLineMark() : 0)) / CodeUnitBytes(text->CodeUnit());
  return static_cast<int>(std::min<int64_t>(MaxTextExtent, FGrid->ColumnsExtent(columns)));
}

void TDocumentView::ShowInLine(int32_t _Line, int64_t _Start, int64_t _Length) {
  TOpenedText* text = FText();
  if (!text)
    return;
  const int64_t unitBytes = CodeUnitBytes(text->CodeUnit());
  if (FWrapped.On()) {
    FWrapped.ShowPlace(RowOfLineNumber(int64_t(_Line) + 1, FGrid->FixedRows()), _Start / unitBytes);
    return;
  }
  const int64_t left = FGrid->ColumnLeft(_Start / unitBytes);
  const int64_t right = FGrid->ColumnLeft((_Start + _Length) / unitBytes);
  const int view = TextViewWidth();
  if (left >= FGrid->LeftPixel() && right <= FGrid->LeftPixel() + view)
    return;
  FWidestLine = std::max(FWidestLine, LineExtent(_Line));
  FitColumns();
  // A match that shows from the line's start is shown with it; any other with some of the text
  // before it.
  FGrid->SetLeftPixel(right <= view ? 0 : std::max<int64_t>(0, left - view / 4));
}

int64_t TDocumentView::SelectionCopySize(const TGridRect& _Selection) {
  const int64_t firstLine = LineNumberOfRow(_Selection.Top, FGrid->FixedRows());
  const int64_t lastLine = LineNumberOfRow(_Selection.Bottom, FGrid->FixedRows());
  TOpenedText* text = FText();
  return text ? text->CopySize(firstLine, lastLine) : CopyTextSize(firstLine, lastLine);
}

std::string TDocumentView::SelectionText(const TGridRect& _Selection) {
  return RowsText(int64_t(_Selection.Bottom) - _Selection.Top + 1, SelectionCopySize(_Selection),
                  [&](int64_t _Index) { return static_cast<int32_t>(_Selection.Top + _Index); });
}

std::string TDocumentView::RowsText(const std::vector<int32_t>& _Rows) {
  int64_t size = 0;
  for (const int32_t row : _Rows)
    size += SelectionCopySize({FGrid->FixedCols(), row, FGrid->FixedCols(), row});
  return RowsText(static_cast<int64_t>(_Rows.size()), size,
                  [&](int64_t _Index) { return _Rows[static_cast<size_t>(_Index)]; });
}

std::string TDocumentView::RowsText(int64_t _Count, int64_t _Size, const std::function<int32_t(int64_t)>& _Row) {
  if (_Size > MaxCopyBytes)
    throw rtl::Exception(rtl::Format(_("Cannot copy the %s selected lines: their text would be larger than %s MiB."),
                                     {FormatLineNumber(_Count), FormatLineNumber(MaxCopyBytes >> 20)}));
  std::string text;
  text.reserve(static_cast<size_t>(_Size));
  const auto mismatches = [this] { return FText() ? FText()->Mismatches() : 0; };
  const int64_t before = mismatches();
  for (int64_t i = 0; i < _Count; ++i) {
    text += FGrid->GetCellText(FGrid->FixedCols(), _Row(i));
    text += "\r\n";
  }
  // A line that did not fit the index came back empty: the text would not be the file's.
  if (mismatches() != before)
    throw rtl::Exception(_("Cannot copy the lines: the line index did not fit the text and is being rebuilt."));
  return text;
}

void TDocumentView::ShowLines(int32_t _Count) {
  FGrid->SetRowCount(RowCountOfLines(_Count, FGrid->FixedRows()));
  FitColumns();
  FWrapped.Fit();
  // A row count that stays the same repaints nothing.
  if (FRepaintAtCount) {
    FRepaintAtCount = false;
    FGrid->Invalidate();
  }
}

void TDocumentView::ShowNoLines() {
  Reset();
  ForgetKeptLine();
  FGrid->SetRowCount(RowCountOfLines(1, FGrid->FixedRows()));
  FitColumns();
  FGrid->SetLeftPixel(0);
  ShowFirstLine();
  FGrid->Invalidate();
}

void TDocumentView::ShowFirstLine() {
  const int32_t row = RowOfLineNumber(1, FGrid->FixedRows());
  const int32_t col = FGrid->Col();
  FGrid->SetSelection({col, row, col, row});
  FGrid->SetTopRow(row);
}

void TDocumentView::ShowLastLine() {
  const int32_t last = FGrid->RowCount() - 1;
  const int32_t col = FGrid->Col();
  FGrid->SetSelection({col, last, col, last});
  FGrid->SetTopRow(std::max(0, last - FGrid->VisibleRowCount() + 1));
  // The rows of long lines before the end have their heights now: the end of the last one.
  if (FWrapped.On()) {
    FWrapped.Fit();
    FGrid->SetTopPixel(FGrid->MaxTopPixel());
  }
}

void TDocumentView::KeepCurrentLine() {
  FLineKept = static_cast<int32_t>(LineNumberOfRow(FGrid->Row(), FGrid->FixedRows()) - 1);
  FTopKept = FGrid->TopRow();
}

void TDocumentView::KeepLine(int64_t _Line) {
  FLineKept = static_cast<int32_t>(std::clamp<int64_t>(_Line, 1, INT32_MAX - FGrid->FixedRows()) - 1);
  // Shown as Go to shows a line, in the middle of the view as it is then.
  FTopKept = -1;
}

bool TDocumentView::ShowKeptLine(int32_t _Count, bool _Final) {
  if (FLineKept < 0 || (_Count <= FLineKept && !_Final))
    return false;
  const int32_t line = std::min(FLineKept, std::max(_Count, 1) - 1);
  FLineKept = -1;
  const int32_t row = RowOfLineNumber(int64_t(line) + 1, FGrid->FixedRows());
  FGrid->SetTopRow(FTopKept >= 0 ? std::min(FTopKept, row) : row - FGrid->VisibleRowCount() / 2);
  const int32_t col = FGrid->Col();
  FGrid->SetSelection({col, row, col, row});
  return true;
}
