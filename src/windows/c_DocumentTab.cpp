// One document of the main window: the file shown in a grid of its own with its find bar and list,
// the ticks that poll the scan, the watch on the file, following and the first panel's notes.
#include "windows/c_DocumentTab.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <QSplitter>
#include <QVBoxLayout>

#include "document/u_CopyTextSize.h"
#include "document/u_LineNumberFormat.h"
#include "document/u_LineRows.h"
#include "gui/Clipboard.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"
#include "windows/c_DocumentView.h"
#include "windows/u_FileWatch.h"
#include "windows/w_FindBar.h"
#include "windows/w_GotoLine.h"

using namespace gui;

namespace {

constexpr int UpdateIntervalMs = 500;
// Until a screen of lines is indexed the ticks come this often, so the first screen shows as
// soon as the scan has it rather than at the first progress tick, and a line written to a file
// followed shows within a few milliseconds. A tick only reads the scan's counters.
constexpr int FirstScreenIntervalMs = 2;
constexpr int FilterIntervalMs = 50;

using TNote = TStatusText::TNote;

} // namespace

TDocumentTab::TDocumentTab(QWidget* _Parent, TDocumentTabHost _Host) : QWidget(_Parent), FHost(std::move(_Host)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  CreateGrid();
  column->addWidget(sg_Display, 1);
  CreateFindBar();
  CreateFilteredView();
  CreateTimers();
  FWatch = std::make_unique<TFileWatch>(this, [this] { LookAtText(); });
  ShowNoFile();
}

TDocumentTab::~TDocumentTab() {
  tim_Update->SetEnabled(false);
  try {
    ReleaseFile();
  } catch (...) {
    FFaults.BoxOnce(std::current_exception());
  }
}

// --- Building -------------------------------------------------------------------------------------

void TDocumentTab::CreateGrid() {
  sg_Display = new TjxVirtualStringGrid(this);
  sg_Display->setObjectName("sg_Display");
  sg_Display->SetColCount(2);
  sg_Display->SetFixedCols(1);
  sg_Display->SetFixedRows(0);
  sg_Display->SetRowCount(1);
  // The current line shows in the selection colour across the row, and a line wider than the
  // view scrolls sideways by pixels to its end.
  sg_Display->SetOptions(goFixedVertLine | goVertLine | goRangeSelect | goDrawFocusSelected | goHorzPixelScroll);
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
  sg_Display->OnMouseDown = [this](QObject* _Sender, TMouseButton _Button, TShiftState _Shift, int _X, int _Y) {
    sg_DisplayMouseDown(_Sender, _Button, _Shift, _X, _Y);
  };
  sg_Display->OnMouseMove = [this](QObject*, TShiftState _Shift, int _X, int) { FView->Part().Drag(_Shift, _X); };
  sg_Display->OnMouseUp = [this](QObject*, TMouseButton _Button, TShiftState, int, int) {
    if (_Button == TMouseButton::mbLeft)
      PartSelected();
  };
  FView->Marked = [this](int32_t _Line) { return FMarks.Marked(_Line); };
  FView->ApplyTextSize();
  setFocusProxy(sg_Display);
}

void TDocumentTab::CreateFindBar() {
  TFindBarHost host;
  host.Text = [this] { return FText.get(); };
  host.ReadFailed = [this](int32_t _Line, const std::string& _Message) { FView->NoteReadError(_Line, _Message); };
  host.SetNote = [this](const std::string& _Note) {
    FStatus.SetNote(TNote::Search, _Note);
    ShowIndexPanel();
  };
  host.ShowMatch = [this](int32_t _Line, int64_t _Start, int64_t _Length) {
    FView->ShowInLine(_Line, _Start, _Length);
  };
  host.HistoryChanged = [this] {
    if (FHost.FindHistoryChanged)
      FHost.FindHistoryChanged(*this);
  };
  TheFindBar = new TFindBar(this, sg_Display, std::move(host));
  // The part of a line a drag selected is drawn over the matches.
  TOnGetHighlights matches = sg_Display->OnGetHighlights;
  sg_Display->OnGetHighlights = [this, matches](TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row,
                                                const std::string& _Text, int64_t _Reach,
                                                std::vector<TjxCellHighlight>& _Highlights) {
    if (matches)
      matches(_Sender, _Col, _Row, _Text, _Reach, _Highlights);
    FView->Part().AddHighlight(_Sender, _Col, _Row, _Text, _Highlights);
  };
}

