// What every control of the GUI layer shares: 8-bit text to and from Qt, a background colour
// kept as the TColor it was given, and a hint shown on hover when ShowHint is on.
#pragma once

#include <string>

#include <QString>

#include "gui/Graphics.h"

class QWidget;

namespace gui {

/// The system's 8-bit text (UTF-8) as a QString; invalid bytes become replacement characters.
QString QStr(const std::string& _Text);
/// A QString as 8-bit text (UTF-8).
std::string StdStr(const QString& _Text);

/// Paints the background of any widget in `_Color` through its palette (window, base and button
/// roles) and remembers the value, so that ControlColor gives back exactly what was set.
void SetControlColor(QWidget* _Control, TColor _Color);
/// The colour last set with SetControlColor; clWindow for a widget never painted.
TColor ControlColor(const QWidget* _Control);

/// The hint of a control; it appears as the tool tip while ShowHint is on.
void SetControlHint(QWidget* _Control, const std::string& _Hint);
std::string ControlHint(const QWidget* _Control);
/// Off (the default) keeps the hint but shows no tool tip.
void SetControlShowHint(QWidget* _Control, bool _Show);
bool ControlShowHint(const QWidget* _Control);

/// Text with the accelerator marks removed: "&File" gives "File", "&&" gives "&".
std::string StripAccelChars(const std::string& _Caption);

} // namespace gui
