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
  explicit TCustomGrid(QWidget* Parent = nullptr);
  ~TCustomGrid() override;

  // --- Size and look ---------------------------------------------------------------------
  int ColCount() const { return FCols.Count(); }
  /// Below 1 counts as 1; FixedCols shrinks to stay below it; the current cell, the selection
  /// and LeftCol are pulled back inside.
  void SetColCount(int Value);
  int RowCount() const { return FRows.Count(); }
  /// Below 1 counts as 1; FixedRows shrinks to stay below it; the current cell, the selection
  /// and TopRow are pulled back inside. O(1) whatever the count.
  void SetRowCount(int Value);
  int FixedCols() const { return FCols.FixedCount(); }
  /// A value below 0 or not below ColCount raises EInvalidOperation. The current cell and the
  /// top-left cell go back to the first non-fixed cell.
  void SetFixedCols(int Value);
  int FixedRows() const { return FRows.FixedCount(); }
  /// A value below 0 or not below RowCount raises EInvalidOperation; positions reset as above.
  void SetFixedRows(int Value);
  int DefaultColWidth() const { return FCols.DefaultExtent(); }
  /// Also resets every column width set before.
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return FRows.DefaultExtent(); }
  /// Also resets every row height set before.
  void SetDefaultRowHeight(int Value);
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int Value);
  /// Width of column `Index`; an index outside 0..ColCount-1 gives DefaultColWidth.
  int ColWidths(int Index) const { return FCols.Extent(Index); }
  /// Ignored for an index outside the grid; 0 or less hides the column.
  void SetColWidths(int Index, int Value);
  int RowHeights(int Index) const { return FRows.Extent(Index); }
  void SetRowHeights(int Index, int Value);
  /// Whether Tab stops on column `Index`; every column does unless switched off.
  bool TabStops(int Index) const;
  void SetTabStops(int Index, bool Value);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  /// The font cells start with; after changing it in place call Invalidate.
  TFont& Font() { return FFont; }
  void SetFont(const TFont& Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  /// Shown on a right click; not owned (the form owns it); nullptr shows none.
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* Value) { FPopupMenu = Value; }
  /// The canvas DrawCell draws on; it has a painter only while the grid paints.
  TCanvas& Canvas() { return FCanvas; }

  // --- Position --------------------------------------------------------------------------
  int Col() const { return FCurrent.X; }
  /// Moves the current cell (SelectCell asked first, scrolled into view, OnClick raised); an
  /// index outside the grid raises EInvalidOperation.
  void SetCol(int Value);
  int Row() const { return FCurrent.Y; }
  void SetRow(int Value);
  int LeftCol() const { return FTopLeft.X; }
  /// Clamped into FixedCols..the largest useful first column.
  void SetLeftCol(int Value);
  int TopRow() const { return FTopLeft.Y; }
  /// Clamped into FixedRows..the largest first row that leaves no empty space at the end.
  void SetTopRow(int Value);
  /// The block between the anchor and the current cell.
  TGridRect Selection() const { return GridRectOf(FAnchor, FCurrent); }
  /// The anchor goes to the top-left corner and the current cell to the bottom-right one (both
  /// clamped into the grid); SelectCell is not asked and nothing scrolls.
  void SetSelection(const TGridRect& Value);
  /// Scrolled columns / rows wholly visible from LeftCol / TopRow (0 when none fits).
  int VisibleColCount() const;
  int VisibleRowCount() const;
  /// The viewport's size in pixels (without scroll bars and frame).
  int ClientWidth() const;
  int ClientHeight() const;
  /// The cell's rectangle in viewport pixels (the grid line after it excluded); an empty
  /// rectangle (all zero) when the cell lies outside the grid or outside the visible area.
  TRect CellRect(int ACol, int ARow) const;
  /// The cell under a viewport point; X or Y is -1 where the point lies on no cell.
  TGridCoord MouseCoord(int X, int Y) const;
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
  /// The largest top-left cell from which `Cell` is still wholly visible (per axis).
  TGridCoord MaxTopLeft(TGridCoord Cell) const;

  // --- Editor and repainting ---------------------------------------------------------------
  bool EditorMode() const { return FEditorMode; }
  /// True shows the in-place editor on the current cell when CanEditShow allows it.
  void SetEditorMode(bool Value);
  /// The in-place editor, or nullptr before it was first shown.
  QLineEdit* InplaceEditor() const { return FEditor; }

  void InvalidateCell(int ACol, int ARow);
  void InvalidateRow(int ARow);
  void InvalidateCol(int ACol);
  /// Repaints the visible part of a block of cells.
  void InvalidateRect(const TGridRect& ARect);
  /// Repaints everything later; Repaint repaints at once.
  void Invalidate();
  void Repaint();

  // --- Events (empty: not raised) ------------------------------------------------------------
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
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

