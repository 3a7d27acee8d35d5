// Bitmaps over QImage, loaded with Qt's BMP reader.
#include "gui/Bitmap.h"

#include <algorithm>

namespace gui {

void TBitmap::SetSize(int width, int height) {
  FImage = QImage(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
  FImage.fill(Qt::white);
  Changed();
}

TColor TBitmap::Pixel(int x, int y) const {
  if (!FImage.valid(x, y))
    return clNone;
  return QColorToColor(FImage.pixelColor(x, y));
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (!FImage.valid(x, y))
    return;
  if (FImage.format() != QImage::Format_RGB32)
    FImage = FImage.convertToFormat(QImage::Format_RGB32);
  FImage.setPixelColor(x, y, ColorToQColor(color));
  Changed();
}

bool TBitmap::TryLoadFromBytes(const std::string& bytes) {
  QImage image;
  if (bytes.size() < 2 || bytes.compare(0, 2, "BM") != 0)
    return false;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP"))
    return false;
  FImage = image;
  Changed();
  return true;
}

void TBitmap::LoadFromBytes(const std::string& bytes) {
  if (!TryLoadFromBytes(bytes))
    throw EInvalidGraphic("Bitmap image is not valid");
}

void TBitmap::SetTransparent(bool transparent) {
  FTransparent = transparent;
  Changed();
}

TColor TBitmap::TransparentColor() const { return Empty() ? clNone : Pixel(0, Height() - 1); }

QImage TBitmap::DrawImage() const {
  if (!FTransparent || Empty())
    return FImage;
  QImage image = FImage.convertToFormat(QImage::Format_ARGB32);
  QRgb key = FImage.pixel(0, FImage.height() - 1) & 0xFFFFFFu;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFFu) == key)
        line[x] = 0;
  }
  return image;
}

void TBitmap::Changed() {
  if (OnChange)
    OnChange();
}

} // namespace gui
