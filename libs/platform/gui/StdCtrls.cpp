// The standard controls over Qt widgets.
#include "gui/StdCtrls.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include "gui/Application.h"

namespace gui {
namespace {

bool IsLineBreak(QChar c) { return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n'; }

/// Bytes a character takes in Text(): its UTF-8 length, two for a line break.
int64_t TextBytes(const QString& raw, qsizetype i, qsizetype* units) {
  QChar c = raw.at(i);
  *units = 1;
  if (IsLineBreak(c))
    return 2;
  if (c.isHighSurrogate() && i + 1 < raw.size() && raw.at(i + 1).isLowSurrogate()) {
    *units = 2;
    return 4;
  }
  ushort u = c.unicode();
  return u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
}

std::string NormalizedLines(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      continue;
    }
    result += text[i];
  }
  return result;
}

} // namespace

// --- TLabel

TLabel::TLabel(QWidget* AParent) : TControlOf<QLabel>(AParent) { setTextFormat(Qt::PlainText); }

void TLabel::SetCaption(const std::string& caption) {
  FCaption = caption;
  UpdateText();
}

void TLabel::SetFocusControl(QWidget* control) {
  FFocusControl = control;
  setBuddy(control);
  UpdateText();
}

void TLabel::UpdateText() { setText(QStr(FFocusControl ? FCaption : StripAccelChars(FCaption))); }

// --- TEdit

TEdit::TEdit(QWidget* AParent) : TControlOf<QLineEdit>(AParent) {
  SetMaxLength(0);
  QObject::connect(this, &QLineEdit::textChanged, this, [this] { CallHandler([this] { if (OnChange) OnChange(this); }); });
}

std::string TEdit::Text() const { return StdStr(text()); }
void TEdit::SetText(const std::string& text) { setText(QStr(text)); }

void TEdit::SetMaxLength(int length) {
  FMaxLength = std::max(0, length);
  setMaxLength(FMaxLength == 0 ? std::numeric_limits<int>::max() : FMaxLength);
}

int TEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }
int TEdit::SelLength() const { return hasSelectedText() ? static_cast<int>(selectedText().size()) : 0; }
void TEdit::SetSelStart(int start) { setCursorPosition(std::clamp(start, 0, static_cast<int>(text().size()))); }
void TEdit::SetSelLength(int length) {
  int start = SelStart();
  setSelection(start, std::clamp(length, 0, static_cast<int>(text().size()) - start));
}

// --- TButton

TButton::TButton(QWidget* AParent) : TControlOf<QPushButton>(AParent) {
  QObject::connect(this, &QPushButton::clicked, this, [this] {
    CallHandler([this] {
      if (FModalResult != mrNone)
        if (TForm* form = GetParentForm(this))
          form->SetModalResult(FModalResult);
      if (OnClick)
        OnClick(this);
    });
  });
}

std::string TButton::Caption() const { return StdStr(text()); }
void TButton::SetCaption(const std::string& caption) { setText(QStr(caption)); }

void TButton::SetDefault(bool value) {
  setDefault(value);
  setAutoDefault(true);
}

// --- TMemo

TMemo::TMemo(QWidget* AParent) : TControlOf<QPlainTextEdit>(AParent) {
  QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { CallHandler([this] { if (OnChange) OnChange(this); }); });
}

std::string TMemo::Text() const {
  QString raw = document()->toRawText();
  std::string result;
  result.reserve(static_cast<size_t>(raw.size()));
  qsizetype start = 0;
  for (qsizetype i = 0; i <= raw.size(); ++i) {
    if (i == raw.size() || IsLineBreak(raw.at(i))) {
      result += StdStr(raw.mid(start, i - start));
      if (i < raw.size())
        result += "\r\n";
      start = i + 1;
    }
  }
  return result;
}

void TMemo::SetText(const std::string& text) { setPlainText(QStr(NormalizedLines(text))); }

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> lines;
  if (document()->isEmpty())
    return lines;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    lines.push_back(StdStr(block.text()));
  return lines;
}

void TMemo::AddLine(const std::string& line) {
  if (document()->isEmpty())
    setPlainText(QStr(line));
  else
    appendPlainText(QStr(line));
}

int64_t TMemo::ToTextOffset(int position) const {
  QString raw = document()->toRawText();
  int64_t bytes = 0;
  qsizetype end = std::min<qsizetype>(position, raw.size());
  for (qsizetype i = 0; i < end;) {
    qsizetype units = 1;
    bytes += TextBytes(raw, i, &units);
    i += units;
  }
  return bytes;
}

int TMemo::ToPosition(int64_t offset) const {
  QString raw = document()->toRawText();
  int64_t bytes = 0;
  qsizetype i = 0;
  while (i < raw.size()) {
    qsizetype units = 1;
    int64_t next = bytes + TextBytes(raw, i, &units);
    if (next > offset)
      break;
    bytes = next;
    i += units;
  }
  return static_cast<int>(i);
}

