// The program's main window: one text file in a virtual grid, line numbers beside the lines read
// from the file as they are painted, the index growing in the background and polled for progress.
#include "windows/w_Vandrel.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMimeData>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "document/u_CopyTextSize.h"
#include "document/u_LineNumberFormat.h"
#include "document/u_LineRows.h"
#include "gui/Application.h"
#include "gui/Clipboard.h"
#include "index/u_IndexedLine.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "text/u_LineText.h"
#include "u_jxTranslator.h"
#include "windows/c_DocumentView.h"
#include "windows/u_FileWatch.h"
#include "windows/u_WindowPlace.h"
#include "windows/w_BMSearchTest.h"
#include "windows/w_FindBar.h"
#include "windows/w_GotoLine.h"

using namespace gui;

namespace {

constexpr int UpdateIntervalMs = 500;
// Until a screen of lines is indexed the ticks come this often, so the first screen shows as
// soon as the scan has it rather than at the first progress tick.
constexpr int FirstScreenIntervalMs = 10;
const char* const OpenFilter = "all files (*.*)|*.*";
// The columns of text a window opens with at least.
constexpr int TextColumns = 100;

using TNote = TStatusText::TNote;

TAction* NewAction(TActionList* _List, const char* _Name, const char* _Category, const char* _Caption,
                   const char* _ShortCut, TNotifyEvent _OnExecute) {
  auto* action = new TAction(_List);
  action->SetName(_Name);
  action->SetCategory(_Category);
  action->SetCaption(_Caption);
  action->SetShortCut(TextToShortCut(_ShortCut));
  action->OnExecute = std::move(_OnExecute);
  return action;
}

TMenuItem* NewMenuItem(QObject* _Owner, const char* _Name, TAction* _Action) {
  auto* item = new TMenuItem(_Owner);
  item->SetName(_Name);
  item->SetAction(_Action);
  return item;
}

// A new item of `_Menu` that runs `_Action`.
TMenuItem* AddMenuItem(QObject* _Owner, TMenuItem* _Menu, const char* _Name, TAction* _Action) {
  TMenuItem* item = NewMenuItem(_Owner, _Name, _Action);
  _Menu->Add(item);
  return item;
}

// A menu of the menu bar, or a submenu, with its caption.
TMenuItem* NewMenu(QObject* _Owner, const char* _Name, const char* _Caption) {
  TMenuItem* menu = NewMenuItem(_Owner, _Name, nullptr);
  menu->SetCaption(_Caption);
  return menu;
}

} // namespace

Tf_Vandrel::Tf_Vandrel(QWidget* _Owner) : Tf_Vandrel(std::string(), _Owner) {}

Tf_Vandrel::Tf_Vandrel(const std::string& _StartFile, QWidget* _Owner) : TForm(_Owner) {
  CreateComponents();
  TranslateComponent(this);
  try {
    if (_StartFile.empty())
      ChooseAndOpenFile();
    else
      OpenFile(_StartFile);
  } catch (...) {
    // OpenFile has released what it had opened; the window opens without a file, so that the
    // user can choose another one.
    ReportStartupError(std::current_exception());
  }
}

void Tf_Vandrel::dragEnterEvent(QDragEnterEvent* _Event) {
  if (_Event->mimeData()->hasUrls())
    _Event->acceptProposedAction();
}

void Tf_Vandrel::dropEvent(QDropEvent* _Event) {
  const QList<QUrl> urls = _Event->mimeData()->urls();
  if (urls.isEmpty())
    return;
  _Event->acceptProposedAction();
  const QUrl url = urls.first();
  CallHandler([&] {
    if (!url.isLocalFile())
      throw rtl::Exception(
          rtl::Format(_("Only local files can be shown: %s is not one."), {url.toDisplayString().toStdString()}));
    OpenFile(url.toLocalFile().toStdString());
  });
}

Tf_Vandrel::~Tf_Vandrel() {
  tim_Update->SetEnabled(false);
  try {
    ReleaseFile();
  } catch (...) {
    FFaults.BoxOnce(std::current_exception());
  }
}

// --- Building -------------------------------------------------------------------------------------

