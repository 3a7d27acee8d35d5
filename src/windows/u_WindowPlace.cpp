// Where the main window opens: a size that suits a log on a first run, and afterwards the size
// and place it had when it was last closed, kept in the program's settings.
#include "windows/u_WindowPlace.h"

#include <algorithm>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

const char* const GeometryKey = "window/geometry";
const char* const MaximizedKey = "window/maximized";
const char* const ScreenKey = "window/screen";

// The screen `_Place` was kept on when it is still there, named as it was, and holds the
// place's centre; none otherwise.
QScreen* ScreenOf(const QRect& _Place, const QString& _Name) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->geometry().contains(_Place.center()) && (_Name.isEmpty() || screen->name() == _Name))
      return screen;
  return nullptr;
}

} // namespace

QSize FirstWindowSize(const QSize& _Available, int _LeastWidth, const QSize& _Frame) {
  const int widest = std::max(1, _Available.width() - _Frame.width());
  const int highest = std::max(1, _Available.height() - _Frame.height());
  return {std::clamp(std::max(_Available.width() * 2 / 3, _LeastWidth), 1, widest),
          std::clamp(_Available.height() * 2 / 3, 1, highest)};
}

void RestoreWindowPlace(QWidget& _Window, int _LeastWidth) {
  QSettings settings(SettingsOrganization, SettingsApplication);
  const QRect place = settings.value(GeometryKey).toRect();
  QScreen* screen = place.isValid() ? ScreenOf(place, settings.value(ScreenKey).toString()) : nullptr;
  if (!screen) {
    QScreen* own = _Window.screen() ? _Window.screen() : QGuiApplication::primaryScreen();
    if (own)
      _Window.resize(FirstWindowSize(own->availableGeometry().size(), _LeastWidth, WindowFrameAllowance));
    return;
  }
  const QRect area = screen->availableGeometry();
  const QSize size = place.size().boundedTo(area.size() - WindowFrameAllowance).expandedTo(QSize(1, 1));
  const int left = std::clamp(place.left(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
  const int top = std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
  _Window.setGeometry(QRect(QPoint(left, top), size));
  if (settings.value(MaximizedKey).toBool())
    _Window.setWindowState(_Window.windowState() | Qt::WindowMaximized);
}

void SaveWindowPlace(const QWidget& _Window) {
  QSettings settings(SettingsOrganization, SettingsApplication);
  const bool maximized = _Window.isMaximized();
  settings.setValue(GeometryKey, maximized ? _Window.normalGeometry() : _Window.geometry());
  settings.setValue(MaximizedKey, maximized);
  settings.setValue(ScreenKey, _Window.screen() ? _Window.screen()->name() : QString());
}
