// The find bar: its controls in a row below the main grid, the check of the pattern as it is
// typed, the steps to the next and previous match and Find all polled on a timer, and the list
// of matching lines read from the file as it paints, like the main grid.
#include "windows/w_FindBar.h"

#include <algorithm>
#include <utility>

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

#include "document/u_LineNumberFormat.h"
#include "document/u_LineRows.h"
#include "document/u_OpenedText.h"
#include "gui/Application.h"
#include "index/u_TextFileIndexer.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"
#include "windows/u_Settings.h"

using namespace gui;

namespace {

// A step that ends within this time shows its result at once, without "Searching...".
constexpr int QuickStepMs = 30;
// How often a running search is looked at.
constexpr int SearchTickMs = 20;
// The pattern gives way to the count and the other controls down to this.
constexpr int MinPatternWidth = 90;
// The characters the pattern's size hint asks for: the width beyond goes to it as the room left.
constexpr int HintedPatternChars = 12;
// Room right of the pattern for the validator's marker.
constexpr int MarkerRoom = 16;
// The history holds as many patterns as the settings keep.
constexpr int MaxHistory = static_cast<int>(FindHistoryKept);
// The characters of a pattern a note names, the rest cut: a pasted page would fill the bar.
constexpr size_t MaxNotedChars = 80;

// The list shown first shares the height with the main grid in this ratio (main : list).
constexpr int DisplayStretch = 2;
constexpr int ListStretch = 1;

// The part of Find all's text that names the count: up to its first remark.
std::string CountPart(const std::string& _Text) {
  size_t end = _Text.size();
  for (const char* remark : {" - ", " (", ": "})
    end = std::min(end, _Text.find(remark));
  return _Text.substr(0, end);
}

bool IsModifierKey(int _Key) {
  return _Key == Qt::Key_Shift || _Key == Qt::Key_Control || _Key == Qt::Key_Alt || _Key == Qt::Key_Meta;
}

TButton* NewButton(QWidget* _Parent, const char* _Name, const char* _Caption) {
  auto* button = new TButton(_Parent);
  button->SetName(_Name);
  button->SetCaption(_Caption);
  // Enter belongs to the pattern and the list, never to a button of the main window.
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

TCheckBox* NewCheckBox(QWidget* _Parent, const char* _Name, const char* _Caption) {
  auto* box = new TCheckBox(_Parent);
  box->SetName(_Name);
  box->SetCaption(_Caption);
  box->setFocusPolicy(Qt::TabFocus);
  return box;
}

void OnShortcut(QShortcut* _Shortcut, std::function<void()> _Handler) {
  QObject::connect(_Shortcut, &QShortcut::activated, _Shortcut,
                   [handler = std::move(_Handler)] { CallHandler(handler); });
}

} // namespace

TFindBar::TFindBar(QWidget* _Page, TjxVirtualStringGrid* _Display, TFindBarHost _Host)
    : TControlOf<QWidget>(_Page), FPage(_Page), FDisplay(_Display), FHost(std::move(_Host)) {
  SetName("FindBar");
  CreateControls();
  CreateList();
  CreateShortcuts();
  tim_Search = new TTimer(this);
  tim_Search->setObjectName("tim_Search");
  tim_Search->SetEnabled(false);
  tim_Search->SetInterval(SearchTickMs);
  tim_Search->OnTimer = [this](QObject* _Sender) { tim_SearchTimer(_Sender); };

  PlaceInSplitter();
  ShowList(false);
  ShowBar(false);
  TranslateComponent(this);
}

void TFindBar::PlaceInSplitter() {
  auto* box = qobject_cast<QBoxLayout*>(FPage->layout());
  if (!box || box->indexOf(FDisplay) < 0)
    throw rtl::EInvalidOperation("The find bar goes below the main grid in its page's layout");
  const int at = box->indexOf(FDisplay);
  const int stretch = box->stretch(at);
  spl_List = new QSplitter(Qt::Vertical, FPage);
  spl_List->setObjectName("spl_List");
  spl_List->setChildrenCollapsible(false);
  box->insertWidget(at, spl_List, stretch);
  spl_List->addWidget(FDisplay);
  // The bar and the list share the lower part: the handle above the bar sizes the list, and the
  // part is no taller than the bar while the list is hidden.
  auto* pane = new QWidget(spl_List);
  pane->setObjectName("FindPane");
  auto* column = new QVBoxLayout(pane);
  column->setSizeConstraint(QLayout::SetMinAndMaxSize);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(this, 0);
  column->addWidget(sg_Matches, 1);
  spl_List->addWidget(pane);
  spl_List->setStretchFactor(0, DisplayStretch);
  spl_List->setStretchFactor(1, ListStretch);
  // The bar comes and goes with the main grid's room; it never sizes the window.
  pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

TFindBar::~TFindBar() {
  // The threads read the window's index: they end before anything of the window does.
  FStep.reset();
  FFindAll.reset();
}

void TFindBar::CreateControls() {
  auto* row = new QHBoxLayout(this);
  // Opening the bar never widens the window: in a narrow one the pattern gives way first, down
  // to its least, and the count's remarks after it; then every control gives some of its width.
  row->setSizeConstraint(QLayout::SetNoConstraint);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(6);
  l_Pattern = new TLabel(this);
  l_Pattern->SetName("l_Pattern");
  l_Pattern->SetAutoSize(false);
  l_Pattern->SetCaption("F&ind:");
  cb_Pattern = new TComboBox(this);
  cb_Pattern->SetName("cb_Pattern");
  cb_Pattern->setMinimumWidth(MinPatternWidth);
  cb_Pattern->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cb_Pattern->setMinimumContentsLength(HintedPatternChars);
  cb_Pattern->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  cb_Pattern->setMaxCount(MaxHistory);
  cb_Pattern->OnChange = [this](QObject*) { CheckInput(); };
  l_Pattern->SetFocusControl(cb_Pattern);
  cb_Pattern->lineEdit()->installEventFilter(this);
  cb_Pattern->installEventFilter(this);
  cx_MatchCase = NewCheckBox(this, "cx_MatchCase", "Match &case");
  cx_Regex = NewCheckBox(this, "cx_Regex", "Regular e&xpression");
  for (TCheckBox* box : {cx_MatchCase, cx_Regex})
    box->OnClick = [this](QObject*) { CheckInput(); };
  b_Previous = NewButton(this, "b_Previous", "&Previous");
  b_Next = NewButton(this, "b_Next", "&Next");
  b_FindAll = NewButton(this, "b_FindAll", "Find &all");
  b_Previous->OnClick = [this](QObject*) { FindPrevious(); };
  b_Next->OnClick = [this](QObject*) { FindNext(); };
  b_FindAll->OnClick = [this](QObject*) { FindAll(); };
  l_Result = new TLabel(this);
  l_Result->SetName("l_Result");
  l_Result->SetAutoSize(false);
  l_Result->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  b_Close = NewButton(this, "b_Close", "Close");
  b_Close->SetCancel(true);
  b_Close->OnClick = [this](QObject*) { CloseBar(); };

  row->addWidget(l_Pattern);
  row->addWidget(cb_Pattern, 1);
  row->addSpacing(MarkerRoom);
  for (QWidget* control : std::initializer_list<QWidget*>{cx_MatchCase, cx_Regex, b_Previous, b_Next, b_FindAll})
    row->addWidget(control);
  row->addWidget(l_Result);
  row->addWidget(b_Close);
  CheckInput();
}

void TFindBar::CreateList() {
  sg_Matches = new TjxVirtualStringGrid(FPage);
  sg_Matches->setObjectName("sg_Matches");
  sg_Matches->SetColCount(2);
  sg_Matches->SetFixedCols(1);
  sg_Matches->SetFixedRows(0);
  sg_Matches->SetRowCount(1);
  sg_Matches->SetOptions(goFixedVertLine | goVertLine | goRangeSelect | goDrawFocusSelected | goHorzPixelScroll);
  sg_Matches->OnGetRowHead = [this](TCustomjxVirtualStringGrid* _Sender, int _Row, TGridDrawState _State,
                                    std::string& _Text, TAlignment& _HAlign, TjxCellVertAlign& _VAlign, TFont& _Font,
                                    TColor& _Color) {
    sg_MatchesGetRowHead(_Sender, _Row, _State, _Text, _HAlign, _VAlign, _Font, _Color);
  };
  sg_Matches->OnGetNonfixedCellData = [this](TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                             TGridDrawState _State, std::string& _Text, TAlignment& _HAlign,
                                             TjxCellVertAlign& _VAlign, TFont& _Font, TColor& _Color) {
    sg_MatchesGetNonfixedCellData(_Sender, _DataCol, _DataRow, _State, _Text, _HAlign, _VAlign, _Font, _Color);
  };
  sg_Matches->OnKeyDown = [this](QObject* _Sender, int& _Key, TShiftState _Shift) {
    sg_MatchesKeyDown(_Sender, _Key, _Shift);
  };
  sg_Matches->OnSelectCell = [this](QObject*, int, int _Row, bool&) {
    FBeforeClick = sg_Matches->Selection();
    ShowListedLine(_Row);
  };
  sg_Matches->OnMouseDown = [this](QObject* _Sender, TMouseButton _Button, TShiftState _Shift, int _X, int _Y) {
    sg_MatchesMouseDown(_Sender, _Button, _Shift, _X, _Y);
  };
  sg_Matches->OnDblClick = [this](QObject*) { ChooseListedLine(); };
  sg_Matches->OnResize = [this](QObject*) { FitListColumns(); };
  using namespace std::placeholders;
  sg_Matches->OnGetHighlights = std::bind(&TFindBar::sg_MatchesGetHighlights, this, _1, _2, _3, _4, _5, _6);
  FDisplay->OnGetHighlights = std::bind(&TFindBar::sg_DisplayGetHighlights, this, _1, _2, _3, _4, _5, _6);
}

void TFindBar::CreateShortcuts() {
  auto* next = new QShortcut(QKeySequence(Qt::Key_F3), FPage);
  auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), FPage);
  auto* open = new QShortcut(QKeySequence(Qt::Key_Slash), FDisplay);
  open->setContext(Qt::WidgetShortcut);
  const auto stepOrOpen = [this](bool _Forward) {
    if (cb_Pattern->Text().empty()) {
      Open();
      return;
    }
    ShowBar(true);
    _Forward ? FindNext() : FindPrevious();
  };
  OnShortcut(next, [stepOrOpen] { stepOrOpen(true); });
  OnShortcut(previous, [stepOrOpen] { stepOrOpen(false); });
  OnShortcut(open, [this] { Open(); });
}

