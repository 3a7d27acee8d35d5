// Colour, hint and text helpers shared by the controls.
#include "gui/Controls.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace gui {
namespace {

constexpr const char* kColorProperty = "vandrelColor";
constexpr const char* kHintProperty = "vandrelHint";
constexpr const char* kShowHintProperty = "vandrelShowHint";

void UpdateToolTip(QWidget* control) {
  control->setToolTip(ControlShowHint(control) ? control->property(kHintProperty).toString() : QString());
}

} // namespace

QString QStr(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string StdStr(const QString& text) { return text.toStdString(); }

void SetControlColor(QWidget* control, TColor color) {
  control->setProperty(kColorProperty, QVariant(static_cast<int>(color)));
  // System colours come from the style's palette for this kind of widget, not from a colour set before.
  QPalette base = QApplication::palette(control);
  QColor qcolor = ColorToQColor(color, &base);
  QPalette palette = control->palette();
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
    palette.setColor(role, qcolor);
  control->setPalette(palette);
  control->setAutoFillBackground(true);
}

TColor ControlColor(const QWidget* control) {
  QVariant value = control->property(kColorProperty);
  return value.isValid() ? static_cast<TColor>(value.toInt()) : clWindow;
}

void SetControlHint(QWidget* control, const std::string& hint) {
  control->setProperty(kHintProperty, QStr(hint));
  UpdateToolTip(control);
}

std::string ControlHint(const QWidget* control) { return StdStr(control->property(kHintProperty).toString()); }

void SetControlShowHint(QWidget* control, bool show) {
  control->setProperty(kShowHintProperty, show);
  UpdateToolTip(control);
}

bool ControlShowHint(const QWidget* control) { return control->property(kShowHintProperty).toBool(); }

std::string StripAccelChars(const std::string& caption) {
  std::string result;
  result.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&')
        result += caption[++i];
      continue;
    }
    result += caption[i];
  }
  return result;
}

} // namespace gui
