// Colour, hint and text helpers shared by the controls.
#include "gui/Controls.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace gui {
namespace {

// These key dynamic properties stored on the widget itself, so any QWidget can carry the values
// without a subclass and they go when it does.
constexpr const char* ColorProperty = "vandrelColor";
constexpr const char* HintProperty = "vandrelHint";
constexpr const char* ShowHintProperty = "vandrelShowHint";

// Both hint setters end here, so hint and flag may be set in either order; an empty tool tip shows
// nothing.
void UpdateToolTip(QWidget* _Control) {
  _Control->setToolTip(ControlShowHint(_Control) ? _Control->property(HintProperty).toString() : QString());
}

} // namespace

QString QStr(const std::string& _Text) { return QString::fromUtf8(_Text.data(), static_cast<qsizetype>(_Text.size())); }

std::string StdStr(const QString& _Text) { return _Text.toStdString(); }

void SetControlColor(QWidget* _Control, TColor _Color) {
  // The TColor is kept apart from the palette because a system colour is resolved to a concrete
  // QColor below and could not be read back from it.
  _Control->setProperty(ColorProperty, QVariant(static_cast<int>(_Color)));
  // System colours come from the style's palette for this kind of widget, not from a colour set before.
  QPalette base = QApplication::palette(_Control);
  QColor qcolor = ColorToQColor(_Color, &base);
  QPalette palette = _Control->palette();
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
    palette.setColor(role, qcolor);
  _Control->setPalette(palette);
  // Without this a plain child widget would let its parent's background show through.
  _Control->setAutoFillBackground(true);
}

TColor ControlColor(const QWidget* _Control) {
  QVariant value = _Control->property(ColorProperty);
  // A property never set is an invalid QVariant, whose toInt would pass for colour 0.
  return value.isValid() ? static_cast<TColor>(value.toInt()) : clWindow;
}

void SetControlHint(QWidget* _Control, const std::string& _Hint) {
  _Control->setProperty(HintProperty, QStr(_Hint));
  UpdateToolTip(_Control);
}

std::string ControlHint(const QWidget* _Control) { return StdStr(_Control->property(HintProperty).toString()); }

void SetControlShowHint(QWidget* _Control, bool _Show) {
  _Control->setProperty(ShowHintProperty, _Show);
  UpdateToolTip(_Control);
}

bool ControlShowHint(const QWidget* _Control) { return _Control->property(ShowHintProperty).toBool(); }

std::string StripAccelChars(const std::string& _Caption) {
  std::string result;
  result.reserve(_Caption.size());
  for (size_t i = 0; i < _Caption.size(); ++i) {
    if (_Caption[i] == '&') {
      // The second mark of a pair is consumed here, so it cannot start another: "&&&x" gives "&x".
      // A single mark at the end is dropped.
      if (i + 1 < _Caption.size() && _Caption[i + 1] == '&')
        result += _Caption[++i];
      continue;
    }
    result += _Caption[i];
  }
  return result;
}

} // namespace gui
