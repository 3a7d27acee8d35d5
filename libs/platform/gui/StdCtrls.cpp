// The standard controls over Qt widgets.
#include "gui/StdCtrls.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include "gui/Application.h"

namespace gui {
namespace {

// A text document's raw text separates paragraphs with U+2029 and holds a line break within a
// paragraph as U+2028, so '\n' alone would not find the breaks.
bool IsLineBreak(QChar _Char) {
  return _Char == QChar::ParagraphSeparator || _Char == QChar::LineSeparator || _Char == u'\n';
}

/// Bytes a character takes in Text(): its UTF-8 length, two for a line break.
int64_t TextBytes(const QString& _Raw, qsizetype _At, qsizetype* _Units) {
  QChar c = _Raw.at(_At);
  *_Units = 1;
  if (IsLineBreak(c))
    return 2;
  // A surrogate pair is one character of two UTF-16 units and four UTF-8 bytes. The caller must
  // advance by `_Units`, or it would count the second half again.
  if (c.isHighSurrogate() && _At + 1 < _Raw.size() && _Raw.at(_At + 1).isLowSurrogate()) {
    *_Units = 2;
    return 4;
  }
  ushort u = c.unicode();
  // U+0041 takes one byte, U+00E9 two and U+20AC three.
  return u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
}

Qt::Alignment HorizontalAlignment(TAlignment _Alignment) {
  switch (_Alignment) {
  case taRightJustify:
    return Qt::AlignRight;
  case taCenter:
    return Qt::AlignHCenter;
  default:
    return Qt::AlignLeft;
  }
}

// Turns CR LF and lone CR into LF, so "a\r\nb\rc" becomes "a\nb\nc". The LF after a CR is skipped,
// or each CR LF would give an extra empty line.
std::string NormalizedLines(const std::string& _Text) {
  std::string result;
  result.reserve(_Text.size());
  for (size_t i = 0; i < _Text.size(); ++i) {
    if (_Text[i] == '\r') {
      result += '\n';
      if (i + 1 < _Text.size() && _Text[i + 1] == '\n')
        ++i;
      continue;
    }
    result += _Text[i];
  }
  return result;
}

} // namespace

// --- TLabel

TLabel::TLabel(QWidget* _Parent) : TControlOf<QLabel>(_Parent) { setTextFormat(Qt::PlainText); }

void TLabel::SetCaption(const std::string& _Caption) {
  FCaption = _Caption;
  UpdateText();
}

void TLabel::SetFocusControl(QWidget* _Control) {
  FFocusControl = _Control;
  // The buddy is what makes Qt act on the accelerator letter; the text is then set again because
  // UpdateText treats "&" differently with and without a focus control.
  setBuddy(_Control);
  UpdateText();
}

void TLabel::SetAutoSize(bool _AutoSize) {
  FAutoSize = _AutoSize;
  AdjustBounds();
}

void TLabel::SetAlignment(TAlignment _Alignment) {
  FAlignment = _Alignment;
  // Only the horizontal part is replaced; the vertical flags stay as they were.
  setAlignment((alignment() & Qt::AlignVertical_Mask) | HorizontalAlignment(_Alignment));
}

void TLabel::SetBounds(int _Left, int _Top, int _Width, int _Height) {
  // The geometry goes first, because AdjustBounds works out the kept edge from the current
  // position and width.
  setGeometry(_Left, _Top, _Width, _Height);
  AdjustBounds();
}

void TLabel::changeEvent(QEvent* _Event) {
  TControlOf<QLabel>::changeEvent(_Event);
  // A new screen's resolution or scale reaches the label as a font change too.
  if (_Event->type() == QEvent::FontChange)
    AdjustBounds();
}

void TLabel::UpdateText() {
  // Without a buddy QLabel would show each "&" as it stands, so the accelerator marks are stripped
  // first. FCaption keeps them for a focus control set later.
  setText(QStr(FFocusControl ? FCaption : StripAccelChars(FCaption)));
  AdjustBounds();
}

void TLabel::AdjustBounds() {
  if (!FAutoSize)
    return;
  // The hint is the text's extent in the current font with the mnemonic and margins accounted for.
  const QSize wanted = sizeHint();
  // Moves the left edge so that the right one stays: at x 100 and width 80, a wanted width of 50
  // gives left 130, and the right edge remains at 180. Centered labels keep their left edge, like
  // left-justified ones.
  const int left = FAlignment == taRightJustify ? x() + width() - wanted.width() : x();
  setGeometry(left, y(), wanted.width(), wanted.height());
}

// --- TEdit

TEdit::TEdit(QWidget* _Parent) : TControlOf<QLineEdit>(_Parent) {
  // Replaces QLineEdit's own built-in limit, so that a new edit matches FMaxLength 0, no limit.
  SetMaxLength(0);
  QObject::connect(this, &QLineEdit::textChanged, this, [this] {
    CallHandler([this] {
      // OnChange is looked up at each change, so it may be assigned or cleared at any time after
      // construction.
      if (OnChange)
        OnChange(this);
    });
  });
}

std::string TEdit::Text() const { return StdStr(text()); }
void TEdit::SetText(const std::string& _Text) { setText(QStr(_Text)); }

void TEdit::SetMaxLength(int _Length) {
  FMaxLength = std::max(0, _Length);
  setMaxLength(FMaxLength == 0 ? std::numeric_limits<int>::max() : FMaxLength);
}

// With nothing selected the cursor position serves as the start, which lets SetSelLength continue
// from where SetSelStart put the cursor.
int TEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }
int TEdit::SelLength() const { return hasSelectedText() ? static_cast<int>(selectedText().size()) : 0; }
// Moving the cursor drops any selection, so set the start before the length.
void TEdit::SetSelStart(int _Start) { setCursorPosition(std::clamp(_Start, 0, static_cast<int>(text().size()))); }
void TEdit::SetSelLength(int _Length) {
  int start = SelStart();
  // The length is cut at the end of the text: with 10 characters and start 7, a length of 5
  // selects 3.
  setSelection(start, std::clamp(_Length, 0, static_cast<int>(text().size()) - start));
}

