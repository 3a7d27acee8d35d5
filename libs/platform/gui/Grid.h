// The grid base: a scroll area of cells that stores no content (DrawCell paints each visible cell),
// with fixed rows and columns, current cell, selection, keys, mouse and an in-place editor.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPointer>

#include "grid/GridMetrics.h"
#include "gui/Canvas.h"
#include "gui/GridTypes.h"

class QLineEdit;

namespace gui {

/// Sizes never cost time or memory per row: RowCount may be 2^31 - 1; only rows whose height
/// was set are stored. Indexes are grid coordinates (fixed cells counted).
class TCustomGrid : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TCustomGrid(QWidget* _Parent = nullptr);
  ~TCustomGrid() override;

  // --- Size and look ---------------------------------------------------------------------
  int ColCount() const { return FCols.Count(); }
  /// Below 1 counts as 1; FixedCols shrinks to stay below it; the current cell, the selection
  /// and LeftCol are pulled back inside.
  void SetColCount(int _Value);
  int RowCount() const { return FRows.Count(); }
  /// Below 1 counts as 1; FixedRows shrinks to stay below it; the current cell, the selection
  /// and TopRow are pulled back inside. O(1) whatever the count.
  void SetRowCount(int _Value);
  int FixedCols() const { return FCols.FixedCount(); }
  /// A value below 0 or not below ColCount raises EInvalidOperation. The current cell and the
  /// top-left cell go back to the first non-fixed cell.
  void SetFixedCols(int _Value);
  int FixedRows() const { return FRows.FixedCount(); }
  /// A value below 0 or not below RowCount raises EInvalidOperation; positions reset as above.
  void SetFixedRows(int _Value);
  int DefaultColWidth() const { return FCols.DefaultExtent(); }
  /// Also resets every column width set before.
  void SetDefaultColWidth(int _Value);
  int DefaultRowHeight() const { return FRows.DefaultExtent(); }
  /// Also resets every row height set before.
  void SetDefaultRowHeight(int _Value);
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int _Value);
  /// Width of column `_Index`; an index outside 0..ColCount-1 gives DefaultColWidth.
  int ColWidths(int _Index) const { return FCols.Extent(_Index); }
  /// Ignored for an index outside the grid; 0 or less hides the column.
  void SetColWidths(int _Index, int _Value);
  int RowHeights(int _Index) const { return FRows.Extent(_Index); }
  void SetRowHeights(int _Index, int _Value);
  /// Whether Tab stops on column `_Index`; every column does unless switched off.
  bool TabStops(int _Index) const;
  void SetTabStops(int _Index, bool _Value);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions _Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool _Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor _Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor _Value);
  /// The font cells start with; after changing it in place call Invalidate.
  TFont& Font() { return FFont; }
  void SetFont(const TFont& _Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle _Value);
  /// Shown on a right click; not owned (the form owns it); nullptr shows none. While there is
  /// something to pop up (this menu or an OnContextPopup handler), a right click on a cell
  /// outside the selection first makes that cell current and the selection just that cell, as
  /// a left click would; one inside the selection keeps it. A popup from the keyboard moves
  /// nothing.
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* _Value) { FPopupMenu = _Value; }
  /// The canvas DrawCell draws on; it has a painter only while the grid paints.
  TCanvas& Canvas() { return FCanvas; }

  // --- Position --------------------------------------------------------------------------
  int Col() const { return FCurrent.X; }
  /// Moves the current cell (SelectCell asked first, scrolled into view, OnClick raised); an
  /// index outside the grid raises EInvalidOperation.
  void SetCol(int _Value);
  int Row() const { return FCurrent.Y; }
  void SetRow(int _Value);
  int LeftCol() const { return FTopLeft.X; }
  /// Clamped into FixedCols..the largest useful first column.
  void SetLeftCol(int _Value);
  int TopRow() const { return FTopLeft.Y; }
  /// Clamped into FixedRows..the largest first row that leaves no empty space at the end. With
  /// goVertPixelScroll the row's start goes to the top of the view, but never past MaxTopPixel.
  void SetTopRow(int _Value);
  /// How many pixels of the scrolled columns lie left of the view: the start of LeftCol, and with
  /// goHorzPixelScroll also the part of LeftCol scrolled away. 0 at the start.
  int64_t LeftPixel() const;
  /// With goHorzPixelScroll, clamped into 0..MaxLeftPixel; without it, the column at that pixel
  /// becomes LeftCol (clamped as SetLeftCol clamps).
  void SetLeftPixel(int64_t _Value);
  /// The LeftPixel that shows the end of the last column at the view's right edge; 0 when the
  /// scrolled columns fit the view.
  int64_t MaxLeftPixel() const;
  /// How many pixels of the scrolled rows lie above the view: the start of TopRow, and with
  /// goVertPixelScroll also the part of TopRow scrolled away. 0 at the start.
  int64_t TopPixel() const;
  /// With goVertPixelScroll, clamped into 0..MaxTopPixel; without it, the row at that pixel
  /// becomes TopRow (clamped as SetTopRow clamps).
  void SetTopPixel(int64_t _Value);
  /// The TopPixel that shows the end of the last row at the view's bottom edge; 0 when the
  /// scrolled rows fit the view.
  int64_t MaxTopPixel() const;
  /// The block between the anchor and the current cell.
  TGridRect Selection() const { return GridRectOf(FAnchor, FCurrent); }
  /// The anchor goes to the top-left corner and the current cell to the bottom-right one (both
  /// clamped into the grid); SelectCell is not asked and nothing scrolls.
  void SetSelection(const TGridRect& _Value);
  /// Scrolled columns / rows wholly visible from LeftCol / TopRow (0 when none fits). With
  /// goVertPixelScroll, TopRow..TopRow + VisibleRowCount - 1 are the rows whose end is in view,
  /// TopRow counted even when part of it is scrolled away; 0 while a row taller than the view
  /// fills it.
  int VisibleColCount() const;
  int VisibleRowCount() const;
  /// The viewport's size in pixels (without scroll bars and frame).
  int ClientWidth() const;
  int ClientHeight() const;
  /// The cell's rectangle in viewport pixels (the grid line after it excluded); an empty
  /// rectangle (all zero) when the cell lies outside the grid or outside the visible area. With
  /// goHorzPixelScroll a scrolled cell partly scrolled away reaches left of the fixed columns,
  /// and with goVertPixelScroll above the fixed rows, where nothing of it shows.
  TRect CellRect(int _Col, int _Row) const;
  /// The cell under a viewport point; X or Y is -1 where the point lies on no cell.
  TGridCoord MouseCoord(int _X, int _Y) const;
  void MouseToCell(int _X, int _Y, int& _Col, int& _Row) const;
  /// The largest top-left cell from which `_Cell` is still wholly visible (per axis).
  TGridCoord MaxTopLeft(TGridCoord _Cell) const;

  // --- Editor and repainting ---------------------------------------------------------------
  bool EditorMode() const { return FEditorMode; }
  /// True shows the in-place editor on the current cell when CanEditShow allows it.
  void SetEditorMode(bool _Value);
  /// The in-place editor, or nullptr before it was first shown.
  QLineEdit* InplaceEditor() const { return FEditor; }

  void InvalidateCell(int _Col, int _Row);
  void InvalidateRow(int _Row);
  void InvalidateCol(int _Col);
  /// Repaints the visible part of a block of cells.
  void InvalidateRect(const TGridRect& _Rect);
  /// Repaints everything later; Repaint repaints at once.
  void Invalidate();
  void Repaint();

  // --- Events (empty: not raised) ------------------------------------------------------------
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  /// After the view's size changed, also when what the handler did showed or hid a scroll bar.
  TNotifyEvent OnResize;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TContextPopupEvent OnContextPopup;
  /// With goRangeSelect: the user has made a range selection, by a gesture that extended the
  /// selection from its anchor (a drag, or a click or key with Shift), even one that ends on
  /// the anchor's cell. Raised once per gesture, when its mouse button or key is released (not
  /// at the releases of a key's auto-repeat), or when the grid loses the focus or pops up a
  /// menu (which takes the mouse) before that: a drag across a million rows raises it once. A plain click or key, which
  /// collapses the selection to the current cell, and Selection set by the program raise nothing.
  TNotifyEvent OnRangeSelected;

