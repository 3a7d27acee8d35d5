// The program's main window: one text file in a virtual grid, line numbers beside the lines read
// from the file as they are painted, the index growing in the background and polled for progress.
//
// Folder windows/: the forms and what they need of Qt. It includes every folder but app/.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>

#include "c_jxVirtualStringGrid.h"
#include "document/u_Follow.h"
#include "document/u_OpenedText.h"
#include "document/u_StatusText.h"
#include "gui/Actions.h"
#include "gui/Dialogs.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/Menus.h"
#include "windows/u_FaultBox.h"

/// The main window. Its constructor shows the open dialog before the window is ever visible.
/// While no file is shown the grid has one empty row "1" and the panels read "Total lines: 0" and
/// "Current line: 1". The file shown is a TOpenedText of the window's: the window turns what it
/// reports into paint and status text.
///
/// The first panel tells the state of the index: "Indexing <p>% (<n> lines)" while the scan runs,
/// "Total lines: <n>" once it reached the end ("Total lines: <n> (checking the index)" while an
/// index found on disk is compared with the text line by line; one that differs is rebuilt as
/// below), "Indexing stopped: <error>" when it failed (the
/// error is also shown in the application's message box, and the lines found before it stay;
/// the watch's looks and F5 try again from the last line start, and the panel keeps naming the
/// error until a try finds a line), "Index did not fit the text: rebuilding" after a line read
/// did not fit its index entries (the index is emptied and scanned anew, and the line current
/// then is current again once the scan reaches it, or the last line of a shorter scan; such a
/// line is never shown; in a file cut shorter or replaced since its scan it is the file that changed, which is
/// shown anew as the watch would). A line that cannot be read is painted empty and " - Cannot read line <n>: <error>"
/// follows the first panel's text until that line reads again or the index or the file changes.
/// The second panel always shows the current row's line.
///
/// Where the platform has a primary selection (X11's, pasted with the middle button), a range of
/// lines the user selects (a drag, or Shift with a click or keys) is also put there, as the text
/// Copy gives, when the gesture ends; the current row alone, as a click or a plain key leaves
/// it, is no selection to paste and leaves the primary selection as it was. A selection that
/// Copy would refuse gives up the primary selection instead, without a message box:
/// " - No middle-click paste: <why>" follows the first panel's text until the current row moves
/// or the file or the index changes.
///
/// A file is read in one encoding, found when it is opened (DetectFileEncoding) or chosen with
/// View > Encoding for as long as it stays open; lines are shown and copied in it, and the third
/// panel names it. A choice whose line ends are other code units (UTF-16 against bytes) indexes
/// the file anew.
///
/// Once scanned, the file is watched (inotify, and a look every half second where that says
/// nothing): lines written to it are indexed from the last line start on and shown, the last
/// line read again. A file cut shorter, or another file at its name (log rotation), is shown
/// anew from its start with " - File truncated: reloaded" or " - File replaced: reloaded" after
/// the first panel's text. A file whose name is gone keeps the lines the window can still read
/// through the file it holds open, with " - File deleted: showing what was read" (" - File moved
/// away: showing what was read" while the file has another name) after the first panel's text;
/// its index file is removed when the window lets the file go while the name is still missing.
/// View > Follow end (F) keeps the last line current and in view as the file grows, with
/// "Following" in the fourth panel, until the user scrolls or moves away from it; Ctrl+End or F
/// takes it up again. View > Reload (F5) looks at the file at once.
///
/// Where no index file can be kept (another window writes it, a full disk, an unusable cache),
/// the index is held in memory and " - Index in memory: <why>" follows the
/// first panel's text while the file is shown, and in the status bar's tip; no box.
///
/// A fault is boxed once for the file shown: the text boxed last is not boxed again (a try
/// again that fails alike, the index write at the close after a full disk at the scan); the
/// status bar says it instead. Opening a file forgets it.
///
/// Lines show in the desktop's fixed-pitch font (TABs to every eighth column), the menus and the
/// status bar in its general font; View > Larger text, Smaller text and Normal size (Ctrl+Plus
/// or Ctrl+=, Ctrl+Minus, Ctrl+0) change the lines' size for the session. The line-number column
/// fits the most lines the file's size allows (a byte a line), so that it does not move while the
/// scan counts them; the text column is as wide as the widest line drawn so
/// far, or the view, and scrolls sideways by pixels (Home, End, Shift+wheel, a tilted wheel). A
/// line longer than the grid draws ends with "... <n> more bytes", the bytes of the file not
/// drawn; Copy still takes it whole. The current line is highlighted across the row.
///
/// The window opens at the size and place it had when last closed (RestoreWindowPlace), on a
/// first run at two thirds of the screen and at least a hundred columns of text wide. Each panel
/// of the status bar is as wide as the largest figure it shows; the first panel's notes show as
/// far as they fit, whole words only, and its tip gives its state and each note on a line.
class TDocumentView;
class TFileWatch;
class TFindBar;