void Tf_Vandrel::CreateComponents() {
  SetName("f_Vandrel");
  SetCaption("Vandrel");
  SetColor(clBtnFace);
  setAcceptDrops(true);
  SetPosition(poDefaultPosOnly);
  CreateActions();
  CreateMenus();
  CreateGrid();
  CreateStatusBar();
  CreateFindBar();

  tim_Update = new TTimer(this);
  tim_Update->setObjectName("tim_Update");
  tim_Update->SetEnabled(false);
  tim_Update->SetInterval(UpdateIntervalMs);
  tim_Update->OnTimer = [this](QObject* _Sender) { tim_UpdateTimer(_Sender); };

  tim_Watch = new TTimer(this);
  tim_Watch->setObjectName("tim_Watch");
  tim_Watch->SetEnabled(false);
  tim_Watch->SetInterval(UpdateIntervalMs);
  tim_Watch->OnTimer = [this](QObject*) { LookAtText(); };
  FWatch = std::make_unique<TFileWatch>(this, [this] { LookAtText(); });

  TheOpenDialog = new TOpenDialog(this);
  TheOpenDialog->setObjectName("TheOpenDialog");
  RestoreWindowPlace(*this, LeastWindowWidth());
}

int Tf_Vandrel::LeastWindowWidth() const {
  // A hundred columns of text beside the widest line numbers, the scroll bar and the frame.
  const QFont font = FView->TextFont();
  return TextColumns * QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) +
         TDocumentView::LineNumberColumnWidth(font, INT32_MAX) +
         sg_Display->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * sg_Display->frameWidth() +
         2 * sg_Display->GridLineWidth();
}

void Tf_Vandrel::closeEvent(QCloseEvent* _Event) {
  SaveWindowPlace(*this);
  TForm::closeEvent(_Event);
}

void Tf_Vandrel::CreateActions() {
  TheActionList = new TActionList(this);
  TheActionList->setObjectName("TheActionList");
  TActionList* list = TheActionList;
  const auto run = [this](void (Tf_Vandrel::*_Handler)(QObject*)) {
    return [this, _Handler](QObject* _Sender) { (this->*_Handler)(_Sender); };
  };
  act_LineCopy = NewAction(list, "act_LineCopy", "Line", "Copy", "Ctrl+C", run(&Tf_Vandrel::act_LineCopyExecute));
  act_FileOpen = NewAction(list, "act_FileOpen", "File", "Open ...", "", run(&Tf_Vandrel::act_FileOpenExecute));
  act_FileExit = NewAction(list, "act_FileExit", "File", "E&xit", "", run(&Tf_Vandrel::act_FileExitExecute));
  act_LineGoto = NewAction(list, "act_LineGoto", "Line", "Goto ...", "Ctrl+G", run(&Tf_Vandrel::act_LineGotoExecute));
  act_LineFind = NewAction(list, "act_LineFind", "Line", "&Find", "Ctrl+F", run(&Tf_Vandrel::act_LineFindExecute));
  act_ViewFollow =
      NewAction(list, "act_ViewFollow", "View", "&Follow end", "F", run(&Tf_Vandrel::act_ViewFollowExecute));
  act_ViewReload = NewAction(list, "act_ViewReload", "View", "&Reload", "F5", run(&Tf_Vandrel::act_ViewReloadExecute));
  const auto resize = [this](int _Steps) { return [this, _Steps](QObject*) { FView->ChangeTextSize(_Steps); }; };
  act_ViewLarger = NewAction(list, "act_ViewLarger", "View", "&Larger text", "Ctrl++", resize(1));
  // Plus takes Shift on many keyboards, where the key under it is "=".
  act_ViewLarger->QtAction()->setShortcuts({TextToShortCut("Ctrl++"), TextToShortCut("Ctrl+=")});
  act_ViewSmaller = NewAction(list, "act_ViewSmaller", "View", "&Smaller text", "Ctrl+-", resize(-1));
  act_ViewNormal = NewAction(list, "act_ViewNormal", "View", "&Normal size", "Ctrl+0", resize(0));
}

