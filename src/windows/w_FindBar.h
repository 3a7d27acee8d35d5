// The main window's find bar: a pattern with its history, match case and regular expression,
// Next, Previous and Find all over the file shown, run on threads of their own, the line found
// made current in the main grid, and the list of every matching line below the bar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "c_jxVirtualStringGrid.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "search/u_EncodedRequest.h"
#include "search/u_FindAll.h"
#include "search/u_FindStep.h"
#include "text/u_TextEncoding.h"
#include "u_jxInputValidator.h"

class QShortcut;
class QSplitter;
class TOpenedText;
class TTextFileIndexer;

/// The file a search runs over, as the window shows it; Indexer is none while no file is shown.
struct TFindFile {
  std::string Filename;
  TTextEncoding Encoding = TTextEncoding::Utf8;
  TTextFileIndexer* Indexer = nullptr;
};

/// What the bar asks of its window.
struct TFindBarHost {
  /// The file shown now; null for none.
  std::function<TOpenedText*()> Text;
  /// A paint of the list could not read the 0-based line `_Line`: the window's status bar says
  /// so, as for its own lines.
  std::function<void(int32_t _Line, const std::string& _Message)> ReadFailed;
  /// The status bar's note on the search: "Search wrapped", "Not found: <pattern>", ...; "" for none.
  std::function<void(const std::string& _Note)> SetNote;
  /// A search put its pattern first in the history; may be empty.
  std::function<void()> HistoryChanged;
  /// A step found a match in 0-based line `_Line`, now current: its bytes [_Start, _Start +
  /// _Length) of the line (after the first line's byte order mark) are to be shown; may be empty.
  std::function<void(int32_t _Line, int64_t _Start, int64_t _Length)> ShowMatch;
};

/// The bar lies in its page's layout below the main grid, the list of
/// matching lines below the bar, the grid and the two in a splitter whose handle, above the bar,
/// gives the list its height; bar and list are hidden until used. The pattern takes the width
/// the bar's other controls leave, the count keeps the room of its number, and the history's
/// popup is as wide as its widest pattern. The bar's keys: Enter and F3 find the next match,
/// Shift+Enter and Shift+F3 the previous one (F3 and Shift+F3 anywhere in the window while the page shows, with the
/// pattern and options the bar holds, whether the bar is open or not; they show it, and open it
/// while it has no pattern), Esc closes the bar (its Close button is the form's cancel button);
/// "/" in the main grid opens it. A closed bar keeps the match found last, so that F3 goes on
/// after it. While the bar is open every match of the pattern searched last is highlighted in
/// the lines shown, the match found last in a colour of its own, and so are the matches in the
/// list. The pattern is checked as it is typed: one that cannot be searched for paints the edit
/// in the validator's error colour, with the marker beside it and the reason in the bar, and the
/// search buttons are disabled; the reason also replaces what the bar and the status bar said of
/// the searches before (their notes, Find all's count), and Find all's list, another pattern's,
/// is emptied. A line an expression gives up on (its match limit) is painted without highlights.
///
/// Next and Previous start at the current line of the main grid (after the match found last when
/// that is on it) and wrap around the file ("Search wrapped"); the line found becomes current,
/// in the middle of the view. A search that does not end within a moment shows "Searching..."
/// and goes on on its thread; the window stays usable. Find all fills the list, its count
/// growing as the search runs. The list's current row (a click, the arrows and Page keys) shows
/// its line in the main grid; Enter and a double click also give the main grid the focus. Shift
/// with a click or a key selects a range of rows, Ctrl+click adds a row to the selection (a
/// plain click or key leaves only its own row); SelectedLines are what Copy copies while the
/// list has the focus. A match past the end of an index whose scan stopped early (a fault, an
/// abort) would wait for lines that never come: the search ends there with "Search stopped: the
/// index ends at line <n>" (in the note for a step, after the count for Find all, whose list
/// keeps the lines before). A new search ends the one of its kind before it (Find all also a
/// running Next), and so do closing the bar and EndSearches, which also forgets the match found
/// last.
class TFindBar : public gui::TControlOf<QWidget> {
  Q_OBJECT

public:
  /// Builds the bar and the list on `_Page` (which owns both) below `_Display`, its main grid, in
  /// the page's box layout. The keys that work anywhere work anywhere in the page, while it shows.
  TFindBar(QWidget* _Page, TjxVirtualStringGrid* _Display, TFindBarHost _Host);
  ~TFindBar() override;

