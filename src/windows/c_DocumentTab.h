// One document of the main window: the file shown in a grid of its own with its find bar and list,
// the ticks that poll the scan, the watch on the file, following and the first panel's notes. The
// window holds one of these a tab and shows the current one's status; everything that happens
// to a file happens here, so that tabs never share a search, a watch or a fault.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "c_jxVirtualStringGrid.h"
#include "document/u_Follow.h"
#include "document/u_InputSpool.h"
#include "document/u_Marks.h"
#include "document/u_OpenOptions.h"
#include "document/u_OpenedText.h"
#include "document/u_StatusText.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "windows/c_FilteredView.h"
#include "windows/u_FaultBox.h"

class TDocumentTab;
class TDocumentView;
class TFileWatch;
class TFindBar;

/// What a tab asks of its window.
struct TDocumentTabHost {
  /// The tab's status, title, encoding or following changed: shown when the tab is current.
  std::function<void(TDocumentTab& _Tab)> Changed;
  /// A file of the user's is about to be let go (closed, or the tab with it): what it showed
  /// may be kept.
  std::function<void(TDocumentTab& _Tab)> Releasing;
  /// The marks changed.
  std::function<void(TDocumentTab& _Tab)> MarksChanged;
  /// The find bar's history changed: the other tabs' bars share it.
  std::function<void(TDocumentTab& _Tab)> FindHistoryChanged;
};

/// A tab without a file shows one empty row "1", "Total lines: 0" and "Current line: 1". Its
/// status (the first panel's state and notes, the current line, the encoding, following) is what
/// the main window's status bar shows while the tab is current; every change of it calls the
/// host's Changed.
class TDocumentTab : public QWidget {
  Q_OBJECT

public:
  TDocumentTab(QWidget* _Parent, TDocumentTabHost _Host);
  /// Releases the file as CloseFile does; a failed write of the index file is boxed unless it was
  /// boxed already, never raised.
  ~TDocumentTab() override;

  // Components, owned by the tab through Qt.
  TjxVirtualStringGrid* sg_Display;
  /// The filtered view, in the main grid's place while it shows (ShowFiltered).
  TjxVirtualStringGrid* sg_Filtered;
  /// The find bar, and below it the list of matching lines, under the grid.
  TFindBar* TheFindBar;
  gui::TTimer* tim_Update;
  /// Looks at the file now and then while nothing is scanned, where no file-system watch tells.
  gui::TTimer* tim_Watch;
  /// Polls the filter's search while a filter is set.
  gui::TTimer* tim_Filter;

  /// The document shown; null while none is.
  TOpenedText* Text() const { return FText.get(); }
  TDocumentView& View() const { return *FView; }
  /// The first panel's state and notes.
  const TStatusText& Status() const { return FStatus; }
  /// The line of the current row, 1-based, as the second panel names it.
  int64_t CurrentLine() const { return FCurrentLine; }
  bool Following() const { return FFollow.On(); }
  /// The status bar's tip: the file's path, and why its index is held in memory.
  std::string StatusTip() const;
  /// What the tab and the title bar call the file: its name, or "Standard input"; "" for none.
  std::string Title() const;
  /// The pipe read into the file shown (OpenInput); null for a file of the user's.
  TInputSpool* Input() const { return FInput.get(); }

  /// Releases the file shown, then opens `_Filename`; the grid starts with one row, line 1
  /// current and at the top. A failure to write the index of the file released is shown
  /// (ShowFault) and the open goes on. Raises EOSError when the text file or the index file
  /// cannot be opened; the tab then shows no file.
  void OpenFile(const std::string& _Filename);
  /// Releases the file shown, then shows the spool file `_Input` fills from a pipe as it grows,
  /// following; the first panel says "Reading from standard input (<n> lines)" while it flows.
  /// The spool, and with it its file, goes with the tab or the next file. Raises as OpenFile.
  void OpenInput(std::unique_ptr<TInputSpool> _Input);
  /// File > Save as: standard input's text kept at `_Path` (TInputSpool::Keep), the first panel
  /// saying so. Raises what Keep raises.
  void KeepInput(const std::string& _Path);
  /// Stops the ticks, releases the file shown (nothing when none is) and shows no file. Raises
  /// EOSError when the index file could not be written; everything is released all the same.
  void CloseFile();
  /// CloseFile, a failure of it shown by ShowFault: everything is released all the same.
  void CloseFileShowingFault();