bool TFindBar::eventFilter(QObject* _Watched, QEvent* _Event) {
  // The key comes to the combo box or to its edit, whichever has the focus on the platform.
  const bool pattern = _Watched == cb_Pattern || _Watched == cb_Pattern->lineEdit();
  // The pattern takes the room the bar's other controls leave, which their texts and the
  // window's width change: the marker goes where it is now.
  if (_Watched == cb_Pattern && (_Event->type() == QEvent::Move || _Event->type() == QEvent::Resize) &&
      FInputValidator && !FLastRefusal.empty())
    QueueMarkerPlacement();
  if (!pattern || _Event->type() != QEvent::KeyPress)
    return TControlOf<QWidget>::eventFilter(_Watched, _Event);
  const auto* key = static_cast<const QKeyEvent*>(_Event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
    return false;
  // Taken here: the combo box would hand the key on to the edit once more.
  const bool backward = (key->modifiers() & Qt::ShiftModifier) != 0;
  CallHandler([this, backward] { backward ? FindPrevious() : FindNext(); });
  return true;
}

void TFindBar::changeEvent(QEvent* _Event) {
  TControlOf<QWidget>::changeEvent(_Event);
  // A marker stays where it was made: a new one goes beside the pattern where it is now.
  if (_Event->type() == QEvent::FontChange && FInputValidator)
    QueueMarkerPlacement();
}

void TFindBar::QueueMarkerPlacement() {
  if (FMarkerQueued)
    return;
  FMarkerQueued = true;
  QTimer::singleShot(0, this, [this] {
    FMarkerQueued = false;
    CallHandler([this] { PlaceMarker(); });
  });
}

void TFindBar::PlaceMarker() {
  FInputValidator->SetShowMarkers(false);
  FInputValidator->SetShowMarkers(true);
  CheckInput();
}

// --- The bar ------------------------------------------------------------------------------------

void TFindBar::Open() {
  ShowBar(true);
  // The marker is placed by the pattern's place, which the layouts give only now.
  FPage->layout()->activate();
  layout()->activate();
  CheckInput();
  cb_Pattern->setFocus(Qt::ShortcutFocusReason);
  cb_Pattern->lineEdit()->selectAll();
}

void TFindBar::CloseBar() {
  // F3 then goes on after the match found last, as it would with the bar open.
  StopSearches();
  ShowBar(false);
  FDisplay->setFocus(Qt::OtherFocusReason);
  FDisplay->Invalidate();
}

void TFindBar::CheckInput() {
  const std::string pattern = cb_Pattern->Text();
  const TFindFile file = FileShown();
  const TEncodedRequest probe({pattern, cx_Regex->Checked(), cx_MatchCase->Checked()}, file.Encoding);
  const bool valid = probe.Kind() != TEncodedRequest::TKind::Refused;
  for (TButton* button : {b_Previous, b_Next, b_FindAll})
    button->SetEnabled(valid && !pattern.empty());
  // The marker goes where the pattern is when it is made: not before the bar is laid out.
  if (!isVisible())
    return;
  if (!FInputValidator) {
    FInputValidator = CreateInputValidator(clWindow, clYellow);
    FInputValidator->SetShowMarkers(true);
  }
  FInputValidator->Clear();
  FInputValidator->CheckEdit(cb_Pattern)->SetValidMsg(valid, probe.Message());
  FInputValidator->SetMarker(cb_Pattern, valid ? std::string() : probe.Message());
  // A pattern refused replaces what the bar and the status bar said of the search before (its
  // count, "Search failed: ...", "Not found: ...") and the list's lines: those were another
  // pattern's.
  if (!valid) {
    EmptyList();
    ShowResult(probe.Message());
    SetNote(probe.Message());
  } else {
    if (l_Result->Caption() == FLastRefusal)
      ShowResult("");
    if (!FLastRefusal.empty() && FNote == FLastRefusal)
      SetNote("");
  }
  FLastRefusal = valid ? std::string() : probe.Message();
}

void TFindBar::ShowResult(const std::string& _Text) {
  l_Result->SetCaption(_Text);
  // What follows the count gives way to the pattern first; the whole text is in the tip.
  l_Result->setMinimumWidth(l_Result->fontMetrics().horizontalAdvance(QStr(CountPart(_Text))));
  l_Result->setToolTip(QStr(_Text));
}

void TFindBar::FitHistoryPopup() {
  // A popup as wide as the pattern cuts a long one in its middle, where patterns differ.
  QAbstractItemView* view = cb_Pattern->view();
  const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth() + scrollBar);
}

