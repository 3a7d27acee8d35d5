// The part of one line a drag inside it selected: where it begins and ends in the line's code
// units, drawn over the line as the selection's colours the other way round, and its text for
// Copy and the middle-click selection. A drag onto another row selects rows instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "c_jxVirtualStringGrid.h"

class TOpenedText;

class TLinePart {
public:
  /// Parts of the lines `_Text` gives (null for none) as `_Grid` shows them, a row a line.
  TLinePart(TjxVirtualStringGrid* _Grid, std::function<TOpenedText*()> _Text);

  /// A press of the left button at viewport (`_X`, `_Y`) starts a part on the text there (none
  /// with Shift or Ctrl, nor while Enabled is false); each move with the button held takes its
  /// end to the character there. The part lasts while its line is the one row selected.
  void Press(gui::TShiftState _Shift, int _X, int _Y);
  void Drag(gui::TShiftState _Shift, int _X);
  /// No part is started (a wrapped line is selected whole); the one there is forgotten.
  void SetEnabled(bool _Enabled);
  /// Part of the current line is selected (not empty), the only row selected.
  bool Has() const;
  /// The part, as Copy puts it on the clipboard (no line end). Raises the read's error, and
  /// rtl::Exception for a part larger than Copy takes.
  std::string Text();
  /// The part's highlight in the cell text `_Text` of grid row `_Row`, as the grid draws it now
  /// (from column TextColumn of the line).
  void AddHighlight(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row, const std::string& _Text,
                    std::vector<TjxCellHighlight>& _Highlights);

private:
  /// The code unit of the line in grid row `_Row` at viewport x `_X`.
  int64_t UnitAt(int32_t _Row, int _X);
  int32_t Row() const;

  TjxVirtualStringGrid* FGrid;
  std::function<TOpenedText*()> FText;
  bool FEnabled = true;
  // The line (-1 for none) and the code units of the part's ends from the line's start (after
  // the first line's byte order mark): where the drag began and where it is.
  int32_t FLine = -1;
  int64_t FAnchor = 0;
  int64_t FCaret = 0;
};