  /// Line > Copy: the lines selected where the user works, the list's while it has the focus
  /// (a list of no lines leaves the clipboard as it was), the current line of the filtered view
  /// while it shows.
  void CopySelection();
  /// Line > Goto: the dialog over `_Owner`; the line chosen current and in view.
  void GoToLine(gui::TForm* _Owner);
  /// Line `_Line` (1-based; past the lines indexed: the last of them) current, in the middle of
  /// the view.
  void ShowLine(int64_t _Line);
  /// Line `_Line` current as ShowLine makes it, at once when it is indexed, else once the scan
  /// reaches it (the last line of a shorter file once the scan ends); a row the user chooses
  /// before forgets it.
  void ShowLineWhenIndexed(int64_t _Line);
  /// The file just opened shown as `_Options` ask: in their encoding, at the pattern's first match
  /// (the find bar open on it), following, at the end or at their line, the first of these asked.
  void ShowAsAsked(const TOpenOptions& _Options);
  /// Following on or off; on, the last line becomes current and comes into view.
  void SetFollow(bool _Follow);
  /// Long lines wrapped or not (TDocumentView::SetWrapped); following goes on at the end.
  void SetWrapped(bool _Wrapped);
  /// View > Reload: the file looked at at once.
  void LookAtText();
  /// The marked lines: Line > Mark line (Ctrl+F2) or a click in the number column marks a line
  /// or takes its mark away; F2 and Shift+F2 go to the next and the previous mark round the ends.
  /// Another file, or another at the file's name, has none until SetMarks gives it its own.
  const TMarks& Marks() const { return FMarks; }
  void SetMarks(TMarks _Marks);
  void ToggleMark(int32_t _Line);
  void ToggleCurrentMark();
  void GoToMark(bool _Forward);
  /// Line > Copy marked lines: the marked lines, each with CR LF, as Copy gives lines.
  void CopyMarkedLines();
  /// View > Filter lines: the lines `_Request` shows, in the filtered view, which shows. Raises
  /// rtl::Exception naming a pattern that cannot be searched for.
  void SetFilter(const TFilterRequest& _Request);
  const TFilteredView& Filter() const { return *FFiltered; }
  /// View > Filtered view: the filtered view in the main grid's place, or the main grid again
  /// with the line current in the filtered view current; the focus goes with it.
  void ShowFiltered(bool _Filtered);
  bool ShowingFiltered() const { return FShowingFiltered; }
  /// View > Encoding: the file read in `_Encoding` (none: the one found by itself).
  void ChooseEncoding(std::optional<TTextEncoding> _Encoding);

protected:
  /// A line kept to be shown (ShowLineWhenIndexed, a rebuild) is shown once the tab is.
  void showEvent(QShowEvent* _Event) override;

private:
  void CreateGrid();
  void CreateFindBar();
  void CreateFilteredView();
  /// The filtered view's font, rows and columns as the main grid's.
  void FitFilteredColumns();
  /// The line of the filtered view's row `_Row` is the tab's current line (none yet: as it was).
  void TakeFilteredLine(int32_t _Row);
  /// A filter that started has found its first line at or after the line current then: that
  /// one is current, in the middle of the view.
  void ReachFilterTarget();
  void CreateTimers();

  void sg_DisplaySelectCell(QObject* _Sender, int _Col, int _Row, bool& _CanSelect);
  void sg_DisplayRangeSelected(QObject* _Sender);
  void sg_DisplayKeyDown(QObject* _Sender, int& _Key, gui::TShiftState _Shift);
  void sg_DisplayTopLeftChanged(QObject* _Sender);
  void sg_DisplayMouseDown(QObject* _Sender, gui::TMouseButton _Button, gui::TShiftState _Shift, int _X, int _Y);
  /// A drag over part of a line ended: the part is the primary selection.
  void PartSelected();
  void tim_UpdateTimer(QObject* _Sender);