protected:
  /// Draws one visible cell. With DefaultDrawing on, the canvas's brush and font are set for the
  /// state and the rectangle is filled before it is called.
  virtual void DrawCell(int _Col, int _Row, const TRect& _Rect, TGridDrawState _State) = 0;
  /// Asked before the current cell moves to (`_Col`, `_Row`); false keeps the current cell.
  virtual bool SelectCell(int _Col, int _Row);
  /// Called after LeftCol or TopRow changed, or by pixels the part of either scrolled away
  /// (scroll bars and editor are already updated).
  virtual void TopLeftChanged();
  /// The grid's key handling: raises OnKeyDown, then moves by `_Key` (a Qt::Key; 0 = consumed).
  virtual void KeyDown(int& _Key, TShiftState _Shift);
  /// A typed 8-bit character: raises OnKeyPress; with goEditing it opens the editor with it.
  virtual void KeyPress(char& _Key);
  /// The key filter: every key passes.
  virtual bool CanGridAcceptKey(int _Key, TShiftState _Shift) const;
  /// goEditing without goRowSelect, and EditorMode on.
  virtual bool CanEditShow();
  /// True: the editor may change the current cell.
  virtual bool CanEditModify();
  /// True: every typed character goes into the editor.
  virtual bool CanEditAcceptKey(char _Key);
  /// Text put into the editor; the base gives "".
  virtual std::string GetEditText(int _Col, int _Row);
  /// Every change of the editor's text; the base keeps nothing.
  virtual void SetEditText(int _Col, int _Row, const std::string& _Value);
  /// Qt input mask of the editor for the cell; "" for none.
  virtual std::string GetEditMask(int _Col, int _Row);

  /// Moves the current cell as the user does: MoveCurrent, then the editor, then OnClick.
  void FocusCell(int _Col, int _Row, bool _MoveAnchor);
  /// Moves the current cell if SelectCell agrees; the anchor follows unless range selecting.
  void MoveCurrent(int _Col, int _Row, bool _MoveAnchor, bool _Show);
  /// Sets LeftCol and TopRow (clamped) and raises TopLeftChanged if they changed. With
  /// goHorzPixelScroll (goVertPixelScroll) the part of LeftCol (TopRow) scrolled away stays while
  /// LeftCol (TopRow) does, cut to the cell's size.
  void MoveTopLeft(int _Left, int _Top);
  /// Scrolls so that `_Cell` is wholly visible when it can be. With goHorzPixelScroll a column
  /// wider than the view that shows in part stays where it is sideways. With goVertPixelScroll
  /// the view moves the fewest pixels that show the row whole, or for a row taller than the view,
  /// that fill the view with it: its start at the top when it starts lower, its end at the
  /// bottom when it ends higher.
  void ClampInView(TGridCoord _Cell);
  void ShowEditor();
  void HideEditor();
  /// Puts the editor on the current cell when it is shown; its text, mask and read-only state
  /// are loaded afresh only when the cell changed or the editor was hidden, so that moving or
  /// resizing keeps what was typed.
  void UpdateEditor();
  /// The axis geometry, for subclasses that compute layouts.
  const TGridAxis& ColAxis() const { return FCols; }
  const TGridAxis& RowAxis() const { return FRows; }

  // Qt events
  void paintEvent(QPaintEvent* _Event) override;
  void resizeEvent(QResizeEvent* _Event) override;
  void keyPressEvent(QKeyEvent* _Event) override;
  void keyReleaseEvent(QKeyEvent* _Event) override;
  void mousePressEvent(QMouseEvent* _Event) override;
  void mouseMoveEvent(QMouseEvent* _Event) override;
  void mouseReleaseEvent(QMouseEvent* _Event) override;
  void mouseDoubleClickEvent(QMouseEvent* _Event) override;
  void wheelEvent(QWheelEvent* _Event) override;
  void contextMenuEvent(QContextMenuEvent* _Event) override;
  void focusInEvent(QFocusEvent* _Event) override;
  void focusOutEvent(QFocusEvent* _Event) override;
  bool focusNextPrevChild(bool _Next) override;
  void scrollContentsBy(int _Dx, int _Dy) override;
  bool eventFilter(QObject* _Watched, QEvent* _Event) override;

