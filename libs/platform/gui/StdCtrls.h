// The standard controls: label, edit, button, memo, combobox and checkbox, each a Qt widget owned
// by its Qt parent, with a settable background colour, a hint and the events the forms use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "gui/Events.h"
#include "gui/Forms.h"
#include "gui/Graphics.h"

namespace gui {

/// The members every control offers; `Self` is the widget the control is.
template <class Base> class TControlOf : public Base {
public:
  explicit TControlOf(QWidget* _Parent) : Base(_Parent) {}

  std::string Name() const;
  void SetName(const std::string& _Name);
  TColor Color() const;
  void SetColor(TColor _Color);
  std::string Hint() const;
  void SetHint(const std::string& _Hint);
  bool ShowHint() const;
  void SetShowHint(bool _Show);
  void SetBounds(int _Left, int _Top, int _Width, int _Height) { this->setGeometry(_Left, _Top, _Width, _Height); }
  int Left() const { return this->x(); }
  int Top() const { return this->y(); }
  int Width() const { return this->width(); }
  int Height() const { return this->height(); }
  bool Visible() const { return !this->isHidden(); }
  void SetVisible(bool _Visible) { this->setVisible(_Visible); }
  bool Enabled() const { return this->isEnabled(); }
  void SetEnabled(bool _Enabled) { this->setEnabled(_Enabled); }
  QWidget* Parent() const { return this->parentWidget(); }
  void SetFocus() { this->setFocus(Qt::OtherFocusReason); }
};

class TLabel : public TControlOf<QLabel> {
  Q_OBJECT

public:
  explicit TLabel(QWidget* _Parent);
  /// "&" marks the accelerator letter, which focuses FocusControl; "&&" shows one "&".
  std::string Caption() const { return FCaption; }
  void SetCaption(const std::string& _Caption);
  QWidget* FocusControl() const { return FFocusControl; }
  void SetFocusControl(QWidget* _Control);
  /// On (the default), the label takes the size of its text in its current font, again whenever the
  /// caption, the focus control or the font changes. The left edge stays where it is, the right edge
  /// for a right-justified label. Off keeps whatever size was set last.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool _AutoSize);
  /// Where the text lies across the label; it also decides which edge an auto-sized label keeps.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment _Alignment);
  /// With AutoSize on, the size given gives way to the text's at once; the kept edge is the one
  /// these bounds put it at.
  void SetBounds(int _Left, int _Top, int _Width, int _Height);

protected:
  void changeEvent(QEvent* _Event) override;

private:
  void UpdateText();
  void AdjustBounds();
  std::string FCaption;
  QPointer<QWidget> FFocusControl;
  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
};

class TEdit : public TControlOf<QLineEdit> {
  Q_OBJECT

public:
  explicit TEdit(QWidget* _Parent);
  std::string Text() const;
  /// Raises OnChange when the text changes, also when the change comes from code.
  void SetText(const std::string& _Text);
  /// 0 means no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int _Length);
  /// Selection in characters, 0-based; a start past the end is clamped to the end.
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int _Start);
  void SetSelLength(int _Length);
  void SelectAll() { selectAll(); }

  TNotifyEvent OnChange;

private:
  int FMaxLength = 0;
};

class TButton : public TControlOf<QPushButton> {
  Q_OBJECT

public:
  explicit TButton(QWidget* _Parent);
  std::string Caption() const;
  void SetCaption(const std::string& _Caption);
  /// The default button is clicked by Enter anywhere on its form while it is enabled.
  bool Default() const { return isDefault(); }
  void SetDefault(bool _Value);
  /// The cancel button is clicked by Esc anywhere on its form.
  bool Cancel() const { return FCancel; }
  void SetCancel(bool _Value) { FCancel = _Value; }
  /// A click first sets this result on the button's form (ending its modal run), then raises OnClick.
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult _Result) { FModalResult = _Result; }
  /// Clicks the button as the user does (nothing happens while it is disabled).
  void Click() { click(); }

  TNotifyEvent OnClick;