void Tf_Vandrel::CreateMenus() {
  TheMainMenu = new TMainMenu(this);
  TheMainMenu->setObjectName("TheMainMenu");
  mi_File = NewMenu(this, "mi_File", "&File");
  mi_Open = AddMenuItem(this, mi_File, "mi_Open", act_FileOpen);
  mi_Open->SetShortCut(TextToShortCut("Ctrl+O"));
  mi_Exit = AddMenuItem(this, mi_File, "mi_Exit", act_FileExit);
  Line1 = NewMenu(this, "Line1", "&Line");
  mi_LineCopy = AddMenuItem(this, Line1, "mi_LineCopy", act_LineCopy);
  mi_LineFind = AddMenuItem(this, Line1, "mi_LineFind", act_LineFind);
  mi_LineGoto = AddMenuItem(this, Line1, "mi_LineGoto", act_LineGoto);
  mi_LineSearch = NewMenu(this, "mi_LineSearch", "&Search file");
  mi_LineSearch->SetShortCut(TextToShortCut("Ctrl+Shift+F"));
  mi_LineSearch->OnClick = [this](QObject*) { TheFindBar->Open(); };
  Line1->Add(mi_LineSearch);
  mi_View = NewMenu(this, "mi_View", "&View");
  mi_Encoding = NewMenu(this, "mi_Encoding", "&Encoding");
  mi_View->Add(mi_Encoding);
  for (size_t i = 0; i <= TextEncodings.size(); ++i) {
    TMenuItem* item = AddMenuItem(this, mi_Encoding, "mi_Encoding", nullptr);
    item->SetName("mi_Encoding" + std::to_string(i));
    item->SetCaption(i == 0 ? std::string("&Auto") : std::string(EncodingName(TextEncodings[i - 1])));
    item->SetRadioItem(true);
    item->OnClick = [this, i](QObject*) { ChooseEncoding(i); };
    mi_Encodings.push_back(item);
  }
  mi_FollowEnd = AddMenuItem(this, mi_View, "mi_FollowEnd", act_ViewFollow);
  mi_FollowEnd->SetChecked(false);
  mi_Reload = AddMenuItem(this, mi_View, "mi_Reload", act_ViewReload);
  mi_ViewLarger = AddMenuItem(this, mi_View, "mi_ViewLarger", act_ViewLarger);
  mi_ViewSmaller = AddMenuItem(this, mi_View, "mi_ViewSmaller", act_ViewSmaller);
  mi_ViewNormal = AddMenuItem(this, mi_View, "mi_ViewNormal", act_ViewNormal);
  TheMainMenu->Add(mi_File);
  TheMainMenu->Add(Line1);
  TheMainMenu->Add(mi_View);
  SetMenu(TheMainMenu);

  pm_Grid = new TPopupMenu(this);
  pm_Grid->setObjectName("pm_Grid");
  mi_Copy = NewMenuItem(this, "mi_Copy", act_LineCopy);
  pm_Grid->Add(mi_Copy);
}

void Tf_Vandrel::CreateGrid() {
  sg_Display = new TjxVirtualStringGrid(this);
  sg_Display->setObjectName("sg_Display");
  sg_Display->SetColCount(2);
  sg_Display->SetFixedCols(1);
  sg_Display->SetFixedRows(0);
  sg_Display->SetRowCount(1);
  // The current line shows in the selection colour across the row, and a line wider than the
  // view scrolls sideways by pixels to its end.
  sg_Display->SetOptions(goFixedVertLine | goVertLine | goRangeSelect | goDrawFocusSelected | goHorzPixelScroll);
  sg_Display->SetPopupMenu(pm_Grid->Menu());
  FView = std::make_unique<TDocumentView>(sg_Display, [this] { return FText.get(); });
  FView->OnReadsOver = [this] { AfterCellReads(); };
  sg_Display->OnSelectCell = [this](QObject* _Sender, int _Col, int _Row, bool& _CanSelect) {
    sg_DisplaySelectCell(_Sender, _Col, _Row, _CanSelect);
  };
  sg_Display->OnRangeSelected = [this](QObject* _Sender) { sg_DisplayRangeSelected(_Sender); };
  sg_Display->OnKeyDown = [this](QObject* _Sender, int& _Key, TShiftState _Shift) {
    sg_DisplayKeyDown(_Sender, _Key, _Shift);
  };
  sg_Display->OnTopLeftChanged = [this](QObject* _Sender) { sg_DisplayTopLeftChanged(_Sender); };
  FView->ApplyTextSize();
  SetClientControl(sg_Display);
  sg_Display->setFocus();
}