void TFindBar::SetNote(const std::string& _Note) {
  FNote = _Note;
  if (FHost.SetNote)
    FHost.SetNote(_Note);
}

std::shared_ptr<const TEncodedRequest> TFindBar::PatternFor(const TFindFile& _File) {
  if (!b_Next->Enabled())
    return nullptr;
  if (!_File.Indexer) {
    SetNote(_("No file to search"));
    return nullptr;
  }
  const TFindRequest request{cb_Pattern->Text(), cx_Regex->Checked(), cx_MatchCase->Checked()};
  RememberPattern(request.Pattern);
  if (!FPattern || FPattern->Request() != request || FPattern->Encoding() != _File.Encoding ||
      FPatternFile != _File.Filename) {
    FPattern = std::make_shared<const TEncodedRequest>(request, _File.Encoding);
    FPatternFile = _File.Filename;
  }
  if (FPattern->Kind() == TEncodedRequest::TKind::NeverFound)
    SetNote(NotFoundNote(request.Pattern));
  else if (FPattern->Kind() != TEncodedRequest::TKind::Searchable)
    SetNote(FPattern->Message());
  return FPattern;
}

std::string TFindBar::NotFoundNote(const std::string& _Pattern) {
  // Cut before a character's first byte, so that the note stays UTF-8.
  size_t characters = 0;
  for (size_t i = 0; i < _Pattern.size(); ++i)
    if ((static_cast<unsigned char>(_Pattern[i]) & 0xC0) != 0x80 && characters++ == MaxNotedChars)
      return rtl::Format(_("Not found: %s"), {_Pattern.substr(0, i) + "..."});
  return rtl::Format(_("Not found: %s"), {_Pattern});
}

