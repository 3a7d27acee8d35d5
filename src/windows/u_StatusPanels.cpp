// The main window's status bar as it shows a tab.
#include "windows/u_StatusPanels.h"

#include <algorithm>
#include <vector>

#include "document/u_StatusText.h"
#include "u_jxTranslator.h"
#include "windows/c_DocumentTab.h"

using namespace gui;

// Measures panels 1 to 3 with the same text functions ShowTabStatus fills them with, so a wording
// changed in one place must change in the other.
void FitStatusPanels(TStatusBar& _Bar) {
  const auto widest = [](TStatusPanel* _Panel, const std::vector<std::string>& _Texts) {
    int width = 0;
    for (const std::string& text : _Texts)
      width = std::max(width, _Panel->WidthFor(text));
    _Panel->SetWidth(width);
  };
  // Whichever of the two texts is wider sets the width; the notes and the problem are not
  // measured, so a long one cannot widen the panel.
  widest(_Bar.Panels(0), {TotalLinesText(INT32_MAX), IndexingText(100, INT32_MAX)});
  widest(_Bar.Panels(1), {CurrentLineText(INT32_MAX)});
  std::vector<std::string> encodings;
  for (const TTextEncoding encoding : TextEncodings)
    encodings.emplace_back(EncodingName(encoding));
  widest(_Bar.Panels(2), encodings);
  widest(_Bar.Panels(3), {_("Following")});
}

void ShowTabStatus(TStatusBar& _Bar, const TDocumentTab& _Tab, const std::string& _Problem) {
  // An empty problem adds no separator either; otherwise "A" and "B" give "A - B" in the panel and
  // two lines in its tip.
  const auto withProblem = [&_Problem](const std::string& _Text, const char* _Separator) {
    return _Problem.empty() ? _Text : _Text + _Separator + _Problem;
  };
  TStatusPanel* panel = _Bar.Panels(0);
  panel->SetText(withProblem(_Tab.Status().Text(), " - "));
  // The panel shows the notes that fit; the tip gives each whole, one a line.
  panel->setToolTip(QString::fromStdString(withProblem(_Tab.Status().Tip(), "\n")));
  _Bar.setToolTip(QString::fromStdString(_Tab.StatusTip()));
  const TOpenedText* text = _Tab.Text();
  _Bar.Panels(1)->SetText(CurrentLineText(_Tab.CurrentLine()));
  // A tab may have no text; the null check then blanks the panel, clearing the encoding of the tab
  // shown before.
  _Bar.Panels(2)->SetText(text ? std::string(EncodingName(text->Encoding())) : std::string());
  _Bar.Panels(3)->SetText(_Tab.Following() ? _("Following") : "");
}
