// A tab's filtered view: the lines a filter shows, under the file's own line numbers.
#include "windows/c_FilteredView.h"

#include <algorithm>
#include <utility>

#include "document/u_LineNumberFormat.h"
#include "document/u_OpenedText.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "search/u_EncodedRequest.h"
#include "search/u_LineFilter.h"
#include "u_jxTranslator.h"
#include "windows/c_DocumentView.h"

using namespace gui;

namespace {

// The patterns of `_Patterns` compiled for `_Text`'s encoding; one that can never match is none.
std::vector<std::shared_ptr<const TPattern>> Compiled(const std::vector<std::string>& _Patterns,
                                                      const TFilterRequest& _Request, const TOpenedText& _Text) {
  // Keeps the order of `_Patterns`. One refused pattern throws out of the whole call, so a caller
  // gets either all of them compiled or none.
  std::vector<std::shared_ptr<const TPattern>> compiled;
  for (const std::string& pattern : _Patterns) {
    const TEncodedRequest request({pattern, _Request.Regex, _Request.MatchCase}, _Text.Encoding());
    if (request.Kind() == TEncodedRequest::TKind::Refused)
      throw rtl::Exception(rtl::Format(_("Cannot filter by %s: %s"), {pattern, request.Message()}));
    compiled.push_back(request.Pattern());
  }
  return compiled;
}

} // namespace

TFilteredView::TFilteredView(TjxVirtualStringGrid* _Grid, std::function<TOpenedText*()> _Text, TDocumentView& _View)
    : FGrid(_Grid), FText(std::move(_Text)), FView(_View) {
  // Both paint handlers turn the grid row into a file line first; a row without a line (-1) leaves
  // the cell as the grid prepared it.
  FGrid->OnGetRowHead = [this](TCustomjxVirtualStringGrid*, int _Row, TGridDrawState, std::string& _Cell,
                               TAlignment& _HAlign, TjxCellVertAlign&, TFont& _Font, TColor& _Color) {
    if (const int32_t line = LineOfRow(_Row); line >= 0)
      FView.PaintLineNumber(line, _Cell, _HAlign, _Font, _Color);
  };
  FGrid->OnGetNonfixedCellData = [this](TCustomjxVirtualStringGrid* _Sender, int, int _Row, TGridDrawState _State,
                                        std::string& _Cell, TAlignment& _HAlign, TjxCellVertAlign&, TFont& _Font,
                                        TColor& _Color) {
    if (const int32_t line = LineOfRow(_Row); line >= 0)
      FView.PaintLine(_Sender, line, _State, _HAlign, _Cell, _Font, _Color);
  };
  // Shared by double click and Enter. `OnChoose` is looked up at each call, so it may be set after
  // construction; with no line in the current row nothing is called.
  const auto choose = [this] {
    if (const int32_t line = LineOfRow(FGrid->Row()); line >= 0 && OnChoose)
      OnChoose(line);
  };
  FGrid->OnDblClick = [choose](QObject*) { choose(); };
  FGrid->OnKeyDown = [choose](QObject*, int& _Key, TShiftState) {
    if (_Key == Qt::Key_Return || _Key == Qt::Key_Enter) {
      _Key = 0;
      choose();
    }
  };
}

TFilteredView::~TFilteredView() = default;

// Without a document or its indexer this returns before the request is stored, so an earlier
// request and its filter stay as they were.
void TFilteredView::Start(const TFilterRequest& _Request) {
  TOpenedText* text = FText();
  if (!text || !text->Indexer())
    return;
  // Compiled before `Stop()`: a refused pattern throws here, while the filter running so far and
  // its rows are still untouched.
  TLineConditions conditions{Compiled(_Request.Includes, _Request, *text),
                             Compiled(_Request.Excludes, _Request, *text)};
  Stop();
  FRequest = _Request;
  FHasRequest = true;
  // Noted before the search begins, as the mark `Tick()` compares later scan ends with; text past
  // it makes the finished search go on.
  FSearchedTo = text->Indexer()->ScanEnd();
  FFilter = std::make_unique<TLineFilter>(text->Filename(), std::move(conditions), LineIndexSourceOf(*text->Indexer()));
  FGrid->SetRow(FGrid->FixedRows());
  Tick();
}

void TFilteredView::Restart() {
  if (FHasRequest)
    Start(FRequest);
}

// `FHasRequest` is left set, which lets `Restart()` filter again. The single row kept shows
// nothing, as `LineOfRow()` gives -1 without a filter.
void TFilteredView::Stop() {
  FFilter.reset();
  FGrid->SetRowCount(1);
  FGrid->Invalidate();
}

void TFilteredView::Clear() {
  Stop();
  FHasRequest = false;
}

void TFilteredView::Tick() {
  TOpenedText* text = FText();
  if (!FFilter || !text || !text->Indexer())
    return;
  const int64_t count = FFilter->Count();
  // At least one row even when nothing is found, and never more than an int holds: 0 lines give 1
  // row, 250 lines give 250.
  const int rows = static_cast<int>(std::clamp<int64_t>(count, 1, INT32_MAX - 1));
  if (rows != FGrid->RowCount()) {
    FGrid->SetRowCount(rows);
    FGrid->Invalidate();
  }
  // A file that grew since the search ended is searched on from the last line it saw, which may
  // have grown too; the lines before stay found.
  if (FFilter->Run().State() == TSearchRun::TState::Finished && text->ScanEnded() &&
      text->Indexer()->ScanEnd() > FSearchedTo) {
    // The first conditions were moved into the filter, so they are compiled again from the stored
    // request, for the encoding the text has now.
    TLineConditions conditions{Compiled(FRequest.Includes, FRequest, *text),
                               Compiled(FRequest.Excludes, FRequest, *text)};
    // Moved up to the new end, or the next tick that finds the search finished would start it
    // again over the same growth.
    FSearchedTo = text->Indexer()->ScanEnd();
    // `FFilter->Resume()` is evaluated before the assignment destroys the old filter, so what it
    // found is handed on to the new one.
    FFilter = std::make_unique<TLineFilter>(text->Filename(), std::move(conditions),
                                            LineIndexSourceOf(*text->Indexer()), FFilter->Resume());
  }
}

// The count is asked anew at each call. With no lines found, the one row kept fails the test 0 >=
// 0 and gives -1.
int32_t TFilteredView::LineOfRow(int _Row) const {
  if (!FFilter || _Row < FGrid->FixedRows() || _Row - FGrid->FixedRows() >= FFilter->Count())
    return -1;
  return FFilter->Lines()->Line(_Row - FGrid->FixedRows());
}

bool TFilteredView::Searching() const { return FFilter && FFilter->Run().State() == TSearchRun::TState::Running; }

int TFilteredView::RowOfLine(int32_t _Line) const {
  if (!FFilter || FFilter->Count() == 0)
    return FGrid->FixedRows();
  const int64_t index = std::min<int64_t>(FFilter->Lines()->LowerBound(_Line), FFilter->Count() - 1);
  return static_cast<int>(index) + FGrid->FixedRows();
}

std::string TFilteredView::StatusNote() const {
  if (!FHasRequest || !FFilter)
    return std::string();
  std::string note = rtl::Format(_("Filtered: %s lines"), {FormatLineNumber(FFilter->Count())});
  // The size test also keeps the division below from dividing by zero; 50 bytes done of 200 show
  // as 25%.
  if (FFilter->Run().State() == TSearchRun::TState::Running && FFilter->Size() > 0)
    note += rtl::Format(_(" (filtering %d%%)"), {FFilter->BytesDone() * 100 / FFilter->Size()});
  return note;
}
