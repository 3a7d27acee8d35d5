// The value types of the grid base: options, draw states, cell coordinates and rectangles, shift
// states, and the event types the grid raises (std::function; an empty one is not raised).
#pragma once

#include "gui/Events.h"

#include <cstdint>
#include <functional>
#include <string>

#include <QtCore/qnamespace.h>

#include "gui/Geometry.h"

class QObject;
class QKeyEvent;
class QMouseEvent;

namespace gui {

/// Options of the grid; combine with |.
using TGridOptions = uint32_t;
constexpr TGridOptions goFixedVertLine = 1u << 0;
constexpr TGridOptions goFixedHorzLine = 1u << 1;
constexpr TGridOptions goVertLine = 1u << 2;
constexpr TGridOptions goHorzLine = 1u << 3;
constexpr TGridOptions goRangeSelect = 1u << 4;
constexpr TGridOptions goDrawFocusSelected = 1u << 5;
constexpr TGridOptions goRowSizing = 1u << 6;
constexpr TGridOptions goColSizing = 1u << 7;
constexpr TGridOptions goEditing = 1u << 8;
constexpr TGridOptions goTabs = 1u << 9;
constexpr TGridOptions goRowSelect = 1u << 10;
constexpr TGridOptions goAlwaysShowEditor = 1u << 11;
/// The view scrolls sideways by pixels rather than by whole columns, so that a column wider than
/// the view can be read to its end (see TCustomGrid::LeftPixel).
constexpr TGridOptions goHorzPixelScroll = 1u << 12;
/// The view scrolls up and down by pixels rather than by whole rows, so that a row taller than the
/// view can be read through (see TCustomGrid::TopPixel).
constexpr TGridOptions goVertPixelScroll = 1u << 13;

/// The state a cell is drawn in; combine with |.
using TGridDrawState = uint8_t;
constexpr TGridDrawState gdSelected = 1;
constexpr TGridDrawState gdFocused = 2;
constexpr TGridDrawState gdFixed = 4;

/// Keys, mouse buttons and double clicks held during an input event; combine with |.
using TShiftState = uint8_t;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

/// A cell: X is the column, Y the row (fixed cells counted).
struct TGridCoord {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

/// A block of cells, every bound included.
struct TGridRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool Contains(int32_t _Col, int32_t _Row) const {
    return _Col >= Left && _Col <= Right && _Row >= Top && _Row <= Bottom;
  }
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

/// The block spanned by two corner cells given in any order.
TGridRect GridRectOf(TGridCoord _A, TGridCoord _B);

/// The modifier keys and buttons of a Qt input event.
TShiftState ShiftStateOf(Qt::KeyboardModifiers _Modifiers);
TShiftState ShiftStateOf(const QKeyEvent& _Event);
TShiftState ShiftStateOf(const QMouseEvent& _Event);

/// Events: the first parameter is the object that raises it; a parameter passed by non-const
/// reference may be changed by the handler. Keys are Qt::Key codes; 0 means consumed.
using TKeyEvent = std::function<void(QObject* _Sender, int& _Key, TShiftState _Shift)>;
using TKeyPressEvent = std::function<void(QObject* _Sender, char& _Key)>;
using TMouseEvent = std::function<void(QObject* _Sender, TMouseButton _Button, TShiftState _Shift, int _X, int _Y)>;
using TMouseMoveEvent = std::function<void(QObject* _Sender, TShiftState _Shift, int _X, int _Y)>;
using TMouseWheelUpDownEvent =
    std::function<void(QObject* _Sender, TShiftState _Shift, TPoint _MousePos, bool& _Handled)>;
using TContextPopupEvent = std::function<void(QObject* _Sender, TPoint _MousePos, bool& _Handled)>;
using TSelectCellEvent = std::function<void(QObject* _Sender, int _Col, int _Row, bool& _CanSelect)>;
using TGetEditEvent = std::function<void(QObject* _Sender, int _Col, int _Row, std::string& _Value)>;
using TSetEditEvent = std::function<void(QObject* _Sender, int _Col, int _Row, const std::string& _Value)>;

} // namespace gui
