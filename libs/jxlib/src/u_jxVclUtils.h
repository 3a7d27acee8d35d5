// Control utilities: placing a form centred over another and inside a monitor's work area,
// bitmaps from hexadecimal text, quiet combobox selection and focusing as far as a form allows.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Geometry.h"

class QWidget;

namespace gui {
class TBitmap;
class TComboBox;
class TForm;
class TMonitor;
} // namespace gui

/// Centres `_Form` over `_Reference` (none: the main form, else the first form of the screen,
/// else the screen's middle), then moves it into the work area of the monitor under that centre.
void CenterFormOnForm(gui::TForm* _Form, gui::TForm* _Reference);
/// Centres `_Form` on `_Center` for good (designed position, desktop monitor), then moves it into
/// the work area holding `_Center`; a centre in no work area leaves it uncorrected.
void CenterFormOnPoint(gui::TForm* _Form, const gui::TPoint& _Center);
/// The first monitor in the screen's order whose work area holds `_Point`, edges included on all
/// four sides (Right and Bottom count as inside); none when no work area does.
gui::TMonitor* FindMonitorOfPoint(const gui::TPoint& _Point);
/// Moves `_Form` (keeping its size) into the work area of `_Monitor`; none changes nothing.
void MakeFormFullyVisible(gui::TMonitor* _Monitor, gui::TForm* _Form);
/// Moves `_Rect` into the work area of `_Monitor`; none changes nothing.
void MoveRectIntoMonitor(gui::TMonitor* _Monitor, gui::TRect& _Rect);
/// The same, giving the rectangle's width and height; with none they are left unset.
void MoveRectIntoMonitor(gui::TMonitor* _Monitor, gui::TRect& _Rect, int32_t& _Width, int32_t& _Height);
/// Moves `_Rect` into `_Area` without changing its size.
void MoveRectIntoArea(const gui::TRect& _Area, gui::TRect& _Rect, int32_t& _Width, int32_t& _Height);
/// Moves the box at (`_Left`, `_Top`) into `_Area`, right then left edge, bottom then top edge:
/// a box larger than the area keeps its left and top edges on the area's.
void FitBoxIntoArea(const gui::TRect& _Area, int32_t& _Left, int32_t& _Top, int32_t _Width, int32_t _Height);

/// Loads `_Bitmap` from the hexadecimal text of a BMP file image (upper or lower case; the first
/// eight characters skipped when `_SkipPrefix`; a last unpaired character ignored). A pair that is
/// not two hex digits raises rtl::Exception "Bitmap string contained invalid character at
/// position %d." with the 0-based index of that byte; bytes that are no BMP picture raise
/// gui::EInvalidGraphic. On either error the bitmap keeps its picture.
void LoadBitmapFromHex(gui::TBitmap& _Bitmap, const std::string& _HexText, bool _SkipPrefix);
/// Sets the combobox's item index without raising its OnChange; the handler is back afterwards,
/// also when setting the index raises.
void SetComboBoxIndexQuietly(gui::TComboBox* _ComboBox, int32_t _Index);
/// Makes `_Control` the active control of its outermost form and focuses it when the form is
/// shown and enabled; false when it has no form or the form refuses (hidden or disabled control).
bool TryFocusControl(QWidget* _Control);