void TFindBar::RememberPattern(const std::string& _Pattern) {
  // The latest first, once; typed text stays as it is.
  const QString text = QStr(_Pattern);
  const QSignalBlocker blocker(cb_Pattern);
  const int cursor = cb_Pattern->lineEdit()->cursorPosition();
  const int old = cb_Pattern->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (old == 0)
    return;
  if (old > 0)
    cb_Pattern->removeItem(old);
  cb_Pattern->insertItem(0, text);
  cb_Pattern->setCurrentIndex(-1);
  cb_Pattern->setEditText(text);
  cb_Pattern->lineEdit()->setCursorPosition(cursor);
  FitHistoryPopup();
  if (FHost.HistoryChanged)
    FHost.HistoryChanged();
}

// --- Next and previous ----------------------------------------------------------------------

void TFindBar::FindNext() { Step(true); }

void TFindBar::FindFirst(const std::string& _Pattern, bool _Regex, bool _MatchCase) {
  cb_Pattern->SetText(_Pattern);
  cx_Regex->SetChecked(_Regex);
  cx_MatchCase->SetChecked(_MatchCase);
  Open();
  FFound = TStepMatch();
  if (FDisplay->RowCount() > FDisplay->FixedRows())
    FDisplay->SetRow(FDisplay->FixedRows());
  FindNext();
}

