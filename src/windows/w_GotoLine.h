// The go-to-line dialog: one edit for a line number between 1 and a maximum, checked as it is
// typed, and the free function that runs the dialog for one answer.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "u_jxInputValidator.h"

/// A modal dialog that lives for one ShowGotoLineDialog call. OK is enabled only while the edit
/// holds an integer from 1 to the maximum, written as the program shows line numbers (digits
/// grouped by LineNumberSeparator) or plainly, blanks around it allowed; Esc, Cancel and the
/// close box give mrCancel.
class Tf_GotoLine : public gui::TForm {
  Q_OBJECT

public:
  /// Builds the dialog (owned by `_Owner`) and translates it; the edit is empty and OK disabled.
  explicit Tf_GotoLine(QWidget* _Owner);

  // Components, owned by the dialog through Qt.
  gui::TLabel* l_LineNumber;
  gui::TEdit* ed_LineNumber;
  gui::TButton* b_Ok;
  gui::TButton* b_Cancel;

protected:
  void changeEvent(QEvent* _Event) override;

private:
  friend bool ShowGotoLineDialog(gui::TForm* _Owner, int32_t _MaxLine, int32_t& _Line);

  /// Sets the largest line accepted, then shows `_Line` in plain decimal digits, selected so that
  /// typing replaces it, which checks it.
  void SetData(int32_t _MaxLine, int32_t _Line);
  /// The edit's text as an integer; `_Line` is untouched when the text does not parse (OK is
  /// disabled then, so after mrOk it always parses).
  void GetData(int32_t& _Line) const;
  /// Colours and marks the edit and enables OK exactly while the text is a line from 1 to the
  /// maximum. A maximum below 1 accepts nothing.
  void CheckInput();
  void ed_LineNumberChange(QObject* _Sender);
  /// Moves the edit and the buttons down as far as the label's text reaches below its designed
  /// height, and widens the dialog for a label wider than it; at the designed size nothing moves.
  void PlaceBelowLabel();

  // Made by the first check and kept for the dialog's life; its marker lies on this dialog. As a
  // field it goes before the dialog's children do.
  std::shared_ptr<IjxInputValidator> FInputValidator;
  int32_t FMaxLine = 0;
};

/// Runs the dialog over `_Owner` (centred on it, inside the work area of the monitor under that
/// centre) with `_Line` as the default and lines 1 to `_MaxLine` accepted. True when the user
/// chose OK; `_Line` then holds the number entered and is left unchanged otherwise. The dialog
/// is destroyed before this returns, also when an exception leaves it.
bool ShowGotoLineDialog(gui::TForm* _Owner, int32_t _MaxLine, int32_t& _Line);
