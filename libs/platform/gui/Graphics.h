// Colours of the GUI layer: TColor keeps the 32-bit value of an RGB colour (red in the low
// byte) or of a system colour reference, and turns into a QColor through the palette.
#pragma once

#include <cstdint>

#include <QColor>

class QPalette;

namespace gui {

using TColor = int32_t;

/// System colour references carry the high byte 0xFF; the low byte names the system colour.
constexpr TColor SystemColor(int _Index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(_Index)); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

/// Horizontal alignment of text in a control or cell.
enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

/// An RGB colour from its parts.
constexpr TColor RGB(int _R, int _G, int _B) { return _R | (_G << 8) | (_B << 16); }

/// True for a system colour reference.
constexpr bool IsSystemColor(TColor _Color) { return (static_cast<uint32_t>(_Color) & 0xFF000000u) == 0xFF000000u; }

/// The QColor of a TColor; system colours are taken from `_Palette` (the application's when omitted).
QColor ColorToQColor(TColor _Color, const QPalette* _Palette = nullptr);
/// The RGB TColor of a QColor.
TColor QColorToColor(const QColor& _Color);

} // namespace gui