std::vector<std::string> TFindBar::History() const {
  std::vector<std::string> patterns;
  for (int i = 0; i < cb_Pattern->count(); ++i)
    patterns.push_back(StdStr(cb_Pattern->itemText(i)));
  return patterns;
}

void TFindBar::SetHistory(const std::vector<std::string>& _Patterns) {
  const QSignalBlocker blocker(cb_Pattern);
  const QString typed = cb_Pattern->currentText();
  const int cursor = cb_Pattern->lineEdit()->cursorPosition();
  cb_Pattern->clear();
  for (const std::string& pattern : _Patterns)
    if (cb_Pattern->count() < MaxHistory)
      cb_Pattern->addItem(QStr(pattern));
  cb_Pattern->setCurrentIndex(-1);
  cb_Pattern->setEditText(typed);
  cb_Pattern->lineEdit()->setCursorPosition(cursor);
  FitHistoryPopup();
}

void TFindBar::FindPrevious() { Step(false); }

void TFindBar::Step(bool _Forward) {
  const TFindFile file = FileShown();
  std::shared_ptr<const TEncodedRequest> pattern = PatternFor(file);
  if (!pattern || pattern->Kind() != TEncodedRequest::TKind::Searchable)
    return;
  EndStep();
  FStepPattern = pattern;
  FStep = std::make_unique<TFindStep>(file.Filename, pattern->Pattern(), LineIndexSourceOf(*file.Indexer), _Forward,
                                      StepOffset(file, _Forward));
  if (FStep->Run().WaitFor(QuickStepMs)) {
    ShowStepResult();
    return;
  }
  SetNote(_("Searching..."));
  tim_Search->SetEnabled(true);
}

int64_t TFindBar::StepOffset(const TFindFile& _File, bool _Forward) const {
  const auto line = static_cast<int32_t>(LineNumberOfRow(FDisplay->Row(), FDisplay->FixedRows()) - 1);
  if (line == FFound.Line)
    return _Forward ? FFound.Offset + std::max<int64_t>(FFound.Length, 1) : FFound.Offset;
  if (line >= 0 && line < _File.Indexer->LineCount())
    return _File.Indexer->LineOffset(line);
  return _Forward ? 0 : INT64_MAX;
}

void TFindBar::EndStep() {
  FStep.reset();
  FStepPattern.reset();
}

void TFindBar::ShowStepResult() {
  const TSearchRun::TState state = FStep->Run().State();
  const TFindStepResult result = FStep->Result();
  const std::string error = FStep->Run().Error();
  const std::string pattern = FStepPattern->Request().Pattern;
  EndStep();
  // The pattern was changed to one refused while the step ran: the refusal stays said, and
  // only a line found is shown.
  const bool refused = !FLastRefusal.empty();
  if (refused && !(state == TSearchRun::TState::Finished && result.Found))
    return;
  if (state == TSearchRun::TState::Failed) {
    SetNote(rtl::Format(_("Search failed: %s"), {error}));
    return;
  }
  if (state == TSearchRun::TState::IndexStopped) {
    SetNote(IndexStoppedNote());
    return;
  }
  if (state != TSearchRun::TState::Finished)
    return;
  if (!result.Found) {
    FFound = {};
    SetNote(NotFoundNote(pattern));
    return;
  }
  const TFindFile file = FileShown();
  // The match's start in the line's text: the line 0 shown has lost its byte order mark.
  const int64_t lineStart = file.Indexer ? file.Indexer->LineOffset(result.Line) : 0;
  const int64_t mark = result.Line == 0 ? FileBomLength(file.Filename, file.Encoding) : 0;
  FFound = {result.Line, result.Match.Offset, result.Match.Length, result.Match.Offset - lineStart - mark};
  ShowLine(result.Line);
  if (FHost.ShowMatch)
    FHost.ShowMatch(result.Line, FFound.InLine, FFound.Length);
  if (!refused)
    SetNote(result.Wrapped ? _("Search wrapped") : std::string());
  FDisplay->Invalidate();
}

