// Drawing objects of the GUI layer: font, brush and pen as plain values, and a canvas that draws
// with them on a QPainter (filled rectangles, clipped rectangle text, lines, measuring).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QFont>
#include <QString>

#include "gui/Geometry.h"
#include "gui/Graphics.h"

class QPainter;
class QPalette;
class QFontMetrics;

namespace gui {

using TFontStyles = uint8_t;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

/// A font description. Height is in pixels at 96 pixels per inch, negative for the character
/// height without internal leading (Size 8 is Height -11); Size is in points.
class TFont {
public:
  TFont() = default;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& _Value);
  /// Points, rounded; setting a size below 1 keeps 1.
  int Size() const;
  void SetSize(int _Value);
  int Height() const { return FHeight; }
  /// 0 keeps the current height.
  void SetHeight(int _Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles _Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor _Value) { FColor = _Value; }

  void Assign(const TFont& _Source) { *this = _Source; }

  /// The Qt font: the name "Tahoma" (and an empty name) stand for the desktop's default UI font.
  const QFont& ToQFont() const;
  /// Name, size and style of `_Font`; the colour stays. ToQFont gives `_Font` itself until the
  /// name, size, height or style is set.
  void FromQFont(const QFont& _Font);

  friend bool operator==(const TFont& _A, const TFont& _B) {
    return _A.FName == _B.FName && _A.FHeight == _B.FHeight && _A.FStyle == _B.FStyle && _A.FColor == _B.FColor;
  }

private:
  std::string FName = "Tahoma";
  int FHeight = -11;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  mutable std::optional<QFont> FQFont;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor _Value) { FColor = _Value; }
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle _Value) { FStyle = _Value; }
  void Assign(const TBrush& _Source) { *this = _Source; }

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
};

class TPen {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor _Value) { FColor = _Value; }
  /// Pixels; below 1 draws 1 pixel wide.
  int Width() const { return FWidth; }
  void SetWidth(int _Value) { FWidth = _Value; }
  void Assign(const TPen& _Source) { *this = _Source; }

private:
  TColor FColor = clBlack;
  int FWidth = 1;
};

/// Draws on the painter it is bound to. Without a painter the drawing calls do nothing and the
/// measuring calls use the screen's metrics. System colours resolve through the palette given.
class TCanvas {
public:
  TCanvas() = default;
  explicit TCanvas(QPainter* _Painter, const QPalette* _Palette = nullptr) : FPainter(_Painter), FPalette(_Palette) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  /// Binds (or with nullptr unbinds) the painter; the canvas never owns it.
  void SetPainter(QPainter* _Painter, const QPalette* _Palette = nullptr);
  QPainter* Painter() const { return FPainter; }

  TFont& Font() { return FFont; }
  TBrush& Brush() { return FBrush; }
  TPen& Pen() { return FPen; }
  const TFont& Font() const { return FFont; }
  const TBrush& Brush() const { return FBrush; }
  const TPen& Pen() const { return FPen; }

  /// The QColor of `_Color`, system colours taken from the canvas's palette.
  QColor ToQColor(TColor _Color) const;

  /// Fills `_Rect` (Right and Bottom outside) with the brush colour, whatever the brush style.
  void FillRect(const TRect& _Rect);
  /// Draws `_Text` with its top-left corner at (`_X`, `_Y`), clipped to `_Rect`; with a solid brush
  /// `_Rect` is first filled with the brush colour. An empty `_Rect` draws nothing.
  void TextRect(const TRect& _Rect, int _X, int _Y, const QString& _Text);
  /// Draws `_Text` with its top-left corner at (`_X`, `_Y`), unclipped, behind it the brush when solid.
  void TextOut(int _X, int _Y, const QString& _Text);
  /// Width in pixels of `_Text` in the canvas font (tabs are not expanded).
  int TextWidth(const QString& _Text) const;
  /// Line height of the canvas font in pixels (the same for every text).
  int TextHeight(const QString& _Text) const;
  /// The text baseline's distance from the top of a text line.
  int TextAscent() const;

  void MoveTo(int _X, int _Y) { FPenPos = TPoint{_X, _Y}; }
  /// A line in the pen from the pen position to (`_X`, `_Y`), which is not drawn, as a pen of width 1
  /// covers the pixels from the start up to the end.
  void LineTo(int _X, int _Y);
  TPoint PenPos() const { return FPenPos; }
  /// A dotted frame inside `_Rect` marking the focused cell.
  void DrawFocusRect(const TRect& _Rect);

private:
  QFontMetrics Metrics() const;

  QPainter* FPainter = nullptr;
  const QPalette* FPalette = nullptr;
  TFont FFont;
  TBrush FBrush;
  TPen FPen;
  TPoint FPenPos;
};

} // namespace gui