  /// The background of every match shown, and of the one found last.
  static constexpr gui::TColor MatchColor = gui::RGB(255, 236, 110);
  static constexpr gui::TColor CurrentMatchColor = gui::RGB(255, 150, 40);

  // Components, owned by the bar through Qt (the splitter by the page, the list by the splitter's
  // lower part, which also holds the bar).
  gui::TLabel* l_Pattern;
  gui::TComboBox* cb_Pattern;
  gui::TCheckBox* cx_MatchCase;
  gui::TCheckBox* cx_Regex;
  gui::TButton* b_Previous;
  gui::TButton* b_Next;
  gui::TButton* b_FindAll;
  gui::TLabel* l_Result;
  gui::TButton* b_Close;
  QSplitter* spl_List;
  TjxVirtualStringGrid* sg_Matches;
  gui::TTimer* tim_Search;

  /// Shows the bar and puts the focus into the pattern, its text selected.
  void Open();
  /// Ends the searches and hides the bar and the list; the main grid gets the focus back.
  void CloseBar();
  /// F3, Shift+F3 and Find all with the pattern as the bar holds it; a pattern that cannot be
  /// searched for does nothing (the bar says why), one that finds nothing says so in the note.
  void FindNext();
  void FindPrevious();
  void FindAll();
  /// The bar opened on `_Pattern` with its options, and Next from the start of the file: the
  /// first match (a command line's +/PATTERN).
  void FindFirst(const std::string& _Pattern, bool _Regex, bool _MatchCase);
  /// The patterns of the history, the latest first; SetHistory puts `_Patterns` in their place
  /// (another bar's, or the last run's), the pattern typed left as it is.
  std::vector<std::string> History() const;
  void SetHistory(const std::vector<std::string>& _Patterns);
  /// Aborts the running searches, waits for their threads and empties the list: before the
  /// window's file or index goes away.
  void EndSearches();
  /// A Next or Previous is still searching.
  bool Stepping() const { return FStep != nullptr; }
  /// Find all's search, while the list holds its lines (none before the first or after an end).
  const TFindAll* CurrentFindAll() const { return FFindAll.get(); }
  /// The line shown in row `_Row` of the list; -1 for none.
  int32_t ListedLine(int32_t _Row) const;
  /// The 0-based lines of the rows selected in the list, in the list's order; none while it
  /// lists nothing.
  std::vector<int32_t> SelectedLines() const;

protected:
  void changeEvent(QEvent* _Event) override;
  /// Enter in the pattern: Next; Shift+Enter: Previous.
  bool eventFilter(QObject* _Watched, QEvent* _Event) override;

private:
  void CreateControls();
  void CreateList();
  void CreateShortcuts();
  /// Puts the main grid, the bar and the list into the splitter where the grid was.
  void PlaceInSplitter();
  /// The list shown or hidden; a list shown again takes the height it had.
  void ShowList(bool _Visible);
  /// The bar shown or hidden, and the splitter's lower part with it.
  void ShowBar(bool _Visible);
  /// The splitter's lower part as high as the bar, or the bar and the list.
  void FitPane();
  /// The text beside the buttons; it keeps at least the room of its count.
  void ShowResult(const std::string& _Text);
  /// The history's popup as wide as its widest pattern.
  void FitHistoryPopup();
  /// Ends the searches and empties the list, keeping the match found last.
  void StopSearches();
  /// Ends Find all's search and empties the list.
  void EmptyList();
  void CheckInput();
  /// The validator's marker made anew beside the pattern where it is now.
  void PlaceMarker();
  /// PlaceMarker once the event at hand is over: a move of the pattern may come while the marker
  /// it replaces is being shown.
  void QueueMarkerPlacement();
  /// The status bar's note through the host, kept to know whether it is the refusal's.
  void SetNote(const std::string& _Note);
  /// The pattern as the bar holds it, compiled for the file shown (once per request and file) and
  /// put first in the history; null while the bar refuses it or no file is shown. The note says
  /// why one that is not Searchable cannot be found.
  std::shared_ptr<const TEncodedRequest> PatternFor(const TFindFile& _File);
  void RememberPattern(const std::string& _Pattern);
  /// "Not found: <pattern>", a pattern of more than 80 characters cut to 80 and "...".
  static std::string NotFoundNote(const std::string& _Pattern);
  void Step(bool _Forward);
  /// Where a step starts: after the match found last when it is on the current line, else at
  /// that line's start.
  int64_t StepOffset(const TFindFile& _File, bool _Forward) const;
  void EndStep();
  void ShowStepResult();
  /// "Search stopped: the index ends at line <n>", for a match past an index that stopped.
  std::string IndexStoppedNote() const;
  void ShowLine(int32_t _Line);
  /// The list's rows and the count as Find all's search has them; returns the search's state
  /// that the count shows.
  TSearchRun::TState ShowListProgress();
  void FitListColumns();
  /// Shows the line of the list's row `_Row` in the main grid.
  void ShowListedLine(int32_t _Row);
  /// Shows the line of the list's current row, the main grid given the focus.
  void ChooseListedLine();
  void tim_SearchTimer(QObject* _Sender);
  void sg_MatchesGetRowHead(TCustomjxVirtualStringGrid* _Sender, int _Row, gui::TGridDrawState _State,
                            std::string& _Text, gui::TAlignment& _HAlign, TjxCellVertAlign& _VAlign, gui::TFont& _Font,
                            gui::TColor& _Color);
  void sg_MatchesGetNonfixedCellData(TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                     gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                     TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color);
  void sg_MatchesKeyDown(QObject* _Sender, int& _Key, gui::TShiftState _Shift);
  void sg_MatchesMouseDown(QObject* _Sender, gui::TMouseButton _Button, gui::TShiftState _Shift, int _X, int _Y);
  void sg_DisplayGetHighlights(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row, const std::string& _Text,
                               int64_t _Reach, std::vector<TjxCellHighlight>& _Highlights);
  void sg_MatchesGetHighlights(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row, const std::string& _Text,
                               int64_t _Reach, std::vector<TjxCellHighlight>& _Highlights);
  /// The matches of `_Pattern` in `_Text`, the line shown in a text cell, that start before
  /// `_Reach`; the one that starts at `_Current` bytes into the line's text (-1: none) in the
  /// current match's colour.
  /// Reads line `_Line` of the file shown for a cell of the list, as a paint draws it or whole.
  void ReadListedLine(TCustomjxVirtualStringGrid* _Sender, int32_t _Line, gui::TAlignment _HAlign, std::string& _Text);
  TFindFile FileShown() const;
  void AddHighlights(const TEncodedRequest* _Pattern, const std::string& _Text, int64_t _Reach, int64_t _Current,
                     std::vector<TjxCellHighlight>& _Highlights);

