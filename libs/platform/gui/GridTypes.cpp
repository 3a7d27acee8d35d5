// Helpers of the grid's value types.
#include "gui/GridTypes.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>

namespace gui {
// Turns Qt input into the grid's value types: the key and mouse overloads both start from the
// modifier bits, the mouse one adds buttons and double click, and two corner cells become an
// ordered block.
TShiftState ShiftStateOf(Qt::KeyboardModifiers _Modifiers) {
  TShiftState state = 0;
  if (_Modifiers & Qt::ShiftModifier)
    state |= ssShift;
  if (_Modifiers & Qt::AltModifier)
    state |= ssAlt;
  if (_Modifiers & Qt::ControlModifier)
    state |= ssCtrl;
  return state;
}

// Corners (5, 2) and (3, 7) give Left 3, Top 2, Right 5, Bottom 7.
TGridRect GridRectOf(TGridCoord _A, TGridCoord _B) {
  return TGridRect{std::min(_A.X, _B.X), std::min(_A.Y, _B.Y), std::max(_A.X, _B.X), std::max(_A.Y, _B.Y)};
}

TShiftState ShiftStateOf(const QKeyEvent& _Event) { return ShiftStateOf(_Event.modifiers()); }

TShiftState ShiftStateOf(const QMouseEvent& _Event) {
  TShiftState state = ShiftStateOf(_Event.modifiers());
  // On a release, buttons() no longer holds the button that went up, so button() adds it.
  Qt::MouseButtons buttons = _Event.buttons() | _Event.button();
  if (buttons & Qt::LeftButton)
    state |= ssLeft;
  if (buttons & Qt::RightButton)
    state |= ssRight;
  if (buttons & Qt::MiddleButton)
    state |= ssMiddle;
  if (_Event.type() == QEvent::MouseButtonDblClick)
    state |= ssDouble;
  return state;
}

} // namespace gui