void TDocumentTab::CreateFilteredView() {
  sg_Filtered = new TjxVirtualStringGrid(this);
  sg_Filtered->setObjectName("sg_Filtered");
  sg_Filtered->SetColCount(2);
  sg_Filtered->SetFixedCols(1);
  sg_Filtered->SetFixedRows(0);
  sg_Filtered->SetRowCount(1);
  sg_Filtered->SetOptions(goFixedVertLine | goVertLine | goDrawFocusSelected | goHorzPixelScroll);
  // The two grids share the main grid's place in the find bar's splitter, above the bar and its
  // list: one shows at a time.
  auto* place = new QWidget(this);
  place->setObjectName("GridPlace");
  TheFindBar->spl_List->replaceWidget(0, place);
  auto* column = new QVBoxLayout(place);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(sg_Display);
  column->addWidget(sg_Filtered);
  sg_Display->show();
  sg_Filtered->hide();
  FFiltered = std::make_unique<TFilteredView>(
      sg_Filtered, [this] { return FText.get(); }, *FView);
  FFiltered->OnChoose = [this](int32_t) { ShowFiltered(false); };
  sg_Filtered->OnResize = [this](QObject*) { FitFilteredColumns(); };
  // The line current in the filtered view is the tab's current line: the panel names it, the
  // marks and the way back to the full view take it.
  sg_Filtered->OnSelectCell = [this](QObject*, int, int _Row, bool&) {
    // The user's own move ends the wait for the line a filter started at.
    if (!FMovingFiltered)
      FFilterTarget = -1;
    TakeFilteredLine(_Row);
  };
  // Home and End along a filtered line, as in the full view.
  TKeyEvent keys = sg_Filtered->OnKeyDown;
  sg_Filtered->OnKeyDown = [this, keys](QObject* _Sender, int& _Key, TShiftState _Shift) {
    const int32_t line = FFiltered->LineOfRow(sg_Filtered->Row());
    if ((_Key == Qt::Key_Home || _Key == Qt::Key_End) && !(_Shift & ssCtrl) && line >= 0) {
      FView->ScrollAlongLine(*sg_Filtered, line, _Key == Qt::Key_End);
      _Key = 0;
      return;
    }
    if (keys)
      keys(_Sender, _Key, _Shift);
  };
}

void TDocumentTab::ReachFilterTarget() {
  if (FFilterTarget < 0 || !FShowingFiltered)
    return;
  const int row = FFiltered->RowOfLine(FFilterTarget);
  const bool found = FFiltered->LineOfRow(row) >= FFilterTarget;
  if (!found && FFiltered->Searching())
    return;
  FFilterTarget = -1;
  if (!found)
    return;
  FMovingFiltered = true;
  sg_Filtered->SetTopRow(std::max(sg_Filtered->FixedRows(), row - sg_Filtered->VisibleRowCount() / 2));
  sg_Filtered->SetRow(row);
  FMovingFiltered = false;
  TakeFilteredLine(row);
}

void TDocumentTab::TakeFilteredLine(int32_t _Row) {
  if (const int32_t line = FFiltered->LineOfRow(_Row); line >= 0 && int64_t(line) + 1 != FCurrentLine) {
    FCurrentLine = int64_t(line) + 1;
    Changed();
  }
}

void TDocumentTab::FitFilteredColumns() {
  sg_Filtered->SetFont(sg_Display->Font());
  sg_Filtered->SetDefaultRowHeight(sg_Display->DefaultRowHeight());
  sg_Filtered->SetColWidths(0, sg_Display->ColWidths(0));
  sg_Filtered->SetColWidths(1,
                            std::max(sg_Display->ColWidths(1), sg_Filtered->ClientWidth() - sg_Display->ColWidths(0)));
}

