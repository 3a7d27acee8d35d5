// Form placement over the screen's monitors, and the control utilities the validators use.
#include "u_jxVclUtils.h"

#include <utility>

#include "gui/Application.h"
#include "gui/Bitmap.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

namespace {

bool Contains(const gui::TRect& _Area, const gui::TPoint& _Point) {
  return _Area.Top <= _Point.Y && _Point.Y <= _Area.Bottom && _Area.Left <= _Point.X && _Point.X <= _Area.Right;
}

gui::TForm* DefaultReference() {
  if (gui::TApplication* app = gui::Application())
    if (app->MainForm())
      return app->MainForm();
  return gui::Screen()->FormCount() > 0 ? gui::Screen()->Forms(0) : nullptr;
}

int HexDigit(char _Char) {
  if (_Char >= '0' && _Char <= '9')
    return _Char - '0';
  if (_Char >= 'a' && _Char <= 'f')
    return _Char - 'a' + 10;
  return -1;
}

gui::TForm* OutermostForm(QWidget* _Control) {
  gui::TForm* outermost = nullptr;
  for (QWidget* w = _Control; w; w = w->parentWidget()) {
    if (auto* form = qobject_cast<gui::TForm*>(w))
      outermost = form;
    if (w->isWindow())
      break;
  }
  return outermost;
}

} // namespace

void CenterFormOnForm(gui::TForm* _Form, gui::TForm* _Reference) {
  gui::TForm* reference = _Reference ? _Reference : DefaultReference();
  gui::TPoint center;
  if (!reference)
    center = gui::Point(gui::Screen()->Width() / 2, gui::Screen()->Height() / 2);
  else if (reference->Parent())
    center = reference->ClientToScreen(gui::Point(reference->Width() / 2, reference->Height() / 2));
  else
    center = gui::Point(reference->Left() + reference->Width() / 2, reference->Top() + reference->Height() / 2);
  CenterFormOnPoint(_Form, center);
}

void CenterFormOnPoint(gui::TForm* _Form, const gui::TPoint& _Center) {
  _Form->SetPosition(gui::poDesigned);
  _Form->SetDefaultMonitor(gui::dmDesktop);
  _Form->SetLeft(_Center.X - _Form->Width() / 2);
  _Form->SetTop(_Center.Y - _Form->Height() / 2);
  MakeFormFullyVisible(FindMonitorOfPoint(_Center), _Form);
}

gui::TMonitor* FindMonitorOfPoint(const gui::TPoint& _Point) {
  gui::TScreen* screen = gui::Screen();
  for (int i = 0; i < screen->MonitorCount(); ++i)
    if (Contains(screen->Monitors(i)->WorkareaRect(), _Point))
      return screen->Monitors(i);
  return nullptr;
}

void MakeFormFullyVisible(gui::TMonitor* _Monitor, gui::TForm* _Form) {
  gui::TRect rect = _Form->BoundsRect();
  MoveRectIntoMonitor(_Monitor, rect);
  _Form->SetBoundsRect(rect);
}

void MoveRectIntoMonitor(gui::TMonitor* _Monitor, gui::TRect& _Rect) {
  int32_t width = 0;
  int32_t height = 0;
  MoveRectIntoMonitor(_Monitor, _Rect, width, height);
}

void MoveRectIntoMonitor(gui::TMonitor* _Monitor, gui::TRect& _Rect, int32_t& _Width, int32_t& _Height) {
  if (_Monitor)
    MoveRectIntoArea(_Monitor->WorkareaRect(), _Rect, _Width, _Height);
}

void MoveRectIntoArea(const gui::TRect& _Area, gui::TRect& _Rect, int32_t& _Width, int32_t& _Height) {
  int32_t x = _Rect.Left;
  int32_t y = _Rect.Top;
  _Width = _Rect.Right - _Rect.Left;
  _Height = _Rect.Bottom - _Rect.Top;
  FitBoxIntoArea(_Area, x, y, _Width, _Height);
  _Rect = gui::Rect(x, y, x + _Width, y + _Height);
}

void FitBoxIntoArea(const gui::TRect& _Area, int32_t& _Left, int32_t& _Top, int32_t _Width, int32_t _Height) {
  if (_Left + _Width > _Area.Right)
    _Left = _Area.Right - _Width;
  if (_Left < _Area.Left)
    _Left = _Area.Left;
  if (_Top + _Height > _Area.Bottom)
    _Top = _Area.Bottom - _Height;
  if (_Top < _Area.Top)
    _Top = _Area.Top;
}

void LoadBitmapFromHex(gui::TBitmap& _Bitmap, const std::string& _HexText, bool _SkipPrefix) {
  std::string text = _SkipPrefix ? (_HexText.size() > 8 ? _HexText.substr(8) : std::string()) : _HexText;
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  size_t n = text.size() / 2;
  std::string bytes;
  bytes.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    int high = HexDigit(text[2 * i]);
    int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0)
      break;
    bytes += static_cast<char>(high * 16 + low);
  }
  if (bytes.size() < n)
    throw rtl::Exception(rtl::Format(DGetText("Bitmap string contained invalid character at position %d.", "jxlib"),
                                     {static_cast<int>(bytes.size())}));
  if (!_Bitmap.TryLoadFromBytes(bytes))
    throw gui::EInvalidGraphic(DGetText("Bitmap image is not valid.", "jxlib"));
}

void SetComboBoxIndexQuietly(gui::TComboBox* _ComboBox, int32_t _Index) {
  gui::TNotifyEvent handler = std::exchange(_ComboBox->OnChange, nullptr);
  struct TRestore {
    gui::TComboBox* Box;
    gui::TNotifyEvent& Handler;
    ~TRestore() { Box->OnChange = std::move(Handler); }
  } restore{_ComboBox, handler};
  _ComboBox->SetItemIndex(_Index);
}

bool TryFocusControl(QWidget* _Control) {
  gui::TForm* form = _Control ? OutermostForm(_Control) : nullptr;
  if (!form)
    return false;
  try {
    form->SetActiveControl(_Control);
    if (form->isVisible() && form->isEnabled() && _Control->isVisible() && _Control->isEnabled())
      _Control->setFocus(Qt::OtherFocusReason);
  } catch (const rtl::EInvalidOperation&) {
    return false;
  }
  return true;
}
