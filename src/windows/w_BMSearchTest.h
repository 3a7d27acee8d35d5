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
  /// Builds the window (owned by `_Owner`), translates it and puts the memo's caret at the very
  /// start with nothing selected.
  explicit Tf_BMSearchTest(QWidget* _Owner);

  /// Puts `_Pattern` into the pattern edit, replacing what was typed; the memo is not touched.
  void SetPattern(const std::string& _Pattern);

  // Components, owned by the window through Qt.
  gui::TLabel* l_Pattern;
  gui::TEdit* ed_Pattern;
  gui::TButton* b_Find;
  gui::TMemo* m_Text;

protected:
  void resizeEvent(QResizeEvent* _Event) override;
  void changeEvent(QEvent* _Event) override;

private:
  void b_FindClick(QObject* _Sender);
  /// Moves the edit, Find and the memo's top down as far as the label's text reaches below its
  /// designed height; at the designed size nothing moves. The window keeps its size.
  void PlaceBelowLabel();
  /// Fills the window with the memo below the edit, within its margins.
  void PlaceMemo();

  // How far everything below the label lies under its designed place.
  int FBelowLabel = 0;
};

/// On the first call for `_Owner`, creates its search window and centres it on `_Owner`; on every
/// call, sets the pattern and shows the window in front. The window is destroyed with `_Owner`.
/// Raises rtl::EInvalidOperation when `_Owner` is none.
void ShowBMSearchTest(gui::TForm* _Owner, const std::string& _Pattern);