void TDocumentTab::SetFilter(const TFilterRequest& _Request) {
  FFilterTarget = static_cast<int32_t>(std::clamp<int64_t>(CurrentLine() - 1, 0, INT32_MAX));
  FFiltered->Start(_Request);
  tim_Filter->SetEnabled(true);
  ShowFiltered(true);
}

void TDocumentTab::ShowFiltered(bool _Filtered) {
  if (_Filtered && !FFiltered->HasRequest())
    return;
  const bool change = _Filtered != FShowingFiltered;
  const int64_t line = CurrentLine();
  if (_Filtered && change) {
    FMovingFiltered = true;
    sg_Filtered->SetRow(FFiltered->RowOfLine(static_cast<int32_t>(line - 1)));
    FMovingFiltered = false;
  }
  FShowingFiltered = _Filtered;
  FitFilteredColumns();
  sg_Filtered->setVisible(_Filtered);
  sg_Display->setVisible(!_Filtered);
  (_Filtered ? sg_Filtered : sg_Display)->setFocus();
  setFocusProxy(_Filtered ? sg_Filtered : sg_Display);
  if (!_Filtered && change)
    ShowLine(line);
  ShowIndexPanel();
}

void TDocumentTab::CreateTimers() {
  // The filter's rows follow its search, and its search the file as it grows.
  tim_Filter = new TTimer(this);
  tim_Filter->setObjectName("tim_Filter");
  tim_Filter->SetEnabled(false);
  tim_Filter->SetInterval(FilterIntervalMs);
  tim_Filter->OnTimer = [this](QObject*) {
    try {
      FFiltered->Tick();
      // A filter that starts shows its lines from the top: the row current there came with
      // them, without a move the grid would tell.
      if (FShowingFiltered)
        TakeFilteredLine(sg_Filtered->Row());
      ReachFilterTarget();
    } catch (...) {
      FFiltered->Clear();
      tim_Filter->SetEnabled(false);
      ShowFault(std::current_exception());
    }
    ShowIndexPanel();
  };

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
}

// --- What the window shows ------------------------------------------------------------------------

std::string TDocumentTab::Title() const {
  if (!FText)
    return std::string();
  return FInput ? std::string(_("Standard input")) : std::filesystem::path(FText->Filename()).filename().string();
}

void TDocumentTab::ShowCurrentRow(int32_t _Row) {
  FCurrentLine = LineNumberOfRow(_Row, sg_Display->FixedRows());
  Changed();
}

std::string TDocumentTab::StatusTip() const {
  if (!FText)
    return std::string();
  const std::string& memory = FStatus.Note(TNote::Memory);
  // The panel cuts a long reason; the tip gives it whole.
  return memory.empty() ? FText->Filename() : FText->Filename() + "\n" + memory;
}

void TDocumentTab::Changed() {
  if (FHost.Changed)
    FHost.Changed(*this);
}

// --- Commands -------------------------------------------------------------------------------------

std::string TDocumentTab::ListedText() {
  const std::vector<int32_t> lines = TheFindBar->SelectedLines();
  std::vector<int32_t> rows;
  rows.reserve(lines.size());
  for (const int32_t line : lines)
    rows.push_back(RowOfLineNumber(int64_t(line) + 1, sg_Display->FixedRows()));
  return FView->RowsText(rows);
}

void TDocumentTab::CopySelection() {
  // The filtered view copies its current line, as the list below the bar copies its own.
  if (FShowingFiltered) {
    if (const int32_t line = FFiltered->LineOfRow(sg_Filtered->Row()); line >= 0)
      Clipboard().SetAsText(FView->RowsText({RowOfLineNumber(int64_t(line) + 1, sg_Display->FixedRows())}));
    return;
  }
  if (!TheFindBar->sg_Matches->hasFocus())
    Clipboard().SetAsText(FView->Part().Has() ? FView->Part().Text() : FView->SelectionText(sg_Display->Selection()));
  else if (const std::string text = ListedText(); !text.empty())
    Clipboard().SetAsText(text);
}

void TDocumentTab::GoToLine(TForm* _Owner) {
  if (!FText)
    return;
  // A row of the grid shows at most line INT32_MAX.
  int32_t line = static_cast<int32_t>(CurrentLine());
  if (ShowGotoLineDialog(_Owner, FText->LineCount(), line))
    ShowLine(line);
}

