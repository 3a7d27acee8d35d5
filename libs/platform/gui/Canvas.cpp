// Font, brush, pen and canvas over QPainter.
#include "gui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace gui {
namespace {

// Turns plain font, brush and pen values into QPainter calls. TFont stores a pixel height and
// converts it to points at this fixed density, building its QFont on demand and keeping it until a
// setter drops it. TCanvas borrows a painter and palette, applies its own font and colours at each
// drawing call, and measures text with the same QFont it draws with, so that layout and output
// agree.
constexpr int PixelsPerInch = 96;

bool IsDesktopFontName(const std::string& _Name) { return _Name.empty() || _Name == "Tahoma"; }

} // namespace

void TFont::SetName(const std::string& _Value) {
  FName = _Value;
  FQFont.reset();
}

int TFont::Size() const {
  // A negative height is the character height; a positive one includes the internal leading,
  // which the sizes below count as part of the point size, as a close enough match.
  int pixels = FHeight < 0 ? -FHeight : FHeight;
  // The default height of -11 gives 11 * 72 / 96 = 8.25, rounded to 8 points.
  return std::max(1, static_cast<int>(std::lround(pixels * 72.0 / PixelsPerInch)));
}

void TFont::SetSize(int _Value) {
  _Value = std::max(1, _Value);
  // The inverse of Size: 8 points give 8 * 96 / 72 = 10.67, rounded to 11 and stored as -11.
  FHeight = -static_cast<int>(std::lround(_Value * static_cast<double>(PixelsPerInch) / 72.0));
  FQFont.reset();
}

void TFont::SetHeight(int _Value) {
  if (_Value == 0)
    return;
  FHeight = _Value;
  FQFont.reset();
}

void TFont::SetStyle(TFontStyles _Value) {
  FStyle = _Value;
  FQFont.reset();
}

// Builds the font on the first call after a change, which is why FQFont is mutable. The reference
// points into this object, so a later setter call ends its use.
const QFont& TFont::ToQFont() const {
  if (!FQFont) {
    QFont font = QApplication::font();
    if (!IsDesktopFontName(FName))
      font.setFamily(QString::fromLocal8Bit(FName.data(), static_cast<qsizetype>(FName.size())));
    font.setPointSize(Size());
    font.setBold((FStyle & fsBold) != 0);
    font.setItalic((FStyle & fsItalic) != 0);
    font.setUnderline((FStyle & fsUnderline) != 0);
    font.setStrikeOut((FStyle & fsStrikeOut) != 0);
    FQFont = font;
  }
  return *FQFont;
}

void TFont::FromQFont(const QFont& _Font) {
  QByteArray family = _Font.family().toLocal8Bit();
  FName = std::string(family.constData(), static_cast<size_t>(family.size()));
  // Qt reports a point size of -1 for a font sized in pixels, hence the second branch. SetSize
  // also clears FQFont, so the given font has to be stored after this.
  if (_Font.pointSize() > 0)
    SetSize(_Font.pointSize());
  else if (_Font.pixelSize() > 0)
    FHeight = -_Font.pixelSize();
  TFontStyles style = 0;
  if (_Font.bold())
    style |= fsBold;
  if (_Font.italic())
    style |= fsItalic;
  if (_Font.underline())
    style |= fsUnderline;
  if (_Font.strikeOut())
    style |= fsStrikeOut;
  FStyle = style;
  // The font itself is kept: a size of 10.5 points or a fixed-pitch hint would not survive the
  // rebuild from the fields.
  FQFont = _Font;
}

void TCanvas::SetPainter(QPainter* _Painter, const QPalette* _Palette) {
  FPainter = _Painter;
  FPalette = _Palette;
}

QColor TCanvas::ToQColor(TColor _Color) const { return ColorToQColor(_Color, FPalette); }

QFontMetrics TCanvas::Metrics() const {
  // Metrics depend on the device's resolution, so a printer or image is measured with its own and
  // not with the screen's.
  if (FPainter && FPainter->device())
    return QFontMetrics(FFont.ToQFont(), FPainter->device());
  return QFontMetrics(FFont.ToQFont());
}