  /// The view of a file just opened: its lines indexed so far, ticks, watch.
  void ShowOpenedFile();
  /// Runs a step of the document that may open the file anew; when that fails, the file is
  /// dropped (ShowNoFile) and the error raised.
  TOpenedText::TChange DocumentStep(const std::function<TOpenedText::TChange()>& _Step);
  /// Shows what a step of the document did: ticks for a scan that goes on, the file anew for one
  /// opened anew (its note after the first panel's text), the rebuild.
  void ShowChange(TOpenedText::TChange _Change);
  /// The file opened anew by the document after `_Change`, keeping following (and the marks of a
  /// file cut shorter); its note then follows the first panel's text.
  void ShowReopened(TOpenedText::TChange _Change);
  /// What became of the file (TOpenedText::Look), shown; nothing without a file.
  void CheckTextChange();
  /// The first panel names why the index is held in memory, once it is.
  void NoteIndexInMemory();
  /// The fault boxed once (FFaults); one boxed already follows the first panel's text instead.
  void ShowFault(std::exception_ptr _Error);
  /// Watches the file's name and folder, as they are now.
  void WatchFile();
  /// The line the view keeps current and in view once the scan holds it and the tab shows.
  void ShowKeptLine();
  /// The last line current and in view, for following.
  void ShowLastLine();
  /// The release steps of CloseFile without the timer and the view.
  void ReleaseFile();
  /// Releases the file, dropping a failure to write its index, and shows no file.
  void DropFile() noexcept;
  /// The index is scanned anew: the grid goes back to the lines indexed, and the line current
  /// now is current again once the scan has it.
  void ShowRebuilding();
  /// "Indexing <per cent>% (<count> lines)" for the scan running.
  std::string ScanProgressText(int32_t _Count) const;
  /// Ticks at once and often until a screen of lines is indexed (FFirstScreen), then at the
  /// progress pace.
  void StartTicks();
  /// The grid grows to `_Count` lines.
  void ShowLineCount(int32_t _Count);
  /// The first panel names why the scan ended early; an error is shown once in a message box.
  void ShowScanStopped(std::exception_ptr _Error);
  /// One empty row, line 1 current, "Total lines: 0".
  void ShowNoFile();
  /// Once the reads of a paint are over (TDocumentView::OnReadsOver): rebuilds the index when a
  /// line did not fit it, shows the read error state and widens the text column to the widest
  /// line drawn.
  void AfterCellReads();
  /// The first panel shows the index state `_Text` (and a read error after it).
  void SetIndexText(const std::string& _Text);
  /// The notes that follow the document's presence and the view's read error brought up to date,
  /// and the status shown.
  void ShowIndexPanel();
  /// Standard input's count in the state's place while it flows, and how it ended in its note.
  void ShowInputState();
  /// The lines selected in the find bar's list, as the grid's Copy gives its own.
  std::string ListedText();
  /// The first panel's note on the primary selection ("" for none).
  void SetSelectionNote(const std::string& _Note);
  /// Row `_Row` is current (or about to be, when the grid asks whether it may): its line is
  /// the one named.
  void ShowCurrentRow(int32_t _Row);
  void Changed();

  TDocumentTabHost FHost;
  // Standard input's spool, whose file FText shows; released after FText.
  std::unique_ptr<TInputSpool> FInput;
  std::unique_ptr<TOpenedText> FText;
  // The grid as the file's view: its cells, columns and text size.
  std::unique_ptr<TDocumentView> FView;
  std::unique_ptr<TFileWatch> FWatch;
  TFollow FFollow;
  // Until a screen of lines is indexed the ticks come often.
  bool FFirstScreen = false;
  // The fault boxed last for the file shown, which is not boxed again.
  TFaultBox FFaults;
  // The first panel: the index state and the notes after it.
  TStatusText FStatus;
  TMarks FMarks;
  std::unique_ptr<TFilteredView> FFiltered;
  bool FShowingFiltered = false;
  // The grid asks before it moves its current row: the line named is kept here.
  int64_t FCurrentLine = 1;
  // The line (0-based) a filter started at: its first shown line at or after it becomes current
  // once the search finds it, unless the user moves first; -1 for none.
  int32_t FFilterTarget = -1;
  bool FMovingFiltered = false;
};
