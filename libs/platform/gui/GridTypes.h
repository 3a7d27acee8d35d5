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
  bool Contains(int32_t Col, int32_t Row) const { return Col >= Left && Col <= Right && Row >= Top && Row <= Bottom; }
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

/// The block spanned by two corner cells given in any order.
TGridRect GridRectOf(TGridCoord A, TGridCoord B);

/// The modifier keys and buttons of a Qt input event.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers);
TShiftState ShiftStateOf(const QKeyEvent& Event);
TShiftState ShiftStateOf(const QMouseEvent& Event);

/// Events: the first parameter is the object that raises it; a parameter passed by non-const
/// reference may be changed by the handler. Keys are Qt::Key codes; 0 means consumed.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(QObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelUpDownEvent = std::function<void(QObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(QObject* Sender, TPoint MousePos, bool& Handled)>;
using TSelectCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(QObject* Sender, int ACol, int ARow, std::string& Value)>;
using TSetEditEvent = std::function<void(QObject* Sender, int ACol, int ARow, const std::string& Value)>;

} // namespace gui