void TCanvas::FillRect(const TRect& _Rect) {
  if (!FPainter || _Rect.Width() <= 0 || _Rect.Height() <= 0)
    return;
  FPainter->fillRect(ToQRect(_Rect), ToQColor(FBrush.Color()));
}

void TCanvas::TextRect(const TRect& _Rect, int _X, int _Y, const QString& _Text) {
  if (!FPainter || _Rect.Width() <= 0 || _Rect.Height() <= 0)
    return;
  FPainter->save();
  // Intersecting keeps a clip the caller has already set; the save and restore around it bring
  // that clip back afterwards.
  FPainter->setClipRect(ToQRect(_Rect), Qt::IntersectClip);
  if (FBrush.Style() == TBrushStyle::bsSolid)
    FPainter->fillRect(ToQRect(_Rect), ToQColor(FBrush.Color()));
  if (!_Text.isEmpty()) {
    FPainter->setFont(FFont.ToQFont());
    FPainter->setPen(ToQColor(FFont.Color()));
    // drawText takes the baseline, so the ascent is added to turn the top of the text into it.
    FPainter->drawText(QPoint(_X, _Y + TextAscent()), _Text);
  }
  FPainter->restore();
}

void TCanvas::TextOut(int _X, int _Y, const QString& _Text) {
  if (!FPainter || _Text.isEmpty())
    return;
  if (FBrush.Style() == TBrushStyle::bsSolid)
    FillRect(Bounds(_X, _Y, TextWidth(_Text), TextHeight(_Text)));
  FPainter->setFont(FFont.ToQFont());
  FPainter->setPen(ToQColor(FFont.Color()));
  FPainter->drawText(QPoint(_X, _Y + TextAscent()), _Text);
}

int TCanvas::TextWidth(const QString& _Text) const { return Metrics().horizontalAdvance(_Text); }

int TCanvas::TextHeight(const QString&) const { return Metrics().height(); }

int TCanvas::TextAscent() const { return Metrics().ascent(); }

void TCanvas::LineTo(int _X, int _Y) {
  if (FPainter) {
    // With width 1, a line from (2,5) to (6,5) fills x = 2..5 and leaves 6 free, so the next
    // segment can start there without drawing a pixel twice. A line to its own start fills
    // nothing.
    int width = std::max(1, FPen.Width());
    QColor color = ToQColor(FPen.Color());
    // Lines are drawn as filled rectangles so that the end pixel is left out exactly and wide
    // pens grow right and down from the line, as grid lines need.
    if (_Y == FPenPos.Y)
      FPainter->fillRect(QRect(std::min(FPenPos.X, _X), _Y, std::abs(_X - FPenPos.X), width), color);
    else if (_X == FPenPos.X)
      FPainter->fillRect(QRect(_X, std::min(FPenPos.Y, _Y), width, std::abs(_Y - FPenPos.Y)), color);
    else {
      // A slanted line cannot be a rectangle, so Qt's pen draws it, without the exact end rule of
      // the straight cases.
      FPainter->setPen(QPen(color, width));
      FPainter->drawLine(ToQPoint(FPenPos), QPoint(_X, _Y));
    }
  }
  // The position moves even without a painter, so a chain of LineTo calls keeps its course.
  FPenPos = TPoint{_X, _Y};
}

void TCanvas::DrawFocusRect(const TRect& _Rect) {
  if (!FPainter || _Rect.Width() <= 1 || _Rect.Height() <= 1)
    return;
  FPainter->save();
  QPen pen(ToQColor(FFont.Color()), 1, Qt::DotLine);
  FPainter->setPen(pen);
  FPainter->setBrush(Qt::NoBrush);
  // A 1 pixel pen outlines one pixel more than the rectangle's size: a width of 10 is passed as 9
  // to cover exactly 10 pixels.
  FPainter->drawRect(QRect(_Rect.Left, _Rect.Top, _Rect.Width() - 1, _Rect.Height() - 1));
  FPainter->restore();
}

} // namespace gui