class Tf_Vandrel : public gui::TForm {
  Q_OBJECT

public:
  /// Builds the window and runs ChooseAndOpenFile. An error opening the chosen file is written to
  /// standard error ("Vandrel: <message>") and shown through the application's exception
  /// handling; the window is then built without a file, as after a cancel.
  explicit Tf_Vandrel(QWidget* _Owner = nullptr);
  /// Builds the window on `_StartFile` without the open dialog (a file named on the command
  /// line); an empty name runs the dialog as above. A file that cannot be opened is reported as
  /// above.
  explicit Tf_Vandrel(const std::string& _StartFile, QWidget* _Owner = nullptr);
  /// Releases the file as CloseFile does; a failed write of the index file is shown through the
  /// application's exception handling (standard error without one) unless it was boxed already,
  /// never raised.
  ~Tf_Vandrel() override;

  /// The narrowest window that shows a hundred columns of text in the lines' font beside the
  /// widest line numbers, the scroll bar and the frame.
  int LeastWindowWidth() const;

  // Components, owned by the window through Qt.
  TjxVirtualStringGrid* sg_Display = nullptr;
  gui::TStatusBar* TheStatusBar = nullptr;
  gui::TTimer* tim_Update;
  gui::TMainMenu* TheMainMenu;
  gui::TMenuItem* mi_File;
  gui::TMenuItem* mi_Open;
  gui::TMenuItem* mi_Exit;
  gui::TMenuItem* Line1;
  gui::TMenuItem* mi_LineCopy;
  gui::TMenuItem* mi_LineFind;
  gui::TMenuItem* mi_LineGoto;
  /// Line > Search file (Ctrl+Shift+F): opens the find bar.
  gui::TMenuItem* mi_LineSearch;
  gui::TMenuItem* mi_View;
  gui::TMenuItem* mi_Encoding;
  /// View > Encoding: "Auto", then one item for each of TextEncodings in their order.
  std::vector<gui::TMenuItem*> mi_Encodings;
  gui::TMenuItem* mi_FollowEnd;
  gui::TMenuItem* mi_Reload;
  gui::TMenuItem* mi_ViewLarger;
  gui::TMenuItem* mi_ViewSmaller;
  gui::TMenuItem* mi_ViewNormal;
  gui::TOpenDialog* TheOpenDialog;
  gui::TPopupMenu* pm_Grid;
  gui::TMenuItem* mi_Copy;
  gui::TActionList* TheActionList;
  gui::TAction* act_LineCopy;
  gui::TAction* act_FileOpen;
  gui::TAction* act_FileExit;
  gui::TAction* act_LineGoto;
  gui::TAction* act_LineFind;
  /// The find bar, and below it the list of matching lines, under the grid.
  TFindBar* TheFindBar;
  gui::TAction* act_ViewFollow;
  gui::TAction* act_ViewReload;
  /// The text size for the session: a point larger or smaller, or the desktop's size again.
  gui::TAction* act_ViewLarger;
  gui::TAction* act_ViewSmaller;
  gui::TAction* act_ViewNormal;
  /// Looks at the file now and then while nothing is scanned, where no file-system watch tells.
  gui::TTimer* tim_Watch;

protected:
  /// A file dropped from a file manager opens as File > Open would open it: the first of several,
  /// and a URL that is no local file is refused with a message.
  void dragEnterEvent(QDragEnterEvent* _Event) override;
  void dropEvent(QDropEvent* _Event) override;
  /// A new desktop font reaches the lines and the panels too.
  void changeEvent(QEvent* _Event) override;
  /// The size and place are kept for the next run (SaveWindowPlace).
  void closeEvent(QCloseEvent* _Event) override;

private:
  void CreateComponents();
  void CreateActions();
  void CreateMenus();
  void CreateGrid();
  void CreateStatusBar();
  void CreateFindBar();

  void act_FileOpenExecute(QObject* _Sender);
  void act_FileExitExecute(QObject* _Sender);
  void act_LineCopyExecute(QObject* _Sender);
  void act_LineFindExecute(QObject* _Sender);
  void act_LineGotoExecute(QObject* _Sender);
  void sg_DisplaySelectCell(QObject* _Sender, int _Col, int _Row, bool& _CanSelect);
  void sg_DisplayRangeSelected(QObject* _Sender);
  void tim_UpdateTimer(QObject* _Sender);