void Tf_Vandrel::CreateFindBar() {
  TFindBarHost host;
  host.Text = [this] { return FText.get(); };
  host.ReadFailed = [this](int32_t _Line, const std::string& _Message) { FView->NoteReadError(_Line, _Message); };
  host.SetNote = [this](const std::string& _Note) {
    FStatus.SetNote(TNote::Search, _Note);
    ShowIndexPanel();
  };
  TheFindBar = new TFindBar(this, sg_Display, std::move(host));
}

void Tf_Vandrel::CreateStatusBar() {
  TheStatusBar = new TStatusBar(this);
  TheStatusBar->SetName("TheStatusBar");
  TheStatusBar->SetHeight(19);
  TheStatusBar->AddPanel(150);
  TheStatusBar->AddPanel(150);
  TheStatusBar->AddPanel(100);
  TheStatusBar->AddPanel(50);
  SetStatusBar(TheStatusBar);
  FitPanels();
  ShowNoFile();
}

// --- Commands -------------------------------------------------------------------------------------

void Tf_Vandrel::act_FileOpenExecute(QObject*) { ChooseAndOpenFile(); }

void Tf_Vandrel::act_FileExitExecute(QObject*) { Close(); }

std::string Tf_Vandrel::ListedText() {
  const std::vector<int32_t> lines = TheFindBar->SelectedLines();
  std::vector<int32_t> rows;
  rows.reserve(lines.size());
  for (const int32_t line : lines)
    rows.push_back(RowOfLineNumber(int64_t(line) + 1, sg_Display->FixedRows()));
  return FView->RowsText(rows);
}

void Tf_Vandrel::act_LineCopyExecute(QObject*) {
  // Copy copies the lines selected where the user works: the list's while it has the focus, where
  // a list of no lines leaves the clipboard as it was.
  if (!TheFindBar->sg_Matches->hasFocus())
    Clipboard().SetAsText(FView->SelectionText(sg_Display->Selection()));
  else if (const std::string text = ListedText(); !text.empty())
    Clipboard().SetAsText(text);
}

void Tf_Vandrel::act_LineFindExecute(QObject*) { ShowBMSearchTest(this, "while"); }

void Tf_Vandrel::act_LineGotoExecute(QObject*) {
  if (!FText)
    return;
  const int32_t fixedRows = sg_Display->FixedRows();
  // A row of the grid shows at most line INT32_MAX.
  int32_t line = static_cast<int32_t>(LineNumberOfRow(sg_Display->Row(), fixedRows));
  if (!ShowGotoLineDialog(this, FText->LineCount(), line))
    return;
  // The maximum was the count indexed at that moment, which the grid's row count reaches only at
  // the next tick: the row chosen is in the index already, so the grid may grow up to it now.
  const int32_t row = RowOfLineNumber(line, fixedRows);
  if (row >= sg_Display->RowCount()) {
    sg_Display->SetRowCount(row + 1);
    FView->FitColumns();
  }
  // A line brought into view is read with the lines around it, which an edge would hide; one in
  // view already stays where the eye found it.
  const int32_t top = sg_Display->TopRow(), shown = sg_Display->VisibleRowCount();
  if (row < top || row >= top + shown)
    sg_Display->SetTopRow(row - shown / 2);
  sg_Display->SetRow(row);
  UpdateCurrentLinePanel(sg_Display->Row());
}

// --- Grid -----------------------------------------------------------------------------------------

void Tf_Vandrel::AfterCellReads() {
  if (FText && FText->RebuildWanted())
    ShowChange(DocumentStep([this] { return FText->Mend(); }));
  ShowIndexPanel();
  FView->FitColumns();
}