std::string TFindBar::IndexStoppedNote() const {
  // The index stopped: its count is final until a scan goes on.
  const TFindFile file = FileShown();
  const int64_t lines = file.Indexer ? file.Indexer->LineCount() : 0;
  return rtl::Format(_("Search stopped: the index ends at line %s"), {FormatLineNumber(lines)});
}

void TFindBar::ShowLine(int32_t _Line) {
  const int32_t row = RowOfLineNumber(int64_t(_Line) + 1, FDisplay->FixedRows());
  // The line is in the index, which the grid's row count reaches only at the window's next tick.
  if (row >= FDisplay->RowCount())
    FDisplay->SetRowCount(row + 1);
  FDisplay->SetTopRow(row - FDisplay->VisibleRowCount() / 2);
  const int32_t col = FDisplay->Col();
  FDisplay->SetRow(row);
  FDisplay->SetSelection({col, row, col, row});
}

// --- Find all -----------------------------------------------------------------------------------

void TFindBar::FindAll() {
  const TFindFile file = FileShown();
  std::shared_ptr<const TEncodedRequest> pattern = PatternFor(file);
  if (!pattern || pattern->Kind() == TEncodedRequest::TKind::Refused)
    return;
  EndStep();
  EmptyList();
  FListPattern = pattern;
  sg_Matches->Font() = FDisplay->Font();
  sg_Matches->SetDefaultRowHeight(FDisplay->DefaultRowHeight());
  FitListColumns();
  sg_Matches->SetTopRow(0);
  ShowList(true);
  // A pattern no line can hold shows the list empty.
  FDisplay->Invalidate();
  if (pattern->Kind() == TEncodedRequest::TKind::Searchable) {
    FFindAll = std::make_unique<TFindAll>(file.Filename, pattern->Pattern(), LineIndexSourceOf(*file.Indexer));
    tim_Search->SetEnabled(true);
  }
  ShowListProgress();
}

TSearchRun::TState TFindBar::ShowListProgress() {
  if (!FFindAll) {
    ShowResult(_("No line matches"));
    return TSearchRun::TState::Finished;
  }
  const TSearchRun& run = FFindAll->Run();
  // The state first: a count read after an end is the final one.
  const TSearchRun::TState state = run.State();
  const int64_t count = FFindAll->Count();
  if (count != FListedCount) {
    // New rows repaint only where they come into view.
    const bool shown = FListedCount <= int64_t(sg_Matches->TopRow()) + sg_Matches->VisibleRowCount();
    FListedCount = count;
    sg_Matches->SetRowCount(static_cast<int32_t>(std::clamp<int64_t>(count, 1, INT32_MAX)));
    FitListColumns();
    if (shown)
      sg_Matches->Invalidate();
  }
  std::string text = count == 1 ? _("1 line matches") : rtl::Format(_("%s lines match"), {FormatLineNumber(count)});
  if (FFindAll->Full())
    text =
        rtl::Format(_("%s lines match: the list holds no more, the search stopped there"), {FormatLineNumber(count)});
  else if (state == TSearchRun::TState::Failed)
    text += " - " + rtl::Format(_("Search failed: %s"), {run.Error()});
  else if (state == TSearchRun::TState::IndexStopped)
    text += " - " + IndexStoppedNote();
  else if (state == TSearchRun::TState::Running && FFindAll->BytesDone() < FFindAll->Size())
    text += rtl::Format(_(" (searching %d%%)"), {FFindAll->BytesDone() * 100 / FFindAll->Size()});
  else if (state == TSearchRun::TState::Running && FFindAll->Size() > 0)
    text += _(" (waiting for the index)");
  else if (state == TSearchRun::TState::Finished && count == 0)
    text = _("No line matches");
  ShowResult(text);
  if (state == TSearchRun::TState::Finished && count == 0)
    SetNote(NotFoundNote(FListPattern->Request().Pattern));
  return state;
}

void TFindBar::FitListColumns() {
  // The main grid's columns fit the file's last line number and its widest line drawn: the
  // list's then never widen as it grows, and scroll sideways as far.
  sg_Matches->SetColWidths(0, FDisplay->ColWidths(0));
  sg_Matches->SetColWidths(1, std::max(sg_Matches->ClientWidth() - FDisplay->ColWidths(0), FDisplay->ColWidths(1)));
}