  /// Runs the open dialog; a chosen file is opened, a cancel changes nothing.
  void ChooseAndOpenFile();
  /// Releases the file shown, then opens `_Filename`; the grid starts with one row, line 1
  /// current and at the top. A failure to write the index of the file released is shown
  /// (ShowFault) and the open goes on. Raises EOSError when the text file or the index file
  /// cannot be opened; the window then shows no file.
  void OpenFile(const std::string& _Filename);
  /// The view of a file just opened: its lines indexed so far, title, tip, ticks, watch.
  void ShowOpenedFile(const std::string& _Filename);
  /// Runs a step of the document that may open the file anew; when that fails, the file is
  /// dropped (ShowNoFile) and the error raised.
  TOpenedText::TChange DocumentStep(const std::function<TOpenedText::TChange()>& _Step);
  /// Shows what a step of the document did: ticks for a scan that goes on, the file anew for one
  /// opened anew (its note after the first panel's text), the rebuild.
  void ShowChange(TOpenedText::TChange _Change);
  /// The file opened anew by the document, keeping following; `_Note` then follows the first
  /// panel's text.
  void ShowReopened(const std::string& _Note);
  /// What became of the file (TOpenedText::Look), shown; nothing without a file.
  void CheckTextChange();
  /// CheckTextChange for the watch, F5 and a scan's end: a fault it raises goes to ShowFault.
  void LookAtText();
  /// The first panel names why the index is held in memory, once it is.
  void NoteIndexInMemory();
  /// The fault boxed once (FFaults); one boxed already follows the first panel's text instead.
  void ShowFault(std::exception_ptr _Error);
  /// CloseFile, a failure of it shown by ShowFault: everything is released all the same.
  void CloseFileShowingFault();
  /// Watches the file's name and folder, as they are now.
  void WatchFile();
  void act_ViewFollowExecute(QObject* _Sender);
  void act_ViewReloadExecute(QObject* _Sender);
  void sg_DisplayKeyDown(QObject* _Sender, int& _Key, gui::TShiftState _Shift);
  void sg_DisplayTopLeftChanged(QObject* _Sender);
  /// Following on or off; on, the last line becomes current and comes into view.
  void SetFollow(bool _Follow);
  /// The last line current and in view, for following.
  void ShowLastLine();
  /// View > Encoding: item `_Item` of mi_Encodings (0 for Auto) becomes the file's encoding.
  void ChooseEncoding(size_t _Item);
  /// The third panel and the menu's check show the encoding.
  void ShowEncoding();
  /// Stops the timer, releases the file shown (nothing when none is) and shows no file. Raises
  /// EOSError when the index file could not be written; everything is released all the same.
  void CloseFile();
  /// The release steps of CloseFile without the timer and the view.
  void ReleaseFile();
  /// Releases the file, dropping a failure to write its index, and shows no file.
  void DropFile() noexcept;
  /// The index is scanned anew: the grid goes back to the lines indexed, and the line current
  /// now is current again once the scan has it.
  void ShowRebuilding();
  /// Standard error and the application's message box get the error that ended the first open.
  void ReportStartupError(std::exception_ptr _Error);
  /// The grid grows to `_Count` lines; the current-line panel follows a row pulled back.
  /// "Indexing <per cent>% (<count> lines)" for the scan running.
  std::string ScanProgressText(int32_t _Count) const;
  /// Ticks at once and often until a screen of lines is indexed (FFirstScreen), then at the
  /// progress pace.
  void StartTicks();
  void ShowLineCount(int32_t _Count);
  /// The line current before a rebuild becomes current again once the `_Count` lines indexed
  /// hold it, or the scan is over (`_Final`).
  void ShowWantedLine(int32_t _Count, bool _Final);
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
  void ShowIndexPanel();
  /// Each panel as wide as the largest figure it shows: 2,147,483,647 lines, the longest
  /// encoding name.
  void FitPanels();

  /// Panel 1 shows the line number of grid row `_Row`.
  void UpdateCurrentLinePanel(int32_t _Row);
  /// The lines selected in the find bar's list, as the grid's Copy gives its own.
  std::string ListedText();
  /// The first panel's note on the primary selection ("" for none).
  void SetSelectionNote(const std::string& _Note);

  // The file shown; null while none is.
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
};
