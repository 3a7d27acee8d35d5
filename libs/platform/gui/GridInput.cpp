// The grid base's input: key navigation and range selection, the mouse (cell selection, column
// sizing, wheel, popup menu), focus, and the in-place editor over a QLineEdit.
#include "gui/Grid.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

namespace gui {
namespace {

/// How close to a column's right edge the pointer must be to size the column.
constexpr int kSizingMargin = 3;

int ClampTo(int64_t value, int low, int high) { return static_cast<int>(std::clamp<int64_t>(value, low, std::max(low, high))); }

TMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
  case Qt::RightButton: return TMouseButton::mbRight;
  case Qt::MiddleButton: return TMouseButton::mbMiddle;
  default: return TMouseButton::mbLeft;
  }
}

std::string BytesOf(const QString& text) {
  QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

// --- Keys --------------------------------------------------------------------------------------

bool TCustomGrid::CanGridAcceptKey(int, TShiftState) const { return true; }

void TCustomGrid::KeyDown(int& Key, TShiftState Shift) {
  if (OnKeyDown)
    OnKeyDown(this, Key, Shift);
  if (Key == 0)
    return;
  if (!CanGridAcceptKey(Key, Shift)) {
    Key = 0;
    return;
  }
  // New positions are 64-bit so that a page step near row 2^31 - 1 cannot overflow.
  int64_t col = Col(), row = Row(), left = LeftCol(), top = TopRow();
  const int pageRows = std::max(1, VisibleRowCount());
  const int pageCols = std::max(1, VisibleColCount());
  const bool ctrl = Shift & ssCtrl;
  const bool rowSelect = FOptions & goRowSelect;
  switch (Key) {
  case Qt::Key_Up: (ctrl ? top : row) -= 1; break;
  case Qt::Key_Down: (ctrl ? top : row) += 1; break;
  case Qt::Key_Left:
    if (rowSelect)
      row -= ctrl ? 0 : 1;
    else if (ctrl)
      col -= pageCols, left -= pageCols;
    else
      col -= 1;
    break;
  case Qt::Key_Right:
    if (rowSelect)
      row += ctrl ? 0 : 1;
    else if (ctrl)
      col += pageCols, left += pageCols;
    else
      col += 1;
    break;
  case Qt::Key_PageDown:
    if (ctrl)
      row = FRows.LastFullVisible(TopRow(), ClientHeight());
    else
      row += pageRows, top += pageRows;
    break;
  case Qt::Key_PageUp:
    if (ctrl)
      row = TopRow();
    else
      row -= pageRows, top -= pageRows;
    break;
  case Qt::Key_Home:
    if (ctrl)
      col = FixedCols(), row = FixedRows();
    else
      (rowSelect ? row : col) = rowSelect ? FixedRows() : FixedCols();
    break;
  case Qt::Key_End:
    if (ctrl)
      col = ColCount() - 1, row = RowCount() - 1;
    else
      (rowSelect ? row : col) = rowSelect ? RowCount() - 1 : ColCount() - 1;
    break;
  case Qt::Key_Tab:
    if (ctrl || (Shift & ssAlt))
      return;
    {
      bool backward = Shift & ssShift;
      do {
        if (backward) {
          if (--col < FixedCols()) {
            col = ColCount() - 1;
            if (--row < FixedRows())
              row = RowCount() - 1;
          }
          backward = false;
        } else if (++col >= ColCount()) {
          col = FixedCols();
          if (++row >= RowCount())
            row = FixedRows();
        }
      } while (!TabStops(static_cast<int>(col)) && col != Col());
    }
    Shift &= static_cast<TShiftState>(~ssShift);
    break;
  case Qt::Key_F2: SetEditorMode(true); return;
  default: return;
  }
  TGridCoord max = MaxTopLeft(TGridCoord{ColCount() - 1, RowCount() - 1});
  MoveTopLeft(ClampTo(left, FixedCols(), max.X), ClampTo(top, FixedRows(), max.Y));
  int newCol = ClampTo(col, FixedCols(), ColCount() - 1);
  int newRow = ClampTo(row, FixedRows(), RowCount() - 1);
  if (newCol != Col() || newRow != Row())
    FocusCell(newCol, newRow, !(Shift & ssShift));
}

void TCustomGrid::KeyPress(char& Key) {
  if (OnKeyPress)
    OnKeyPress(this, Key);
  if (Key == 0 || !(FOptions & goEditing))
    return;
  if (Key == '\r') {
    SetEditorMode(!FEditorMode || !FEditor || !FEditor->isVisible());
    Key = 0;
    return;
  }
  auto byte = static_cast<unsigned char>(Key);
  if (byte < 0x20 || byte == 0x7F)
    return;
  SetEditorMode(true);
  if (FEditor && FEditor->isVisible() && !FEditor->isReadOnly() && CanEditAcceptKey(Key)) {
    FEditor->setText(QString::fromLocal8Bit(&Key, 1));
    SetEditText(Col(), Row(), std::string(1, Key));
  }
}

void TCustomGrid::keyPressEvent(QKeyEvent* Event) {
  int key = Event->key();
  TShiftState shift = ShiftStateOf(*Event);
  if (key == Qt::Key_Backtab) {
    key = Qt::Key_Tab;
    shift |= ssShift;
  }
  KeyDown(key, shift);
  std::string typed = BytesOf(Event->text());
  for (char c : typed)
    KeyPress(c);
  Event->accept();
}

void TCustomGrid::keyReleaseEvent(QKeyEvent* Event) {
  int key = Event->key();
  if (OnKeyUp)
    OnKeyUp(this, key, ShiftStateOf(*Event));
  Event->accept();
}

bool TCustomGrid::focusNextPrevChild(bool Next) {
  // With goTabs the grid keeps Tab and Shift+Tab for its own walk through the cells.
  if (FOptions & goTabs)
    return false;
  return QAbstractScrollArea::focusNextPrevChild(Next);
}

// --- Mouse -------------------------------------------------------------------------------------

int TCustomGrid::SizingColumnAt(int X, int Y) const {
  if (!(FOptions & goColSizing))
    return -1;
  // Columns are sized from the header rows; a grid without them sizes from any row.
  if (FixedRows() > 0 && Y >= FRows.FixedBoundary())
    return -1;
  TGridCoord cell = MouseCoord(X, std::max(0, Y));
  if (cell.X < 0)
    return -1;
  for (int candidate : {cell.X, cell.X - 1}) {
    if (candidate < 0)
      continue;
    TRect rect = CellRect(candidate, cell.Y >= 0 ? cell.Y : 0);
    if (rect.Width() > 0 && std::abs(X - rect.Right) <= kSizingMargin)
      return candidate;
  }
  return -1;
}

void TCustomGrid::SelectByMouse(int X, int Y) {
  // Past an edge, the selection follows to the next cell there and the grid scrolls one cell.
  int col = Col(), row = Row();
  if (Y >= ClientHeight())
    row = std::min(RowCount() - 1, FRows.LastFullVisible(TopRow(), ClientHeight()) + 1);
  else if (Y < static_cast<int>(FRows.FixedBoundary()))
    row = std::max(FixedRows(), TopRow() - 1);
  else
    row = MouseCoord(0, Y).Y;
  if (X >= ClientWidth())
    col = std::min(ColCount() - 1, FCols.LastFullVisible(LeftCol(), ClientWidth()) + 1);
  else if (X < static_cast<int>(FCols.FixedBoundary()))
    col = std::max(FixedCols(), LeftCol() - 1);
  else
    col = MouseCoord(X, 0).X;
  if (col < FixedCols() || row < FixedRows() || (col == Col() && row == Row()))
    return;
  MoveCurrent(col, row, false, true);
}

void TCustomGrid::mousePressEvent(QMouseEvent* Event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = Event->position().toPoint();
  FPressedOnCell = false;
  if (Event->button() == Qt::LeftButton) {
    int sizing = SizingColumnAt(pos.x(), pos.y());
    if (sizing >= 0) {
      FState = TGridState::gsColSizing;
      FSizingCol = sizing;
      FSizingLeft = static_cast<int>(CellPos(FCols, LeftCol(), sizing));
    } else {
      TGridCoord cell = MouseCoord(pos.x(), pos.y());
      if (cell.X >= FixedCols() && cell.Y >= FixedRows()) {
        FPressedOnCell = true;
        bool again = cell.X == Col() && cell.Y == Row();
        bool extend = (Event->modifiers() & Qt::ShiftModifier) && (FOptions & goRangeSelect);
        MoveCurrent(cell.X, cell.Y, !extend, true);
        if (FOptions & goRangeSelect)
          FState = TGridState::gsSelecting;
        if (again && (FOptions & goEditing))
          SetEditorMode(true);
      }
    }
  }
  if (OnMouseDown)
    OnMouseDown(this, ButtonOf(Event->button()), ShiftStateOf(*Event), pos.x(), pos.y());
  Event->accept();
}

void TCustomGrid::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  switch (FState) {
  case TGridState::gsColSizing: SetColWidths(FSizingCol, std::max(1, pos.x() - FSizingLeft)); break;
  case TGridState::gsSelecting: SelectByMouse(pos.x(), pos.y()); break;
  case TGridState::gsNormal:
    viewport()->setCursor(SizingColumnAt(pos.x(), pos.y()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    break;
  }
  if (OnMouseMove)
    OnMouseMove(this, ShiftStateOf(*Event), pos.x(), pos.y());
  Event->accept();
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  TGridState state = FState;
  FState = TGridState::gsNormal;
  if (state == TGridState::gsSelecting)
    SelectByMouse(pos.x(), pos.y());
  if (Event->button() == Qt::LeftButton && FPressedOnCell) {
    FPressedOnCell = false;
    UpdateEditor();
    if (OnClick)
      OnClick(this);
  }
  if (OnMouseUp)
    OnMouseUp(this, ButtonOf(Event->button()), ShiftStateOf(*Event), pos.x(), pos.y());
  Event->accept();
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (OnDblClick)
    OnDblClick(this);
  if (Event->button() == Qt::LeftButton && (FOptions & goEditing)) {
    TGridCoord cell = MouseCoord(Event->position().toPoint().x(), Event->position().toPoint().y());
    if (cell.X == Col() && cell.Y == Row())
      SetEditorMode(true);
  }
  Event->accept();
}

void TCustomGrid::wheelEvent(QWheelEvent* Event) {
  // The wheel scrolls by rows and leaves the current cell where it is; partial steps of
  // high-resolution wheels add up until they make a whole notch.
  FWheelRemainder += Event->angleDelta().y();
  int notches = FWheelRemainder / QWheelEvent::DefaultDeltasPerStep;
  FWheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
  const QPoint pos = Event->position().toPoint();
  for (; notches != 0; notches += notches > 0 ? -1 : 1) {
    bool handled = false;
    const TMouseWheelUpDownEvent& handler = notches > 0 ? OnMouseWheelUp : OnMouseWheelDown;
    if (handler)
      handler(this, ShiftStateOf(Event->modifiers()), FromQPoint(pos), handled);
    if (!handled) {
      int64_t lines = QApplication::wheelScrollLines();
      MoveTopLeft(LeftCol(), ClampTo(TopRow() + (notches > 0 ? -lines : lines), FixedRows(), RowCount() - 1));
    }
  }
  Event->accept();
}

void TCustomGrid::contextMenuEvent(QContextMenuEvent* Event) {
  bool handled = false;
  if (OnContextPopup)
    OnContextPopup(this, FromQPoint(Event->pos()), handled);
  if (!handled && FPopupMenu)
    FPopupMenu->popup(Event->globalPos());
  Event->accept();
}

void TCustomGrid::focusInEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusInEvent(Event);
  InvalidateCell(Col(), Row());
  if (FOptions & goAlwaysShowEditor)
    SetEditorMode(true);
  if (OnEnter)
    OnEnter(this);
}

void TCustomGrid::focusOutEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusOutEvent(Event);
  InvalidateCell(Col(), Row());
  if (OnExit)
    OnExit(this);
}

