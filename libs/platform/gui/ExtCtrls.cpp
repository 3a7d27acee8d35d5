// Image control, timer and status bar.
#include "gui/ExtCtrls.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

#include "gui/Application.h"

namespace gui {

namespace {

// `_Text` as it fits `_Width`: whole, or cut where a word ends with an ellipsis after it (and
// without a " - " left dangling before it); only the ellipsis when no word fits.
QString ElidedAtWord(const QString& _Text, const QFontMetrics& _Metrics, int _Width) {
  if (_Metrics.horizontalAdvance(_Text) <= _Width)
    return _Text;
  const QString ellipsis(QChar(0x2026));
  for (qsizetype end = _Text.lastIndexOf(' '); end > 0; end = _Text.lastIndexOf(' ', end - 1)) {
    QString head = _Text.left(end).trimmed();
    if (head.endsWith(" -"))
      head = head.chopped(2).trimmed();
    if (!head.isEmpty() && _Metrics.horizontalAdvance(head + ellipsis) <= _Width)
      return head + ellipsis;
  }
  return ellipsis;
}

} // namespace

// --- TImage

TImage::TImage(QWidget* _Parent) : TControlOf<QWidget>(_Parent) {
  FPicture.Bitmap().OnChange = [this] { PictureChanged(); };
}

void TImage::SetTransparent(bool _Transparent) {
  FTransparent = _Transparent;
  FPicture.Bitmap().SetTransparent(_Transparent);
}

void TImage::SetAutoSize(bool _AutoSize) {
  FAutoSize = _AutoSize;
  PictureChanged();
}

void TImage::PictureChanged() {
  TBitmap& bitmap = FPicture.Bitmap();
  if (bitmap.Transparent() != FTransparent) {
    bitmap.SetTransparent(FTransparent); // raises this again
    return;
  }
  if (FAutoSize && !bitmap.Empty())
    resize(bitmap.Width(), bitmap.Height());
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  if (FPicture.Bitmap().Empty())
    return;
  QPainter painter(this);
  painter.drawImage(0, 0, FPicture.Bitmap().DrawImage());
}

// --- TTimer

TTimer::TTimer(QObject* _Owner) : QObject(_Owner) {
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
    CallHandler([this] {
      if (OnTimer)
        OnTimer(this);
    });
  });
  Update();
}

void TTimer::SetEnabled(bool _Enabled) {
  FEnabled = _Enabled;
  Update();
}

void TTimer::SetInterval(int _Milliseconds) {
  FInterval = std::max(0, _Milliseconds);
  Update();
}

void TTimer::Update() {
  if (FEnabled && FInterval > 0)
    FTimer.start(FInterval);
  else
    FTimer.stop();
}

// --- TStatusPanel

TStatusPanel::TStatusPanel(QWidget* _Parent) : QLabel(_Parent) {
  setTextFormat(Qt::PlainText);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setMargin(1);
  UpdateWidth();
}

void TStatusPanel::SetWidth(int _Width) {
  FWidth = std::max(0, _Width);
  UpdateWidth();
}

std::string TStatusPanel::Text() const { return StdStr(text()); }

void TStatusPanel::SetText(const std::string& _Text) {
  setText(QStr(_Text));
  setToolTip(QStr(_Text));
  UpdateWidth();
}

int TStatusPanel::WidthFor(const std::string& _Text) const {
  const QMargins margins = contentsMargins();
  return fontMetrics().horizontalAdvance(QStr(_Text)) + 2 * (frameWidth() + margin()) + TextIndent() + margins.left() +
         margins.right();
}

std::string TStatusPanel::ShownText() const { return StdStr(ElidedAtWord(text(), fontMetrics(), TextRoom().width())); }

int TStatusPanel::TextIndent() const {
  if (indent() >= 0)
    return indent();
  return frameWidth() > 0 ? std::max(0, fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin()) : 0;
}

QRect TStatusPanel::TextRoom() const {
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  room.setLeft(room.left() + TextIndent());
  return room;
}

void TStatusPanel::paintEvent(QPaintEvent*) {
  // QLabel would clip a long text wherever the edge falls, through the middle of a number.
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, TextRoom(), static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                        palette(), isEnabled(), QStr(ShownText()), foregroundRole());
}

void TStatusPanel::SetLast(bool _Last) {
  FLast = _Last;
  UpdateWidth();
}

void TStatusPanel::UpdateWidth() {
  // Never narrower than asked, never so narrow that the text is cut. The label's size hint
  // includes its minimum size, so the old limits go first.
  setMinimumWidth(0);
  setMaximumWidth(QWIDGETSIZE_MAX);
  int needed = std::max(FWidth, sizeHint().width());
  if (FLast) {
    setMinimumWidth(needed);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  } else {
    // Where the window is too narrow for every text, a long one gives way down to its Width,
    // rather than run over the panels after it.
    setMinimumWidth(FWidth);
    setMaximumWidth(needed);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
}

// --- TStatusBar

TStatusBar::TStatusBar(QWidget* _Parent) : TControlOf<QWidget>(_Parent), FLayout(new QHBoxLayout(this)) {
  FLayout->setContentsMargins(0, 2, 0, 0);
  FLayout->setSpacing(2);
  // The panels never make the window wider: a long message would otherwise resize the window
  // under the user. What the window's width cuts off is in the panel's tool tip.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  SetHeight(19);
}

TStatusPanel* TStatusBar::AddPanel(int _Width, const std::string& _Text) {
  if (!FPanels.empty()) {
    FPanels.back()->SetLast(false);
    FLayout->setStretchFactor(FPanels.back(), 0);
  }
  auto* panel = new TStatusPanel(this);
  panel->SetWidth(_Width);
  panel->SetText(_Text);
  panel->SetLast(true);
  FLayout->addWidget(panel, 1);
  FPanels.push_back(panel);
  return panel;
}

} // namespace gui
