// The go-to-line dialog: one edit for a line number between 1 and a maximum, checked as it is
// typed, and the free function that runs the dialog for one answer.
#include "windows/w_GotoLine.h"

#include <algorithm>
#include <string>

#include <QEvent>
#include <QWidget>

#include "document/u_LineNumberFormat.h"
#include "gui/Graphics.h"
#include "u_jxConvertUtils.h"
#include "u_jxTranslator.h"
#include "u_jxVclUtils.h"

using namespace gui;

namespace {

// The designed layout, top to bottom: the label, the edit, the buttons.
constexpr int DesignedWidth = 217;
constexpr int DesignedHeight = 89;
constexpr int EditTop = 24;
constexpr int ButtonTop = 56;
// Space kept below the label's text and right of it.
constexpr int LabelGap = 3;
constexpr int Margin = 8;

} // namespace

Tf_GotoLine::Tf_GotoLine(QWidget* _Owner) : TForm(_Owner) {
  SetName("f_GotoLine");
  SetCaption("Goto");
  SetBorderStyle(bsDialog);
  SetColor(clBtnFace);
  SetClientSize(DesignedWidth, DesignedHeight);

  l_LineNumber = new TLabel(this);
  l_LineNumber->SetName("l_LineNumber");
  l_LineNumber->SetBounds(8, 8, 59, 13);
  l_LineNumber->SetCaption("Line Number");

  ed_LineNumber = new TEdit(this);
  ed_LineNumber->SetName("ed_LineNumber");
  ed_LineNumber->SetBounds(8, EditTop, 193, 21);
  ed_LineNumber->OnChange = [this](QObject* _Sender) { ed_LineNumberChange(_Sender); };

  b_Ok = new TButton(this);
  b_Ok->SetName("b_Ok");
  b_Ok->SetBounds(48, ButtonTop, 75, 25);
  b_Ok->SetCaption("OK");
  b_Ok->SetDefault(true);
  b_Ok->SetEnabled(false);
  b_Ok->SetModalResult(mrOk);

  b_Cancel = new TButton(this);
  b_Cancel->SetName("b_Cancel");
  b_Cancel->SetBounds(128, ButtonTop, 75, 25);
  b_Cancel->SetCaption("Cancel");
  b_Cancel->SetCancel(true);
  b_Cancel->SetModalResult(mrCancel);

  QWidget::setTabOrder(ed_LineNumber, b_Ok);
  QWidget::setTabOrder(b_Ok, b_Cancel);
  TranslateComponent(this);
  PlaceBelowLabel();
}

void Tf_GotoLine::changeEvent(QEvent* _Event) {
  TForm::changeEvent(_Event);
  // The children have their new font by now, so the label has its new size.
  if (_Event->type() != QEvent::FontChange)
    return;
  PlaceBelowLabel();
  // A marker stays where it was made: a new one goes beside the edit where it is now.
  if (FInputValidator) {
    FInputValidator->SetShowMarkers(false);
    FInputValidator->SetShowMarkers(true);
    CheckInput();
  }
}

void Tf_GotoLine::PlaceBelowLabel() {
  const int shift = std::max(0, l_LineNumber->Top() + l_LineNumber->Height() + LabelGap - EditTop);
  ed_LineNumber->move(ed_LineNumber->Left(), EditTop + shift);
  for (TButton* button : {b_Ok, b_Cancel})
    button->move(button->Left(), ButtonTop + shift);
  const int width = std::max(DesignedWidth, l_LineNumber->Left() + l_LineNumber->Width() + Margin);
  const int height = DesignedHeight + shift;
  // Once shown, the dialog's size is fixed (its border cannot be dragged): only a new fixed size
  // changes it.
  if (minimumSize() == maximumSize())
    setFixedSize(width, height);
  SetClientSize(width, height);
}

void Tf_GotoLine::SetData(int32_t _MaxLine, int32_t _Line) {
  FMaxLine = _MaxLine;
  ed_LineNumber->SetText(std::to_string(_Line));
  // The default is there to be kept or typed over: a number typed goes in its place.
  ed_LineNumber->SelectAll();
}

void Tf_GotoLine::GetData(int32_t& _Line) const {
  TryParseGroupedInteger(ed_LineNumber->Text(), LineNumberSeparator(), _Line);
}

void Tf_GotoLine::CheckInput() {
  if (!FInputValidator) {
    FInputValidator = CreateInputValidator(clWindow, clYellow);
    FInputValidator->SetShowMarkers(true);
  }
  FInputValidator->Clear();
  // Line numbers are shown grouped, and a number copied from the window comes with blanks.
  FInputValidator->CheckEdit(ed_LineNumber)->AsGroupedInteger(LineNumberSeparator())->IsBetween(1, FMaxLine);
  b_Ok->SetEnabled(FInputValidator->AllValid());
}

void Tf_GotoLine::ed_LineNumberChange(QObject*) { CheckInput(); }

bool ShowGotoLineDialog(TForm* _Owner, int32_t _MaxLine, int32_t& _Line) {
  auto dialog = std::make_unique<Tf_GotoLine>(_Owner);
  // The window frame is known only once the native window exists; without it the placement
  // would go by the client size and leave the frame sticking out of the work area.
  dialog->winId();
  CenterFormOnForm(dialog.get(), _Owner);
  dialog->SetData(_MaxLine, _Line);
  if (dialog->ShowModal() != mrOk)
    return false;
  dialog->GetData(_Line);
  return true;
}