void Tf_Vandrel::sg_DisplaySelectCell(QObject*, int, int _Row, bool&) {
  // A line the user chose while a rebuild runs is the one to stay on.
  FView->ForgetKeptLine();
  UpdateCurrentLinePanel(_Row);
  SetSelectionNote("");
  if (FStatus.SetNote(TNote::Change, ""))
    ShowIndexPanel();
  if (FFollow.RowChosen(_Row, sg_Display->RowCount() - 1))
    SetFollow(false);
}

void Tf_Vandrel::sg_DisplayRangeSelected(QObject*) {
  // The grid raises this once a gesture that made a range is over, never for the current row
  // alone: the primary selection holds what the user highlighted, as in a terminal, where a
  // click that only places the cursor leaves it alone. A drag over many rows reads them once.
  if (!FText || !Clipboard().HasSelection())
    return;
  const TGridRect selection = sg_Display->Selection();
  // Copy's message would not fit beside the index state.
  std::string problem;
  if (FView->SelectionCopySize(selection) > MaxCopyBytes) {
    problem = rtl::Format(_("larger than %s MiB"), {FormatLineNumber(MaxCopyBytes >> 20)});
  } else {
    try {
      Clipboard().SetSelectionText(FView->SelectionText(selection));
    } catch (...) {
      problem = ExceptionText(std::current_exception());
    }
  }
  // A middle click would paste an older selection where the user expects this one. The gesture
  // was no command, so the reason goes only to the status bar.
  if (!problem.empty())
    Clipboard().ClearSelection();
  SetSelectionNote(problem.empty() ? std::string() : rtl::Format(_("No middle-click paste: %s"), {problem}));
}

void Tf_Vandrel::SetSelectionNote(const std::string& _Note) {
  if (FStatus.SetNote(TNote::Selection, _Note))
    ShowIndexPanel();
}

void Tf_Vandrel::UpdateCurrentLinePanel(int32_t _Row) {
  TheStatusBar->Panels(1)->SetText(CurrentLineText(LineNumberOfRow(_Row, sg_Display->FixedRows())));
}

void Tf_Vandrel::tim_UpdateTimer(QObject*) {
  if (!FText) {
    tim_Update->SetEnabled(false);
    return;
  }
  if (DocumentStep([this] { return FText->Tick(); }) == TOpenedText::TChange::Rebuilt) {
    ShowRebuilding();
    return;
  }
  const int32_t count = FText->Lines();
  ShowLineCount(count);
  ShowWantedLine(count, FText->ScanEnded());
  NoteIndexInMemory();
  if (FFollow.On())
    ShowLastLine();
  if (FFirstScreen && (FText->ScanEnded() || count > sg_Display->VisibleRowCount())) {
    FFirstScreen = false;
    tim_Update->SetInterval(UpdateIntervalMs);
  }
  switch (FText->State()) {
  case TOpenedText::TState::Checking:
    // The lines are all there and shown; the ticks go on until the check has its verdict.
    SetIndexText(CheckingIndexText(count));
    break;
  case TOpenedText::TState::Scanned:
    tim_Update->SetEnabled(false);
    SetIndexText(TotalLinesText(count));
    // What was written while the scan ran is indexed next.
    LookAtText();
    break;
  case TOpenedText::TState::Stopped:
    // A scan that goes on after a fault keeps the fault named until it finds a line.
    if (FText->Settled()) {
      tim_Update->SetEnabled(false);
      ShowScanStopped(FText->Error());
    }
    break;
  case TOpenedText::TState::Scanning:
  case TOpenedText::TState::Rebuilding:
    SetIndexText(ScanProgressText(count));
    break;
  }
}

std::string Tf_Vandrel::ScanProgressText(int32_t _Count) const {
  return IndexingText(FText ? FText->ScanPercent() : 0, _Count);
}

void Tf_Vandrel::NoteIndexInMemory() {
  // The index moves to memory once at most, at the open or while the scan runs; the note stays
  // with the file, said in the status bar and never boxed: the file is shown all the same.
  if (!FText || !FStatus.Note(TNote::Memory).empty())
    return;
  const std::string why = FText->MemoryNote();
  if (why.empty())
    return;
  FStatus.SetNote(TNote::Memory, MemoryNote(why));
  ShowIndexPanel();
  // The panel cuts a long reason; the tip gives it whole.
  TheStatusBar->setToolTip(QString::fromStdString(FText->Filename() + "\n" + FStatus.Note(TNote::Memory)));
}