// --- TButton

TButton::TButton(QWidget* _Parent) : TControlOf<QPushButton>(_Parent) {
  QObject::connect(this, &QPushButton::clicked, this, [this] {
    CallHandler([this] {
      // The result is set before OnClick runs, so the handler finds it on the form and can still
      // replace it there.
      if (FModalResult != mrNone)
        if (TForm* form = GetParentForm(this))
          form->SetModalResult(FModalResult);
      if (OnClick)
        OnClick(this);
    });
  });
}

std::string TButton::Caption() const { return StdStr(text()); }
void TButton::SetCaption(const std::string& _Caption) { setText(QStr(_Caption)); }

void TButton::SetDefault(bool _Value) {
  setDefault(_Value);
  // Stays on even when `_Value` is false, so in a dialog the button still acts as the default one
  // while it has the focus.
  setAutoDefault(true);
}

// --- TMemo

TMemo::TMemo(QWidget* _Parent) : TControlOf<QPlainTextEdit>(_Parent) {
  QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
    CallHandler([this] {
      if (OnChange)
        OnChange(this);
    });
  });
}

std::string TMemo::Text() const {
  QString raw = document()->toRawText();
  std::string result;
  result.reserve(static_cast<size_t>(raw.size()));
  qsizetype start = 0;
  // Runs one step past the last character so that the final line, which has no break after it, is
  // added too. A text ending in a break ends in CR LF, followed by an empty last piece.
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

void TMemo::SetText(const std::string& _Text) { setPlainText(QStr(NormalizedLines(_Text))); }

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> lines;
  // An empty document still has one empty block, which would otherwise be returned as a line.
  if (document()->isEmpty())
    return lines;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    lines.push_back(StdStr(block.text()));
  return lines;
}

void TMemo::AddLine(const std::string& _Line) {
  if (document()->isEmpty())
    setPlainText(QStr(_Line));
  else
    appendPlainText(QStr(_Line));
}

// Turns a document position, counted in UTF-16 units, into a byte offset in Text(). For U+00E9, a
// break and "b", position 2 gives 2 + 2 = 4. Must count just as Text() writes, as ToPosition does
// through the same TextBytes.
int64_t TMemo::ToTextOffset(int _Position) const {
  QString raw = document()->toRawText();
  int64_t bytes = 0;
  qsizetype end = std::min<qsizetype>(_Position, raw.size());
  for (qsizetype i = 0; i < end;) {
    qsizetype units = 1;
    bytes += TextBytes(raw, i, &units);
    i += units;
  }
  return bytes;
}