// --- In-place editor ----------------------------------------------------------------------------

bool TCustomGrid::CanEditShow() { return (FOptions & (goRowSelect | goEditing)) == goEditing && FEditorMode; }

bool TCustomGrid::CanEditModify() { return true; }

bool TCustomGrid::CanEditAcceptKey(char) { return true; }

std::string TCustomGrid::GetEditText(int, int) { return std::string(); }

void TCustomGrid::SetEditText(int, int, const std::string&) {}

std::string TCustomGrid::GetEditMask(int, int) { return std::string(); }

void TCustomGrid::SetEditorMode(bool Value) {
  if (Value)
    ShowEditor();
  else
    HideEditor();
}

void TCustomGrid::EnsureEditor() {
  if (FEditor)
    return;
  FEditor = new QLineEdit(viewport());
  FEditor->setFrame(false);
  FEditor->setFont(FFont.ToQFont());
  FEditor->hide();
  FEditor->installEventFilter(this);
  connect(FEditor, &QLineEdit::textEdited, this,
          [this](const QString& text) { SetEditText(Col(), Row(), BytesOf(text)); });
}

void TCustomGrid::ShowEditor() {
  FEditorMode = true;
  UpdateEditor();
}

void TCustomGrid::HideEditor() {
  FEditorMode = false;
  FEditorCell = TGridCoord{-1, -1};
  if (FEditor && FEditor->isVisible()) {
    bool hadFocus = FEditor->hasFocus();
    FEditor->hide();
    if (hadFocus)
      setFocus(Qt::OtherFocusReason);
    InvalidateCell(Col(), Row());
  }
}

