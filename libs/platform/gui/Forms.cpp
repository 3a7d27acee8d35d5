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

QFont DefaultFormFont() {
  QFont font = QApplication::font();
  font.setPointSize(8);
  return font;
}

QRect CenteredOn(const QRect& area, const QSize& outer) {
  return QRect(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2,
               outer.width(), outer.height());
}

int64_t DistanceSquared(const TRect& r, const TPoint& p) {
  int64_t dx = p.X < r.Left ? r.Left - p.X : (p.X >= r.Right ? p.X - r.Right + 1 : 0);
  int64_t dy = p.Y < r.Top ? r.Top - p.Y : (p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0);
  return dx * dx + dy * dy;
}

int64_t OverlapArea(const TRect& a, const TRect& b) {
  int64_t w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  int64_t h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

TForm::TForm(QWidget* AOwner) : QDialog(AOwner), FOwner(AOwner), FColor(clBtnFace) {
  setFont(DefaultFormFont());
  SetColor(clBtnFace);
  ApplyWindowFlags();
  Screen()->AddForm(this);
}

TForm::~TForm() { Screen()->RemoveForm(this); }

std::string TForm::Name() const { return StdStr(objectName()); }
void TForm::SetName(const std::string& name) { setObjectName(QStr(name)); }
std::string TForm::Caption() const { return StdStr(windowTitle()); }
void TForm::SetCaption(const std::string& caption) { setWindowTitle(QStr(caption)); }

int TForm::MenuHeight() const {
  if (!FMenu || FMenu->isHidden())
    return 0;
  int h = FMenu->heightForWidth(width());
  return h >= 0 ? h : FMenu->sizeHint().height();
}

QSize TForm::FrameExtra() const { return isWindow() ? frameGeometry().size() - size() : QSize(0, 0); }

int TForm::ClientWidth() const { return width(); }
int TForm::ClientHeight() const { return height() - MenuHeight(); }
void TForm::SetClientWidth(int width) { resize(width, height()); }
void TForm::SetClientHeight(int height) { resize(width(), height + MenuHeight()); }
void TForm::SetClientSize(int width, int height) { resize(width, height + MenuHeight()); }

int TForm::Left() const { return x(); }
int TForm::Top() const { return y(); }
int TForm::Width() const { return width() + FrameExtra().width(); }
int TForm::Height() const { return height() + FrameExtra().height(); }
void TForm::SetLeft(int left) { move(left, y()); }
void TForm::SetTop(int top) { move(x(), top); }
void TForm::SetWidth(int width) { resize(width - FrameExtra().width(), height()); }
void TForm::SetHeight(int height) { resize(width(), height - FrameExtra().height()); }

void TForm::SetBounds(int left, int top, int width, int height) {
  QSize extra = FrameExtra();
  move(left, top);
  resize(width - extra.width(), height - extra.height());
}

TRect TForm::BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
void TForm::SetBoundsRect(const TRect& rect) { SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); }

void TForm::SetColor(TColor color) {
  FColor = color;
  QPalette base = QApplication::palette(this);
  QPalette p = palette();
  p.setColor(QPalette::Window, ColorToQColor(color, &base));
  setPalette(p);
  setAutoFillBackground(true);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  FBorderStyle = style;
  ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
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
  setWindowFlags(flags);
}

TPoint TForm::ClientToScreen(const TPoint& point) const {
  return FromQPoint(mapToGlobal(QPoint(point.X, point.Y + MenuHeight())));
}

QWidget* TForm::Parent() const { return isWindow() ? nullptr : parentWidget(); }

void TForm::SetParent(QWidget* parent) {
  if (parent) {
    QWidget::setParent(parent, Qt::Widget);
    return;
  }
  QWidget::setParent(FOwner);
  ApplyWindowFlags();
}

void TForm::SetModalResult(TModalResult result) {
  FModalResult = result;
  if (FInModal && result != mrNone)
    QDialog::done(result);
}