void TDocumentTab::ShowLine(int64_t _Line) {
  if (!FText)
    return;
  // A line gone to is shown among every line.
  if (FShowingFiltered)
    ShowFiltered(false);
  const int32_t fixedRows = sg_Display->FixedRows();
  const int64_t line = std::clamp<int64_t>(_Line, 1, std::max<int32_t>(FText->LineCount(), 1));
  // The line is in the index already, while the grid's row count reaches the count indexed only
  // at the next tick: the grid may grow up to it now.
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
  ShowCurrentRow(sg_Display->Row());
}

void TDocumentTab::ShowLineWhenIndexed(int64_t _Line) {
  if (!FText)
    return;
  // A window or tab not shown yet has no view to put the line in the middle of: the next tick, or
  // the tab's showing, does.
  if (_Line <= FText->LineCount() && sg_Display->isVisible()) {
    ShowLine(_Line);
    return;
  }
  FView->KeepLine(_Line);
  if (sg_Display->isVisible())
    ShowKeptLine();
}

void TDocumentTab::SetMarks(TMarks _Marks) {
  FMarks = std::move(_Marks);
  sg_Display->Invalidate();
  sg_Filtered->Invalidate();
  if (FHost.MarksChanged)
    FHost.MarksChanged(*this);
}

void TDocumentTab::ToggleMark(int32_t _Line) {
  if (!FText || _Line < 0 || _Line >= FText->LineCount())
    return;
  FMarks.Toggle(_Line);
  SetMarks(std::move(FMarks));
}

void TDocumentTab::ToggleCurrentMark() { ToggleMark(static_cast<int32_t>(CurrentLine() - 1)); }

void TDocumentTab::GoToMark(bool _Forward) {
  const auto line = static_cast<int32_t>(CurrentLine() - 1);
  if (const std::optional<int32_t> mark = _Forward ? FMarks.Next(line) : FMarks.Previous(line))
    ShowLine(int64_t(*mark) + 1);
}

void TDocumentTab::CopyMarkedLines() {
  std::vector<int32_t> rows;
  for (const int32_t line : FMarks.Lines())
    rows.push_back(RowOfLineNumber(int64_t(line) + 1, sg_Display->FixedRows()));
  if (!rows.empty())
    Clipboard().SetAsText(FView->RowsText(rows));
}

void TDocumentTab::sg_DisplayMouseDown(QObject*, TMouseButton _Button, TShiftState _Shift, int _X, int _Y) {
  // A click on a line's number marks it, as in editors' gutters; the row still becomes current.
  int col = -1, row = -1;
  sg_Display->MouseToCell(_X, _Y, col, row);
  if (_Button == TMouseButton::mbLeft && col >= 0 && col < sg_Display->FixedCols() && row >= sg_Display->FixedRows())
    ToggleMark(static_cast<int32_t>(LineNumberOfRow(row, sg_Display->FixedRows()) - 1));
  if (_Button == TMouseButton::mbLeft)
    FView->Part().Press(_Shift, _X, _Y);
}

void TDocumentTab::PartSelected() {
  // As a range of rows, the part a drag selected is the primary selection.
  if (!FView->Part().Has() || !Clipboard().HasSelection())
    return;
  std::string problem;
  try {
    Clipboard().SetSelectionText(FView->Part().Text());
  } catch (...) {
    problem = ExceptionText(std::current_exception());
    Clipboard().ClearSelection();
  }
  SetSelectionNote(problem.empty() ? std::string() : rtl::Format(_("No middle-click paste: %s"), {problem}));
}

void TDocumentTab::ShowKeptLine() {
  // A tab hidden behind another has no view of its size to place the line in: it waits to be
  // shown. (A window never shown has only the size it was built with, and places it there.)
  const bool hidden = window()->isVisible() && !sg_Display->isVisible();
  if (FText && !hidden && FView->ShowKeptLine(FText->Lines(), FText->ScanEnded()))
    ShowCurrentRow(sg_Display->Row());
}