void TCustomGrid::UpdateEditor() {
  if (!FEditorMode)
    return;
  if (!CanEditShow()) {
    FEditorCell = TGridCoord{-1, -1};
    if (FEditor)
      FEditor->hide();
    return;
  }
  TRect rect = CellRect(Col(), Row());
  EnsureEditor();
  if (rect.Width() <= 0) {
    // Scrolled out of view: the typed text stays for when the cell comes back.
    FEditor->hide();
    return;
  }
  if (FEditorCell != FCurrent) {
    FEditorCell = FCurrent;
    std::string mask = GetEditMask(Col(), Row());
    FEditor->setInputMask(QString::fromLocal8Bit(mask.data(), static_cast<qsizetype>(mask.size())));
    FEditorOriginal = GetEditText(Col(), Row());
    FEditor->setText(QString::fromLocal8Bit(FEditorOriginal.data(), static_cast<qsizetype>(FEditorOriginal.size())));
    FEditor->setReadOnly(!CanEditModify());
  }
  FEditor->setGeometry(ToQRect(rect));
  FEditor->show();
  FEditor->setFocus(Qt::OtherFocusReason);
}

void TCustomGrid::EditorKey(QKeyEvent* Event, bool& Consumed) {
  Consumed = true;
  switch (Event->key()) {
  case Qt::Key_Escape:
    FEditor->setText(QString::fromLocal8Bit(FEditorOriginal.data(), static_cast<qsizetype>(FEditorOriginal.size())));
    SetEditText(Col(), Row(), FEditorOriginal);
    if (!(FOptions & goAlwaysShowEditor))
      HideEditor();
    return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (!(FOptions & goAlwaysShowEditor))
      HideEditor();
    return;
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    // Without goTabs a plain Tab moves the focus on, from the editor as from the grid itself.
    if (!(FOptions & goTabs) && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      Consumed = false;
      return;
    }
    keyPressEvent(Event);
    return;
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    keyPressEvent(Event);
    return;
  default: break;
  }
  if ((Event->modifiers() & Qt::ControlModifier) && (Event->key() == Qt::Key_Home || Event->key() == Qt::Key_End)) {
    keyPressEvent(Event);
    return;
  }
  std::string typed = BytesOf(Event->text());
  bool printable = !typed.empty() && static_cast<unsigned char>(typed[0]) >= 0x20 && typed[0] != 0x7F;
  Consumed = false;
  if (printable)
    for (char c : typed)
      if (!CanEditAcceptKey(c))
        Consumed = true;
}

bool TCustomGrid::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FEditor && Event->type() == QEvent::KeyPress) {
    bool consumed = false;
    EditorKey(static_cast<QKeyEvent*>(Event), consumed);
    return consumed;
  }
  return QAbstractScrollArea::eventFilter(Watched, Event);
}

} // namespace gui