int32_t TFindBar::ListedLine(int32_t _Row) const {
  return FFindAll ? FFindAll->Line(int64_t(_Row) - sg_Matches->FixedRows()) : -1;
}

std::vector<int32_t> TFindBar::SelectedLines() const {
  std::vector<int32_t> rows = FPickedRows;
  const TGridRect selection = sg_Matches->Selection();
  for (int32_t row = selection.Top; row <= selection.Bottom; ++row)
    rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<int32_t> lines;
  lines.reserve(rows.size());
  for (int32_t row : rows)
    if (const int32_t line = ListedLine(row); line >= 0)
      lines.push_back(line);
  return lines;
}

void TFindBar::ShowListedLine(int32_t _Row) {
  const int32_t line = ListedLine(_Row);
  if (line < 0)
    return;
  FFound = {};
  ShowLine(line);
}

void TFindBar::ChooseListedLine() {
  if (ListedLine(sg_Matches->Row()) < 0)
    return;
  ShowListedLine(sg_Matches->Row());
  // The user goes on in the lines around it.
  FDisplay->setFocus(Qt::OtherFocusReason);
}

void TFindBar::ShowList(bool _Visible) {
  QWidget* pane = sg_Matches->parentWidget();
  if (_Visible == sg_Matches->isVisibleTo(pane))
    return;
  if (!_Visible && sg_Matches->isVisible())
    FListPaneHeight = pane->height();
  sg_Matches->setVisible(_Visible);
  FitPane();
}

void TFindBar::ShowBar(bool _Visible) {
  setVisible(_Visible);
  // Hidden with the bar, the pane leaves the main grid its room and no handle.
  sg_Matches->parentWidget()->setVisible(_Visible);
  if (_Visible)
    FitPane();
}

void TFindBar::FitPane() {
  // The splitter gives the pane the bar's height alone, or with the list the height it had, its
  // share at first.
  QWidget* pane = sg_Matches->parentWidget();
  pane->layout()->activate();
  const QList<int> sizes = spl_List->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  const int bar = sizeHint().height();
  int height = bar;
  if (sg_Matches->isVisibleTo(pane))
    height = FListPaneHeight > 0 ? FListPaneHeight : bar + (total - bar) * ListStretch / (DisplayStretch + ListStretch);
  spl_List->setSizes({total - height, height});
}

void TFindBar::EmptyList() {
  FFindAll.reset();
  FListPattern.reset();
  FListedCount = 0;
  FPickedRows.clear();
  sg_Matches->SetRowCount(1);
  sg_Matches->Invalidate();
}

void TFindBar::StopSearches() {
  EndStep();
  EmptyList();
  FPattern.reset();
  tim_Search->SetEnabled(false);
  ShowList(false);
  ShowResult("");
  SetNote("");
}

void TFindBar::EndSearches() {
  StopSearches();
  FFound = {};
}

void TFindBar::tim_SearchTimer(QObject*) {
  if (FStep && FStep->Run().State() != TSearchRun::TState::Running)
    ShowStepResult();
  // The state the label shows: one read again could have ended since, and the label would
  // then keep saying that the search runs.
  const bool listRunning = FFindAll && ShowListProgress() == TSearchRun::TState::Running;
  if (!FStep && !listRunning)
    tim_Search->SetEnabled(false);
}

void TFindBar::sg_MatchesGetRowHead(TCustomjxVirtualStringGrid*, int _Row, TGridDrawState, std::string& _Text,
                                    TAlignment& _HAlign, TjxCellVertAlign&, TFont&, TColor&) {
  const int32_t line = ListedLine(_Row);
  _Text = line >= 0 ? FormatLineNumber(int64_t(line) + 1) : std::string();
  _HAlign = taRightJustify;
}

void TFindBar::sg_MatchesGetNonfixedCellData(TCustomjxVirtualStringGrid* _Sender, int, int _DataRow,
                                             TGridDrawState _State, std::string& _Text, TAlignment& _HAlign,
                                             TjxCellVertAlign&, TFont& _Font, TColor& _Color) {
  const int32_t row = _DataRow + _Sender->FixedRows();
  const int32_t line = ListedLine(row);
  if (line >= 0)
    ReadListedLine(_Sender, line, _HAlign, _Text);
  // A row Ctrl+click added looks as the grid's own selection does.
  if (!(_State & gdSelected) && std::find(FPickedRows.begin(), FPickedRows.end(), row) != FPickedRows.end()) {
    _Color = clHighlight;
    _Font.SetColor(clHighlightText);
  }
}

