// Bitmaps: a picture of pixels loaded from the bytes of a BMP file, drawn transparent when asked,
// with its bottom-left pixel as the colour that is not drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QImage>

#include "gui/Graphics.h"
#include "rtl/Exceptions.h"

namespace gui {

/// Bytes that do not form a picture the loader can read.
class EInvalidGraphic : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

class TBitmap {
public:
  TBitmap() = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  bool Empty() const { return FImage.isNull(); }
  /// A new picture of the given size, filled with white.
  void SetSize(int _Width, int _Height);

  /// The RGB colour of a pixel; clNone outside the picture.
  TColor Pixel(int _X, int _Y) const;
  void SetPixel(int _X, int _Y, TColor _Color);

  /// Loads a complete BMP file image ("BM" first); on failure the picture is unchanged and the
  /// result is false.
  bool TryLoadFromBytes(const std::string& _Bytes);
  /// The same, raising EInvalidGraphic ("Bitmap image is not valid") on failure.
  void LoadFromBytes(const std::string& _Bytes);

  /// When on, pixels of TransparentColor are not drawn.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool _Transparent);
  /// The colour of the bottom-left pixel; clNone for an empty picture.
  TColor TransparentColor() const;

  /// The pixels as loaded.
  const QImage& Image() const { return FImage; }
  /// The picture as it is drawn: with an alpha channel that hides TransparentColor when Transparent.
  QImage DrawImage() const;

  /// Raised after the picture or its transparency changed.
  std::function<void()> OnChange;

private:
  void Changed();
  QImage FImage;
  bool FTransparent = false;
};

} // namespace gui
