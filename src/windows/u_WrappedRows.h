// Long lines wrapped in the grid: a line wider than the text column shows over as many visual
// lines as it needs (each the column's width in code units and one default row high, up to
// MaxCopyBytes of the line) in one grid row of that height. Only the rows around the view get a
// height of their own, measured from the index: a row of a line that fits costs nothing, and
// the grid scrolls by pixels through a row taller than the view.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "c_jxVirtualStringGrid.h"

class TOpenedText;

class TWrappedRows {
public:
  /// The lines `_Text` gives (null for none) as `_Grid` shows them, a row a line.
  TWrappedRows(TjxVirtualStringGrid* _Grid, std::function<TOpenedText*()> _Text);

  bool On() const { return FOn; }
  /// Wrapped, the grid scrolls by pixels; not, by rows, and every row is one line high again.
  void SetOn(bool _On);
  /// While on: the rows around the view (a screen above it, two below it) get the height of
  /// their lines' visual lines, and those that got one before and are no longer around it the
  /// default one. For when the view moves, the column's width or the text size changes, and
  /// lines come.
  void Fit();
  /// Every row went back to the default height (the grid's changed).
  void Forget() { FTallRows.clear(); }
  /// Grid row `_Row` holds a wrapped line, taller than one.
  bool Tall(int32_t _Row) const { return FOn && FGrid->RowHeights(_Row) > FGrid->DefaultRowHeight(); }
  /// For the paint of a tall row by `_Sender`: the text of 0-based line `_Line`'s visual lines in
  /// view (ViewLine, ViewLineCount), where each begins (SetWrapped), and in `_Start` the code unit
  /// the text starts at. Raises the read's errors.
  void Read(TCustomjxVirtualStringGrid* _Sender, int32_t _Line, std::string& _Text, int64_t& _Start);
  /// The visual line of code unit `_Unit` of the line in grid row `_Row` in view (a third down).
  void ShowPlace(int32_t _Row, int64_t _Unit);

private:
  /// The code units of a visual line: what the text column holds, 8 at least.
  int64_t Units();
  /// The visual lines of 0-based line `_Line` in lines of `_Units` code units.
  int64_t LinesOf(int32_t _Line, int64_t _Units);

  TjxVirtualStringGrid* FGrid;
  std::function<TOpenedText*()> FText;
  bool FOn = false;
  // Fit moves the view, which asks for Fit again.
  bool FFitting = false;
  // The rows Fit gave a height of their own, ascending.
  std::vector<int32_t> FTallRows;
};
