// The program's main window: one text file in a virtual grid, line numbers beside the lines read
// from the file as they are painted, the index growing in the background and polled for progress.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "c_jxVirtualStringGrid.h"
#include "gui/Actions.h"
#include "gui/Dialogs.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/Menus.h"
#include "rtl/Thread.h"
#include "u_IndexerThread.h"
#include "u_TextFileIndexer.h"
#include "u_jxFile.h"

/// The most bytes Copy puts on the clipboard: a larger selection is refused before any line is
/// read, since the whole text is built in memory (and converted once more for the clipboard).
/// It also bounds a line read outside a paint (GetCellText): no read takes a line unbounded.
constexpr int64_t MaxCopyBytes = int64_t(256) << 20;

/// The main window. Its constructor shows the open dialog before the window is ever visible.
/// While no file is shown the grid has one empty row "1" and the panels read "Total lines: 0" and
/// "Current line: 1". The indexer, its thread and the display stream belong to the window and
/// always to the same file; they are released in the order display stream, abort request,
/// thread (waited for), indexer (index file written and closed).
///
/// The first panel tells the state of the index: "Indexing (<n> lines)" while the scan runs,
/// "Total lines: <n>" once it reached the end, "Indexing stopped: <error>" when it failed (the
/// error is also shown once in the application's message box, and the lines found before it
/// stay). The second one always shows the current row's line.
class Tf_Vandrel : public gui::TForm {
  Q_OBJECT

public:
  /// Builds the window and runs ChooseAndOpenFile. An error opening the chosen file is written to
  /// standard error ("Vandrel: <message>") and shown through the application's exception
  /// handling; the window is then built without a file, as after a cancel.
  explicit Tf_Vandrel(QWidget* AOwner = nullptr);
  /// Releases the file as CloseFile does; a failed write of the index file is shown through the
  /// application's exception handling (standard error without one), never raised.
  ~Tf_Vandrel() override;

  // Components, owned by the window through Qt.
  TjxVirtualStringGrid* sg_Display;
  gui::TStatusBar* TheStatusBar;
  gui::TTimer* tim_Update;
  gui::TMainMenu* TheMainMenu;
  gui::TMenuItem* mi_File;
  gui::TMenuItem* mi_Open;
  gui::TMenuItem* mi_Exit;
  gui::TMenuItem* Line1;
  gui::TMenuItem* mi_LineCopy;
  gui::TMenuItem* mi_LineFind;
  gui::TMenuItem* mi_LineGoto;
  gui::TOpenDialog* TheOpenDialog;
  gui::TPopupMenu* pm_Grid;
  gui::TMenuItem* mi_Copy;
  gui::TActionList* TheActionList;
  gui::TAction* act_LineCopy;
  gui::TAction* act_FileOpen;
  gui::TAction* act_FileExit;
  gui::TAction* act_LineGoto;
  gui::TAction* act_LineFind;

private:
  void CreateComponents();
  void CreateActions();
  void CreateMenus();
  void CreateGrid();
  void CreateStatusBar();

  void act_FileOpenExecute(QObject* Sender);
  void act_FileExitExecute(QObject* Sender);
  void act_LineCopyExecute(QObject* Sender);
  void act_LineFindExecute(QObject* Sender);
  void act_LineGotoExecute(QObject* Sender);
  void sg_DisplayGetRowHead(TCustomjxVirtualStringGrid* _Sender, int _Row, gui::TGridDrawState _State,
                            std::string& _Text, gui::TAlignment& _HAlign, TjxCellVertAlign& _VAlign, gui::TFont& _Font,
                            gui::TColor& _Color);
  void sg_DisplayGetNonfixedCellData(TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                     gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                     TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color);
  void sg_DisplayResize(QObject* Sender);
  void sg_DisplaySelectCell(QObject* Sender, int ACol, int ARow, bool& CanSelect);
  void tim_UpdateTimer(QObject* Sender);

  /// Runs the open dialog; a chosen file is opened, a cancel changes nothing.
  void ChooseAndOpenFile();
  /// Releases the file shown, then opens `_Filename`: display stream, indexer, thread, timer;
  /// the grid starts with one row, line 1 current and at the top. Raises EOSError when the text
  /// file or the index file cannot be opened; the window then shows no file.
  void OpenFile(const std::string& _Filename);
  /// The opening steps of OpenFile; on an error the parts made before it stay.
  void OpenFileParts(const std::string& _Filename);
  /// Stops the timer, releases the file shown (nothing when none is) and shows no file. Raises
  /// EOSError when the index file could not be written; everything is released all the same.
  void CloseFile();
  /// The release steps of CloseFile without the timer and the view.
  void ReleaseFile();
  /// Standard error and the application's message box get the error that ended the first open.
  void ReportStartupError(std::exception_ptr _Error);
  /// The grid grows to `_Count` lines; the current-line panel follows a row pulled back.
  void ShowLineCount(int32_t _Count);
  /// The first panel names why the scan ended early; an error is shown once in a message box.
  void ShowScanStopped(std::exception_ptr _Error);
  /// One empty row, line 1 current, "Total lines: 0".
  void ShowNoFile();
  /// Line 1 current and at the top, the selection that one row.
  void ShowFirstLine();
  /// Panel 1 shows the line number of grid row `_Row`.
  void UpdateCurrentLinePanel(int32_t _Row);
  /// An upper bound of the bytes Copy would put on the clipboard for grid rows `_Top` to
  /// `_Bottom`, taken from the line offsets without reading any line.
  int64_t CopyTextSize(int32_t _Top, int32_t _Bottom);

  std::unique_ptr<TTextFileIndexer> FIndexer;
  rtl::TThreadPtr<TIndexerThread> FIndexerThread;
  std::unique_ptr<TjxFile> FDisplayFile;
  // Set by OpenFile: the first tick repaints every row shown.
  bool FRepaintAtTick = false;
};
