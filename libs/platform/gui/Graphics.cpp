// Colours through the palette.
#include "gui/Graphics.h"

#include <QApplication>
#include <QPalette>

namespace gui {
namespace {

// Translates between TColor values and QColor. ColorToQColor tells three cases apart: a system
// reference is looked up by its low byte as a palette role in SystemQColor, clNone becomes
// transparent, and the rest is unpacked as RGB. An index without a case of its own, such as 0,
// falls back to the Window role.
QColor SystemQColor(int _Index, const QPalette& _Palette) {
  switch (_Index) {
  case 1:
  case 12:
    return _Palette.color(QPalette::Dark);
  case 2:
    return _Palette.color(QPalette::Highlight);
  case 3:
  case 11:
    return _Palette.color(QPalette::Mid);
  case 4:
  case 15:
  case 10:
    return _Palette.color(QPalette::Button);
  case 5:
    return _Palette.color(QPalette::Base);
  case 6:
  case 21:
    return _Palette.color(QPalette::Shadow);
  case 7:
  case 8:
    return _Palette.color(QPalette::Text);
  case 9:
    return _Palette.color(QPalette::HighlightedText);
  case 13:
    return _Palette.color(QPalette::Highlight);
  case 14:
    return _Palette.color(QPalette::HighlightedText);
  case 16:
    return _Palette.color(QPalette::Dark);
  case 17:
    return _Palette.color(QPalette::Disabled, QPalette::Text);
  case 18:
    return _Palette.color(QPalette::ButtonText);
  case 19:
    return _Palette.color(QPalette::Disabled, QPalette::WindowText);
  case 20:
    return _Palette.color(QPalette::Light);
  case 22:
    return _Palette.color(QPalette::Midlight);
  case 23:
    return _Palette.color(QPalette::ToolTipText);
  case 24:
    return _Palette.color(QPalette::ToolTipBase);
  default:
    return _Palette.color(QPalette::Window);
  }
}

} // namespace

QColor ColorToQColor(TColor _Color, const QPalette* _Palette) {
  if (IsSystemColor(_Color)) {
    QPalette fallback = _Palette ? *_Palette : QApplication::palette();
    return SystemQColor(_Color & 0xFF, fallback);
  }
  // clNone has the high byte 0x1F, so it is no system reference; without this test its low three
  // bytes would come out as white.
  if (_Color == clNone)
    return QColor(Qt::transparent);
  auto value = static_cast<uint32_t>(_Color);
  // Red sits in the low byte: clNavy, 0x800000, gives red 0, green 0 and blue 128.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Alpha is dropped, so the transparent colour made from clNone comes back as 0, which is clBlack.
TColor QColorToColor(const QColor& _Color) { return RGB(_Color.red(), _Color.green(), _Color.blue()); }

} // namespace gui
