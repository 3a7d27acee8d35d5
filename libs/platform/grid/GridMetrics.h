// Geometry of the grid: one axis (columns or rows) with sparse cell extents, where every question
// costs time in the number of cells whose extent was changed, never in the number of cells; and
// the mapping of a 64-bit range of first visible cells onto a scroll bar's int range. Plain C++
// with no Qt, so that the engine tests check it in every build, ThreadSanitizer's included; the
// types stay in gui, whose grid (gui/Grid.h) is their one user.
#pragma once

#include <cstdint>
#include <map>

namespace gui {

/// Where a view scrolled by pixels stands along one axis: its first scrolled cell and the pixels of
/// that cell scrolled away before the view.
struct TAxisPlace {
  int First = 0;
  int Offset = 0;
  friend bool operator==(const TAxisPlace&, const TAxisPlace&) = default;
};

/// Cells 0..Count-1 along one axis; the first FixedCount cells are fixed (never scrolled).
/// A cell takes its extent plus one line width; a cell whose extent is 0 or less is hidden and
/// takes nothing. Offsets are 64-bit: 2^31 - 1 cells of any height sum without overflow.
class TGridAxis {
public:
  int Count() const { return FCount; }
  /// Values below 0 count as 0; extents set for cells at or past the new count are dropped.
  void SetCount(int _Value);
  int FixedCount() const { return FFixedCount; }
  void SetFixedCount(int _Value) { FFixedCount = _Value < 0 ? 0 : _Value; }
  int DefaultExtent() const { return FDefaultExtent; }
  /// Also forgets every extent set for a single cell.
  void SetDefaultExtent(int _Value);
  int LineWidth() const { return FLineWidth; }
  void SetLineWidth(int _Value) { FLineWidth = _Value < 0 ? 0 : _Value; }

  /// The extent of `_Index`: the one set for it or the default; any index outside gives the default.
  int Extent(int _Index) const;
  /// Setting the default value removes the cell's own entry; indexes outside are ignored.
  void SetExtent(int _Index, int _Value);
  /// How many cells carry an extent of their own (what every query walks over).
  int OverrideCount() const { return static_cast<int>(FExtents.size()); }

  /// The room one cell takes: extent plus line width, or 0 when hidden.
  int64_t Step(int _Index) const { return StepOf(Extent(_Index)); }
  /// The room of cells `_From`..`_To` - 1 (0 when `_To` <= `_From`).
  int64_t Span(int _From, int _To) const;
  /// Where the scrolled cells start: the room of the fixed cells.
  int64_t FixedBoundary() const { return Span(0, FFixedCount); }
  /// Where `_Index` starts, counted from the start of the first scrolled cell.
  int64_t ScrolledStart(int _Index) const { return Span(FFixedCount, _Index); }

  /// The room `_ClientExtent` leaves the scrolled cells beside the fixed ones; never below 0.
  int64_t ScrolledExtent(int _ClientExtent) const;
  /// How many pixels of the scrolled cells lie before the view when the end of the last cell (its
  /// line included) is at the view's far edge; 0 when the scrolled cells fit.
  int64_t MaxScrollPixel(int _ClientExtent) const;
  /// The place of a view whose first `_Pixel` pixels of scrolled cells lie before it, the pixel
  /// clamped into 0..MaxScrollPixel first: the cell there (never a hidden one, as CellAt), or the
  /// last cell when only hidden cells are left from there; the offset is at most its extent.
  TAxisPlace PlaceAt(int64_t _Pixel, int _ClientExtent) const;
  /// The scroll pixel nearest to `_Pixel` at which `_Index` shows whole; for a cell larger than
  /// the view, the nearest at which it fills the view (its start at the near edge when it begins
  /// after `_Pixel`, its end at the far edge when it ends before the view's). Not clamped.
  int64_t NearestShowing(int _Index, int64_t _Pixel, int _ClientExtent) const;

  /// The cell at `_Offset` pixels after the start of `_From` (hidden cells never answer); Count
  /// when the offset lies past the last cell; `_From` when the offset is negative.
  int CellAt(int _From, int64_t _Offset) const;
  /// The first cell at or after `_Index` that is not hidden; Count when there is none.
  int NextShown(int _Index) const;
  /// The smallest first visible cell from which `_Last` is still wholly inside `_ClientExtent`,
  /// never a hidden one; a fixed `_Last` is its own answer, and so is a cell too large to fit at
  /// all. A hidden `_Last` with no shown cell that fits gives the shown cell before it, if any.
  int MaxFirst(int _Last, int _ClientExtent) const;
  /// The last cell wholly inside `_ClientExtent` when `_First` is the first scrolled cell shown;
  /// `_First` - 1 when not even `_First` fits; at most Count - 1.
  int LastFullVisible(int _First, int _ClientExtent) const;

private:
  int64_t StepOf(int _Extent) const { return _Extent > 0 ? int64_t(_Extent) + FLineWidth : 0; }
  /// The smallest I in FixedCount..`_Last` with Span(I, `_Last` + 1) <= `_Room`; `_Last` + 1 when none.
  int FirstFitting(int _Last, int64_t _Room) const;
  /// The last cell in `_Low`..`_Index` that is not hidden; `_Low` - 1 when there is none.
  int PrevShown(int _Index, int _Low) const;

  int FCount = 0;
  int FFixedCount = 0;
  int FDefaultExtent = 0;
  int FLineWidth = 0;
  std::map<int, int> FExtents;
};

/// Maps the first visible cells First..Last onto scroll bar values 0..Maximum(). While the range
/// fits an int (every grid of up to 2^31 - 1 rows does) each cell has its own value, so that the
/// thumb reaches every row; a longer range is scaled, keeping both ends exact.
struct TScrollMap {
  int64_t First = 0;
  int64_t Last = 0;

  int Maximum() const;
  /// The value for `_Index`, clamped into First..Last first.
  int ToScroll(int64_t _Index) const;
  /// The cell for `_Value`, clamped into 0..Maximum() first.
  int64_t FromScroll(int _Value) const;
};

} // namespace gui
