// The program's main window: text files in tabs, each in a virtual grid, line numbers beside the
// lines read from the file as they are painted, the index growing in the background and polled
// for progress.
//
// Folder windows/: the forms and what they need of Qt. It includes every folder but app/.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/u_ColourRules.h"
#include "gui/Actions.h"
#include "gui/Dialogs.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/Menus.h"
#include "windows/c_DocumentTab.h"
#include "windows/u_Settings.h"

class QTabWidget;
class Tf_MarksList;

/// The main window. Its constructor shows the open dialog before the window is ever visible.
/// Each file shown has a tab of its own (TDocumentTab: its grid, find bar, watch and ticks); the
/// menus and keys act on the current tab, the title bar and the status bar show it. The tab bar
/// shows once two files are open (a lone file looks as it always did): a tab names its file, its
/// tip gives the path; Ctrl+Tab and Ctrl+PageDown go to the next tab, Ctrl+Shift+Tab and
/// Ctrl+PageUp to the one before, File > Close (Ctrl+W), the tab's close button or a middle click
/// closes one, and tabs reorder by drag. A file opened goes to the current tab while that shows
/// none, to its own tab when it is shown already, else to a new tab. Closing the last tab leaves
/// one without a file.
///
/// While no file is shown the grid has one empty row "1" and the panels read "Total lines: 0" and
/// "Current line: 1". The file shown is a TOpenedText of the tab's: the tab turns what it reports
/// into paint and status text.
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
  /// Builds the window on `_Files` (the command line's), each in its tab and shown as `_Options`
  /// ask, the first current; none runs the dialog as above. Each file that cannot be opened is
  /// reported as above, and the others open. "-" is standard input (OpenInput).
  /// `_Restore` opens the files open when the program last closed first (those still there).
  Tf_Vandrel(const std::vector<std::string>& _Files, const TOpenOptions& _Options, bool _Restore = false,
             QWidget* _Owner = nullptr);
  /// Releases every file as CloseFile does; a failed write of an index file is shown through the
  /// application's exception handling (standard error without one) unless it was boxed already,
  /// never raised.
  ~Tf_Vandrel() override;

  /// The narrowest window that shows a hundred columns of text in the lines' font beside the
  /// widest line numbers, the scroll bar and the frame.
  int LeastWindowWidth() const;

  /// The tab shown; there is always one, without a file when none is open.
  TDocumentTab* CurrentTab() const;
  int TabCount() const;
  TDocumentTab* Tab(int _Index) const;
  /// Shows `_Filename`: in its own tab when one shows it already, in the current tab while that
  /// shows no file, else in a new tab, which becomes current. Raises EOSError when the file or
  /// its index cannot be opened; a new tab made for it is closed again.
  void OpenFile(const std::string& _Filename, const TOpenOptions& _Options = TOpenOptions());
  /// Shows what comes through the pipe `_Fd` (standard input's, for "-"), spooled into a file of
  /// the cache folder, in a tab as OpenFile places one, following; the window owns `_Fd` from
  /// then on. Raises EOSError when no spool file can be made.
  void OpenInput(int _Fd);
  /// Closes tab `_Index`; the last one stays, without a file. A failure to write its index is
  /// shown, never raised.
  void CloseTab(int _Index);

  // Components, owned by the window through Qt.
  QTabWidget* tc_Documents = nullptr;
  gui::TStatusBar* TheStatusBar = nullptr;
  gui::TMainMenu* TheMainMenu;
  gui::TMenuItem* mi_File;
  gui::TMenuItem* mi_Open;
  /// File > Recent files: the last ten files opened, the latest first, then Clear.
  gui::TMenuItem* mi_Recent;
  /// File > Save as: standard input's text kept under a name of the user's.
  gui::TMenuItem* mi_SaveAs;
  gui::TMenuItem* mi_Close;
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
  /// View > Filter lines (Ctrl+Shift+L): the lines to show and to hide; View > Filtered view
  /// (Ctrl+L): the filtered view in the grid's place and back (the dialog first while the tab has
  /// no filter).
  gui::TMenuItem* mi_Filter;
  gui::TMenuItem* mi_Filtered;
  /// View > Colour rules: the rules lines are painted by, and whether the log levels colour theirs.
  gui::TMenuItem* mi_ColourRules;
  gui::TMenuItem* mi_ViewLarger;
  gui::TMenuItem* mi_ViewSmaller;
  gui::TMenuItem* mi_ViewNormal;
  gui::TMenuItem* mi_WrapLines;
  gui::TOpenDialog* TheOpenDialog;
  gui::TSaveDialog* TheSaveDialog;
  gui::TPopupMenu* pm_Grid;
  gui::TMenuItem* mi_Copy;
  gui::TActionList* TheActionList;
  gui::TAction* act_LineCopy;
  gui::TAction* act_FileOpen;
  gui::TAction* act_FileSaveAs;
  gui::TAction* act_FileClose;
  gui::TAction* act_FileExit;
  gui::TAction* act_LineGoto;
  gui::TAction* act_LineFind;
  /// Line > Mark line (Ctrl+F2), Next mark (F2), Previous mark (Shift+F2), Copy marked lines and
  /// Marked lines (the list, beside the window), for the current tab's marks.
  gui::TAction* act_MarkToggle;
  gui::TAction* act_MarkNext;
  gui::TAction* act_MarkPrevious;
  gui::TAction* act_MarksCopy;
  gui::TAction* act_MarksList;
  gui::TAction* act_ViewFollow;
  gui::TAction* act_ViewReload;
  gui::TAction* act_ViewColourRules;
  gui::TAction* act_ViewFilter;
  gui::TAction* act_ViewFiltered;
  /// The text size for the session: a point larger or smaller, or the desktop's size again.
  gui::TAction* act_ViewLarger;
  gui::TAction* act_ViewSmaller;
  gui::TAction* act_ViewNormal;
  gui::TAction* act_ViewWrap;
  /// The next and the tab before, round the ends; in no menu, as in browsers.
  gui::TAction* act_TabNext;
  gui::TAction* act_TabPrevious;

