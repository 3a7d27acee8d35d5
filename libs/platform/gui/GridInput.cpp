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
#include <QScrollBar>
#include <QWheelEvent>

namespace gui {
namespace {

/// How close to a column's right edge the pointer must be to size the column.
constexpr int SizingMargin = 3;

int ClampTo(int64_t _Value, int _Low, int _High) {
  return static_cast<int>(std::clamp<int64_t>(_Value, _Low, std::max(_Low, _High)));
}

TMouseButton ButtonOf(Qt::MouseButton _Button) {
  switch (_Button) {
  case Qt::RightButton:
    return TMouseButton::mbRight;
  case Qt::MiddleButton:
    return TMouseButton::mbMiddle;
  default:
    return TMouseButton::mbLeft;
  }
}

std::string BytesOf(const QString& _Text) {
  QByteArray bytes = _Text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

// --- Keys --------------------------------------------------------------------------------------

bool TCustomGrid::CanGridAcceptKey(int, TShiftState) const { return true; }

void TCustomGrid::KeyDown(int& _Key, TShiftState _Shift) {
  if (OnKeyDown)
    OnKeyDown(this, _Key, _Shift);
  if (_Key == 0)
    return;
  if (!CanGridAcceptKey(_Key, _Shift)) {
    _Key = 0;
    return;
  }
  if (VertPixelScrolling() && KeyByPixels(_Key, _Shift))
    return;
  // New positions are 64-bit so that a page step near row 2^31 - 1 cannot overflow.
  int64_t col = Col(), row = Row(), left = LeftCol(), top = TopRow();
  const int pageRows = std::max(1, VisibleRowCount());
  const int pageCols = std::max(1, VisibleColCount());
  const bool ctrl = _Shift & ssCtrl;
  const bool rowSelect = FOptions & goRowSelect;
  switch (_Key) {
  case Qt::Key_Up:
    (ctrl ? top : row) -= 1;
    break;
  case Qt::Key_Down:
    (ctrl ? top : row) += 1;
    break;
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
    if (ctrl) // a row taller than the view, which none follows whole, is the last
      row = std::max(LastWholeRow(ClientHeight()), TopRow());
    else
      row += pageRows, top += pageRows;
    break;
  case Qt::Key_PageUp:
    if (ctrl)
      row = !RowWhole(TopRow(), ClientHeight()) && RowWhole(TopRow() + 1, ClientHeight()) ? TopRow() + 1 : TopRow();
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
    if (ctrl || (_Shift & ssAlt))
      return;
    {
      bool backward = _Shift & ssShift;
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
    _Shift &= static_cast<TShiftState>(~ssShift);
    break;
  case Qt::Key_F2:
    SetEditorMode(true);
    return;
  default:
    return;
  }
  TGridCoord max = MaxTopLeft(TGridCoord{ColCount() - 1, RowCount() - 1});
  MoveTopLeft(ClampTo(left, FixedCols(), max.X), ClampTo(top, FixedRows(), max.Y));
  int newCol = ClampTo(col, FixedCols(), ColCount() - 1);
  int newRow = ClampTo(row, FixedRows(), RowCount() - 1);
  if (newCol != Col() || newRow != Row())
    FocusCell(newCol, newRow, !(_Shift & ssShift));
  // The first row and the last may be taller than the view: their top, their end, shows.
  const bool toEdge = _Key == Qt::Key_Home || _Key == Qt::Key_End;
  if (VertPixelScrolling() && toEdge && (ctrl || rowSelect) && Row() == newRow)
    MoveTopPixel(_Key == Qt::Key_Home ? 0 : MaxTopPixel());
}

bool TCustomGrid::KeyByPixels(int _Key, TShiftState _Shift) {
  const bool ctrl = _Shift & ssCtrl;
  const bool rowSelect = FOptions & goRowSelect;
  const int64_t view = TopPixel(), height = FRows.ScrolledExtent(ClientHeight());
  const int64_t line = std::max(1, DefaultRowHeight());
  int direction = 0;
  switch (_Key) {
  case Qt::Key_Up:
  case Qt::Key_Down:
    direction = _Key == Qt::Key_Down ? 1 : -1;
    if (ctrl) {
      MoveTopPixel(view + direction * line);
      return true;
    }
    break;
  case Qt::Key_Left:
  case Qt::Key_Right:
    if (!rowSelect || ctrl)
      return false;
    direction = _Key == Qt::Key_Right ? 1 : -1;
    break;
  case Qt::Key_PageUp:
  case Qt::Key_PageDown: {
    if (ctrl)
      return false;
    direction = _Key == Qt::Key_PageDown ? 1 : -1;
    // The current row's place in the view (its top, or the view's edge it crosses) holds the
    // row that becomes current once the view has moved a page.
    const int64_t page = std::max<int64_t>(1, height - line) * direction;
    const int64_t place = std::clamp<int64_t>(FRows.ScrolledStart(Row()) - view, 0, std::max<int64_t>(0, height - 1));
    MoveTopPixel(view + page);
    const int64_t target = view + place + page;
    const int row = target < 0 ? FixedRows() : ClampTo(FRows.CellAt(FixedRows(), target), FixedRows(), RowCount() - 1);
    if (row != Row())
      FocusCell(Col(), row, !(_Shift & ssShift));
    return true;
  }
  default:
    return false;
  }
  // A current row taller than the view is read through, a line at a time, before the next.
  const int row = Row();
  const int64_t start = FRows.ScrolledStart(row), end = start + FRows.Step(row);
  if (row < FixedRows() || end - start <= height)
    return false;
  if (direction > 0 && start < view + height && end > view + height) {
    MoveTopPixel(std::min(view + line, end - height));
    return true;
  }
  if (direction < 0 && end > view && start < view) {
    MoveTopPixel(std::max(view - line, start));
    return true;
  }
  return false;
}

void TCustomGrid::KeyPress(char& _Key) {
  if (OnKeyPress)
    OnKeyPress(this, _Key);
  if (_Key == 0 || !(FOptions & goEditing))
    return;
  if (_Key == '\r') {
    SetEditorMode(!FEditorMode || !FEditor || !FEditor->isVisible());
    _Key = 0;
    return;
  }
  auto byte = static_cast<unsigned char>(_Key);
  if (byte < 0x20 || byte == 0x7F)
    return;
  SetEditorMode(true);
  if (FEditor && FEditor->isVisible() && !FEditor->isReadOnly() && CanEditAcceptKey(_Key)) {
    FEditor->setText(QString::fromLocal8Bit(&_Key, 1));
    SetEditText(Col(), Row(), std::string(1, _Key));
  }
}

void TCustomGrid::keyPressEvent(QKeyEvent* _Event) {
  int key = _Event->key();
  TShiftState shift = ShiftStateOf(*_Event);
  if (key == Qt::Key_Backtab) {
    key = Qt::Key_Tab;
    shift |= ssShift;
  }
  KeyDown(key, shift);
  std::string typed = BytesOf(_Event->text());
  for (char c : typed)
    KeyPress(c);
  _Event->accept();
}

void TCustomGrid::keyReleaseEvent(QKeyEvent* _Event) {
  int key = _Event->key();
  // A key held down repeats with releases in between; a drag ends at its button's release.
  if (!_Event->isAutoRepeat() && FState != TGridState::gsSelecting)
    EndRangeGesture();
  if (OnKeyUp)
    OnKeyUp(this, key, ShiftStateOf(*_Event));
  _Event->accept();
}

bool TCustomGrid::focusNextPrevChild(bool _Next) {
  // With goTabs the grid keeps Tab and Shift+Tab for its own walk through the cells.
  if (FOptions & goTabs)
    return false;
  return QAbstractScrollArea::focusNextPrevChild(_Next);
}

// --- Mouse -------------------------------------------------------------------------------------

int TCustomGrid::SizingColumnAt(int _X, int _Y) const {
  if (!(FOptions & goColSizing))
    return -1;
  // Columns are sized from the header rows; a grid without them sizes from any row.
  if (FixedRows() > 0 && _Y >= FRows.FixedBoundary())
    return -1;
  TGridCoord cell = MouseCoord(_X, std::max(0, _Y));
  if (cell.X < 0)
    return -1;
  for (int candidate : {cell.X, cell.X - 1}) {
    if (candidate < 0)
      continue;
    TRect rect = CellRect(candidate, cell.Y >= 0 ? cell.Y : 0);
    if (rect.Width() > 0 && std::abs(_X - rect.Right) <= SizingMargin)
      return candidate;
  }
  return -1;
}

void TCustomGrid::SelectByMouse(int _X, int _Y) {
  // Past an edge, the selection follows to the next cell there and the grid scrolls one cell.
  int col = Col(), row = Row();
  const int rowsTop = static_cast<int>(FRows.FixedBoundary());
  if (VertPixelScrolling() && (_Y >= ClientHeight() || _Y < rowsTop)) {
    // By pixels the view moves a line and the row at the edge joins: a row taller than the view
    // is so crossed too.
    const bool below = _Y >= ClientHeight();
    MoveTopPixel(TopPixel() + (below ? 1 : -1) * std::max(1, DefaultRowHeight()));
    row = MouseCoord(0, below ? ClientHeight() - 1 : rowsTop).Y;
    if (row < 0)
      row = below ? RowCount() - 1 : FixedRows();
  } else if (_Y >= ClientHeight())
    row = std::min(RowCount() - 1, FRows.LastFullVisible(TopRow(), ClientHeight()) + 1);
  else if (_Y < rowsTop)
    row = std::max(FixedRows(), TopRow() - 1);
  else
    row = MouseCoord(0, _Y).Y;
  if (_X >= ClientWidth())
    col = std::min(ColCount() - 1, FCols.LastFullVisible(LeftCol(), ClientWidth()) + 1);
  else if (_X < static_cast<int>(FCols.FixedBoundary()))
    col = std::max(FixedCols(), LeftCol() - 1);
  else
    col = MouseCoord(_X, 0).X;
  if (col < FixedCols() || row < FixedRows() || (col == Col() && row == Row()))
    return;
  MoveCurrent(col, row, false, true);
}

void TCustomGrid::mousePressEvent(QMouseEvent* _Event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = _Event->position().toPoint();
  FPressedOnCell = false;
  if (_Event->button() == Qt::LeftButton) {
    int sizing = SizingColumnAt(pos.x(), pos.y());
    if (sizing >= 0) {
      FState = TGridState::gsColSizing;
      FSizingCol = sizing;
      FSizingLeft = static_cast<int>(CellPos(FCols, LeftCol(), FLeftOffset, sizing));
    } else {
      TGridCoord cell = MouseCoord(pos.x(), pos.y());
      if (cell.X >= FixedCols() && cell.Y >= FixedRows()) {
        FPressedOnCell = true;
        bool again = cell.X == Col() && cell.Y == Row();
        bool extend = (_Event->modifiers() & Qt::ShiftModifier) && (FOptions & goRangeSelect);
        MoveCurrent(cell.X, cell.Y, !extend, true);
        if (FOptions & goRangeSelect)
          FState = TGridState::gsSelecting;
        if (again && (FOptions & goEditing))
          SetEditorMode(true);
      }
    }
  }
  if (OnMouseDown)
    OnMouseDown(this, ButtonOf(_Event->button()), ShiftStateOf(*_Event), pos.x(), pos.y());
  _Event->accept();
}

void TCustomGrid::mouseMoveEvent(QMouseEvent* _Event) {
  const QPoint pos = _Event->position().toPoint();
  switch (FState) {
  case TGridState::gsColSizing:
    SetColWidths(FSizingCol, std::max(1, pos.x() - FSizingLeft));
    break;
  case TGridState::gsSelecting:
    SelectByMouse(pos.x(), pos.y());
    break;
  case TGridState::gsNormal:
    viewport()->setCursor(SizingColumnAt(pos.x(), pos.y()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    break;
  }
  if (OnMouseMove)
    OnMouseMove(this, ShiftStateOf(*_Event), pos.x(), pos.y());
  _Event->accept();
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent* _Event) {
  const QPoint pos = _Event->position().toPoint();
  TGridState state = FState;
  FState = TGridState::gsNormal;
  if (state == TGridState::gsSelecting)
    SelectByMouse(pos.x(), pos.y());
  if (_Event->button() == Qt::LeftButton && FPressedOnCell) {
    FPressedOnCell = false;
    UpdateEditor();
    if (OnClick)
      OnClick(this);
  }
  EndRangeGesture();
  if (OnMouseUp)
    OnMouseUp(this, ButtonOf(_Event->button()), ShiftStateOf(*_Event), pos.x(), pos.y());
  _Event->accept();
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent* _Event) {
  if (OnDblClick)
    OnDblClick(this);
  if (_Event->button() == Qt::LeftButton && (FOptions & goEditing)) {
    TGridCoord cell = MouseCoord(_Event->position().toPoint().x(), _Event->position().toPoint().y());
    if (cell.X == Col() && cell.Y == Row())
      SetEditorMode(true);
  }
  _Event->accept();
}

void TCustomGrid::wheelEvent(QWheelEvent* _Event) {
  // The wheel scrolls by rows and leaves the current cell where it is; partial steps of
  // high-resolution wheels add up until they make a whole notch. A wheel turned with Shift, and
  // a tilted wheel or a sideways swipe, scroll sideways.
  const QPoint delta = _Event->angleDelta();
  const bool shift = _Event->modifiers() & Qt::ShiftModifier;
  FSideWheelRemainder += delta.x() + (shift ? delta.y() : 0);
  const int sideNotches = FSideWheelRemainder / QWheelEvent::DefaultDeltasPerStep;
  FSideWheelRemainder -= sideNotches * QWheelEvent::DefaultDeltasPerStep;
  if (sideNotches != 0)
    WheelSideways(sideNotches);
  FWheelRemainder += shift ? 0 : delta.y();
  int notches = FWheelRemainder / QWheelEvent::DefaultDeltasPerStep;
  FWheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
  const QPoint pos = _Event->position().toPoint();
  for (; notches != 0; notches += notches > 0 ? -1 : 1) {
    bool handled = false;
    const TMouseWheelUpDownEvent& handler = notches > 0 ? OnMouseWheelUp : OnMouseWheelDown;
    if (handler)
      handler(this, ShiftStateOf(_Event->modifiers()), FromQPoint(pos), handled);
    if (!handled) {
      int64_t lines = QApplication::wheelScrollLines();
      if (VertPixelScrolling())
        MoveTopPixel(TopPixel() + (notches > 0 ? -lines : lines) * DefaultRowHeight());
      else
        MoveTopLeft(LeftCol(), ClampTo(TopRow() + (notches > 0 ? -lines : lines), FixedRows(), RowCount() - 1));
    }
  }
  _Event->accept();
}

void TCustomGrid::WheelSideways(int _Steps) {
  if (HorzPixelScrolling())
    MoveView(FCols.PlaceAt(LeftPixel() -
                               int64_t(_Steps) * QApplication::wheelScrollLines() * horizontalScrollBar()->singleStep(),
                           ClientWidth()),
             RowPlace());
  else
    MoveTopLeft(ClampTo(int64_t(LeftCol()) - _Steps, FixedCols(), ColCount() - 1), TopRow());
}

void TCustomGrid::EndRangeGesture() {
  if (!FRangeGesture)
    return;
  FRangeGesture = false;
  if (OnRangeSelected)
    OnRangeSelected(this);
}

void TCustomGrid::SelectForPopup(int _X, int _Y) {
  const TGridCoord cell = MouseCoord(_X, _Y);
  if (cell.X < FixedCols() || cell.Y < FixedRows() || Selection().Contains(cell.X, cell.Y))
    return;
  FocusCell(cell.X, cell.Y, true);
}

void TCustomGrid::contextMenuEvent(QContextMenuEvent* _Event) {
  if (FPopupMenu || OnContextPopup) {
    // The menu takes the mouse, so a drag under way never sees its button's release: it ends here.
    FState = TGridState::gsNormal;
    EndRangeGesture();
    // The menu's commands act on the selection, so it must hold the cell the user pointed at.
    if (_Event->reason() == QContextMenuEvent::Mouse)
      SelectForPopup(_Event->pos().x(), _Event->pos().y());
  }
  bool handled = false;
  if (OnContextPopup)
    OnContextPopup(this, FromQPoint(_Event->pos()), handled);
  if (!handled && FPopupMenu)
    FPopupMenu->popup(_Event->globalPos());
  _Event->accept();
}

void TCustomGrid::focusInEvent(QFocusEvent* _Event) {
  QAbstractScrollArea::focusInEvent(_Event);
  InvalidateCell(Col(), Row());
  if (FOptions & goAlwaysShowEditor)
    SetEditorMode(true);
  if (OnEnter)
    OnEnter(this);
}

void TCustomGrid::focusOutEvent(QFocusEvent* _Event) {
  QAbstractScrollArea::focusOutEvent(_Event);
  // The release of the key or button may go to another window now.
  EndRangeGesture();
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

void TCustomGrid::SetEditorMode(bool _Value) {
  if (_Value)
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
          [this](const QString& _Text) { SetEditText(Col(), Row(), BytesOf(_Text)); });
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
  // A cell scrolled in part must not cover the fixed cells, which the paint keeps whole too.
  const int left = static_cast<int>(FCols.FixedBoundary()), top = static_cast<int>(FRows.FixedBoundary());
  FEditor->setGeometry(ToQRect(rect) & QRect(left, top, ClientWidth() - left, ClientHeight() - top));
  FEditor->show();
  FEditor->setFocus(Qt::OtherFocusReason);
}

void TCustomGrid::EditorKey(QKeyEvent* _Event, bool& _Consumed) {
  _Consumed = true;
  switch (_Event->key()) {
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
    if (!(FOptions & goTabs) && !(_Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      _Consumed = false;
      return;
    }
    keyPressEvent(_Event);
    return;
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    keyPressEvent(_Event);
    return;
  default:
    break;
  }
  if ((_Event->modifiers() & Qt::ControlModifier) && (_Event->key() == Qt::Key_Home || _Event->key() == Qt::Key_End)) {
    keyPressEvent(_Event);
    return;
  }
  std::string typed = BytesOf(_Event->text());
  bool printable = !typed.empty() && static_cast<unsigned char>(typed[0]) >= 0x20 && typed[0] != 0x7F;
  _Consumed = false;
  if (printable)
    for (char c : typed)
      if (!CanEditAcceptKey(c))
        _Consumed = true;
}

bool TCustomGrid::eventFilter(QObject* _Watched, QEvent* _Event) {
  if (_Watched == FEditor && _Event->type() == QEvent::KeyPress) {
    bool consumed = false;
    EditorKey(static_cast<QKeyEvent*>(_Event), consumed);
    return consumed;
  }
  // The editor passes the grid its moving keys, whose releases then come to the editor.
  if (_Watched == FEditor && _Event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(_Event)->isAutoRepeat())
    EndRangeGesture();
  return QAbstractScrollArea::eventFilter(_Watched, _Event);
}

} // namespace gui
