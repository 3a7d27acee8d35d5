// Font, brush, pen and canvas over QPainter.
#include "gui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace gui {
namespace {

constexpr int kPixelsPerInch = 96;

bool IsDesktopFontName(const std::string& name) { return name.empty() || name == "Tahoma"; }

} // namespace

void TFont::SetName(const std::string& Value) {
  FName = Value;
  FQFont.reset();
}

int TFont::Size() const {
  // A negative height is the character height; a positive one includes the internal leading,
  // which the sizes below count as part of the point size, as a close enough match.
  int pixels = FHeight < 0 ? -FHeight : FHeight;
  return std::max(1, static_cast<int>(std::lround(pixels * 72.0 / kPixelsPerInch)));
}

void TFont::SetSize(int Value) {
  Value = std::max(1, Value);
  FHeight = -static_cast<int>(std::lround(Value * static_cast<double>(kPixelsPerInch) / 72.0));
  FQFont.reset();
}

void TFont::SetHeight(int Value) {
  if (Value == 0)
    return;
  FHeight = Value;
  FQFont.reset();
}

void TFont::SetStyle(TFontStyles Value) {
  FStyle = Value;
  FQFont.reset();
}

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

void TFont::FromQFont(const QFont& Font) {
  QByteArray family = Font.family().toLocal8Bit();
  FName = std::string(family.constData(), static_cast<size_t>(family.size()));
  if (Font.pointSize() > 0)
    SetSize(Font.pointSize());
  else if (Font.pixelSize() > 0)
    FHeight = -Font.pixelSize();
  TFontStyles style = 0;
  if (Font.bold())
    style |= fsBold;
  if (Font.italic())
    style |= fsItalic;
  if (Font.underline())
    style |= fsUnderline;
  if (Font.strikeOut())
    style |= fsStrikeOut;
  FStyle = style;
  FQFont.reset();
}

void TCanvas::SetPainter(QPainter* Painter, const QPalette* Palette) {
  FPainter = Painter;
  FPalette = Palette;
}

QColor TCanvas::ToQColor(TColor Color) const { return ColorToQColor(Color, FPalette); }

QFontMetrics TCanvas::Metrics() const {
  if (FPainter && FPainter->device())
    return QFontMetrics(FFont.ToQFont(), FPainter->device());
  return QFontMetrics(FFont.ToQFont());
}

void TCanvas::FillRect(const TRect& Rect) {
  if (!FPainter || Rect.Width() <= 0 || Rect.Height() <= 0)
    return;
  FPainter->fillRect(ToQRect(Rect), ToQColor(FBrush.Color()));
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const QString& Text) {
  if (!FPainter || Rect.Width() <= 0 || Rect.Height() <= 0)
    return;
  FPainter->save();
  FPainter->setClipRect(ToQRect(Rect), Qt::IntersectClip);
  if (FBrush.Style() == TBrushStyle::bsSolid)
    FPainter->fillRect(ToQRect(Rect), ToQColor(FBrush.Color()));
  if (!Text.isEmpty()) {
    FPainter->setFont(FFont.ToQFont());
    FPainter->setPen(ToQColor(FFont.Color()));
    FPainter->drawText(QPoint(X, Y + TextAscent()), Text);
  }
  FPainter->restore();
}

void TCanvas::TextOut(int X, int Y, const QString& Text) {
  if (!FPainter || Text.isEmpty())
    return;
  if (FBrush.Style() == TBrushStyle::bsSolid)
    FillRect(Bounds(X, Y, TextWidth(Text), TextHeight(Text)));
  FPainter->setFont(FFont.ToQFont());
  FPainter->setPen(ToQColor(FFont.Color()));
  FPainter->drawText(QPoint(X, Y + TextAscent()), Text);
}

int TCanvas::TextWidth(const QString& Text) const { return Metrics().horizontalAdvance(Text); }

int TCanvas::TextHeight(const QString&) const { return Metrics().height(); }

int TCanvas::TextAscent() const { return Metrics().ascent(); }

void TCanvas::LineTo(int X, int Y) {
  if (FPainter) {
    int width = std::max(1, FPen.Width());
    QColor color = ToQColor(FPen.Color());
    // Lines are drawn as filled rectangles so that the end pixel is left out exactly and wide
    // pens grow right and down from the line, as grid lines need.
    if (Y == FPenPos.Y)
      FPainter->fillRect(QRect(std::min(FPenPos.X, X), Y, std::abs(X - FPenPos.X), width), color);
    else if (X == FPenPos.X)
      FPainter->fillRect(QRect(X, std::min(FPenPos.Y, Y), width, std::abs(Y - FPenPos.Y)), color);
    else {
      FPainter->setPen(QPen(color, width));
      FPainter->drawLine(ToQPoint(FPenPos), QPoint(X, Y));
    }
  }
  FPenPos = TPoint{X, Y};
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
  if (!FPainter || Rect.Width() <= 1 || Rect.Height() <= 1)
    return;
  FPainter->save();
  QPen pen(ToQColor(FFont.Color()), 1, Qt::DotLine);
  FPainter->setPen(pen);
  FPainter->setBrush(Qt::NoBrush);
  FPainter->drawRect(QRect(Rect.Left, Rect.Top, Rect.Width() - 1, Rect.Height() - 1));
  FPainter->restore();
}

} // namespace gui
