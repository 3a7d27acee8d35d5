// Bitmaps over QImage, loaded with Qt's BMP reader.
#include "gui/Bitmap.h"

#include <algorithm>

namespace gui {

// Keeps one QImage and reports each change of pixels or transparency through Changed. Loading
// replaces the image only after the whole decode has succeeded, and drawing works on a copy, so
// the stored pixels never carry the transparency. A width or height of 0 or less gives a null
// image, which counts as empty.
void TBitmap::SetSize(int _Width, int _Height) {
  FImage = QImage(std::max(0, _Width), std::max(0, _Height), QImage::Format_RGB32);
  FImage.fill(Qt::white);
  Changed();
}

TColor TBitmap::Pixel(int _X, int _Y) const {
  if (!FImage.valid(_X, _Y))
    return clNone;
  return QColorToColor(FImage.pixelColor(_X, _Y));
}

void TBitmap::SetPixel(int _X, int _Y, TColor _Color) {
  if (!FImage.valid(_X, _Y))
    return;
  // A loaded BMP may use a palette, where a pixel can hold only an index; RGB32 takes any colour.
  if (FImage.format() != QImage::Format_RGB32)
    FImage = FImage.convertToFormat(QImage::Format_RGB32);
  FImage.setPixelColor(_X, _Y, ColorToQColor(_Color));
  Changed();
}

bool TBitmap::TryLoadFromBytes(const std::string& _Bytes) {
  QImage image;
  if (_Bytes.size() < 2 || _Bytes.compare(0, 2, "BM") != 0)
    return false;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(_Bytes.data()), static_cast<int>(_Bytes.size()), "BMP"))
    return false;
  FImage = image;
  Changed();
  return true;
}

void TBitmap::LoadFromBytes(const std::string& _Bytes) {
  if (!TryLoadFromBytes(_Bytes))
    throw EInvalidGraphic("Bitmap image is not valid");
}

void TBitmap::SetTransparent(bool _Transparent) {
  FTransparent = _Transparent;
  Changed();
}

TColor TBitmap::TransparentColor() const { return Empty() ? clNone : Pixel(0, Height() - 1); }

QImage TBitmap::DrawImage() const {
  if (!FTransparent || Empty())
    return FImage;
  QImage image = FImage.convertToFormat(QImage::Format_ARGB32);
  // The mask drops alpha, so only RGB is compared: a corner pixel 0xFFFF00FF gives the key
  // 0x00FF00FF, and each match becomes 0, fully transparent.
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