void TDocumentTab::showEvent(QShowEvent* _Event) {
  QWidget::showEvent(_Event);
  // The page gets its size as it is shown, once the event at hand is over.
  QMetaObject::invokeMethod(
      this, [this] { ShowKeptLine(); }, Qt::QueuedConnection);
}

void TDocumentTab::ShowAsAsked(const TOpenOptions& _Options) {
  if (!FText)
    return;
  if (_Options.Encoding)
    ChooseEncoding(_Options.Encoding);
  if (!_Options.Pattern.empty())
    TheFindBar->FindFirst(_Options.Pattern, _Options.Regex, !_Options.IgnoreCase);
  else if (_Options.Follow)
    SetFollow(true);
  else if (_Options.AtEnd)
    ShowLineWhenIndexed(INT64_MAX);
  else if (_Options.Line > 0)
    ShowLineWhenIndexed(_Options.Line);
}

void TDocumentTab::SetFollow(bool _Follow) {
  if (_Follow && FShowingFiltered)
    ShowFiltered(false);
  FFollow.Set(_Follow);
  if (_Follow)
    ShowLastLine();
  Changed();
}

void TDocumentTab::ChooseEncoding(std::optional<TTextEncoding> _Encoding) {
  if (!FText || !FText->Open()) {
    Changed();
    return;
  }
  const TOpenedText::TChange change = DocumentStep([&] { return FText->SetEncoding(_Encoding); });
  if (change == TOpenedText::TChange::None) {
    Changed();
    sg_Display->Invalidate();
    return;
  }
  ShowChange(change);
}

// --- Grid -----------------------------------------------------------------------------------------

void TDocumentTab::AfterCellReads() {
  if (FText && FText->RebuildWanted())
    ShowChange(DocumentStep([this] { return FText->Mend(); }));
  ShowIndexPanel();
  FView->FitColumns();
}

void TDocumentTab::sg_DisplaySelectCell(QObject*, int, int _Row, bool&) {
  // A line the user chose while a rebuild runs is the one to stay on.
  FView->ForgetKeptLine();
  FStatus.SetNote(TNote::Selection, "");
  FStatus.SetNote(TNote::Change, "");
  if (FFollow.RowChosen(_Row, sg_Display->RowCount() - 1))
    FFollow.Set(false);
  // The grid makes the row current after asking: the panel names the row chosen.
  ShowCurrentRow(_Row);
}

