// Long lines wrapped in the grid.
#include "windows/u_WrappedRows.h"

#include <algorithm>

#include "document/u_LineRows.h"
#include "document/u_OpenedText.h"

using namespace gui;

TWrappedRows::TWrappedRows(TjxVirtualStringGrid* _Grid, std::function<TOpenedText*()> _Text)
    : FGrid(_Grid), FText(std::move(_Text)) {}

void TWrappedRows::SetOn(bool _On) {
  FOn = _On;
  // A wrapped line may be taller than the view: it is read through by pixels.
  FGrid->SetOptions(_On ? FGrid->Options() | goVertPixelScroll : FGrid->Options() & ~goVertPixelScroll);
  Fit();
}

int64_t TWrappedRows::Units() {
  // The view's width right of the numbers, not the column's: a column widened for a visual line
  // of TABs must not wrap every line anew.
  int64_t room = FGrid->ClientWidth() - FGrid->GridLineWidth() - FGrid->ColumnsExtent(0);
  for (int col = 0; col < FGrid->FixedCols(); ++col)
    room -= FGrid->ColWidths(col) + FGrid->GridLineWidth();
  const int64_t per = std::max<int64_t>(1, FGrid->ColumnsExtent(1000) - FGrid->ColumnsExtent(0));
  return std::max<int64_t>(8, room * 1000 / per);
}

int64_t TWrappedRows::LinesOf(int32_t _Line, int64_t _Units) {
  TOpenedText* text = FText();
  const int64_t length = text ? text->LineLength(_Line) : -1;
  if (length <= 0)
    return 1;
  const int64_t lineUnits = std::min<int64_t>(
      (length - (_Line == 0 ? text->FirstLineMark() : 0)) / CodeUnitBytes(text->CodeUnit()), MaxCopyBytes);
  return std::max<int64_t>(1, (lineUnits + _Units - 1) / _Units);
}

void TWrappedRows::Fit() {
  if (FFitting)
    return;
  FFitting = true;
  std::vector<int32_t> tall;
  try {
    if (FOn && FText()) {
      const int64_t units = Units();
      const int lineHeight = FGrid->DefaultRowHeight();
      const int32_t screen = std::max(1, FGrid->ClientHeight() / std::max(1, lineHeight));
      const int32_t from = std::max(FGrid->FixedRows(), FGrid->TopRow() - screen);
      const int32_t to =
          static_cast<int32_t>(std::min<int64_t>(FGrid->RowCount(), int64_t(FGrid->TopRow()) + 2 * screen));
      for (int32_t row = from; row < to; ++row) {
        const int64_t lines = LinesOf(static_cast<int32_t>(LineNumberOfRow(row, FGrid->FixedRows()) - 1), units);
        if (lines > 1) {
          tall.push_back(row);
          FGrid->SetRowHeights(row, static_cast<int>(std::min<int64_t>(lines * lineHeight, INT32_MAX / 2)));
        }
      }
    }
  } catch (const std::exception&) {
    // A line that cannot be measured keeps one row; its paint names the error.
  }
  for (const int32_t row : FTallRows)
    if (!std::binary_search(tall.begin(), tall.end(), row))
      FGrid->SetRowHeights(row, FGrid->DefaultRowHeight());
  FTallRows = std::move(tall);
  FFitting = false;
}

void TWrappedRows::Read(TCustomjxVirtualStringGrid* _Sender, int32_t _Line, std::string& _Text, int64_t& _Start) {
  TOpenedText* text = FText();
  const int64_t units = Units();
  const int64_t first = _Sender->ViewLine();
  const int64_t count = std::min<int64_t>(_Sender->ViewLineCount() * units, MaxCopyBytes);
  text->ReadViewLinePart(_Line, first * units, static_cast<int32_t>(count), _Text, _Start);
  // Each visual line begins at a multiple of the units, or at the character that holds it.
  std::vector<size_t> breaks;
  for (int64_t unit = first * units; unit < first * units + count; unit += units) {
    size_t at = unit <= _Start ? 0 : text->ShownBytesOfUnits(_Text, unit - _Start);
    while (at < _Text.size() && (static_cast<unsigned char>(_Text[at]) & 0xC0) == 0x80)
      ++at;
    if (at >= _Text.size() && !breaks.empty())
      break;
    breaks.push_back(at);
  }
  _Sender->SetWrapped(first, std::move(breaks));
}

void TWrappedRows::ShowPlace(int32_t _Row, int64_t _Unit) {
  Fit();
  if (!Tall(_Row))
    return;
  if (FGrid->CellRect(FGrid->FixedCols(), _Row).Bottom <= 0)
    FGrid->SetTopRow(_Row);
  const TRect cell = FGrid->CellRect(FGrid->FixedCols(), _Row);
  const int lineHeight = FGrid->DefaultRowHeight();
  // The visual line of the place, in the view's pixels.
  const int64_t place = cell.Top + _Unit / Units() * lineHeight;
  if (place >= 0 && place + lineHeight <= FGrid->ClientHeight())
    return;
  FGrid->SetTopPixel(FGrid->TopPixel() + place - FGrid->ClientHeight() / 3);
}
