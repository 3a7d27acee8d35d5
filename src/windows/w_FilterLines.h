// The filter dialog: the patterns of the lines to show and of those to hide, one a line, and
// how they are read; the free function that runs it for one answer.
#pragma once

#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "windows/c_FilteredView.h"

/// A modal dialog that lives for one ShowFilterLinesDialog call.
class Tf_FilterLines : public gui::TForm {
  Q_OBJECT

public:
  explicit Tf_FilterLines(QWidget* _Owner);

  // Components, owned by the dialog through Qt.
  gui::TLabel* l_Includes;
  gui::TMemo* mm_Includes;
  gui::TLabel* l_Excludes;
  gui::TMemo* mm_Excludes;
  gui::TCheckBox* cx_Regex;
  gui::TCheckBox* cx_MatchCase;
  gui::TButton* b_Ok;
  gui::TButton* b_Cancel;

  void SetData(const TFilterRequest& _Request);
  /// The request as the dialog holds it: each memo's lines, blank ones left out.
  TFilterRequest Data() const;
};

/// Shows the dialog over `_Owner` with `_Request`; true with `_Request` as the user left it after
/// OK, false (and `_Request` unchanged) after Cancel, Esc or the close box.
bool ShowFilterLinesDialog(gui::TForm* _Owner, TFilterRequest& _Request);