void Tf_Vandrel::StartTicks() {
  FView->RepaintAtNextCount();
  FFirstScreen = true;
  tim_Update->SetInterval(FirstScreenIntervalMs);
  tim_Update->SetEnabled(true);
}

void Tf_Vandrel::ShowLineCount(int32_t _Count) {
  FView->ShowLines(_Count);
  // A row count that shrank pulled the current row back without asking OnSelectCell.
  UpdateCurrentLinePanel(sg_Display->Row());
}

void Tf_Vandrel::ShowWantedLine(int32_t _Count, bool _Final) {
  if (FView->ShowKeptLine(_Count, _Final))
    UpdateCurrentLinePanel(sg_Display->Row());
}

void Tf_Vandrel::ShowScanStopped(std::exception_ptr _Error) {
  // Without an error the scan was aborted, which only a release or a rebuild asks for.
  const std::string reason = _Error ? ExceptionText(_Error) : std::string(_("the scan was aborted"));
  SetIndexText(IndexingStoppedText(reason));
  // A text deleted under the scan is no fault to box: the status bar says what became of it.
  const bool gone = FText->Presence() != TOpenedText::TPresence::Present;
  // The timer is off already: the box comes once, and a modal loop under it ticks no more. A
  // try again that fails the same way boxes nothing: the panel names it.
  if (_Error && !gone)
    FFaults.BoxOnce(_Error);
}

void Tf_Vandrel::ShowFault(std::exception_ptr _Error) {
  if (FFaults.BoxOnce(_Error))
    return;
  FStatus.SetNote(TNote::Change, ExceptionText(_Error));
  ShowIndexPanel();
}

void Tf_Vandrel::CloseFileShowingFault() {
  try {
    CloseFile();
  } catch (...) {
    // Everything is released all the same; the index not written is told, and what comes next
    // goes on.
    ShowFault(std::current_exception());
  }
}

void Tf_Vandrel::LookAtText() {
  try {
    CheckTextChange();
  } catch (...) {
    ShowFault(std::current_exception());
  }
}

TOpenedText::TChange Tf_Vandrel::DocumentStep(const std::function<TOpenedText::TChange()>& _Step) {
  try {
    return _Step();
  } catch (...) {
    DropFile();
    throw;
  }
}

void Tf_Vandrel::ShowChange(TOpenedText::TChange _Change) {
  switch (_Change) {
  case TOpenedText::TChange::None:
    break;
  case TOpenedText::TChange::Grown:
  case TOpenedText::TChange::Resumed:
    StartTicks();
    break;
  case TOpenedText::TChange::Truncated:
  case TOpenedText::TChange::Replaced:
  case TOpenedText::TChange::Reencoded:
    ShowReopened(ReloadNote(_Change));
    break;
  case TOpenedText::TChange::Rebuilt:
    ShowRebuilding();
    break;
  }
}

void Tf_Vandrel::ShowReopened(const std::string& _Note) {
  const bool follow = FFollow.On();
  tim_Update->SetEnabled(false);
  // A watch holds the file it was set on: the file opened anew is watched anew.
  FWatch->Stop();
  ShowNoFile();
  // Everything was released all the same; the index not written is told.
  if (const std::exception_ptr fault = FText->TakeReleaseFault())
    ShowFault(fault);
  ShowOpenedFile(FText->Filename());
  SetFollow(follow);
  if (!_Note.empty()) {
    FStatus.SetNote(TNote::Change, _Note);
    ShowIndexPanel();
  }
}

void Tf_Vandrel::CheckTextChange() {
  if (!FText)
    return;
  const TOpenedText::TChange change = DocumentStep([this] { return FText->Look(); });
  // A name gone (or back) is told at once, also while a scan runs.
  ShowIndexPanel();
  ShowChange(change);
  WatchFile();
}

void Tf_Vandrel::WatchFile() {
  if (FText)
    FWatch->Watch(FText->Filename());
}

