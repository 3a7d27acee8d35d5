// Bitmaps: loading BMP file bytes, pixels, the bottom-left pixel as transparent colour, and
// rejected bytes leaving the picture as it was.
#include "gui/Bitmap.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

/// The bytes of a BMP file of a 3 x 2 picture; the bottom-left pixel is green.
std::string SmallBmp() {
  QImage image(3, 2, QImage::Format_RGB32);
  image.setPixelColor(0, 0, QColor(255, 0, 0));
  image.setPixelColor(1, 0, QColor(0, 0, 255));
  image.setPixelColor(2, 0, QColor(10, 20, 30));
  // Pixel (0, 1) is the bottom-left one and (2, 1) repeats its green, so a test can tell colour
  // matching from hiding a single pixel.
  image.setPixelColor(0, 1, QColor(0, 255, 0));
  image.setPixelColor(1, 1, QColor(255, 255, 255));
  image.setPixelColor(2, 1, QColor(0, 255, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

TEST(Bitmap, LoadsPixelsFromBmpBytes) {
  gui::TBitmap bitmap;
  EXPECT_TRUE(bitmap.Empty());
  // Without a picture there is no bottom-left pixel to read, hence clNone.
  EXPECT_EQ(bitmap.TransparentColor(), gui::clNone);
  int changes = 0;
  bitmap.OnChange = [&] { ++changes; };
  bitmap.LoadFromBytes(SmallBmp());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.Pixel(0, 0), gui::clRed);
  EXPECT_EQ(bitmap.Pixel(1, 0), gui::clBlue);
  EXPECT_EQ(bitmap.Pixel(2, 0), gui::RGB(10, 20, 30));
  // Columns run from 0 to 2, so 3 is the first outside; reading there gives clNone instead of
  // failing.
  EXPECT_EQ(bitmap.Pixel(3, 0), gui::clNone);
  EXPECT_EQ(bitmap.TransparentColor(), gui::clLime);
}

TEST(Bitmap, TransparentDrawingHidesEveryPixelOfTheBottomLeftColour) {
  gui::TBitmap bitmap;
  bitmap.LoadFromBytes(SmallBmp());
  EXPECT_EQ(bitmap.DrawImage().pixelColor(0, 1).alpha(), 255) << "opaque until Transparent is on";
  bitmap.SetTransparent(true);
  QImage drawn = bitmap.DrawImage();
  EXPECT_EQ(drawn.pixelColor(0, 1).alpha(), 0);
  EXPECT_EQ(drawn.pixelColor(2, 1).alpha(), 0);
  EXPECT_EQ(drawn.pixelColor(1, 1), QColor(255, 255, 255));
  EXPECT_EQ(drawn.pixelColor(0, 0), QColor(255, 0, 0));
}

TEST(Bitmap, RejectedBytesKeepTheFormerPicture) {
  std::string good = SmallBmp();
  // The cases are no bytes at all, PK in place of the BM signature with the rest kept, 20 bytes,
  // which end inside the header after the 14-byte file header, and the signature of another image
  // format.
  struct TCase {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"empty", ""},
      {"not BM", "PK" + good.substr(2)},
      {"cut short", good.substr(0, 20)},
      {"PNG signature", std::string("\x89PNG\r\n\x1a\n", 8)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    gui::TBitmap bitmap;
    bitmap.LoadFromBytes(good);
    // Both ways in are tried on the same loaded bitmap: one reports by its result, the other
    // throws. Reading the picture after both shows that neither cleared it first.
    EXPECT_FALSE(bitmap.TryLoadFromBytes(c.Bytes));
    EXPECT_THROW(bitmap.LoadFromBytes(c.Bytes), gui::EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Pixel(0, 0), gui::clRed);
  }
}

TEST(Bitmap, SetSizeAndPixels) {
  gui::TBitmap bitmap;
  bitmap.SetSize(4, 2);
  // (3, 1) is the last pixel of a 4 x 2 picture; new pixels start white.
  EXPECT_EQ(bitmap.Pixel(3, 1), gui::clWhite);
  bitmap.SetPixel(3, 1, gui::clYellow);
  bitmap.SetPixel(9, 9, gui::clYellow); // outside: ignored
  EXPECT_EQ(bitmap.Pixel(3, 1), gui::clYellow);
}

} // namespace