TModalResult TForm::ShowModal() {
  FModalResult = mrNone;
  FInModal = true;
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

void TForm::reject() {
  if (FInModal)
    SetModalResult(mrCancel);
  else
    QDialog::reject();
}

void TForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Esc acts only through a Cancel button; a form without one (the main window) ignores it.
    for (TButton* button : findChildren<TButton*>()) {
      if (button->Cancel() && button->isVisible() && button->isEnabled()) {
        button->Click();
        break;
      }
    }
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

QWidget* TForm::ActiveControl() const {
  QWidget* focus = focusWidget();
  return focus && isAncestorOf(focus) ? focus : nullptr;
}

void TForm::SetActiveControl(QWidget* control) {
  if (!control) {
    if (QWidget* focus = ActiveControl())
      focus->clearFocus();
    return;
  }
  if (!isAncestorOf(control) || !control->isVisibleTo(this) || !control->isEnabledTo(this))
    throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
  control->setFocus(Qt::OtherFocusReason);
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

TMainMenu* TForm::Menu() const { return static_cast<TMainMenu*>(FMenu.data()); }

void TForm::SetMenu(TMainMenu* menu) {
  QSize client(ClientWidth(), ClientHeight());
  if (FMenu && FMenu != menu)
    FMenu->hide();
  FMenu = menu;
  EnsureLayout()->setMenuBar(menu);
  if (menu) {
    if (menu->parentWidget() != this)
      menu->setParent(this);
    menu->show();
  }
  SetClientSize(client.width(), client.height());
}

void TForm::SetStatusBar(TStatusBar* statusBar) {
  if (FStatusBar)
    EnsureLayout()->removeWidget(FStatusBar);
  FStatusBar = statusBar;
  if (statusBar)
    EnsureLayout()->addWidget(statusBar, 0);
}

void TForm::SetClientControl(QWidget* control) {
  QVBoxLayout* box = EnsureLayout();
  std::unique_ptr<QLayoutItem> first(box->takeAt(0));
  FClientControl = control;
  if (control)
    box->insertWidget(0, control, 1);
  else
    box->insertStretch(0, 1);
}

void TForm::setVisible(bool visible) {
  if (visible && !FPlaced && isWindow()) {
    FPlaced = true;
    ApplyPosition();
    if (FBorderStyle == bsDialog || FBorderStyle == bsSingle)
      setFixedSize(size());
  }
  QDialog::setVisible(visible);
}

void TForm::ApplyPosition() {
  QSize outer(Width(), Height());
  QRect area;
  switch (FPosition) {
  case poDesigned:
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

TForm* GetParentForm(const QWidget* control) {
  for (QWidget* w = const_cast<QWidget*>(control); w; w = w->parentWidget())
    if (auto* form = qobject_cast<TForm*>(w))
      return form;
  return nullptr;
}

TRect TMonitor::BoundsRect() const { return FScreen ? FromQRect(FScreen->geometry()) : FBounds; }
TRect TMonitor::WorkareaRect() const { return FScreen ? FromQRect(FScreen->availableGeometry()) : FWorkarea; }

void TScreen::SyncMonitors() {
  if (FFixed)
    return;
  QList<QScreen*> screens = QGuiApplication::screens();
  std::vector<QScreen*> current(screens.begin(), screens.end());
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

TMonitor* TScreen::Monitors(int index) {
  SyncMonitors();
  return FMonitors.at(static_cast<size_t>(index)).get();
}

TMonitor* TScreen::MonitorFromPoint(const TPoint& point) {
  SyncMonitors();
  TMonitor* nearest = nullptr;
  int64_t best = INT64_MAX;
  for (auto& monitor : FMonitors) {
    int64_t d = DistanceSquared(monitor->BoundsRect(), point);
    if (d < best) {
      best = d;
      nearest = monitor.get();
    }
  }
  return nearest;
}

TMonitor* TScreen::MonitorFromRect(const TRect& rect) {
  SyncMonitors();
  TMonitor* most = nullptr;
  int64_t best = 0;
  for (auto& monitor : FMonitors) {
    int64_t area = OverlapArea(monitor->BoundsRect(), rect);
    if (area > best) {
      best = area;
      most = monitor.get();
    }
  }
  return most ? most : MonitorFromPoint(Point(rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2));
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

void TScreen::UseMonitors(const std::vector<TMonitorRects>& monitors, int width, int height) {
  FFixed = true;
  FFixedWidth = width;
  FFixedHeight = height;
  FSyncedScreens.clear();
  FMonitors.clear();
  for (const TMonitorRects& m : monitors)
    FMonitors.push_back(std::make_unique<TMonitor>(m.Bounds, m.Workarea));
}

void TScreen::UseSystemMonitors() {
  FFixed = false;
  FSyncedScreens.clear();
  FMonitors.clear();
}

void TScreen::RemoveForm(TForm* form) { FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end()); }

TScreen* Screen() {
  static TScreen screen;
  return &screen;
}

} // namespace gui