protected:
  /// Files dropped from a file manager open as File > Open would open them, each in its tab; a
  /// URL that is no local file is refused with a message.
  void dragEnterEvent(QDragEnterEvent* _Event) override;
  void dropEvent(QDropEvent* _Event) override;
  /// A new desktop font reaches the lines and the panels too.
  void changeEvent(QEvent* _Event) override;
  /// The size and place are kept for the next run (SaveWindowPlace), and so are the files open.
  void closeEvent(QCloseEvent* _Event) override;
  /// A middle click on a tab closes it.
  bool eventFilter(QObject* _Watched, QEvent* _Event) override;

private:
  void CreateComponents();
  void CreateActions();
  void CreateMenus();
  void CreateTabs();
  void CreateStatusBar();

  void act_FileOpenExecute(QObject* _Sender);
  void act_FileExitExecute(QObject* _Sender);
  void act_FileSaveAsExecute(QObject* _Sender);
  void act_ViewColourRulesExecute(QObject* _Sender);
  void act_ViewFilterExecute(QObject* _Sender);
  /// The rules the views paint by, as the settings keep them and made to read on the palette.
  void ShowColourRules();
  void act_LineFindExecute(QObject* _Sender);

  /// Runs the open dialog; each file chosen is opened, a cancel changes nothing.
  void ChooseAndOpenFile();
  /// OpenFile for each of `_Filenames`, an error of one shown by `_Report` (the application's
  /// box by default) and the others opened all the same; the first opened is current.
  void OpenFiles(const std::vector<std::string>& _Filenames, const TOpenOptions& _Options = TOpenOptions(),
                 const std::function<void(std::exception_ptr)>& _Report = nullptr);
  /// The tab for a file to open: the current one while it shows none, else a new one.
  TDocumentTab* TabToOpenIn();
  /// Closes `_Tab` when it is not the one OpenFile found empty: a file that could not be opened.
  void DropNewTab(TDocumentTab* _Tab);
  /// A tab for a file, its grid's popup menu the window's, its text size the current one's.
  TDocumentTab* NewTab();
  /// The tab that shows `_Filename` already (the same file, by any name); null for none.
  TDocumentTab* TabShowing(const std::string& _Filename) const;
  /// Tab `_Tab`'s title and tip, and while it is current the title bar, the status bar and the
  /// menus' checks, as its status is now.
  void ShowTab(TDocumentTab* _Tab);
  /// The patterns searched for in `_Tab`'s bar are every bar's history.
  void ShareFindHistory(TDocumentTab& _Tab);
  /// File > Recent files as the settings list them.
  void ShowRecentFiles();
  /// The list of marked lines shown, made at its first use.
  void ShowMarksList();
  /// The list, while it exists, lists the current tab's marks.
  void ShowMarks();
  /// What `_Tab` shows of its file kept for the next time it is opened.
  void KeepFileState(TDocumentTab& _Tab);
  /// The settings written; a problem with them is shown after the first panel's text.
  void SaveSettings();
  /// The current tab moves by `_Step` round the ends.
  void StepTab(int _Step);
  /// View > Encoding: item `_Item` of mi_Encodings (0 for Auto) becomes the file's encoding.
  void ChooseEncoding(size_t _Item);
  /// The text of every tab `_Steps` larger, smaller, or (0) at the desktop's size.
  /// Every tab's long lines wrapped, or not, as the settings keep it.
  void SetWrapLines(bool _Wrap);
  void ChangeTextSize(int _Steps);
  /// Standard error and the application's message box get the error that ended the first open.
  void ReportStartupError(std::exception_ptr _Error);

  // The rules every tab's lines are painted by (ShowColourRules).
  TColourRules FShownRules;
  // The list of marked lines; null until first shown. Owned through Qt.
  Tf_MarksList* FMarksList = nullptr;
  // What lasts between runs, read as the window is built.
  std::unique_ptr<TSettings> FSettings;
};
