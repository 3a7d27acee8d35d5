// Forms with modal results, placement on first show, menu and status bar slots; the screen.
#include "gui/Forms.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/Application.h"
#include "gui/Controls.h"
#include "gui/ExtCtrls.h"
#include "gui/Menus.h"
#include "gui/StdCtrls.h"
#include "rtl/Exceptions.h"

namespace gui {
namespace {

// The size the dialogs' fixed layouts (edits and buttons of set heights) were made for.
QFont DialogFont() {
  // Works on a copy: the application's family and style are kept and only the size is fixed.
  QFont font = QApplication::font();
  font.setPointSize(8);
  return font;
}

// An outer size of 400 x 300 in an area of 1920 x 1080 at the origin lands at (760, 390). A size
// larger than the area starts above and left of it.
QRect CenteredOn(const QRect& _Area, const QSize& _Outer) {
  return QRect(_Area.x() + (_Area.width() - _Outer.width()) / 2, _Area.y() + (_Area.height() - _Outer.height()) / 2,
               _Outer.width(), _Outer.height());
}

// Zero inside the rectangle. Right and Bottom lie just outside it, hence the + 1: with Right at
// 1920, a point at X 1920 is one pixel away. The distance stays squared because callers only
// compare it, and 64 bits hold the sum of the squares.
int64_t DistanceSquared(const TRect& _Rect, const TPoint& _Point) {
  int64_t dx =
      _Point.X < _Rect.Left ? _Rect.Left - _Point.X : (_Point.X >= _Rect.Right ? _Point.X - _Rect.Right + 1 : 0);
  int64_t dy =
      _Point.Y < _Rect.Top ? _Rect.Top - _Point.Y : (_Point.Y >= _Rect.Bottom ? _Point.Y - _Rect.Bottom + 1 : 0);
  return dx * dx + dy * dy;
}

int64_t OverlapArea(const TRect& _A, const TRect& _B) {
  int64_t w = std::min(_A.Right, _B.Right) - std::max(_A.Left, _B.Left);
  int64_t h = std::min(_A.Bottom, _B.Bottom) - std::max(_A.Top, _B.Top);
  // Both sides must be tested: for rectangles apart in both directions w and h are negative, and
  // their product would look like a real overlap.
  return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

TForm::TForm(QWidget* _Owner) : QDialog(_Owner), FOwner(_Owner), FColor(clBtnFace) {
  // The main window lays itself out from its fonts, so it keeps the desktop's (and follows it
  // when the user changes it): a user who chose a larger font reads the text in it.
  if (_Owner)
    setFont(DialogFont());
  SetColor(clBtnFace);
  ApplyWindowFlags();
  // Paired with RemoveForm in the destructor, so that the screen's list holds no destroyed form.
  Screen()->AddForm(this);
}

TForm::~TForm() { Screen()->RemoveForm(this); }

std::string TForm::Name() const { return StdStr(objectName()); }
void TForm::SetName(const std::string& _Name) { setObjectName(QStr(_Name)); }
std::string TForm::Caption() const { return StdStr(windowTitle()); }
void TForm::SetCaption(const std::string& _Caption) { setWindowTitle(QStr(_Caption)); }

// The menu bar lies inside the Qt widget, while the client area starts below it, so the client
// methods add or subtract this height. A bar with many entries may wrap, which is why its height
// is asked for the current width; a negative answer means the height does not depend on the width.
int TForm::MenuHeight() const {
  if (!FMenu || FMenu->isHidden())
    return 0;
  int h = FMenu->heightForWidth(width());
  return h >= 0 ? h : FMenu->sizeHint().height();
}

// What the window frame adds to the widget's size. Qt knows the frame only once the window system
// has made it, so before the first show this is usually zero and Width equals the inner width.
QSize TForm::FrameExtra() const { return isWindow() ? frameGeometry().size() - size() : QSize(0, 0); }

int TForm::ClientWidth() const { return width(); }
int TForm::ClientHeight() const { return height() - MenuHeight(); }
void TForm::SetClientWidth(int _Width) { resize(_Width, height()); }
void TForm::SetClientHeight(int _Height) { resize(width(), _Height + MenuHeight()); }
void TForm::SetClientSize(int _Width, int _Height) { resize(_Width, _Height + MenuHeight()); }

int TForm::Left() const { return x(); }
int TForm::Top() const { return y(); }
int TForm::Width() const { return width() + FrameExtra().width(); }
int TForm::Height() const { return height() + FrameExtra().height(); }
void TForm::SetLeft(int _Left) { move(_Left, y()); }
void TForm::SetTop(int _Top) { move(x(), _Top); }
void TForm::SetWidth(int _Width) { resize(_Width - FrameExtra().width(), height()); }
void TForm::SetHeight(int _Height) { resize(width(), _Height - FrameExtra().height()); }

void TForm::SetBounds(int _Left, int _Top, int _Width, int _Height) {
  QSize extra = FrameExtra();
  move(_Left, _Top);
  resize(_Width - extra.width(), _Height - extra.height());
}

TRect TForm::BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
void TForm::SetBoundsRect(const TRect& _Rect) { SetBounds(_Rect.Left, _Rect.Top, _Rect.Width(), _Rect.Height()); }

void TForm::SetColor(TColor _Color) {
  FColor = _Color;
  // System colours are resolved against the application's palette, not the form's own, which an
  // earlier call has already changed.
  QPalette base = QApplication::palette(this);
  QPalette p = palette();
  p.setColor(QPalette::Window, ColorToQColor(_Color, &base));
  setPalette(p);
  setAutoFillBackground(true);
}

void TForm::SetBorderStyle(TFormBorderStyle _Style) {
  FBorderStyle = _Style;
  ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
  // A form embedded in another parent through SetParent keeps its plain widget state: setting
  // window flags would turn it back into a window of its own. The border style is still remembered
  // for when it leaves that parent.
  if (!isWindow() && FOwner != parentWidget())
    return;
  Qt::WindowFlags flags;
  switch (FBorderStyle) {
  case bsDialog:
  case bsSingle:
  case bsToolWindow:
    flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    break;
  case bsNone:
    flags = Qt::Window | Qt::FramelessWindowHint;
    break;
  default:
    flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
            Qt::WindowCloseButtonHint;
    break;
  }
  // Qt hides a visible widget when its window flags change, so the form must be shown again after
  // this.
  setWindowFlags(flags);
}

TPoint TForm::ClientToScreen(const TPoint& _Point) const {
  return FromQPoint(mapToGlobal(QPoint(_Point.X, _Point.Y + MenuHeight())));
}

QWidget* TForm::Parent() const { return isWindow() ? nullptr : parentWidget(); }

void TForm::SetParent(QWidget* _Parent) {
  if (_Parent) {
    QWidget::setParent(_Parent, Qt::Widget);
    return;
  }
  // This call makes the form a plain child of its owner for a moment. As the parent is then
  // FOwner, ApplyWindowFlags passes its guard and makes the form a window again.
  QWidget::setParent(FOwner);
  ApplyWindowFlags();
}

void TForm::SetModalResult(TModalResult _Result) {
  FModalResult = _Result;
  // Outside a modal run, the result is only recorded. Within one, any value but mrNone ends the
  // loop that ShowModal waits in, so setting mrNone keeps the form open.
  if (FInModal && _Result != mrNone)
    QDialog::done(_Result);
}

TModalResult TForm::ShowModal() {
  // Reset first, so that a result from an earlier run can't be returned by this one.
  FModalResult = mrNone;
  FInModal = true;
  // Clears the flag on every way out, also when exec leaves by an exception; otherwise a later
  // SetModalResult would act on a loop that has ended.
  struct TModalEnd {
    bool& InModal;
    ~TModalEnd() { InModal = false; }
  } end{FInModal};
  exec();
  return FModalResult;
}

void TForm::Show() {
  show();
  raise();
  activateWindow();
}

void TForm::Close() { close(); }

// QDialog also comes here when a visible dialog is closed, so the window's close button ends a
// modal run with mrCancel. SetModalResult goes to done, not back to reject, so there is no
// recursion.
void TForm::reject() {
  if (FInModal)
    SetModalResult(mrCancel);
  else
    QDialog::reject();
}

void TForm::keyPressEvent(QKeyEvent* _Event) {
  if (_Event->key() == Qt::Key_Escape && _Event->modifiers() == Qt::NoModifier) {
    // Esc acts only through a Cancel button; a form without one (the main window) ignores it.
    for (TButton* button : findChildren<TButton*>()) {
      if (button->Cancel() && button->isVisible() && button->isEnabled()) {
        button->Click();
        break;
      }
    }
    // Accepted even when no button was found, so that QDialog never sees a plain Esc and does not
    // close the form by itself. Esc with a modifier takes the normal way below.
    _Event->accept();
    return;
  }
  QDialog::keyPressEvent(_Event);
}

QWidget* TForm::ActiveControl() const {
  QWidget* focus = focusWidget();
  // The form itself can hold the focus; isAncestorOf is false for it, so the answer is then null
  // and not the form.
  return focus && isAncestorOf(focus) ? focus : nullptr;
}

void TForm::SetActiveControl(QWidget* _Control) {
  if (!_Control) {
    if (QWidget* focus = ActiveControl())
      focus->clearFocus();
    return;
  }
  // Visibility and enabling are judged relative to the form, so a control can be chosen before the
  // form is first shown.
  if (!isAncestorOf(_Control) || !_Control->isVisibleTo(this) || !_Control->isEnabledTo(this))
    throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
  _Control->setFocus(Qt::OtherFocusReason);
}

QVBoxLayout* TForm::EnsureLayout() {
  if (auto* existing = qobject_cast<QVBoxLayout*>(layout()))
    return existing;
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  // The first item is the client control or, while there is none, a stretch that keeps the
  // status bar at the bottom.
  box->addStretch(1);
  return box;
}

// SetMenu takes only a TMainMenu, which is what makes this cast valid.
TMainMenu* TForm::Menu() const { return static_cast<TMainMenu*>(FMenu.data()); }

void TForm::SetMenu(TMainMenu* _Menu) {
  // Taken before the menu changes and applied again at the end, so that the form grows or shrinks
  // and the client area keeps its size: a client height of 400 with a new menu of 22 pixels makes
  // the form 422 high.
  QSize client(ClientWidth(), ClientHeight());
  if (FMenu && FMenu != _Menu)
    FMenu->hide();
  FMenu = _Menu;
  EnsureLayout()->setMenuBar(_Menu);
  if (_Menu) {
    if (_Menu->parentWidget() != this)
      _Menu->setParent(this);
    // Needed after setParent, which leaves a widget hidden, and for a menu that was hidden when
    // another replaced it.
    _Menu->show();
  }
  SetClientSize(client.width(), client.height());
}

void TForm::SetStatusBar(TStatusBar* _StatusBar) {
  // Takes the old bar out of the layout without deleting it; setting the same bar again thus does
  // not enter it twice.
  if (FStatusBar)
    EnsureLayout()->removeWidget(FStatusBar);
  FStatusBar = _StatusBar;
  if (_StatusBar)
    EnsureLayout()->addWidget(_StatusBar, 0);
}

void TForm::SetClientControl(QWidget* _Control) {
  QVBoxLayout* box = EnsureLayout();
  // The layout gives up ownership of the item, so it is deleted here. Item 0 is either the stretch
  // or the client control, and deleting a layout item leaves its widget alive. One of the two must
  // go back to index 0, or the next call would take the status bar instead.
  std::unique_ptr<QLayoutItem> first(box->takeAt(0));
  FClientControl = _Control;
  if (_Control)
    box->insertWidget(0, _Control, 1);
  else
    box->insertStretch(0, 1);
}

void TForm::setVisible(bool _Visible) {
  // Both show and exec pass through here, so the form is placed however it is first shown. FPlaced
  // makes that happen once, and later shows keep the place the user gave it. An embedded form is
  // skipped and can still be placed when it becomes a window.
  if (_Visible && !FPlaced && isWindow()) {
    FPlaced = true;
    ApplyPosition();
    // Fixed only now, so that the program can size the form freely until its first show.
    if (FBorderStyle == bsDialog || FBorderStyle == bsSingle)
      setFixedSize(size());
  }
  QDialog::setVisible(_Visible);
}

void TForm::ApplyPosition() {
  QSize outer(Width(), Height());
  QRect area;
  switch (FPosition) {
  case poDesigned:
    // Marks the position as chosen; otherwise QDialog would pick one of its own when shown.
    setAttribute(Qt::WA_Moved, true);
    return;
  case poScreenCenter:
    area = QRect(0, 0, Screen()->Width(), Screen()->Height());
    break;
  case poDesktopCenter:
    area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry()
                                            : QRect(0, 0, Screen()->Width(), Screen()->Height());
    break;
  case poMainFormCenter:
  case poOwnerFormCenter: {
    // Without an owner, poOwnerFormCenter falls back to the main form as poMainFormCenter does. A
    // form that would be centred on itself, such as the main form, is centred on the screen
    // instead.
    QWidget* reference = FPosition == poOwnerFormCenter && FOwner ? FOwner->window() : nullptr;
    if (!reference && Application())
      reference = Application()->MainForm();
    if (reference == this)
      reference = nullptr;
    area = reference ? reference->frameGeometry() : QRect(0, 0, Screen()->Width(), Screen()->Height());
    break;
  }
  default:
    return; // the window system chooses
  }
  QRect placed = CenteredOn(area, outer);
  move(placed.topLeft());
}

TForm* GetParentForm(const QWidget* _Control) {
  // The search starts at the control itself, so a form is its own parent form, and the nearest of
  // nested forms wins.
  for (QWidget* w = const_cast<QWidget*>(_Control); w; w = w->parentWidget())
    if (auto* form = qobject_cast<TForm*>(w))
      return form;
  return nullptr;
}

// Read from the QScreen at each call, so a changed resolution shows without rebuilding the monitor
// list; the stored rectangles serve monitors made without a screen.
TRect TMonitor::BoundsRect() const { return FScreen ? FromQRect(FScreen->geometry()) : FBounds; }
TRect TMonitor::WorkareaRect() const { return FScreen ? FromQRect(FScreen->availableGeometry()) : FWorkarea; }

void TScreen::SyncMonitors() {
  if (FFixed)
    return;
  QList<QScreen*> screens = QGuiApplication::screens();
  std::vector<QScreen*> current(screens.begin(), screens.end());
  // While the set of screens is unchanged the TMonitor objects are kept, and so are pointers
  // handed out earlier. A change of screens destroys them all.
  if (current == FSyncedScreens)
    return;
  FSyncedScreens = current;
  FMonitors.clear();
  for (QScreen* screen : current)
    FMonitors.push_back(std::make_unique<TMonitor>(screen));
}

int TScreen::MonitorCount() {
  SyncMonitors();
  return static_cast<int>(FMonitors.size());
}

TMonitor* TScreen::Monitors(int _Index) {
  SyncMonitors();
  // A negative index becomes a huge unsigned one, so at raises std::out_of_range for it too.
  return FMonitors.at(static_cast<size_t>(_Index)).get();
}

TMonitor* TScreen::MonitorFromPoint(const TPoint& _Point) {
  SyncMonitors();
  TMonitor* nearest = nullptr;
  int64_t best = INT64_MAX;
  for (auto& monitor : FMonitors) {
    int64_t d = DistanceSquared(monitor->BoundsRect(), _Point);
    // The strict comparison lets the first monitor win a tie. Null comes back only when there are
    // no monitors.
    if (d < best) {
      best = d;
      nearest = monitor.get();
    }
  }
  return nearest;
}

TMonitor* TScreen::MonitorFromRect(const TRect& _Rect) {
  SyncMonitors();
  TMonitor* most = nullptr;
  int64_t best = 0;
  for (auto& monitor : FMonitors) {
    int64_t area = OverlapArea(monitor->BoundsRect(), _Rect);
    if (area > best) {
      best = area;
      most = monitor.get();
    }
  }
  // Without any overlap the monitor nearest to the rectangle's centre is taken, so a window wholly
  // off screen still gets one.
  return most ? most : MonitorFromPoint(Point(_Rect.Left + _Rect.Width() / 2, _Rect.Top + _Rect.Height() / 2));
}

int TScreen::Width() {
  if (FFixed)
    return FFixedWidth;
  QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry().width() : 0;
}

int TScreen::Height() {
  if (FFixed)
    return FFixedHeight;
  QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry().height() : 0;
}

void TScreen::UseMonitors(const std::vector<TMonitorRects>& _Monitors, int _Width, int _Height) {
  // From here SyncMonitors leaves the list alone until UseSystemMonitors; monitor pointers handed
  // out before are no longer valid.
  FFixed = true;
  FFixedWidth = _Width;
  FFixedHeight = _Height;
  FSyncedScreens.clear();
  FMonitors.clear();
  for (const TMonitorRects& m : _Monitors)
    FMonitors.push_back(std::make_unique<TMonitor>(m.Bounds, m.Workarea));
}

void TScreen::UseSystemMonitors() {
  FFixed = false;
  // Must be emptied along with FMonitors: if it still matched the system's screens, SyncMonitors
  // would return early and leave the monitor list empty.
  FSyncedScreens.clear();
  FMonitors.clear();
}

void TScreen::RemoveForm(TForm* _Form) { FForms.erase(std::remove(FForms.begin(), FForms.end(), _Form), FForms.end()); }

TScreen* Screen() {
  // Built on first use, at the latest inside the first form's constructor, so it outlives even a
  // form with static storage, whose destructor calls RemoveForm.
  static TScreen screen;
  return &screen;
}

} // namespace gui