int TMemo::ToPosition(int64_t _Offset) const {
  QString raw = document()->toRawText();
  int64_t bytes = 0;
  qsizetype i = 0;
  while (i < raw.size()) {
    qsizetype units = 1;
    int64_t next = bytes + TextBytes(raw, i, &units);
    // Stops before a character that would end beyond the offset, which rounds down to its start.
    // For U+00E9, a break and "b", offset 3 falls inside the break (bytes 2 to 4) and gives
    // position 1.
    if (next > _Offset)
      break;
    bytes = next;
    i += units;
  }
  return static_cast<int>(i);
}

int64_t TMemo::SelStart() const { return ToTextOffset(textCursor().selectionStart()); }

int64_t TMemo::SelLength() const {
  QTextCursor cursor = textCursor();
  // Both ends are converted and subtracted, because the number of document positions between them
  // does not tell the bytes.
  return ToTextOffset(cursor.selectionEnd()) - ToTextOffset(cursor.selectionStart());
}

void TMemo::SetSelStart(int64_t _Start) {
  QTextCursor cursor = textCursor();
  // Setting the position without KeepAnchor also moves the anchor, so any selection collapses;
  // call this before SetSelLength.
  cursor.setPosition(ToPosition(std::max<int64_t>(0, _Start)));
  setTextCursor(cursor);
}

