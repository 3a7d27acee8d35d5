// The main window's status bar as it shows a tab: the index's state and the notes after it, the
// current line, the encoding and following, each panel as wide as the largest figure it shows.
#pragma once

#include <string>

#include "gui/ExtCtrls.h"

class TDocumentTab;

/// Four panels, each as wide as the largest figure it can show (2,147,483,647 lines, the longest
/// encoding name, "Following"), so that the figures never give way to a long note and the
/// panels stay put as the numbers grow.
void FitStatusPanels(gui::TStatusBar& _Bar);
/// The panels and the bar's tip as `_Tab` is now; `_Problem` (the settings', the program's and
/// not the file's) follows the first panel's notes and its tip.
void ShowTabStatus(gui::TStatusBar& _Bar, const TDocumentTab& _Tab, const std::string& _Problem);
