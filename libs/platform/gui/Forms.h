// Forms and the screen: a form is a dialog-based window that can run modally with a modal
// result or serve as the main window; the screen lists the monitors (real or given by tests) and forms.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "gui/Geometry.h"
#include "gui/Graphics.h"

#include <QMenuBar>
#include <QScreen>

class QVBoxLayout;

namespace gui {

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;

enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

class TMainMenu;
class TStatusBar;

class TForm : public QDialog {
  Q_OBJECT

public:
  /// A form owned by `_Owner` (freed with it), in an 8-point font, or, with none, a top-level
  /// main window in the desktop's font.
  explicit TForm(QWidget* _Owner = nullptr);
  ~TForm() override;

  QWidget* Owner() const { return FOwner; }
  std::string Name() const;
  void SetName(const std::string& _Name);
  std::string Caption() const;
  void SetCaption(const std::string& _Caption);

  /// Client size: the form less its menu bar (the status bar lies inside the client area).
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int _Width);
  void SetClientHeight(int _Height);
  void SetClientSize(int _Width, int _Height);

  /// Outer frame geometry; for an embedded form, relative to its parent.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int _Left);
  void SetTop(int _Top);
  void SetWidth(int _Width);
  void SetHeight(int _Height);
  /// Sets position and outer size in one step.
  void SetBounds(int _Left, int _Top, int _Width, int _Height);
  TRect BoundsRect() const;
  void SetBoundsRect(const TRect& _Rect);

  TColor Color() const { return FColor; }
  void SetColor(TColor _Color);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  /// Takes effect before the form is first shown.
  void SetBorderStyle(TFormBorderStyle _Style);

  /// Placement applied when the form is first shown.
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition _Position) { FPosition = _Position; }
  /// Kept for the placement code; Qt never moves a shown form to another monitor.
  TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
  void SetDefaultMonitor(TDefaultMonitor _Monitor) { FDefaultMonitor = _Monitor; }

  /// A client point in screen coordinates.
  TPoint ClientToScreen(const TPoint& _Point) const;
  /// The control this form is embedded in, or none for a window (an owner is not a parent).
  QWidget* Parent() const;
  /// Embeds the form in `_Parent`; none makes it a window of its owner again.
  void SetParent(QWidget* _Parent);

  TModalResult ModalResult() const { return FModalResult; }
  /// Any result but mrNone ends a running ShowModal with it.
  void SetModalResult(TModalResult _Result);
  /// Shows the form modally and returns the result that ended it: a button's ModalResult,
  /// mrCancel for the close box or for Esc through a Cancel button.
  TModalResult ShowModal();
  /// Shows the form modeless and brings it to the front.
  void Show();
  /// Closes the form: ends a modal run with mrCancel, hides a modeless form.
  void Close();
  bool Visible() const { return isVisible(); }
  bool Modal() const { return FInModal; }

  /// The control that has (or gets, once the form is active) the focus; none when none.
  QWidget* ActiveControl() const;
  /// Raises rtl::EInvalidOperation when `_Control` is not on this form or is hidden or disabled.
  void SetActiveControl(QWidget* _Control);

  /// The main menu slot: the bar is shown above the client area; none removes it.
  void SetMenu(TMainMenu* _Menu);
  TMainMenu* Menu() const;
  /// The status bar slot, at the bottom of the client area.
  void SetStatusBar(TStatusBar* _StatusBar);
  /// The control that fills the client area above the status bar (aligned to the client).
  void SetClientControl(QWidget* _Control);

  void setVisible(bool _Visible) override;
  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* _Event) override;

private:
  QVBoxLayout* EnsureLayout();
  int MenuHeight() const;
  QSize FrameExtra() const;
  void ApplyPosition();
  void ApplyWindowFlags();

  QPointer<QWidget> FOwner;
  TColor FColor;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TPosition FPosition = poDesigned;
  TDefaultMonitor FDefaultMonitor = dmActiveForm;
  TModalResult FModalResult = mrNone;
  bool FInModal = false;
  bool FPlaced = false;
  QPointer<QMenuBar> FMenu;
  QPointer<QWidget> FStatusBar;
  QPointer<QWidget> FClientControl;
};

/// The form a widget lies on (the nearest TForm among it and its parents), or none.
TForm* GetParentForm(const QWidget* _Control);

/// One monitor: its whole rectangle and its work area (less task bars and docks).
class TMonitor {
public:
  /// A monitor with fixed rectangles, as tests give them.
  TMonitor(const TRect& _Bounds, const TRect& _WorkArea) : FBounds(_Bounds), FWorkarea(_WorkArea) {}
  /// A monitor that follows one of Qt's screens.
  explicit TMonitor(QScreen* _Screen) : FScreen(_Screen) {}

  TRect BoundsRect() const;
  TRect WorkareaRect() const;
  QScreen* Screen() const { return FScreen; }

private:
  QPointer<QScreen> FScreen;
  TRect FBounds;
  TRect FWorkarea;
};

/// The monitors of a test: whole rectangle and work area of each, in the screen's order.
struct TMonitorRects {
  TRect Bounds;
  TRect Workarea;
};

class TScreen {
public:
  /// Monitors in the platform's order (Qt's screen list, the primary screen first is not implied).
  int MonitorCount();
  TMonitor* Monitors(int _Index);
  /// The monitor whose rectangle holds `_Point`, else the nearest one; none without monitors.
  TMonitor* MonitorFromPoint(const TPoint& _Point);
  /// The monitor that overlaps `_Rect` most, else the one nearest its centre.
  TMonitor* MonitorFromRect(const TRect& _Rect);
  /// Size of the primary monitor.
  int Width();
  int Height();

  /// Forms alive, in the order they were created.
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TForm* Forms(int _Index) const { return FForms.at(static_cast<size_t>(_Index)); }

  /// Replaces Qt's screens with fixed monitors and a fixed screen size until UseSystemMonitors.
  void UseMonitors(const std::vector<TMonitorRects>& _Monitors, int _Width, int _Height);
  void UseSystemMonitors();

private:
  friend class TForm;
  void SyncMonitors();
  void AddForm(TForm* _Form) { FForms.push_back(_Form); }
  void RemoveForm(TForm* _Form);

  std::vector<std::unique_ptr<TMonitor>> FMonitors;
  std::vector<QScreen*> FSyncedScreens;
  bool FFixed = false;
  int FFixedWidth = 0;
  int FFixedHeight = 0;
  std::vector<TForm*> FForms;
};

/// The one screen object.
TScreen* Screen();

} // namespace gui