void Tf_Vandrel::act_ViewFollowExecute(QObject*) { SetFollow(!FFollow.On()); }

void Tf_Vandrel::act_ViewReloadExecute(QObject*) { LookAtText(); }

void Tf_Vandrel::sg_DisplayKeyDown(QObject*, int& _Key, TShiftState _Shift) {
  if (_Key == Qt::Key_End && (_Shift & ssCtrl) && !(_Shift & ssShift))
    SetFollow(true);
  // The grid's only scrolled column leaves Home and End nothing to move to: they go along the
  // line instead, while Ctrl+Home and Ctrl+End still go to the first and the last line.
  if ((_Key == Qt::Key_Home || _Key == Qt::Key_End) && !(_Shift & ssCtrl)) {
    FView->ScrollAlongLine(_Key == Qt::Key_End);
    _Key = 0;
  }
}

void Tf_Vandrel::sg_DisplayTopLeftChanged(QObject*) {
  // Scrolled so that the current line, the last one while following, is out of view: the user
  // is reading elsewhere. Lines counted since the view last moved to the end make no such
  // scroll, as when the grid keeps the current line whole above a scroll bar that came up.
  if (FFollow.Scrolled(sg_Display->TopRow(), sg_Display->VisibleRowCount(), sg_Display->Row()))
    SetFollow(false);
}

void Tf_Vandrel::SetFollow(bool _Follow) {
  FFollow.Set(_Follow);
  mi_FollowEnd->SetChecked(_Follow);
  TheStatusBar->Panels(3)->SetText(_Follow ? _("Following") : "");
  if (_Follow)
    ShowLastLine();
}

void Tf_Vandrel::ShowLastLine() {
  {
    const TFollow::TOwnMove own(FFollow);
    FView->ShowLastLine();
  }
  UpdateCurrentLinePanel(sg_Display->Row());
}

void Tf_Vandrel::ShowEncoding() {
  const bool chosen = FText && FText->EncodingChosen();
  TheStatusBar->Panels(2)->SetText(FText ? std::string(EncodingName(FText->Encoding())) : std::string());
  for (size_t i = 0; i < mi_Encodings.size(); ++i)
    mi_Encodings[i]->SetChecked(i == 0 ? !chosen : chosen && TextEncodings[i - 1] == FText->Encoding());
}

void Tf_Vandrel::ShowNoFile() {
  SetCaption("Vandrel");
  TheStatusBar->setToolTip(QString());
  FView->ShowNoLines();
  UpdateCurrentLinePanel(sg_Display->Row());
  FStatus.ClearFileNotes();
  SetIndexText(TotalLinesText(0));
  ShowEncoding();
}

void Tf_Vandrel::SetIndexText(const std::string& _Text) {
  FStatus.SetState(_Text);
  ShowIndexPanel();
}

void Tf_Vandrel::ShowIndexPanel() {
  FStatus.SetNote(TNote::Gone, PresenceNote(FText ? FText->Presence() : TOpenedText::TPresence::Present));
  FStatus.SetNote(TNote::ReadError, FView->ReadError());
  TStatusPanel* panel = TheStatusBar->Panels(0);
  panel->SetText(FStatus.Text());
  // The panel shows the notes that fit; the tip gives each whole, one a line.
  panel->setToolTip(QString::fromStdString(FStatus.Tip()));
}

void Tf_Vandrel::FitPanels() {
  // Each panel is as wide as the largest figure it can show, so that the figures never give
  // way to a long note and the panels stay put as the numbers grow.
  const auto widest = [](TStatusPanel* _Panel, const std::vector<std::string>& _Texts) {
    int width = 0;
    for (const std::string& text : _Texts)
      width = std::max(width, _Panel->WidthFor(text));
    _Panel->SetWidth(width);
  };
  widest(TheStatusBar->Panels(0), {TotalLinesText(INT32_MAX), IndexingText(100, INT32_MAX)});
  widest(TheStatusBar->Panels(1), {CurrentLineText(INT32_MAX)});
  std::vector<std::string> encodings;
  for (const TTextEncoding encoding : TextEncodings)
    encodings.emplace_back(EncodingName(encoding));
  widest(TheStatusBar->Panels(2), encodings);
  widest(TheStatusBar->Panels(3), {_("Following")});
}

