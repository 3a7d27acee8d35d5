// The part of one line a drag inside it selected.
#include "windows/u_LinePart.h"

#include <algorithm>
#include <cstdlib>

#include "document/u_LineNumberFormat.h"
#include "document/u_LineRows.h"
#include "document/u_OpenedText.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

using namespace gui;

TLinePart::TLinePart(TjxVirtualStringGrid* _Grid, std::function<TOpenedText*()> _Text)
    : FGrid(_Grid), FText(std::move(_Text)) {}

// `FLine` counts from 0 and line numbers from 1, hence the + 1, done in 64 bits so that it cannot
// overflow.
int32_t TLinePart::Row() const { return RowOfLineNumber(int64_t(FLine) + 1, FGrid->FixedRows()); }

int64_t TLinePart::UnitAt(int32_t _Row, int _X) {
  TOpenedText* text = FText();
  if (!text)
    return 0;
  int64_t column = 0;
  // `byte` counts within the text as drawn, and `column` receives the unit of the line where that
  // text starts.
  const int64_t byte = FGrid->TextOffsetAt(FGrid->FixedCols(), _Row, _X, column);
  // The text the grid placed the point in, as a paint read it.
  std::string shown;
  int64_t start = 0;
  const auto line = static_cast<int32_t>(LineNumberOfRow(_Row, FGrid->FixedRows()) - 1);
  // The same prefix length as the drawing uses, so that `byte` points into the same text here.
  const int32_t prefix = TCustomjxVirtualStringGrid::DrawnPrefixBytes(taLeftJustify);
  if (column > 0)
    text->ReadViewLinePart(line, column, prefix, shown, start);
  else
    text->ReadViewLine(line, prefix, shown);
  // Bytes become code units, counted from the line's start: text drawn from unit 100 with 3 units
  // before the point gives 103.
  return start + text->UnitsOf(std::string_view(shown).substr(0, static_cast<size_t>(byte)));
}

void TLinePart::Press(TShiftState _Shift, int _X, int _Y) {
  const bool had = Has();
  // Forgotten first, so a press that starts no part still ends the old one.
  FLine = -1;
  int col = -1, row = -1;
  FGrid->MouseToCell(_X, _Y, col, row);
  if (FEnabled && !(_Shift & (ssShift | ssCtrl)) && col >= FGrid->FixedCols() && row >= FGrid->FixedRows() && FText()) {
    try {
      // Both ends are equal, so `Has()` is false until a drag moves the caret. `FLine` is set only
      // after `UnitAt()` succeeds; a read that throws leaves it at -1.
      FAnchor = FCaret = UnitAt(row, _X);
      FLine = static_cast<int32_t>(LineNumberOfRow(row, FGrid->FixedRows()) - 1);
    } catch (const std::exception&) {
      // A line that cannot be read has no part to select; its paint names the error.
    }
  }
  if (had)
    FGrid->Invalidate();
}

void TLinePart::Drag(TShiftState _Shift, int _X) {
  if (FLine < 0 || !(_Shift & ssLeft))
    return;
  const int32_t row = Row();
  // Once the selection is more or other than this row, the part is gone for good: later moves stop
  // at the `FLine` test, even back on the line.
  if (FGrid->Selection().Top != row || FGrid->Selection().Bottom != row) {
    FLine = -1;
    return;
  }
  try {
    const int64_t caret = UnitAt(row, _X);
    // Moves within one character change nothing and cost no repaint.
    if (caret == FCaret)
      return;
    FCaret = caret;
  } catch (const std::exception&) {
    return;
  }
  FGrid->InvalidateRow(row);
}

void TLinePart::SetEnabled(bool _Enabled) {
  FEnabled = _Enabled;
  if (!_Enabled)
    FLine = -1;
}

bool TLinePart::Has() const {
  if (FLine < 0 || FAnchor == FCaret)
    return false;
  const int32_t row = Row();
  return FGrid->Selection().Top == row && FGrid->Selection().Bottom == row;
}

std::string TLinePart::Text() {
  TOpenedText* text = FText();
  if (!Has() || !text)
    return {};
  // A drag may run backwards: from unit 12 to unit 5 gives `from` 5 and `count` 7.
  const int64_t from = std::min(FAnchor, FCaret), count = std::abs(FCaret - FAnchor);
  // Checked in bytes before anything is read and before `count` is narrowed to 32 bits.
  if (count * CodeUnitBytes(text->CodeUnit()) > MaxCopyBytes)
    throw rtl::Exception(rtl::Format(_("Cannot copy the selected text: it would be larger than %s MiB."),
                                     {FormatLineNumber(MaxCopyBytes >> 20)}));
  std::string part;
  int64_t start = 0;
  if (text->ReadViewLinePart(FLine, from, static_cast<int32_t>(count), part, start) == TIndexedLine::Mismatch)
    throw rtl::Exception(_("Cannot copy the text: the line index did not fit the text and is being rebuilt."));
  return part;
}

void TLinePart::AddHighlight(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row, const std::string& _Text,
                             std::vector<TjxCellHighlight>& _Highlights) {
  TOpenedText* text = FText();
  if (_Sender != FGrid || _Col < FGrid->FixedCols() || !text || !Has() || _Row != Row())
    return;
  // The part's ends in the text drawn now, which may start within the line.
  const int64_t start = _Sender->TextColumn();
  const auto byteOf = [&](int64_t _Unit) {
    // An end left of the drawn text is held at its start: with text drawn from unit 100, a part
    // from 90 to 110 covers its first 10 units.
    return static_cast<int64_t>(text->ShownBytesOfUnits(_Text, std::max<int64_t>(_Unit - start, 0)));
  };
  const int64_t from = byteOf(std::min(FAnchor, FCaret)), to = byteOf(std::max(FAnchor, FCaret));
  // On the selected row's colours, the other way round.
  _Highlights.push_back({from, to - from, clHighlightText, clHighlight});
}
