// Screen geometry of the GUI layer: points and rectangles whose Right and Bottom are the first
// coordinates outside, with the conversions to and from Qt's inclusive rectangles.
#pragma once

#include <cstdint>

#include <QPoint>
#include <QRect>

namespace gui {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

/// Right and Bottom lie outside: Width() = Right - Left, Height() = Bottom - Top.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int32_t _X, int32_t _Y) { return TPoint{_X, _Y}; }
inline TRect Rect(int32_t _Left, int32_t _Top, int32_t _Right, int32_t _Bottom) {
  return TRect{_Left, _Top, _Right, _Bottom};
}
inline TRect Bounds(int32_t _Left, int32_t _Top, int32_t _Width, int32_t _Height) {
  return TRect{_Left, _Top, _Left + _Width, _Top + _Height};
}

inline QPoint ToQPoint(const TPoint& _Point) { return QPoint(_Point.X, _Point.Y); }
inline TPoint FromQPoint(const QPoint& _Point) { return TPoint{_Point.x(), _Point.y()}; }
inline QRect ToQRect(const TRect& _Rect) { return QRect(_Rect.Left, _Rect.Top, _Rect.Width(), _Rect.Height()); }
inline TRect FromQRect(const QRect& _Rect) { return Bounds(_Rect.x(), _Rect.y(), _Rect.width(), _Rect.height()); }

} // namespace gui
