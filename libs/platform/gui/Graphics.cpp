// Colours through the palette.
#include "gui/Graphics.h"

#include <QApplication>
#include <QPalette>

namespace gui {
namespace {

QColor SystemQColor(int index, const QPalette& p) {
  switch (index) {
  case 1: case 12: return p.color(QPalette::Dark);
  case 2: return p.color(QPalette::Highlight);
  case 3: case 11: return p.color(QPalette::Mid);
  case 4: case 15: case 10: return p.color(QPalette::Button);
  case 5: return p.color(QPalette::Base);
  case 6: case 21: return p.color(QPalette::Shadow);
  case 7: case 8: return p.color(QPalette::Text);
  case 9: return p.color(QPalette::HighlightedText);
  case 13: return p.color(QPalette::Highlight);
  case 14: return p.color(QPalette::HighlightedText);
  case 16: return p.color(QPalette::Dark);
  case 17: return p.color(QPalette::Disabled, QPalette::Text);
  case 18: return p.color(QPalette::ButtonText);
  case 19: return p.color(QPalette::Disabled, QPalette::WindowText);
  case 20: return p.color(QPalette::Light);
  case 22: return p.color(QPalette::Midlight);
  case 23: return p.color(QPalette::ToolTipText);
  case 24: return p.color(QPalette::ToolTipBase);
  default: return p.color(QPalette::Window);
  }
}

} // namespace

QColor ColorToQColor(TColor color, const QPalette* palette) {
  if (IsSystemColor(color)) {
    QPalette fallback = palette ? *palette : QApplication::palette();
    return SystemQColor(color & 0xFF, fallback);
  }
  if (color == clNone)
    return QColor(Qt::transparent);
  auto value = static_cast<uint32_t>(color);
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

} // namespace gui
