// The search test window: a pattern, a Find button and a memo of sample text in which each click
// selects the next occurrence of the pattern after the current selection.
#pragma once

#include <string>

#include "gui/Forms.h"
#include "gui/StdCtrls.h"

/// A modeless window kept for the whole run of its owner. It holds no search state: each Find
/// starts right after the memo's selection, in the memo's text as it is at that moment.
class Tf_BMSearchTest : public gui::TForm {
  Q_OBJECT

public:
  /// Builds the window (owned by `AOwner`), translates it and puts the memo's caret at the very
  /// start with nothing selected.
  explicit Tf_BMSearchTest(QWidget* AOwner);

  /// Puts `Pattern` into the pattern edit, replacing what was typed; the memo is not touched.
  void SetPattern(const std::string& Pattern);

  // Components, owned by the window through Qt.
  gui::TLabel* l_Pattern;
  gui::TEdit* ed_Pattern;
  gui::TButton* b_Find;
  gui::TMemo* m_Text;

protected:
  void resizeEvent(QResizeEvent* Event) override;

private:
  void b_FindClick(QObject* Sender);
};

/// On the first call for `Owner`, creates its search window and centres it on `Owner`; on every
/// call, sets the pattern and shows the window in front. The window is destroyed with `Owner`.
/// Raises rtl::EInvalidOperation when `Owner` is none.
void ShowBMSearchTest(gui::TForm* Owner, const std::string& Pattern);
