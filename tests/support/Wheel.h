// Wheel turns in GUI tests: the event a mouse wheel sends to the view of a scroll area.
#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>

namespace vandrel_test {

/// Turns the wheel over the middle of `_Area`'s view by `_Delta` eighths of a degree: 120 is a
/// notch, y the usual wheel (positive away from the user), x a tilted one or a sideways swipe.
inline void Wheel(QAbstractScrollArea& _Area, QPoint _Delta, Qt::KeyboardModifiers _Modifiers = Qt::NoModifier) {
  QWidget* view = _Area.viewport();
  const QPoint pos(view->width() / 2, view->height() / 2);
  QWheelEvent event(pos, view->mapToGlobal(pos), QPoint(), _Delta, Qt::NoButton, _Modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &event);
}

} // namespace vandrel_test
