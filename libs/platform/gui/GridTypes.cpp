// Helpers of the grid's value types.
#include "gui/GridTypes.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>

namespace gui {
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers) {
  TShiftState state = 0;
  if (Modifiers & Qt::ShiftModifier)
    state |= ssShift;
  if (Modifiers & Qt::AltModifier)
    state |= ssAlt;
  if (Modifiers & Qt::ControlModifier)
    state |= ssCtrl;
  return state;
}

TGridRect GridRectOf(TGridCoord A, TGridCoord B) {
  return TGridRect{std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

TShiftState ShiftStateOf(const QKeyEvent& Event) { return ShiftStateOf(Event.modifiers()); }

TShiftState ShiftStateOf(const QMouseEvent& Event) {
  TShiftState state = ShiftStateOf(Event.modifiers());
  Qt::MouseButtons buttons = Event.buttons() | Event.button();
  if (buttons & Qt::LeftButton)
    state |= ssLeft;
  if (buttons & Qt::RightButton)
    state |= ssRight;
  if (buttons & Qt::MiddleButton)
    state |= ssMiddle;
  if (Event.type() == QEvent::MouseButtonDblClick)
    state |= ssDouble;
  return state;
}

} // namespace gui