void TDocumentTab::sg_DisplayRangeSelected(QObject*) {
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

void TDocumentTab::SetSelectionNote(const std::string& _Note) {
  if (FStatus.SetNote(TNote::Selection, _Note))
    ShowIndexPanel();
}

void TDocumentTab::sg_DisplayKeyDown(QObject*, int& _Key, TShiftState _Shift) {
  if (_Key == Qt::Key_End && (_Shift & ssCtrl) && !(_Shift & ssShift))
    SetFollow(true);
  // The grid's only scrolled column leaves Home and End nothing to move to: they go along the
  // line instead, while Ctrl+Home and Ctrl+End still go to the first and the last line.
  if ((_Key == Qt::Key_Home || _Key == Qt::Key_End) && !(_Shift & ssCtrl)) {
    FView->ScrollAlongLine(_Key == Qt::Key_End);
    _Key = 0;
  }
}

void TDocumentTab::sg_DisplayTopLeftChanged(QObject*) {
  FView->FitWrappedRows();
  // Scrolled so that the current line, the last one while following, is out of view: the user
  // is reading elsewhere. Lines counted since the view last moved to the end make no such
  // scroll, as when the grid keeps the current line whole above a scroll bar that came up.
  if (FFollow.Scrolled(sg_Display->TopRow(), sg_Display->VisibleRowCount(), sg_Display->Row()))
    SetFollow(false);
}

void TDocumentTab::SetWrapped(bool _Wrapped) {
  {
    const TFollow::TOwnMove own(FFollow);
    FView->SetWrapped(_Wrapped);
  }
  if (Following())
    ShowLastLine();
}

void TDocumentTab::ShowLastLine() {
  {
    const TFollow::TOwnMove own(FFollow);
    FView->ShowLastLine();
  }
  ShowCurrentRow(sg_Display->Row());
}

// --- Ticks ----------------------------------------------------------------------------------------

void TDocumentTab::tim_UpdateTimer(QObject*) {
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
  ShowKeptLine();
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

std::string TDocumentTab::ScanProgressText(int32_t _Count) const {
  return IndexingText(FText ? FText->ScanPercent() : 0, _Count);
}

void TDocumentTab::NoteIndexInMemory() {
  // The index moves to memory once at most, at the open or while the scan runs; the note stays
  // with the file, said in the status bar and never boxed: the file is shown all the same.
  if (!FText || !FStatus.Note(TNote::Memory).empty())
    return;
  const std::string why = FText->MemoryNote();
  if (why.empty())
    return;
  FStatus.SetNote(TNote::Memory, MemoryNote(why));
  ShowIndexPanel();
}

void TDocumentTab::StartTicks() {
  FView->RepaintAtNextCount();
  FFirstScreen = true;
  tim_Update->SetInterval(FirstScreenIntervalMs);
  tim_Update->SetEnabled(true);
}

void TDocumentTab::ShowLineCount(int32_t _Count) {
  FView->ShowLines(_Count);
  // A row count that shrank pulled the current row back without asking OnSelectCell.
  ShowCurrentRow(sg_Display->Row());
}

void TDocumentTab::ShowScanStopped(std::exception_ptr _Error) {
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

// --- The file's life ------------------------------------------------------------------------------

void TDocumentTab::ShowFault(std::exception_ptr _Error) {
  if (FFaults.BoxOnce(_Error))
    return;
  FStatus.SetNote(TNote::Change, ExceptionText(_Error));
  ShowIndexPanel();
}

void TDocumentTab::CloseFileShowingFault() {
  try {
    CloseFile();
  } catch (...) {
    // Everything is released all the same; the index not written is told, and what comes next
    // goes on.
    ShowFault(std::current_exception());
  }
}

void TDocumentTab::LookAtText() {
  try {
    CheckTextChange();
  } catch (...) {
    ShowFault(std::current_exception());
  }
}

TOpenedText::TChange TDocumentTab::DocumentStep(const std::function<TOpenedText::TChange()>& _Step) {
  try {
    return _Step();
  } catch (...) {
    DropFile();
    throw;
  }
}

void TDocumentTab::ShowChange(TOpenedText::TChange _Change) {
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
    ShowReopened(_Change);
    break;
  case TOpenedText::TChange::Rebuilt:
    ShowRebuilding();
    break;
  }
}

void TDocumentTab::ShowReopened(TOpenedText::TChange _Change) {
  const bool follow = FFollow.On();
  tim_Update->SetEnabled(false);
  // A watch holds the file it was set on: the file opened anew is watched anew.
  FWatch->Stop();
  ShowNoFile();
  // The marks were on the lines of the file before.
  if (_Change == TOpenedText::TChange::Replaced)
    SetMarks(TMarks());
  // Everything was released all the same; the index not written is told.
  if (const std::exception_ptr fault = FText->TakeReleaseFault())
    ShowFault(fault);
  ShowOpenedFile();
  SetFollow(follow);
  // The lines a filter found were those of the file before.
  FFiltered->Restart();
  if (const std::string note = ReloadNote(_Change); !note.empty()) {
    FStatus.SetNote(TNote::Change, note);
    ShowIndexPanel();
  }
}

void TDocumentTab::CheckTextChange() {
  if (!FText)
    return;
  const TOpenedText::TChange change = DocumentStep([this] { return FText->Look(); });
  // A name gone (or back) is told at once, also while a scan runs.
  ShowIndexPanel();
  ShowChange(change);
  WatchFile();
}

void TDocumentTab::WatchFile() {
  if (FText)
    FWatch->Watch(FText->Filename());
}

void TDocumentTab::OpenFile(const std::string& _Filename) {
  CloseFileShowingFault();
  // Another file, or the same one chosen again: its faults are news.
  FFaults.Forget();
  FFollow.Set(false);
  try {
    FText = std::make_unique<TOpenedText>(_Filename);
  } catch (...) {
    DropFile();
    throw;
  }
  // The searches read the index and the file: they end before either goes.
  FText->OnReleasing = [this] {
    TheFindBar->EndSearches();
    FFiltered->Stop();
  };
  // Cells are read inside paints, where the index may not change: it is mended after them.
  FText->OnRebuildWanted = [this] { FView->QueueReadsOver(); };
  ShowOpenedFile();
}

void TDocumentTab::OpenInput(std::unique_ptr<TInputSpool> _Input) {
  const std::string filename = _Input->Filename();
  OpenFile(filename);
  FInput = std::move(_Input);
  SetFollow(true);
  ShowIndexPanel();
}

void TDocumentTab::KeepInput(const std::string& _Path) {
  if (!FInput)
    return;
  FInput->Keep(_Path);
  FStatus.SetNote(TNote::Change, SavedAsNote(_Path));
  ShowIndexPanel();
}

void TDocumentTab::ShowOpenedFile() {
  // A reopened index has its lines at once; a new one keeps the empty row until the first.
  const int32_t count = FText->LineCount();
  if (count > 0)
    ShowLineCount(count);
  SetIndexText(ScanProgressText(count));
  StartTicks();
  WatchFile();
  tim_Watch->SetEnabled(true);
}

void TDocumentTab::CloseFile() {
  tim_Update->SetEnabled(false);
  try {
    ReleaseFile();
  } catch (...) {
    ShowNoFile();
    throw;
  }
  ShowNoFile();
}

void TDocumentTab::ReleaseFile() {
  // The searches read the index and the file: they end first.
  TheFindBar->EndSearches();
  FFiltered->Clear();
  tim_Filter->SetEnabled(false);
  if (FShowingFiltered)
    ShowFiltered(false);
  tim_Watch->SetEnabled(false);
  FWatch->Stop();
  // The document is gone after this whether or not its index could be written; the spool, which
  // removes the file and the index, after it.
  if (FText && !FInput && FHost.Releasing)
    FHost.Releasing(*this);
  const std::unique_ptr<TInputSpool> input = std::move(FInput);
  FMarks.Clear();
  if (const std::unique_ptr<TOpenedText> text = std::move(FText))
    text->Close();
}

void TDocumentTab::DropFile() noexcept {
  tim_Update->SetEnabled(false);
  // The error that ended the step before is the one to report; a failed index write after it
  // would only hide it.
  try {
    ReleaseFile();
  } catch (...) {
  }
  ShowNoFile();
}

void TDocumentTab::ShowRebuilding() {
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

void TDocumentTab::ShowNoFile() {
  FView->ShowNoLines();
  FCurrentLine = 1;
  FStatus.ClearFileNotes();
  SetIndexText(TotalLinesText(0));
}

// --- The first panel ------------------------------------------------------------------------------

void TDocumentTab::SetIndexText(const std::string& _Text) {
  FStatus.SetState(_Text);
  ShowIndexPanel();
}

void TDocumentTab::ShowInputState() {
  if (!FInput || !FText)
    return;
  // While text flows, its count is the news; the index's own faults keep their place.
  const TOpenedText::TState state = FText->State();
  const bool counting = state == TOpenedText::TState::Scanning || state == TOpenedText::TState::Scanned;
  const bool flowing = !FInput->Ended() && !FInput->Error();
  if (counting)
    FStatus.SetState(flowing ? ReadingInputText(FText->Lines()) : TotalLinesText(FText->Lines()));
  std::string note;
  if (const std::exception_ptr error = FInput->Error())
    note = InputStoppedNote(ExceptionText(error));
  else if (FInput->Ended())
    note = InputEndedNote();
  if (const std::exception_ptr error = FInput->KeepError())
    note += (note.empty() ? "" : " - ") + SaveStoppedNote(ExceptionText(error));
  FStatus.SetNote(TNote::Input, note);
}

void TDocumentTab::ShowIndexPanel() {
  ShowInputState();
  FStatus.SetNote(TNote::Filter, FFiltered ? FFiltered->StatusNote() : std::string());
  FStatus.SetNote(TNote::Gone, PresenceNote(FText ? FText->Presence() : TOpenedText::TPresence::Present));
  FStatus.SetNote(TNote::ReadError, FView->ReadError());
  Changed();
}