private:
  enum class TGridState { gsNormal, gsSelecting, gsColSizing };

  // Grid.cpp
  void UpdateLineWidths();
  void UpdateScrollBars();
  void ClampPositions();
  void ResetPositions();
  void AfterSizeChange();
  void OnScrollValue(Qt::Orientation _Orientation, int _Value);
  bool HorzPixelScrolling() const { return (FOptions & goHorzPixelScroll) != 0; }
  bool VertPixelScrolling() const { return (FOptions & goVertPixelScroll) != 0; }
  TAxisPlace ColPlace() const { return TAxisPlace{FTopLeft.X, FLeftOffset}; }
  TAxisPlace RowPlace() const { return TAxisPlace{FTopLeft.Y, FTopOffset}; }
  /// The place of each axis whose first cell is `_Left` and `_Top`, clamped; an axis scrolled by
  /// pixels keeps its offset, cut to the cell's size, while its first cell stays.
  TAxisPlace ColPlaceOf(int _Left) const;
  TAxisPlace RowPlaceOf(int _Top) const;
  /// Puts the view at places that are already clamped, and raises TopLeftChanged if it moved.
  void MoveView(TAxisPlace _Cols, TAxisPlace _Rows);
  /// With goVertPixelScroll: TopPixel clamped to `_TopPixel`; LeftCol and its offset stay.
  void MoveTopPixel(int64_t _TopPixel) { MoveView(ColPlace(), FRows.PlaceAt(_TopPixel, ClientHeight())); }
  /// The LeftPixel nearest to the current one that shows column `_Col` wholly, or, for one wider
  /// than the view, any part of it.
  int64_t PixelShowing(int _Col) const;
  /// The last row whose end is in a view `_ClientHeight` high (TopRow - 1 when none is), the
  /// part of TopRow scrolled away counted.
  int LastWholeRow(int _ClientHeight) const;
  /// Whether `_Row` is wholly in a view `_ClientHeight` high.
  bool RowWhole(int _Row, int _ClientHeight) const;
  /// The rows' place that ClampInView moves to for `_Row`.
  TAxisPlace RowPlaceShowing(int _Row) const;
  /// Scrolls sideways by `_Steps` wheel notches (positive: towards the start).
  void WheelSideways(int _Steps);
  /// With goVertPixelScroll, the moves of Up, Down, PageUp and PageDown (and of Left and Right
  /// with goRowSelect), which go by pixels; false for the keys that move as without it.
  bool KeyByPixels(int _Key, TShiftState _Shift);
  TScrollMap RowScrollMap() const;
  TScrollMap ColScrollMap() const;
  TRect PixelRectOf(const TGridRect& _Rect) const;
  /// `_Offset`: the pixels of `_First` scrolled away (FLeftOffset for columns, FTopOffset for rows).
  int64_t CellPos(const TGridAxis& _Axis, int _First, int _Offset, int _Index) const;
  int CellAtPixel(const TGridAxis& _Axis, int _First, int _Offset, int _Pixel, int _ClientExtent) const;
  // GridPaint.cpp
  TGridDrawState DrawStateOf(int _Col, int _Row) const;
  void PrepareCanvas(TGridDrawState _State);
  void PaintCell(int _Col, int _Row, const TRect& _Rect);
  void PaintLines(int _Col, int _Row, const TRect& _Rect);
  // GridInput.cpp
  int SizingColumnAt(int _X, int _Y) const;
  void SelectByMouse(int _X, int _Y);
  /// Ends the range gesture under way, if any, raising OnRangeSelected.
  void EndRangeGesture();
  /// The right click at (`_X`, `_Y`) selects the cell there unless it is selected already.
  void SelectForPopup(int _X, int _Y);
  void EditorKey(QKeyEvent* _Event, bool& _Consumed);
  void EnsureEditor();

  TGridAxis FCols;
  TGridAxis FRows;
  int FGridLineWidth = 1;
  TGridOptions FOptions = 0;
  bool FDefaultDrawing = true;
  TColor FColor = clWindow;
  TColor FFixedColor = clBtnFace;
  TFont FFont;
  TScrollStyle FScrollBars = TScrollStyle::ssBoth;
  QPointer<QMenu> FPopupMenu;
  TCanvas FCanvas;
  std::map<int, bool> FTabStops;

  TGridCoord FCurrent;
  TGridCoord FAnchor;
  TGridCoord FTopLeft;
  // With goHorzPixelScroll, the pixels of LeftCol scrolled left out of the view; else 0.
  int FLeftOffset = 0;
  // With goVertPixelScroll, the pixels of TopRow scrolled up out of the view; else 0.
  int FTopOffset = 0;

  bool FEditorMode = false;
  QLineEdit* FEditor = nullptr; // child of the viewport, owned by it
  std::string FEditorOriginal;
  TGridCoord FEditorCell{-1, -1}; // the cell whose text the editor holds; -1, -1 when none

  TGridState FState = TGridState::gsNormal;
  int FSizingCol = -1;
  int FSizingLeft = 0;
  bool FPressedOnCell = false;
  // The user extended the selection since the last OnRangeSelected.
  bool FRangeGesture = false;
  int FWheelRemainder = 0;
  int FSideWheelRemainder = 0;
  bool FUpdatingScrollBars = false;
  // The viewport's height at the last resize, to tell which rows were whole before the next.
  int FShownHeight = 0;
};

} // namespace gui
