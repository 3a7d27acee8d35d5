// The further controls of the forms: an image control that shows a bitmap (transparent on
// request), a timer over QTimer, and a status bar whose panels grow to fit their texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "gui/Bitmap.h"
#include "gui/StdCtrls.h"

class QHBoxLayout;

namespace gui {

/// The picture of an image control; it holds a bitmap.
class TPicture {
public:
  TBitmap& Bitmap() { return FBitmap; }
  const TBitmap& Bitmap() const { return FBitmap; }

private:
  TBitmap FBitmap;
};

class TImage : public TControlOf<QWidget> {
  Q_OBJECT

public:
  explicit TImage(QWidget* _Parent);
  TPicture* Picture() { return &FPicture; }
  /// Draws the bitmap without its transparent colour (the bottom-left pixel's).
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool _Transparent);
  /// On, the control takes the bitmap's size whenever the bitmap changes.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool _AutoSize);

protected:
  void paintEvent(QPaintEvent* _Event) override;

private:
  void PictureChanged();
  TPicture FPicture;
  bool FTransparent = false;
  bool FAutoSize = false;
};

class TTimer : public QObject {
  Q_OBJECT

public:
  /// Starts enabled with an interval of 1000 ms.
  explicit TTimer(QObject* _Owner);
  bool Enabled() const { return FEnabled; }
  /// Enabling restarts the interval; disabling stops pending ticks.
  void SetEnabled(bool _Enabled);
  int Interval() const { return FInterval; }
  /// 0 stops the timer while keeping Enabled.
  void SetInterval(int _Milliseconds);
  /// Whether ticks are due: enabled with an interval above 0.
  bool Running() const { return FTimer.isActive(); }
  /// Raised on the GUI thread every Interval while enabled; its exceptions are shown.
  TNotifyEvent OnTimer;

private:
  void Update();
  QTimer FTimer;
  bool FEnabled = true;
  int FInterval = 1000;
};

/// One panel: at least Width pixels wide, and wide enough for its whole text as far as the
/// window's width allows (the bar never widens the window; the last panel's text comes first,
/// a long text of another panel is cut); the tool tip holds the whole text. A text cut shows
/// its words that fit and an ellipsis: a word, and so a number, is shown whole or not at all.
class TStatusPanel : public QLabel {
  Q_OBJECT

public:
  explicit TStatusPanel(QWidget* _Parent);
  int Width() const { return FWidth; }
  void SetWidth(int _Width);
  std::string Text() const;
  void SetText(const std::string& _Text);
  void SetLast(bool _Last);
  /// The panel width that shows `_Text` whole in the panel's font, its frame and margins too.
  int WidthFor(const std::string& _Text) const;
  /// The text as drawn at the panel's width now: Text, or its first words and an ellipsis.
  std::string ShownText() const;

protected:
  void paintEvent(QPaintEvent* _Event) override;

private:
  void UpdateWidth();
  /// Where the text is drawn: inside the frame, the margin and the indent, as QLabel has it.
  QRect TextRoom() const;
  int TextIndent() const;
  int FWidth = 50;
  bool FLast = false;
};

class TStatusBar : public TControlOf<QWidget> {
  Q_OBJECT

public:
  explicit TStatusBar(QWidget* _Parent);
  /// Appends a panel; the last panel also takes the rest of the bar.
  TStatusPanel* AddPanel(int _Width, const std::string& _Text = "");
  int PanelCount() const { return static_cast<int>(FPanels.size()); }
  /// Raises std::out_of_range for an index out of range.
  TStatusPanel* Panels(int _Index) const { return FPanels.at(static_cast<size_t>(_Index)); }
  /// Minimum height; the bar grows when its font needs more.
  void SetHeight(int _Height) { setMinimumHeight(_Height); }

private:
  QHBoxLayout* FLayout;
  std::vector<TStatusPanel*> FPanels; // owned by this widget as Qt children
};

} // namespace gui