// --- Text size ------------------------------------------------------------------------------------

void Tf_Vandrel::changeEvent(QEvent* _Event) {
  TForm::changeEvent(_Event);
  if (_Event->type() == QEvent::FontChange && sg_Display) {
    FView->ApplyTextSize();
    if (TheStatusBar)
      FitPanels();
  }
}

// --- Files ----------------------------------------------------------------------------------------

void Tf_Vandrel::ChooseAndOpenFile() {
  TheOpenDialog->SetFilter(OpenFilter);
  if (!TheOpenDialog->Execute())
    return;
  OpenFile(TheOpenDialog->FileName());
}

void Tf_Vandrel::OpenFile(const std::string& _Filename) {
  CloseFileShowingFault();
  // Another file, or the same one chosen again: its faults are news.
  FFaults.Forget();
  SetFollow(false);
  try {
    FText = std::make_unique<TOpenedText>(_Filename);
  } catch (...) {
    DropFile();
    throw;
  }
  // The searches read the index and the file: they end before either goes.
  FText->OnReleasing = [this] { TheFindBar->EndSearches(); };
  // Cells are read inside paints, where the index may not change: it is mended after them.
  FText->OnRebuildWanted = [this] { FView->QueueReadsOver(); };
  ShowEncoding();
  ShowOpenedFile(_Filename);
}

void Tf_Vandrel::ShowOpenedFile(const std::string& _Filename) {
  // A reopened index has its lines at once; a new one keeps the empty row until the first.
  const int32_t count = FText->LineCount();
  if (count > 0)
    ShowLineCount(count);
  SetIndexText(ScanProgressText(count));
  // The title names the file as window lists and task bars show it; the panel's tip the path.
  SetCaption(std::filesystem::path(_Filename).filename().string() + " - Vandrel");
  TheStatusBar->setToolTip(QString::fromStdString(_Filename));
  StartTicks();
  WatchFile();
  tim_Watch->SetEnabled(true);
}

void Tf_Vandrel::ChooseEncoding(size_t _Item) {
  if (!FText || !FText->Open()) {
    ShowEncoding();
    return;
  }
  const std::optional<TTextEncoding> encoding =
      _Item == 0 ? std::nullopt : std::optional<TTextEncoding>(TextEncodings[_Item - 1]);
  const TOpenedText::TChange change = DocumentStep([&] { return FText->SetEncoding(encoding); });
  if (change == TOpenedText::TChange::None) {
    ShowEncoding();
    sg_Display->Invalidate();
    return;
  }
  ShowChange(change);
}

void Tf_Vandrel::CloseFile() {
  tim_Update->SetEnabled(false);
  try {
    ReleaseFile();
  } catch (...) {
    ShowNoFile();
    throw;
  }
  ShowNoFile();
}

void Tf_Vandrel::ReleaseFile() {
  // The searches read the index and the file: they end first.
  TheFindBar->EndSearches();
  tim_Watch->SetEnabled(false);
  FWatch->Stop();
  // The document is gone after this whether or not its index could be written.
  if (const std::unique_ptr<TOpenedText> text = std::move(FText))
    text->Close();
}

void Tf_Vandrel::DropFile() noexcept {
  tim_Update->SetEnabled(false);
  // The error that ended the step before is the one to report; a failed index write after it
  // would only hide it.
  try {
    ReleaseFile();
  } catch (...) {
  }
  ShowNoFile();
}

void Tf_Vandrel::ShowRebuilding() {
  FView->ForgetReadError();
  FStatus.SetNote(TNote::Selection, "");
  // The user reads on where he was (or went to), not at line 1; following keeps the last line.
  if (!FFollow.On())
    FView->KeepCurrentLine();
  ShowLineCount(FText->LineCount());
  sg_Display->Invalidate();
  SetIndexText(RebuildingText());
  StartTicks();
}

void Tf_Vandrel::ReportStartupError(std::exception_ptr _Error) {
  std::cerr << "Vandrel: " << ExceptionText(_Error) << '\n';
  CallHandler([&] { std::rethrow_exception(_Error); });
}