protected:
  /// Draws one visible cell. With DefaultDrawing on, the canvas's brush and font are set for the
  /// state and the rectangle is filled before it is called.
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) = 0;
  /// Asked before the current cell moves to (ACol, ARow); false keeps the current cell.
  virtual bool SelectCell(int ACol, int ARow);
  /// Called after LeftCol or TopRow changed (scroll bars and editor are already updated).
  virtual void TopLeftChanged();
  /// The grid's key handling: raises OnKeyDown, then moves by Key (a Qt::Key; 0 = consumed).
  virtual void KeyDown(int& Key, TShiftState Shift);
  /// A typed 8-bit character: raises OnKeyPress; with goEditing it opens the editor with it.
  virtual void KeyPress(char& Key);
  /// The key filter: every key passes.
  virtual bool CanGridAcceptKey(int Key, TShiftState Shift) const;
  /// goEditing without goRowSelect, and EditorMode on.
  virtual bool CanEditShow();
  /// True: the editor may change the current cell.
  virtual bool CanEditModify();
  /// True: every typed character goes into the editor.
  virtual bool CanEditAcceptKey(char Key);
  /// Text put into the editor; the base gives "".
  virtual std::string GetEditText(int ACol, int ARow);
  /// Every change of the editor's text; the base keeps nothing.
  virtual void SetEditText(int ACol, int ARow, const std::string& Value);
  /// Qt input mask of the editor for the cell; "" for none.
  virtual std::string GetEditMask(int ACol, int ARow);

  /// Moves the current cell as the user does: MoveCurrent, then the editor, then OnClick.
  void FocusCell(int ACol, int ARow, bool MoveAnchor);
  /// Moves the current cell if SelectCell agrees; the anchor follows unless range selecting.
  void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
  /// Sets LeftCol and TopRow (clamped) and raises TopLeftChanged if they changed.
  void MoveTopLeft(int ALeft, int ATop);
  /// Scrolls so that `Cell` is wholly visible when it can be.
  void ClampInView(TGridCoord Cell);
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
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  bool focusNextPrevChild(bool Next) override;
  void scrollContentsBy(int Dx, int Dy) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  enum class TGridState { gsNormal, gsSelecting, gsColSizing };

  // Grid.cpp
  void UpdateLineWidths();
  void UpdateScrollBars();
  void ClampPositions();
  void ResetPositions();
  void AfterSizeChange();
  void OnScrollValue(Qt::Orientation Orientation, int Value);
  TScrollMap RowScrollMap() const;
  TScrollMap ColScrollMap() const;
  TRect PixelRectOf(const TGridRect& ARect) const;
  int64_t CellPos(const TGridAxis& Axis, int First, int Index) const;
  int CellAtPixel(const TGridAxis& Axis, int First, int Pixel, int ClientExtent) const;
  // GridPaint.cpp
  TGridDrawState DrawStateOf(int ACol, int ARow) const;
  void PrepareCanvas(TGridDrawState State);
  void PaintCell(int ACol, int ARow, const TRect& ARect);
  void PaintLines(int ACol, int ARow, const TRect& ARect);
  // GridInput.cpp
  int SizingColumnAt(int X, int Y) const;
  void SelectByMouse(int X, int Y);
  void EditorKey(QKeyEvent* Event, bool& Consumed);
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

  bool FEditorMode = false;
  QLineEdit* FEditor = nullptr; // child of the viewport, owned by it
  std::string FEditorOriginal;
  TGridCoord FEditorCell{-1, -1}; // the cell whose text the editor holds; -1, -1 when none

  TGridState FState = TGridState::gsNormal;
  int FSizingCol = -1;
  int FSizingLeft = 0;
  bool FPressedOnCell = false;
  int FWheelRemainder = 0;
  bool FUpdatingScrollBars = false;
};

} // namespace gui