private:
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
};

class TMemo : public TControlOf<QPlainTextEdit> {
  Q_OBJECT

public:
  explicit TMemo(QWidget* _Parent);
  /// The whole text, lines separated by CR LF.
  std::string Text() const;
  /// CR LF, LF and lone CR all end a line.
  void SetText(const std::string& _Text);
  std::vector<std::string> Lines() const;
  void AddLine(const std::string& _Line);
  void ClearLines() { clear(); }
  /// Selection as byte offsets into Text() (0-based, a line break counts two); offsets past the
  /// end are clamped to it, and an offset inside a line break or a character moves to its start.
  int64_t SelStart() const;
  int64_t SelLength() const;
  void SetSelStart(int64_t _Start);
  void SetSelLength(int64_t _Length);
  /// Off keeps the selection painted while the memo has no focus.
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool _Hide);

  TNotifyEvent OnChange;

private:
  int64_t ToTextOffset(int _Position) const;
  int ToPosition(int64_t _Offset) const;
  bool FHideSelection = true;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TControlOf<QComboBox> {
  Q_OBJECT

public:
  explicit TComboBox(QWidget* _Parent);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle _Style);

  int ItemCount() const { return count(); }
  std::string Items(int _Index) const;
  /// The object stored with an item; none for an index out of range.
  void* ItemObjects(int _Index) const;
  /// Appends an item with its object; returns its index.
  int AddItem(const std::string& _Text, void* _Object = nullptr);
  void ClearItems();
  /// The first item equal to `_Text` without regard to case, or -1.
  int IndexOfItem(const std::string& _Text) const;

  /// -1 when nothing is selected; typing into a drop-down combobox selects nothing.
  int ItemIndex() const { return currentIndex(); }
  /// Selects item `_Index` (-1 selects nothing and empties the text); raises OnChange when the
  /// selection or text changes, also when the change comes from code.
  void SetItemIndex(int _Index);
  std::string Text() const;
  /// Drop-down: sets the edit text and selects nothing. Drop-down list: selects the item with that text, if any.
  void SetText(const std::string& _Text);

  TNotifyEvent OnChange;

private:
  void Changed();
  void UserEdited(const QString& _Text);
  TComboBoxStyle FStyle = csDropDown;
  int FLastIndex = -1;
  QString FLastText;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TControlOf<QCheckBox> {
  Q_OBJECT

public:
  explicit TCheckBox(QWidget* _Parent);
  std::string Caption() const;
  void SetCaption(const std::string& _Caption);
  bool Checked() const { return State() == cbChecked; }
  void SetChecked(bool _Checked) { SetState(_Checked ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const;
  /// Any state can be set from code; AllowGrayed decides only whether a click reaches cbGrayed.
  void SetState(TCheckBoxState _State);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool _Allow);

  /// Raised whenever the state changes, by a click or from code.
  TNotifyEvent OnClick;

protected:
  void nextCheckState() override;

private:
  bool FAllowGrayed = false;
};

} // namespace gui

#include "gui/Controls.h"

namespace gui {

template <class Base> std::string TControlOf<Base>::Name() const { return StdStr(this->objectName()); }
template <class Base> void TControlOf<Base>::SetName(const std::string& _Name) { this->setObjectName(QStr(_Name)); }
template <class Base> TColor TControlOf<Base>::Color() const { return ControlColor(this); }
template <class Base> void TControlOf<Base>::SetColor(TColor _Color) { SetControlColor(this, _Color); }
template <class Base> std::string TControlOf<Base>::Hint() const { return ControlHint(this); }
template <class Base> void TControlOf<Base>::SetHint(const std::string& _Hint) { SetControlHint(this, _Hint); }
template <class Base> bool TControlOf<Base>::ShowHint() const { return ControlShowHint(this); }
template <class Base> void TControlOf<Base>::SetShowHint(bool _Show) { SetControlShowHint(this, _Show); }

} // namespace gui