void TMemo::SetSelLength(int64_t _Length) {
  int64_t start = SelStart();
  QTextCursor cursor = textCursor();
  cursor.setPosition(ToPosition(start));
  // The anchor stays at the start and the cursor goes to the end, so the selection runs forward.
  cursor.setPosition(ToPosition(start + std::max<int64_t>(0, _Length)), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void TMemo::SetHideSelection(bool _Hide) {
  FHideSelection = _Hide;
  QPalette p = palette();
  QPalette base = QApplication::palette(this);
  // Qt paints an unfocused selection with the Inactive colours. Hiding restores the application's
  // own; otherwise the Active ones are copied over them, so the selection looks the same with and
  // without focus.
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    p.setColor(QPalette::Inactive, role,
               _Hide ? base.color(QPalette::Inactive, role) : p.color(QPalette::Active, role));
  setPalette(p);
}

// --- TComboBox

TComboBox::TComboBox(QWidget* _Parent) : TControlOf<QComboBox>(_Parent) {
  // Runs before the signals are connected, so setting up the style does not reach Changed.
  SetStyle(csDropDown);
  // One change can raise both signals; Changed compares with the last state and reports it once.
  QObject::connect(this, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  QObject::connect(this, &QComboBox::editTextChanged, this, [this] { Changed(); });
}

void TComboBox::SetStyle(TComboBoxStyle _Style) {
  FStyle = _Style;
  setEditable(_Style == csDropDown);
  if (_Style == csDropDown) {
    // Otherwise Enter would add the typed text to the list, and the built-in completer would
    // complete it while typing.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Switching to editable creates a new line edit, so the connection is made here rather than
    // once in the constructor.
    QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& _Text) { UserEdited(_Text); });
  }
  FLastIndex = currentIndex();
  FLastText = currentText();
}

void TComboBox::Changed() {
  if (currentIndex() == FLastIndex && currentText() == FLastText)
    return;
  // Stored before the handler runs, so a change made inside OnChange is compared with the new
  // state and not the old one.
  FLastIndex = currentIndex();
  FLastText = currentText();
  CallHandler([this] {
    if (OnChange)
      OnChange(this);
  });
}

void TComboBox::UserEdited(const QString& _Text) {
  if (currentIndex() == -1)
    return;
  // A typed text selects nothing, even when it names an item; only picking from the list selects.
  QSignalBlocker blocker(this);
  // Clearing the index also empties the edit text, so the text and cursor position are put back
  // afterwards. The box's signals are blocked meanwhile, so the emptied text in between raises no
  // OnChange.
  int cursor = lineEdit()->cursorPosition();
  setCurrentIndex(-1);
  lineEdit()->setText(_Text);
  lineEdit()->setCursorPosition(cursor);
}

std::string TComboBox::Items(int _Index) const { return StdStr(itemText(_Index)); }

void* TComboBox::ItemObjects(int _Index) const {
  if (_Index < 0 || _Index >= count())
    return nullptr;
  // The pointer is stored as an integer in the item's user data; the box does not own or delete
  // the object.
  return reinterpret_cast<void*>(itemData(_Index, Qt::UserRole).value<qintptr>());
}

int TComboBox::AddItem(const std::string& _Text, void* _Object) {
  int oldIndex = currentIndex();
  QString oldText = currentText();
  {
    QSignalBlocker blocker(this);
    addItem(QStr(_Text), QVariant::fromValue<qintptr>(reinterpret_cast<qintptr>(_Object)));
    // Qt selects the first item added to an empty box; adding items never selects here.
    if (currentIndex() != oldIndex) {
      setCurrentIndex(oldIndex);
      // Going back to no selection empties the edit, so text typed before the item was added is
      // restored.
      if (isEditable())
        setEditText(oldText);
    }
  }
  return count() - 1;
}

void TComboBox::ClearItems() {
  clear();
  // Reports a change that clear() did not signal; if a signal has already reported it, Changed
  // finds nothing new.
  Changed();
}

int TComboBox::IndexOfItem(const std::string& _Text) const {
  QString wanted = QStr(_Text);
  for (int i = 0; i < count(); ++i)
    if (itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// An index out of range counts as -1 and clears the selection.
void TComboBox::SetItemIndex(int _Index) { setCurrentIndex(_Index >= 0 && _Index < count() ? _Index : -1); }

std::string TComboBox::Text() const { return StdStr(currentText()); }

void TComboBox::SetText(const std::string& _Text) {
  if (FStyle == csDropDownList) {
    // A text that names no item gives -1, which clears the current selection.
    SetItemIndex(IndexOfItem(_Text));
    return;
  }
  {
    // Both steps would signal on their own, the first with an empty text. Blocked, they count as
    // one change, which Changed reports afterwards if the outcome differs from the last state.
    QSignalBlocker blocker(this);
    setCurrentIndex(-1);
    setEditText(QStr(_Text));
  }
  Changed();
}

// --- TCheckBox

TCheckBox::TCheckBox(QWidget* _Parent) : TControlOf<QCheckBox>(_Parent) {
  QObject::connect(this, &QCheckBox::stateChanged, this, [this] {
    CallHandler([this] {
      if (OnClick)
        OnClick(this);
    });
  });
}

std::string TCheckBox::Caption() const { return StdStr(text()); }
void TCheckBox::SetCaption(const std::string& _Caption) { setText(QStr(_Caption)); }

TCheckBoxState TCheckBox::State() const {
  switch (checkState()) {
  case Qt::Checked:
    return cbChecked;
  case Qt::PartiallyChecked:
    return cbGrayed;
  default:
    return cbUnchecked;
  }
}

void TCheckBox::SetState(TCheckBoxState _State) {
  setCheckState(_State == cbChecked ? Qt::Checked : (_State == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked));
  // Tristate has to be on while the box is gray, even with AllowGrayed off; leaving gray then
  // turns it off again.
  setTristate(FAllowGrayed || _State == cbGrayed);
}

void TCheckBox::SetAllowGrayed(bool _Allow) {
  FAllowGrayed = _Allow;
  // A box that is gray now stays gray when AllowGrayed is turned off; a click then takes it to
  // checked.
  setTristate(_Allow || State() == cbGrayed);
}

// Qt calls this for a click. With AllowGrayed the cycle is unchecked, grayed, checked, unchecked;
// without it gray is skipped, but a box set gray from code still moves on to checked. Going
// through SetState keeps the tristate flag in step.
void TCheckBox::nextCheckState() {
  switch (State()) {
  case cbUnchecked:
    SetState(FAllowGrayed ? cbGrayed : cbChecked);
    break;
  case cbChecked:
    SetState(cbUnchecked);
    break;
  case cbGrayed:
    SetState(cbChecked);
    break;
  }
}

} // namespace gui