  QWidget* FPage;
  TjxVirtualStringGrid* FDisplay;
  TFindBarHost FHost;
  // Made by the first check; its marker lies on the bar. A field, so it goes before the bar's
  // children do.
  std::shared_ptr<IjxInputValidator> FInputValidator;
  // The pattern searched last, compiled for the file it was searched in.
  std::shared_ptr<const TEncodedRequest> FPattern;
  std::string FPatternFile;
  // The match found last by a step: its line, its start in the file and its length, and its
  // start in the line's shown text as TTextRange::SourceOffset counts it.
  struct TStepMatch {
    int32_t Line = -1;
    int64_t Offset = 0;
    int64_t Length = 0;
    int64_t InLine = -1;
  };
  TStepMatch FFound;
  std::shared_ptr<const TEncodedRequest> FStepPattern;
  std::unique_ptr<TFindStep> FStep;
  std::unique_ptr<TFindAll> FFindAll;
  std::shared_ptr<const TEncodedRequest> FListPattern;
  int64_t FListedCount = 0;
  // The matches of the line painted last; kept for their room.
  std::vector<TTextRange> FRanges;
  // The reason the bar shows for the pattern it refuses, to take it away once the pattern is fine.
  std::string FLastRefusal;
  // A new marker is on its way (QueueMarkerPlacement).
  bool FMarkerQueued = false;
  // The note the bar gave the status bar last.
  std::string FNote;
  // The height of the splitter's lower part (the bar and the list) while the list was shown
  // last; 0 before it was shown.
  int FListPaneHeight = 0;
  // The rows Ctrl+click added to the list's selection (they go with the next plain move).
  std::vector<int32_t> FPickedRows;
  // The list's selection before its current row moved last.
  gui::TGridRect FBeforeClick{};
};