void TFindBar::ReadListedLine(TCustomjxVirtualStringGrid* _Sender, int32_t _Line, TAlignment _HAlign,
                              std::string& _Text) {
  TOpenedText* text = FHost.Text ? FHost.Text() : nullptr;
  if (!text)
    return;
  if (!_Sender->Painting()) {
    text->ReadViewLine(_Line, -1, _Text);
    return;
  }
  // Nothing is raised out of a paint: the cell stays empty and the window tells why.
  try {
    text->ReadViewLine(_Line, TCustomjxVirtualStringGrid::DrawnPrefixBytes(_HAlign), _Text);
  } catch (const std::exception& error) {
    _Text.clear();
    if (FHost.ReadFailed)
      FHost.ReadFailed(_Line, error.what());
  }
}

TFindFile TFindBar::FileShown() const {
  TOpenedText* text = FHost.Text ? FHost.Text() : nullptr;
  return text && text->Open() ? TFindFile{text->Filename(), text->Encoding(), text->Indexer()} : TFindFile();
}

void TFindBar::AddHighlights(const TEncodedRequest* _Pattern, const std::string& _Text, int64_t _Reach,
                             int64_t _Current, std::vector<TjxCellHighlight>& _Highlights) {
  if (!_Pattern)
    return;
  // Asked for inside a paint, which must raise nothing: an expression that gives up on the line
  // (its match limit) leaves it without highlights, and the search's note tells why.
  try {
    _Pattern->MatchRanges(_Text, FRanges, _Reach);
  } catch (const std::exception&) {
    return;
  }
  _Highlights.reserve(_Highlights.size() + FRanges.size());
  for (const TTextRange& range : FRanges)
    _Highlights.push_back(
        {range.Start, range.Length, range.SourceOffset == _Current ? CurrentMatchColor : MatchColor, clBlack});
}

void TFindBar::sg_DisplayGetHighlights(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row,
                                       const std::string& _Text, int64_t _Reach,
                                       std::vector<TjxCellHighlight>& _Highlights) {
  if (!isVisible() || _Col < _Sender->FixedCols() || _Row < _Sender->FixedRows())
    return;
  const int64_t line = LineNumberOfRow(_Row, _Sender->FixedRows()) - 1;
  // The text may be a part from within the line: the found match's start counts from there.
  const TFindFile file = FileShown();
  const int64_t from = _Sender->TextColumn() * CodeUnitBytes(CodeUnitOf(file.Encoding));
  AddHighlights(FPattern.get(), _Text, _Reach, line == FFound.Line ? FFound.InLine - from : -1, _Highlights);
}

void TFindBar::sg_MatchesGetHighlights(TCustomjxVirtualStringGrid* _Sender, int _Col, int, const std::string& _Text,
                                       int64_t _Reach, std::vector<TjxCellHighlight>& _Highlights) {
  if (_Col >= _Sender->FixedCols())
    AddHighlights(FListPattern.get(), _Text, _Reach, -1, _Highlights);
}

void TFindBar::sg_MatchesKeyDown(QObject*, int& _Key, TShiftState) {
  // Copy is a shortcut, which comes as no key: a key moves on from the rows Ctrl+click added.
  if (!IsModifierKey(_Key) && !FPickedRows.empty()) {
    FPickedRows.clear();
    sg_Matches->Invalidate();
  }
  if (_Key == Qt::Key_Return || _Key == Qt::Key_Enter) {
    ChooseListedLine();
    _Key = 0;
  }
}

void TFindBar::sg_MatchesMouseDown(QObject*, TMouseButton _Button, TShiftState _Shift, int, int) {
  if (_Button != TMouseButton::mbLeft)
    return;
  if (!(_Shift & ssCtrl)) {
    FPickedRows.clear();
  } else {
    // The grid made the row clicked its selection: what was selected before stays picked.
    for (int32_t row = FBeforeClick.Top; row <= FBeforeClick.Bottom; ++row)
      if (std::find(FPickedRows.begin(), FPickedRows.end(), row) == FPickedRows.end())
        FPickedRows.push_back(row);
  }
  sg_Matches->Invalidate();
}