int64_t TMemo::SelStart() const { return ToTextOffset(textCursor().selectionStart()); }

int64_t TMemo::SelLength() const {
  QTextCursor cursor = textCursor();
  return ToTextOffset(cursor.selectionEnd()) - ToTextOffset(cursor.selectionStart());
}

void TMemo::SetSelStart(int64_t start) {
  QTextCursor cursor = textCursor();
  cursor.setPosition(ToPosition(std::max<int64_t>(0, start)));
  setTextCursor(cursor);
}

void TMemo::SetSelLength(int64_t length) {
  int64_t start = SelStart();
  QTextCursor cursor = textCursor();
  cursor.setPosition(ToPosition(start));
  cursor.setPosition(ToPosition(start + std::max<int64_t>(0, length)), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void TMemo::SetHideSelection(bool hide) {
  FHideSelection = hide;
  QPalette p = palette();
  QPalette base = QApplication::palette(this);
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    p.setColor(QPalette::Inactive, role, hide ? base.color(QPalette::Inactive, role) : p.color(QPalette::Active, role));
  setPalette(p);
}

// --- TComboBox

TComboBox::TComboBox(QWidget* AParent) : TControlOf<QComboBox>(AParent) {
  SetStyle(csDropDown);
  QObject::connect(this, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  QObject::connect(this, &QComboBox::editTextChanged, this, [this] { Changed(); });
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  FStyle = style;
  setEditable(style == csDropDown);
  if (style == csDropDown) {
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { UserEdited(text); });
  }
  FLastIndex = currentIndex();
  FLastText = currentText();
}

void TComboBox::Changed() {
  if (currentIndex() == FLastIndex && currentText() == FLastText)
    return;
  FLastIndex = currentIndex();
  FLastText = currentText();
  CallHandler([this] { if (OnChange) OnChange(this); });
}

void TComboBox::UserEdited(const QString& text) {
  if (currentIndex() == -1)
    return;
  // A typed text selects nothing, even when it names an item; only picking from the list selects.
  QSignalBlocker blocker(this);
  int cursor = lineEdit()->cursorPosition();
  setCurrentIndex(-1);
  lineEdit()->setText(text);
  lineEdit()->setCursorPosition(cursor);
}

std::string TComboBox::Items(int index) const { return StdStr(itemText(index)); }

void* TComboBox::ItemObjects(int index) const {
  if (index < 0 || index >= count())
    return nullptr;
  return reinterpret_cast<void*>(itemData(index, Qt::UserRole).value<qintptr>());
}

int TComboBox::AddItem(const std::string& text, void* object) {
  int oldIndex = currentIndex();
  QString oldText = currentText();
  {
    QSignalBlocker blocker(this);
    addItem(QStr(text), QVariant::fromValue<qintptr>(reinterpret_cast<qintptr>(object)));
    // Qt selects the first item added to an empty box; adding items never selects here.
    if (currentIndex() != oldIndex) {
      setCurrentIndex(oldIndex);
      if (isEditable())
        setEditText(oldText);
    }
  }
  return count() - 1;
}

void TComboBox::ClearItems() {
  clear();
  Changed();
}

int TComboBox::IndexOfItem(const std::string& text) const {
  QString wanted = QStr(text);
  for (int i = 0; i < count(); ++i)
    if (itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

void TComboBox::SetItemIndex(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }

std::string TComboBox::Text() const { return StdStr(currentText()); }

void TComboBox::SetText(const std::string& text) {
  if (FStyle == csDropDownList) {
    SetItemIndex(IndexOfItem(text));
    return;
  }
  {
    QSignalBlocker blocker(this);
    setCurrentIndex(-1);
    setEditText(QStr(text));
  }
  Changed();
}

// --- TCheckBox

TCheckBox::TCheckBox(QWidget* AParent) : TControlOf<QCheckBox>(AParent) {
  QObject::connect(this, &QCheckBox::stateChanged, this, [this] { CallHandler([this] { if (OnClick) OnClick(this); }); });
}

std::string TCheckBox::Caption() const { return StdStr(text()); }
void TCheckBox::SetCaption(const std::string& caption) { setText(QStr(caption)); }

TCheckBoxState TCheckBox::State() const {
  switch (checkState()) {
  case Qt::Checked: return cbChecked;
  case Qt::PartiallyChecked: return cbGrayed;
  default: return cbUnchecked;
  }
}

void TCheckBox::SetState(TCheckBoxState state) {
  setCheckState(state == cbChecked ? Qt::Checked : (state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked));
  setTristate(FAllowGrayed || state == cbGrayed);
}

void TCheckBox::SetAllowGrayed(bool allow) {
  FAllowGrayed = allow;
  setTristate(allow || State() == cbGrayed);
}

void TCheckBox::nextCheckState() {
  switch (State()) {
  case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
  case cbChecked: SetState(cbUnchecked); break;
  case cbGrayed: SetState(cbChecked); break;
  }
}

} // namespace gui
