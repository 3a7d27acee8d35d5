/*
 * Drives the main window through its grids, keys, menus, dialogs and timers on real files in a
 * temporary folder, and checks what the cells, the status bar, the clipboard and the index files
 * then hold. Helpers ahead of the fixture write texts and index files, hold locks and refuse
 * opens; the fixture answers the open dialog, gathers error messages and can fail or delay reads.
 * Scans run on other threads and reach the window at timer ticks, so a test acts and then waits
 * for a panel text or a row count. Teardown lets held reads go first, then the window, then the
 * read hook.
 */
#include "windows/w_Vandrel.h"

#include "windows/c_DocumentView.h"

#include <chrono>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include "FailingReads.h"
#include "FileSizeLimit.h"
#include "FixedWidth.h"
#include "GuiWait.h"
#include "IndexFiles.h"
#include "TempDir.h"
#include "Wheel.h"
#include "document/u_ColourRules.h"
#include "document/u_LineNumberFormat.h"
#include "document/u_LineRows.h"
#include "document/u_Marks.h"
#include "gui/Application.h"
#include "gui/Clipboard.h"
#include "gui/GridText.h"
#include "index/u_Int64ListFile.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "u_jxFile.h"
#include "windows/c_FilteredView.h"
#include "windows/u_Settings.h"
#include "windows/u_WindowPlace.h"
#include "windows/w_BMSearchTest.h"
#include "windows/w_FindBar.h"
#include "windows/w_MarksList.h"

namespace {

using namespace std::string_literals;
using vandrel_test::TempDir;
using vandrel_test::TestConfigDir;
using vandrel_test::TFailingReads;
using vandrel_test::Wheel;
using vandrel_test::WriteFile;

// Lines of "a" and LF: big enough that the scan takes many fast ticks.
constexpr int32_t BigFileLines = 10'000'000;

// One chunk of 100,000 lines (200,000 bytes) is built and written 100 times, so 20,000,000 bytes
// cost few write calls. The text ends with a line feed, so a full scan counts one line more than
// BigFileLines, the empty last one: 10,000,001.
std::string BigFile(const TempDir& _Dir, const std::string& _Name) {
  std::string name = _Dir.file(_Name);
  std::string chunk;
  for (int i = 0; i < 100'000; ++i)
    chunk += "a\n";
  std::ofstream out(name, std::ios::binary);
  // BigFileLines has to stay a multiple of 100,000: the division drops a remainder, while the
  // tests compare the rows with BigFileLines + 1 exactly.
  for (int32_t i = 0; i < BigFileLines / 100'000; ++i)
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  // The stream's destructor flushes and closes it on return, so the caller can scan the file at
  // once.
  return name;
}

/// The count trailer of a closed index file, or -1 when the file has none.
int64_t IndexTrailer(const std::string& _IndexFile) {
  const std::string bytes = vandrel_test::ReadFile(_IndexFile);
  // A closed index is a number of 8,192-byte pages and then 8 bytes of count: two pages make
  // 16,392 bytes, and 16,392 % 8192 is 8. An empty file leaves 0 and one cut inside a page some
  // other remainder, and both count as having no trailer.
  if (bytes.size() % 8192 != 8)
    return -1;
  int64_t count = 0;
  // Copied byte by byte because the trailer's place in the string need not be aligned for an
  // int64_t; the machine's own byte order is taken, as WriteIndex does.
  std::memcpy(&count, bytes.data() + bytes.size() - 8, 8);
  return count;
}

/// Whether nobody else holds `_Filename` open: it opens read-write with no sharing.
bool OpensExclusively(const std::string& _Filename) {
  TjxFile file(_Filename);
  file.SetAccessMode({TFileAccessMode::Read, TFileAccessMode::Write});
  file.SetShareMode({});
  return file.TryOpen();
}

/// Whether this process has `_Filename` open: the text is opened without a lock, so no other
/// opener can tell.
bool OpenHere(const std::string& _Filename) {
  // With the error code a folder that cannot be listed gives a loop without entries instead of an
  // exception, and the answer is then false.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    // Linux lists each descriptor of the process here as a link to the full path of its file, and
    // the comparison is by spelling: a relative name, or one with a symbolic link in it, would not
    // match. A descriptor closed since the listing gives an empty path, which equals no file name.
    if (std::filesystem::read_symlink(entry.path(), unreadable) == std::filesystem::path(_Filename))
      return true;
  }
  return false;
}

/// An open file description of `_Filename` of its own with flock(`_Lock`) on it, as another
/// program's flock(1) holds one, until it goes.
class TForeignLock {
public:
  // There is no O_CREAT, so the file has to exist already. O_CLOEXEC keeps the descriptor, and the
  // lock with it, from living on in a program started meanwhile.
  TForeignLock(const std::string& _Filename, int _Lock) : FFd(open(_Filename.c_str(), O_RDWR | O_CLOEXEC)) {
    // LOCK_NB turns a conflict into an immediate failure, which Locked() reports; without it the
    // test would block until the other side let go. A failed open counts as not locked, and flock
    // is then not called on -1.
    FLocked = FFd >= 0 && flock(FFd, _Lock | LOCK_NB) == 0;
  }
  // flock locks belong to the open file description, so closing its one descriptor gives the lock
  // up without an explicit unlock.
  ~TForeignLock() {
    if (FFd >= 0)
      close(FFd);
  }
  // A copy would close the same descriptor a second time, and the first close would already have
  // dropped the lock under the other object.
  TForeignLock(const TForeignLock&) = delete;
  TForeignLock& operator=(const TForeignLock&) = delete;
  bool Locked() const { return FLocked; }

private:
  int FFd;
  bool FLocked = false;
};

/// `_Count` lines "line 1" to "line <count>", the last without a line feed.
std::string NumberedLines(int32_t _Count) {
  std::string text;
  for (int32_t i = 1; i <= _Count; ++i)
    text += (i > 1 ? "\nline " : "line ") + std::to_string(i);
  return text;
}

/// The start offsets of the lines of `_Text`, as a scan finds them.
std::vector<int64_t> LineStarts(const std::string& _Text) {
  // The first line starts at 0 even in an empty text. A feed at the very end adds a start equal to
  // the text's size: "a\n" gives 0 and 2.
  std::vector<int64_t> starts{0};
  for (size_t i = 0; i < _Text.size(); ++i)
    if (_Text[i] == '\n')
      starts.push_back(static_cast<int64_t>(i) + 1);
  return starts;
}

/// Writes an index file as the line list does: `_Pages` pages (at least enough for the entries)
/// of little-endian entries, the rest 0, and the trailer `_Count`.
void WriteIndex(const std::string& _IndexFile, const std::vector<int64_t>& _Entries, int64_t _Count,
                int64_t _Pages = 0) {
  // Rounds up to whole pages: no entries need 0 pages, 1 to PageEntries need one, PageEntries + 1
  // need two.
  const int64_t needed =
      (static_cast<int64_t>(_Entries.size()) + TInt64ListFile::PageEntries - 1) / TInt64ListFile::PageEntries;
  // Zeroed as a whole before the copies, which is what makes the unused part of the last page and
  // any extra page read as 0. The 8 bytes on top of the pages are the trailer's, the layout
  // IndexTrailer looks for.
  std::string bytes(static_cast<size_t>(std::max(_Pages, needed) * TInt64ListFile::PageBytes + 8), '\0');
  std::memcpy(bytes.data(), _Entries.data(), _Entries.size() * 8);
  // The count is written as given and not compared with the entries, so an index that disagrees
  // with itself can be planted too. Both copies use the machine's byte order, which gives the
  // little-endian layout on a little-endian machine.
  std::memcpy(bytes.data() + bytes.size() - 8, &_Count, 8);
  WriteFile(_IndexFile, bytes);
}

/// While it lives, every open of the file `_Filename` is counted, and fails with the errno given
/// to Refuse until Refuse(0) (the OS open call is replaced). Create and destroy it while no
/// thread but the GUI thread opens files; Refuse may be called at any time.
class TRefusedOpens {
public:
  explicit TRefusedOpens(const std::string& _Filename) {
    // Name, count and errno are in place before the hook goes in, so the first open it sees
    // already meets the right ones. They are static because the hook is a plain function pointer
    // with no object behind it; two of these alive at once would therefore share one name and one
    // count.
    Name() = _Filename;
    Opens().store(0);
    Errno().store(0);
    os::SetOpenCall(&Open);
  }
  ~TRefusedOpens() {
    // The hook goes before the name is cleared, so no open compares against a string that is being
    // changed.
    os::SetOpenCall(nullptr);
    Name().clear();
  }
  TRefusedOpens(const TRefusedOpens&) = delete;
  TRefusedOpens& operator=(const TRefusedOpens&) = delete;
  // Takes effect from the next open on; files already open stay usable. The value is atomic
  // because a scan's thread may be inside Open while the GUI thread changes it.
  void Refuse(int _Errno) { Errno().store(_Errno); }
  int Count() const { return Opens().load(); }

private:
  static std::string& Name() {
    static std::string name;
    return name;
  }
  static std::atomic<int>& Opens() {
    static std::atomic<int> opens{0};
    return opens;
  }
  static std::atomic<int>& Errno() {
    static std::atomic<int> error{0};
    return error;
  }
  static int Open(const char* _Name, int _Flags, unsigned _Mode) {
    // Names are compared as they are handed to the system call: the same file under another
    // spelling, or its index file, is neither counted nor refused.
    if (Name() == _Name) {
      // Counted before the refusal is looked up, so Count() holds failed tries as well. A test can
      // wait for it to rise and know that a new try was made.
      ++Opens();
      if (const int error = Errno().load(); error != 0) {
        // A system call reports failure as -1 with errno set, so the caller cannot tell this
        // refusal from one by the system.
        errno = error;
        return -1;
      }
    }
    return open(_Name, _Flags, static_cast<mode_t>(_Mode));
  }
};

// The stream closes on return, so the bytes are in the file when the caller goes on. Append mode
// writes at the end as it is at that moment: after a truncation to 0 the text begins at byte 0.
void Append(const std::string& _Filename, const std::string& _Text) {
  std::ofstream out(_Filename, std::ios::binary | std::ios::app);
  out << _Text;
}

/// "hole.txt" in `_Dir`: the lines "a", 300 MiB of NUL bytes, "b" and an empty last line. The
/// long line costs no disk space as a hole in a sparse file.
std::string HoleFile(const TempDir& _Dir) {
  const std::string file = _Dir.file("hole.txt");
  std::ofstream out(file, std::ios::binary);
  out << "a\n";
  // Goes to byte 2 + 300 * 1,048,576 = 314,572,802: past "a\n" and the gap, so that the feed
  // written next ends the long line. Bytes never written read as NUL.
  out.seekp((int64_t(300) << 20) + 2);
  out << "\nb\n";
  return file;
}

// The sizes are compared first because a text shorter than the end would make the subtraction wrap
// round and compare() throw. An empty end matches any text.
bool EndsWith(const std::string& _Text, const std::string& _End) {
  return _Text.size() >= _End.size() && _Text.compare(_Text.size() - _End.size(), _End.size(), _End) == 0;
}

// Holds one window at a time and stands in for the user. Each open dialog takes the next name from
// the front of FAnswers; each error message goes to FShown, so a test checks there that nothing
// was boxed, or that one fault was boxed once. The hooks set in SetUp are global and point into
// this object, so TearDown has to take them out again.
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    gui::TOpenDialog::ExecuteHook = [this](gui::TOpenDialog& _Dialog) {
      // The filter and the owner's visibility are noted before the answer is looked at, so a
      // cancelled dialog leaves its record too.
      FFilters.push_back(_Dialog.Filter());
      auto* owner = qobject_cast<QWidget*>(_Dialog.parent());
      FVisibleDuringDialog.push_back(owner && owner->isVisible());
      // An empty queue and an empty name both cancel. The empty name is taken off the queue, so it
      // cancels one dialog only: after Create("") the next name pushed answers the next dialog.
      if (FAnswers.empty() || FAnswers.front().empty()) {
        if (!FAnswers.empty())
          FAnswers.pop_front();
        return false;
      }
      _Dialog.SetFileName(FAnswers.front());
      FAnswers.pop_front();
      return true;
    };
    gui::Application()->OnShowException = [this](const std::string&, const std::string& _Message) {
      FShown.push_back(_Message);
    };
    // The offscreen platform has no primary selection of its own.
    gui::Clipboard().SetSelectionSimulated(true);
    // Every window opens as on a first run, whatever a window closed before kept.
    QSettings(SettingsOrganization, SettingsApplication).remove("window");
    // Wrapping is kept in the settings as well. Left on by an earlier test, it would make long
    // lines taller instead of letting them scroll sideways, which the tests of wide lines count
    // on.
    QSettings(SettingsOrganization, SettingsApplication).remove("view/wrapLines");
  }
  void TearDown() override {
    // Changes nothing when the test has let the scan go already. After an assertion that failed
    // halfway it is what frees the thread looping in HoldScan's callback.
    FScanHeld = false;
    FWindow.reset();
    FFailingReads.reset();
    // Both hooks capture this fixture. They go once the window that may call them is gone, and
    // before the next test sets its own.
    gui::TOpenDialog::ExecuteHook = nullptr;
    gui::Application()->OnShowException = nullptr;
    gui::Clipboard().SetSelectionSimulated(false);
  }

  /// Creates the window, the open dialog answering `_File` ("" cancels).
  Tf_Vandrel& Create(const std::string& _File) {
    // Queued before the window exists, because its constructor already asks the dialog which file
    // to open.
    FAnswers.push_back(_File);
    // One window at a time: a second one on the same file would find its index file taken.
    FWindow.reset();
    // The assignment alone would not do in place of the reset above: it builds the new window
    // first and destroys the old one after.
    FWindow = std::make_unique<Tf_Vandrel>();
    return *FWindow;
  }
  /// Creates the window on `_File` with ticks every few milliseconds.
  Tf_Vandrel& CreateFast(const std::string& _File) {
    Create(_File);
    // 5 milliseconds in place of the usual 500, so that waits are short. The interval is this
    // tab's; a tab opened later has a timer of its own, at its own pace.
    FWindow->CurrentTab()->tim_Update->SetInterval(5);
    return *FWindow;
  }
  // Shortcuts reach only an active window, so the window is shown and its activation awaited
  // before keys are sent. The focus goes to the grid, where the tests send their keys.
  void ShowActive() {
    FWindow->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    FWindow->CurrentTab()->sg_Display->setFocus();
  }
  // Panel 0 has the line count with progress and notes, 1 the current line, 2 the encoding, and 3
  // "Following" or nothing.
  std::string Panel(int _Index) const { return FWindow->TheStatusBar->Panels(_Index)->Text(); }
  /// The scan's reads (not the window's) of the file named `_Name` from `_From` on wait while
  /// FScanHeld; `_Reached` (static: the scan may read until TearDown) tells that one waits.
  void HoldScan(const std::string& _Name, int64_t _From, std::atomic<bool>& _Reached) {
    // To be called before the window is created, so that the hook is in place at the scan's first
    // read. The flags are set ahead of the hook for the same reason.
    _Reached = false;
    FScanHeld = true;
    FFailingReads.emplace(
        [this, _Name, _From, &_Reached](const std::string& _File, int64_t _Position, bool _GuiThread) {
          // Reads of the GUI thread pass, or the window would stand still together with the scan
          // and no tick would come. The slash before the name keeps "half.txt" from matching
          // "other-half.txt". The loop looks at FScanHeld every millisecond, so clearing it lets
          // the scan go almost at once.
          while (!_GuiThread && FScanHeld && EndsWith(_File, "/" + _Name) && _Position >= _From) {
            _Reached = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          // False lets the read take place as usual: a held read comes late but does not fail.
          return false;
        });
  }
  /// The scan reached the end of the file (or no file is shown).
  bool Indexed() const { return Panel(0).rfind("Total lines: ", 0) == 0; }
  /// The window goes on: File > Open shows `_Good`, the file "one\ntwo\n", without a new box.
  void ExpectOpensAfterwards(const std::string& _Good) {
    // A test may come here with messages of an expected failure in FShown, so only growth from
    // here on is an error.
    const size_t shown = FShown.size();
    FAnswers.push_back(_Good);
    ASSERT_TRUE(FWindow->act_FileOpen->Execute());
    // The row count is waited for as well, since Indexed() would hold for any finished file. Two
    // feeds make three rows, the last one empty.
    ASSERT_SOON(Indexed() && FWindow->CurrentTab()->sg_Display->RowCount() == 3);
    EXPECT_EQ("two", Cell(1));
    EXPECT_EQ(shown, FShown.size());
  }
  /// Calls `_Seen` with the row, whether a paint asked and the text after every cell read (of
  /// `_Grid`, the main grid by default).
  void WatchCells(std::function<void(int _Row, bool _Painting, const std::string& _Text)> _Seen,
                  TjxVirtualStringGrid* _Grid = nullptr) {
    TjxVirtualStringGrid& grid = _Grid ? *_Grid : *FWindow->CurrentTab()->sg_Display;
    // The window's own handler is copied and called first, so the cell is filled as usual and the
    // callback gets the finished text. A second call on the same grid wraps the first, and both
    // then run. When the handler throws, the callback does not hear of that cell.
    TOnGetDataText read = grid.OnGetNonfixedCellData;
    grid.OnGetNonfixedCellData = [read, _Seen](TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                               gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                               TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color) {
      read(_Sender, _DataCol, _DataRow, _State, _Text, _HAlign, _VAlign, _Font, _Color);
      // Painting() tells the two sorts of read apart: a paint may be given just the part of a line
      // that it draws, while a read from outside, such as GetCellText, gets the whole line.
      _Seen(_DataRow, _Sender->Painting(), _Text);
    };
  }
  /// From now on every tick checks that the current-line panel names the current row; the
  /// disagreements go to FPanelDisagreements.
  void WatchCurrentLinePanel() {
    gui::TNotifyEvent tick = FWindow->CurrentTab()->tim_Update->OnTimer;
    FWindow->CurrentTab()->tim_Update->OnTimer = [this, tick](QObject* _Sender) {
      // The window's own tick runs first, so the comparison sees the panel as the tick leaves it.
      tick(_Sender);
      // The current tab is looked up at each tick. Rows count from 0 and the panel from 1, so row
      // 0 has to read "Current line: 1".
      const int row = FWindow->CurrentTab()->sg_Display->Row();
      if (Panel(1) != "Current line: " + FormatLineNumber(row + 1))
        FPanelDisagreements.push_back(Panel(1) + " at row " + std::to_string(row));
    };
  }
  /// What the window shows without a file.
  void ExpectNoFile() const {
    EXPECT_EQ(1, FWindow->CurrentTab()->sg_Display->RowCount());
    EXPECT_EQ(0, FWindow->CurrentTab()->sg_Display->Row());
    EXPECT_EQ("", Cell(0));
    EXPECT_EQ("Total lines: 0", Panel(0));
    EXPECT_EQ("Current line: 1", Panel(1));
    EXPECT_FALSE(FWindow->CurrentTab()->tim_Update->Enabled());
  }
  // Column 1 has the text, column 0 the number, which Head reads. This read is made outside a
  // paint, so the line comes whole, and a read error is thrown to the caller.
  std::string Cell(int _Row) const { return FWindow->CurrentTab()->sg_Display->GetCellText(1, _Row); }
  /// The window shows the file `_Name` with `_Text`, indexed whole, active on screen.
  void ShowIndexed(const std::string& _Name, const std::string& _Text) {
    const std::string file = FDir.file(_Name);
    WriteFile(file, _Text);
    CreateFast(file);
    // The index is awaited before the window is shown, so the first paint has every row. A fatal
    // failure here returns from the helper alone; a test that must stop with it wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_SOON(Indexed());
    ShowActive();
  }
  /// The middle of row `_Row`'s line in the grid's viewport.
  QPoint LineCenter(int _Row) const {
    // In the viewport's coordinates, as the mouse events need them; the row has to be in view for
    // a click there to hit it.
    return gui::ToQRect(FWindow->CurrentTab()->sg_Display->CellRect(1, _Row)).center();
  }
  void ShiftKey(Qt::Key _Key, Qt::KeyboardModifiers _More = Qt::NoModifier) {
    QTest::keyClick(FWindow->CurrentTab()->sg_Display, _Key, Qt::ShiftModifier | _More);
  }
  std::string Head(int _Row) const { return FWindow->CurrentTab()->sg_Display->GetCellText(0, _Row); }

  // Members go in reverse order, so the folder outlasts the window and the read hook, which both
  // use the files in it.
  TempDir FDir;
  std::deque<std::string> FAnswers;
  std::vector<std::string> FFilters;
  std::vector<bool> FVisibleDuringDialog;
  std::vector<std::string> FShown;
  // Filled only after WatchCurrentLinePanel was called; before that an empty list proves nothing.
  std::vector<std::string> FPanelDisagreements;
  // Reads that a test holds while this is set; TearDown lets them go before the window goes.
  std::atomic<bool> FScanHeld{false};
  // Released after the window, whose threads may read until it is gone.
  std::optional<TFailingReads> FFailingReads;
  // Null until a test creates the window. Panel, Cell and the other helpers that read the window
  // use it without a check, so none of them may be called earlier.
  std::unique_ptr<Tf_Vandrel> FWindow;
};

// Pins the window as it is built, before any file is open. The tables are compared by position and
// by count, so an action or a menu item that is added or moved has to be added or moved here as
// well.
TEST_F(MainWindowTest, IsBuiltAsDesigned) {
  Tf_Vandrel& w = Create("");
  EXPECT_EQ("f_Vandrel", w.Name());
  EXPECT_EQ("Vandrel", w.Caption());
  EXPECT_EQ(FirstWindowSize(w.screen()->availableGeometry().size(), w.LeastWindowWidth(), WindowFrameAllowance),
            w.size());
  EXPECT_EQ(gui::clBtnFace, w.Color());

  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  EXPECT_EQ(2, grid.ColCount());
  EXPECT_EQ(1, grid.FixedCols());
  EXPECT_EQ(0, grid.FixedRows());
  EXPECT_EQ(1, grid.RowCount());
  EXPECT_EQ(gui::goFixedVertLine | gui::goVertLine | gui::goRangeSelect | gui::goDrawFocusSelected |
                gui::goHorzPixelScroll,
            grid.Options());
  // The lines in the desktop's fixed-pitch font at its size, the rest in its general font.
  const QFont font = grid.Font().ToQFont();
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  EXPECT_TRUE(vandrel_test::AdvancesAlike(font));
  EXPECT_EQ(fixed.family(), font.family());
  EXPECT_EQ(fixed.pointSizeF(), font.pointSizeF());
  EXPECT_EQ(QApplication::font(), w.font());
  EXPECT_EQ(QFontMetrics(font).height() + 4, grid.DefaultRowHeight());
  // Without a file the column of numbers is sized for a single line.
  EXPECT_EQ(TDocumentView::LineNumberColumnWidth(font, 1), grid.ColWidths(0));
  EXPECT_EQ(w.pm_Grid->Menu(), grid.PopupMenu());

  EXPECT_FALSE(w.CurrentTab()->tim_Update->Enabled());
  EXPECT_EQ(500, w.CurrentTab()->tim_Update->Interval());

  ASSERT_EQ(4, w.TheStatusBar->PanelCount());
  // Each panel as wide as the largest figure it shows.
  const auto widthFor = [&](int _Panel, const std::string& _Text) {
    return w.TheStatusBar->Panels(_Panel)->WidthFor(_Text);
  };
  // The first panel shows two sorts of text, the final count and the progress, and is as wide as
  // the wider one. 2,147,483,647 is the largest int32_t, so no line number needs more room.
  EXPECT_EQ(std::max(widthFor(0, "Total lines: 2,147,483,647"), widthFor(0, "Indexing 100% (2,147,483,647 lines)")),
            w.TheStatusBar->Panels(0)->Width());
  EXPECT_EQ(widthFor(1, "Current line: 2,147,483,647"), w.TheStatusBar->Panels(1)->Width());
  for (const TTextEncoding encoding : TextEncodings)
    EXPECT_GE(w.TheStatusBar->Panels(2)->Width(), widthFor(2, std::string(EncodingName(encoding))));
  EXPECT_EQ(widthFor(3, "Following"), w.TheStatusBar->Panels(3)->Width());
  EXPECT_EQ("", Panel(2)) << "no encoding without a file";
  EXPECT_EQ("", Panel(3)) << "not following";

  // In the order of the action list: row i is compared with Actions(i). An empty shortcut means
  // that the action itself has none, though its menu item may, as for File > Open below.
  const struct {
    gui::TAction* Action;
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* ShortCut;
  } actions[] = {
      {w.act_LineCopy, "act_LineCopy", "Line", "Copy", "Ctrl+C"},
      {w.act_FileOpen, "act_FileOpen", "File", "Open ...", ""},
      {w.act_FileSaveAs, "act_FileSaveAs", "File", "Save &as ...", "Ctrl+Shift+S"},
      {w.act_FileClose, "act_FileClose", "File", "&Close", "Ctrl+W"},
      {w.act_FileExit, "act_FileExit", "File", "E&xit", ""},
      {w.act_LineGoto, "act_LineGoto", "Line", "Goto ...", "Ctrl+G"},
      {w.act_LineFind, "act_LineFind", "Line", "&Find", "Ctrl+F"},
      {w.act_MarkToggle, "act_MarkToggle", "Line", "&Mark line", "Ctrl+F2"},
      {w.act_MarkNext, "act_MarkNext", "Line", "Ne&xt mark", "F2"},
      {w.act_MarkPrevious, "act_MarkPrevious", "Line", "Pre&vious mark", "Shift+F2"},
      {w.act_MarksCopy, "act_MarksCopy", "Line", "Copy marked &lines", ""},
      {w.act_MarksList, "act_MarksList", "Line", "Marked lines ...", ""},
      {w.act_ViewFollow, "act_ViewFollow", "View", "&Follow end", "F"},
      {w.act_ViewFilter, "act_ViewFilter", "View", "F&ilter lines ...", "Ctrl+Shift+L"},
      {w.act_ViewFiltered, "act_ViewFiltered", "View", "Filtered &view", "Ctrl+L"},
      {w.act_ViewColourRules, "act_ViewColourRules", "View", "&Colour rules ...", ""},
      {w.act_ViewReload, "act_ViewReload", "View", "&Reload", "F5"},
      {w.act_ViewWrap, "act_ViewWrap", "View", "&Wrap long lines", "W"},
      {w.act_ViewLarger, "act_ViewLarger", "View", "&Larger text", "Ctrl++"},
      {w.act_ViewSmaller, "act_ViewSmaller", "View", "&Smaller text", "Ctrl+-"},
      {w.act_ViewNormal, "act_ViewNormal", "View", "&Normal size", "Ctrl+0"},
      {w.act_TabNext, "act_TabNext", "Tab", "Next tab", "Ctrl+Tab"},
      {w.act_TabPrevious, "act_TabPrevious", "Tab", "Previous tab", "Ctrl+Shift+Backtab"},
  };
  ASSERT_EQ(int(std::size(actions)), w.TheActionList->ActionCount());
  for (int i = 0; i < int(std::size(actions)); ++i) {
    SCOPED_TRACE(actions[i].Name);
    EXPECT_EQ(actions[i].Action, w.TheActionList->Actions(i));
    EXPECT_EQ(actions[i].Name, actions[i].Action->Name());
    EXPECT_EQ(actions[i].Category, actions[i].Action->Category());
    EXPECT_EQ(actions[i].Caption, actions[i].Action->Caption());
    EXPECT_EQ(actions[i].ShortCut, gui::ShortCutToText(actions[i].Action->ShortCut()));
  }

  ASSERT_EQ(3, w.TheMainMenu->Count());
  EXPECT_EQ("&File", w.TheMainMenu->Items(0)->Caption());
  EXPECT_EQ("&Line", w.TheMainMenu->Items(1)->Caption());
  EXPECT_EQ("&View", w.TheMainMenu->Items(2)->Caption());
  EXPECT_EQ(w.mi_Encoding, w.mi_View->Items(0));
  EXPECT_EQ(w.act_ViewFollow, w.mi_View->Items(1)->Action());
  EXPECT_FALSE(w.mi_FollowEnd->Checked());
  EXPECT_EQ(w.act_ViewReload, w.mi_View->Items(2)->Action());
  ASSERT_EQ(10, w.mi_View->Count());
  EXPECT_EQ(w.act_ViewFilter, w.mi_View->Items(3)->Action());
  EXPECT_EQ(w.act_ViewFiltered, w.mi_View->Items(4)->Action());
  EXPECT_EQ(w.act_ViewColourRules, w.mi_View->Items(5)->Action());
  EXPECT_EQ(w.act_ViewWrap, w.mi_View->Items(6)->Action());
  EXPECT_FALSE(w.mi_WrapLines->Checked());
  EXPECT_EQ(w.act_ViewLarger, w.mi_View->Items(7)->Action());
  EXPECT_EQ(w.act_ViewSmaller, w.mi_View->Items(8)->Action());
  EXPECT_EQ(w.act_ViewNormal, w.mi_View->Items(9)->Action());
  // A second shortcut for the same action: on many keyboards the plus sign is Shift with the
  // equals key, and Ctrl with that key alone should enlarge too.
  EXPECT_TRUE(w.act_ViewLarger->QtAction()->shortcuts().contains(gui::TextToShortCut("Ctrl+=")));
  // The order counts beyond this check: other tests click mi_Encodings[3], [4] and [5] for
  // ISO-8859-1, ISO-8859-15 and UTF-16 LE, and [0] for the automatic choice.
  const char* const encodings[] = {"&Auto",       "UTF-8",     "Windows-1252", "ISO-8859-1",
                                   "ISO-8859-15", "UTF-16 LE", "UTF-16 BE"};
  ASSERT_EQ(7, w.mi_Encoding->Count());
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(encodings[i], w.mi_Encoding->Items(i)->Caption());
    EXPECT_TRUE(w.mi_Encoding->Items(i)->RadioItem());
    EXPECT_EQ(i == 0, w.mi_Encoding->Items(i)->Checked());
  }
  // An item normally shows its action's shortcut. Open is the exception: Ctrl+O belongs to the
  // menu item, while act_FileOpen has none in the table above.
  const struct {
    gui::TMenuItem* Menu;
    int Index;
    gui::TMenuItem* Item;
    gui::TAction* Action;
    const char* ShortCut;
  } items[] = {
      {w.mi_File, 0, w.mi_Open, w.act_FileOpen, "Ctrl+O"},
      {w.mi_File, 2, w.mi_SaveAs, w.act_FileSaveAs, "Ctrl+Shift+S"},
      {w.mi_File, 3, w.mi_Close, w.act_FileClose, "Ctrl+W"},
      {w.mi_File, 4, w.mi_Exit, w.act_FileExit, ""},
      {w.Line1, 0, w.mi_LineCopy, w.act_LineCopy, "Ctrl+C"},
      {w.Line1, 1, w.mi_LineFind, w.act_LineFind, "Ctrl+F"},
      {w.Line1, 2, w.mi_LineGoto, w.act_LineGoto, "Ctrl+G"},
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.Item->Name());
    EXPECT_EQ(item.Item, item.Menu->Items(item.Index));
    EXPECT_EQ(item.Action, item.Item->Action());
    EXPECT_EQ(item.ShortCut, gui::ShortCutToText(item.Item->ShortCut()));
  }
  ASSERT_EQ(1, w.pm_Grid->Count());
  EXPECT_EQ(w.act_LineCopy, w.pm_Grid->Items(0)->Action());
}

TEST_F(MainWindowTest, CancellingTheFirstDialogLeavesOneEmptyRow) {
  Tf_Vandrel& w = Create("");
  ASSERT_EQ(1u, FFilters.size());
  EXPECT_EQ("all files (*.*)|*.*", FFilters[0]);
  // The dialog comes from the constructor, when the window has not been shown yet.
  EXPECT_FALSE(FVisibleDuringDialog[0]);
  EXPECT_EQ(1, w.CurrentTab()->sg_Display->RowCount());
  EXPECT_EQ("1", Head(0));
  ExpectNoFile();

  gui::Clipboard().SetAsText("before");
  // The one empty row copies as an empty line with its CR LF, so the clipboard's earlier text is
  // replaced even though no file is open.
  ASSERT_TRUE(w.act_LineCopy->Execute());
  EXPECT_EQ("\r\n", gui::Clipboard().AsText());
}

// Two feeds make three lines: the last one counts without a feed of its own. The timer runs as
// long as the scan does, and is off once the final count is shown.
TEST_F(MainWindowTest, ShowsTheFileAtTheFirstRealTick) {
  const std::string file = FDir.file("syslog");
  WriteFile(file, "first\nsecond\nthird");
  Tf_Vandrel& w = Create(file);
  EXPECT_TRUE(w.CurrentTab()->tim_Update->Enabled());
  EXPECT_EQ("Current line: 1", Panel(1));
  // A new index: the lines the scan has found by now (none yet or all three; it runs meanwhile),
  // as progress, never as a count that looks final.
  EXPECT_EQ(0u, Panel(0).rfind("Indexing ", 0)) << Panel(0);
  EXPECT_TRUE(w.CurrentTab()->sg_Display->RowCount() == 1 || w.CurrentTab()->sg_Display->RowCount() == 3);
  ASSERT_SOON(Indexed());
  EXPECT_EQ("Total lines: 3", Panel(0));
  EXPECT_FALSE(w.CurrentTab()->tim_Update->Enabled());
  EXPECT_EQ(3, w.CurrentTab()->sg_Display->RowCount());
  EXPECT_EQ("third", Cell(2));
}

TEST_F(MainWindowTest, AFileAnotherProgramHoldsLockedIsShownAndHoldsOffNoLockWhileShown) {
  const std::string file = FDir.file("locked.log");
  WriteFile(file, "one\ntwo\nthree\n");
  // The lock is taken before the window opens the file, so the open has to get past an exclusive
  // lock held through another file description.
  std::optional<TForeignLock> writer(std::in_place, file, LOCK_EX);
  ASSERT_TRUE(writer->Locked());
  Tf_Vandrel& w = CreateFast(file);
  ASSERT_SOON(Indexed());
  EXPECT_TRUE(FShown.empty()) << FShown.front();
  EXPECT_EQ(4, w.CurrentTab()->sg_Display->RowCount());
  EXPECT_EQ("three", Cell(2));
  // Without this the lock checks below would prove nothing: they count only while the window
  // really has the text open.
  ASSERT_TRUE(OpenHere(file));
  // While the window shows it, a writer gets its lock at once, shared or exclusive.
  writer.reset();
  for (const int lock : {LOCK_EX, LOCK_SH}) {
    // Goes at the end of each turn, so the exclusive lock of the first is given up before the
    // shared one is asked for.
    TForeignLock later(file, lock);
    EXPECT_TRUE(later.Locked()) << (lock == LOCK_EX ? "exclusive" : "shared");
  }
  // The index is still the window's alone.
  TForeignLock index(TTextFileIndexer::IndexFilenameOf(file), LOCK_SH);
  // Even a shared lock is refused, which takes an exclusive one on the other side.
  EXPECT_FALSE(index.Locked());
}

// Lines lists the rows expected for Content, with the empty row after a final feed included. Name
// also names the file.
struct TLinesCase {
  const char* Name;
  std::string Content;
  std::vector<std::string> Lines;
};

TEST_F(MainWindowTest, ShowsEachLineWithoutItsTerminator) {
  // A CR is dropped only as part of CR LF; alone, in the middle or at the very end of the text, it
  // stays in the line. Literals with \0 carry the s suffix, since a plain literal would end at the
  // NUL.
  const TLinesCase cases[] = {
      {"empty file", "", {""}},
      {"ending with LF", "one\ntwo\n", {"one", "two", ""}},
      {"CR LF", "one\r\ntwo\r\nthree", {"one", "two", "three"}},
      {"a lone CR is part of the line", "one\rstill one\ntwo\r", {"one\rstill one", "two\r"}},
      {"LF alone", "\n", {"", ""}},
      {"not UTF-8: read as Windows-1252",
       "tab\there\0after NUL \xff\xfe end\n"s,
       {"tab\there\0after NUL \xC3\xBF\xC3\xBE end"s, ""}},
  };
  for (const TLinesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a file of its own, so none meets an index left by the case before.
    const std::string file = FDir.file(std::string(c.Name) + ".txt");
    WriteFile(file, c.Content);
    Tf_Vandrel& w = CreateFast(file);
    ASSERT_SOON(Indexed());
    const int32_t count = static_cast<int32_t>(c.Lines.size());
    EXPECT_EQ("Total lines: " + std::to_string(count), Panel(0));
    // Fatal on purpose: the loop below would otherwise read rows the grid does not have.
    ASSERT_EQ(count, w.CurrentTab()->sg_Display->RowCount());
    for (int32_t row = 0; row < count; ++row) {
      EXPECT_EQ(std::to_string(row + 1), Head(row));
      EXPECT_EQ(c.Lines[static_cast<size_t>(row)], Cell(row)) << "row " << row;
    }
  }
}

TEST_F(MainWindowTest, NumbersAreGroupedInTheStatusBarAndTheRowHeads) {
  const std::string file = FDir.file("many.txt");
  // Feeds and nothing else: 1,234,566 of them end as many empty lines, and the line after the last
  // makes 1,234,567. Its row is 1,234,566, because rows count from 0.
  WriteFile(file, std::string(1'234'566, '\n'));
  Tf_Vandrel& w = CreateFast(file);
  ASSERT_SOON(Indexed());
  EXPECT_EQ("Total lines: 1,234,567", Panel(0));
  EXPECT_EQ("1,234,567", Head(1'234'566));
  EXPECT_EQ("1,000", Head(999));
  w.CurrentTab()->sg_Display->SetRow(1'234'566);
  EXPECT_EQ("Current line: 1,234,567", Panel(1));
  // The panels grow with their texts rather than cutting them.
  const gui::TStatusPanel* total = w.TheStatusBar->Panels(0);
  EXPECT_GE(total->width(), total->fontMetrics().horizontalAdvance(total->text()));
  EXPECT_GE(total->width(), 150);

  // The line numbers' column fits the largest, and shrinks back for a shorter file.
  const QFont font = w.CurrentTab()->sg_Display->Font().ToQFont();
  EXPECT_EQ(TDocumentView::LineNumberColumnWidth(font, 1'234'567), w.CurrentTab()->sg_Display->ColWidths(0));
  WriteFile(FDir.file("two.txt"), "one\ntwo\n");
  // The small file opens beside the large one in a tab of its own, so the width checked next is
  // that of the new tab's grid.
  ExpectOpensAfterwards(FDir.file("two.txt"));
  EXPECT_EQ(TDocumentView::LineNumberColumnWidth(font, 9), w.CurrentTab()->sg_Display->ColWidths(0))
      << "eight bytes, nine lines at most";
}

TEST_F(MainWindowTest, TheFirstWindowShowsAHundredColumnsAndAClosedOneComesBackWhereItWas) {
  Tf_Vandrel& w = Create("");
  const QFont font = w.CurrentTab()->sg_Display->Font().ToQFont();
  EXPECT_GE(w.LeastWindowWidth(), 100 * QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) +
                                      TDocumentView::LineNumberColumnWidth(font, INT32_MAX));
  const QRect area = w.screen()->availableGeometry();
  EXPECT_EQ(FirstWindowSize(area.size(), w.LeastWindowWidth(), WindowFrameAllowance), w.size());
  ShowActive();
  const QRect place(area.left() + 30, area.top() + 40, area.width() / 2, area.height() / 2);
  w.setGeometry(place);
  ASSERT_SOON(w.geometry() == place);
  ASSERT_TRUE(w.act_FileExit->Execute());
  EXPECT_EQ(place, QSettings(SettingsOrganization, SettingsApplication).value("window/geometry").toRect());

  Create("");
  EXPECT_EQ(place, FWindow->geometry()) << "before it is shown";
  ShowActive();
  EXPECT_SOON(FWindow->geometry() == place);
}

TEST_F(MainWindowTest, TheLineNumberColumnWidensWhenTheFileGrowsPastWhatItsSizeAllowed) {
  // Two bytes hold three lines at most; twelve, thirteen: the column widens once.
  const std::string file = FDir.file("grows.txt");
  WriteFile(file, "a\n");
  Tf_Vandrel& w = CreateFast(file);
  ASSERT_SOON(Indexed());
  const QFont font = w.CurrentTab()->sg_Display->Font().ToQFont();
  const int narrow = w.CurrentTab()->sg_Display->ColWidths(0);
  EXPECT_EQ(TDocumentView::LineNumberColumnWidth(font, 3), narrow);
  // 2 + 10 = 12 bytes allow 13 lines, two digits where 3 had one. The column has to widen for what
  // the size allows, although only three lines are there.
  Append(file, "bcdefghij\n");
  ASSERT_SOON(w.CurrentTab()->sg_Display->RowCount() == 3);
  EXPECT_EQ(TDocumentView::LineNumberColumnWidth(font, 13), w.CurrentTab()->sg_Display->ColWidths(0));
  EXPECT_GT(w.CurrentTab()->sg_Display->ColWidths(0), narrow);
}

TEST_F(MainWindowTest, CtrlEndOnWideLinesShowsTheLastLineWholeAboveTheScrollBarThatAppears) {
  // The first screen's lines fit the view; the last ones are wider, so that the scroll bar
  // comes only with them.
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "short " + std::to_string(i) + "\n";
  for (int i = 0; i < 100; ++i)
    text += "wide " + std::string(2000, 'w') + "\n";
  // Without a feed at the end: 100 short lines, 100 wide ones and this one make 201 rows, so the
  // last row is 200.
  text += "last " + std::string(2000, 'w');
  ShowIndexed("wide.txt", text);
  TjxVirtualStringGrid& grid = *FWindow->CurrentTab()->sg_Display;
  // The rows fill the view to its last pixel: the bar takes its height from the last row.
  const int row = grid.DefaultRowHeight();
  // Takes away the pixels that do not fill a row: a view 605 pixels high with rows of 20 loses 5.
  // With a partial row at the bottom the scroll bar could fit there, and the test would pass
  // without proving anything.
  FWindow->resize(FWindow->width(), FWindow->height() - grid.ClientHeight() % row);
  ASSERT_SOON(grid.ClientHeight() % row == 0);
  ASSERT_FALSE(grid.horizontalScrollBar()->isVisible());
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  ASSERT_SOON(grid.horizontalScrollBar()->isVisible());
  EXPECT_EQ(200, grid.Row());
  // The top row plus the rows that fit, less one, is the last row in view: with 30 rows in view
  // the top has to be 171. Were the view placed before the bar took its height, the last line
  // would lie under the bar.
  EXPECT_EQ(200, grid.TopRow() + grid.VisibleRowCount() - 1) << "top row " << grid.TopRow();
}

TEST_F(MainWindowTest, AStatusBarWithALongNoteKeepsEveryFigureWholeAndTheNoteInTheTip) {
  // A selection of 300 MiB cannot go to the primary selection.
  Tf_Vandrel& w = CreateFast(HoleFile(FDir));
  // A wait of its own, up to a minute, because the scan has 300 MiB of a single line to read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Indexed(); }, 60'000));
  ShowActive();
  // As narrow as the panels' figures allow, so that the note has no room.
  int panels = 0;
  // The sum of the widths the panels ask for, with 2 pixels for each, and 4 more for the window
  // below. Every figure then fits, while the note added to the first one does not.
  for (int i = 0; i < w.TheStatusBar->PanelCount(); ++i)
    panels += w.TheStatusBar->Panels(i)->Width() + 2;
  w.resize(panels + 4, w.height());
  // From the first row to the last, so the range takes in the 300 MiB line and is refused as a
  // primary selection.
  ShiftKey(Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ("Total lines: 4 - No middle-click paste: larger than 256 MiB", Panel(0));
  const gui::TStatusPanel* first = w.TheStatusBar->Panels(0);
  // Text() stays whole; ShownText() is what the panel has room for, and it is cut only once the
  // resize has taken effect.
  ASSERT_SOON(first->ShownText() != first->Text());
  const std::string shown = first->ShownText();
  EXPECT_EQ(0u, shown.rfind("Total lines: 4", 0)) << shown;
  EXPECT_TRUE(EndsWith(shown, "…")) << shown;
  // The tip has the figure and the note on two lines, where the panel joins them with " - ".
  EXPECT_EQ("Total lines: 4\nNo middle-click paste: larger than 256 MiB", gui::StdStr(first->toolTip()));
  const gui::TStatusPanel* current = w.TheStatusBar->Panels(1);
  EXPECT_GE(current->width(), current->WidthFor("Current line: 2,147,483,647"));
  EXPECT_EQ("Current line: 4", current->ShownText());
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_Up);
  EXPECT_EQ("Total lines: 4", gui::StdStr(first->toolTip())) << "the note goes with the selection";
}

TEST_F(MainWindowTest, ANewDesktopFontRefitsThePanelsToTheirLargestFigures) {
  Tf_Vandrel& w = Create("");
  gui::TStatusPanel* current = w.TheStatusBar->Panels(1);
  const int before = current->Width();
  QFont larger = w.font();
  // Doubled, so that the panel has to grow whatever font the desktop uses.
  larger.setPointSizeF(larger.pointSizeF() * 2);
  w.setFont(larger);
  EXPECT_EQ(current->WidthFor("Current line: 2,147,483,647"), current->Width());
  EXPECT_GT(current->Width(), before);
}

TEST_F(MainWindowTest, TheLineNumberColumnFitsEveryNumberWithTheCellMargins) {
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Numbers without a separator, with two, and the largest int32_t with three, since the
  // separators take room as well.
  for (const int64_t last : {int64_t(1), int64_t(999), int64_t(1'234'567), int64_t(2'147'483'647)}) {
    SCOPED_TRACE(last);
    const int text = QFontMetrics(font).horizontalAdvance(QString::fromStdString(FormatLineNumber(last)));
    EXPECT_GE(TDocumentView::LineNumberColumnWidth(font, last), text + 4);
  }
  EXPECT_EQ("2,147,483,647", FormatLineNumber(2'147'483'647));
}

TEST_F(MainWindowTest, AFileNamedAtStartOpensWithoutTheDialogAndOneThatFailsIsShownOnce) {
  const std::string file = FDir.file("named.log");
  WriteFile(file, "one\ntwo\n");
  FWindow = std::make_unique<Tf_Vandrel>(file);
  EXPECT_TRUE(FFilters.empty()) << "the open dialog came";
  ASSERT_SOON(Indexed());
  EXPECT_EQ("two", Cell(1));
  EXPECT_EQ("named.log - Vandrel", FWindow->Caption());
  EXPECT_EQ(file, gui::StdStr(FWindow->TheStatusBar->toolTip()));
  // The first window has to go before the next is made, so that the checks below speak of the new
  // one alone.
  FWindow.reset();

  const std::string missing = FDir.file("missing.log");
  FWindow = std::make_unique<Tf_Vandrel>(missing);
  EXPECT_TRUE(FFilters.empty());
  // The failure is reported once and the window still comes up, empty, with its plain caption.
  ASSERT_EQ(1u, FShown.size());
  EXPECT_NE(std::string::npos, FShown[0].find(missing)) << FShown[0];
  ExpectNoFile();
  EXPECT_EQ("Vandrel", FWindow->Caption());
}

// Drops `_Urls` on the window as a file manager would.
bool Drop(QWidget& _Window, const QList<QUrl>& _Urls) {
  // The enter event goes first and the drop only if it was accepted, as in a real drag. sendEvent
  // returns after the handler has run, so the data on the stack outlives both events.
  QMimeData data;
  data.setUrls(_Urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&_Window, &enter);
  if (!enter.isAccepted())
    return false;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&_Window, &drop);
  return true;
}

TEST_F(MainWindowTest, DroppedFilesOpenEachInItsTabTheFirstShownAndANonLocalUrlIsRefused) {
  const std::string first = FDir.file("first.log"), second = FDir.file("second.log");
  WriteFile(first, "one\ntwo\n");
  WriteFile(second, "other\n");
  Tf_Vandrel& w = Create("");
  ASSERT_TRUE(Drop(w, {QUrl::fromLocalFile(QString::fromStdString(first)), QUrl("https://example.org/remote.log"),
                       QUrl::fromLocalFile(QString::fromStdString(second))}));
  ASSERT_SOON(Indexed());
  EXPECT_EQ("two", Cell(1));
  EXPECT_EQ("first.log - Vandrel", w.Caption());
  // Two and not three: the first file takes the tab that was empty, and just the second needs a
  // new one. The remote name between them gets no tab and does not stop the one after it.
  ASSERT_EQ(2, w.TabCount());
  EXPECT_EQ(second, w.Tab(1)->Text()->Filename());
  ASSERT_EQ(1u, FShown.size()) << "the remote one, the local ones opened all the same";
  EXPECT_EQ("Only local files can be shown: https://example.org/remote.log is not one.", FShown[0]);

  // Data without any file name is turned down at the enter event already, so no drop would follow.
  QMimeData text;
  text.setText("not a file");
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(MainWindowTest, SeveralFilesShowInTabsThatTheKeysMoveBetweenAndClose) {
  const std::string a = FDir.file("a.log"), b = FDir.file("b.log"), c = FDir.file("c.log");
  for (const std::string& file : {a, b, c})
    WriteFile(file, "one\ntwo\n");
  Tf_Vandrel& w = CreateFast(a);
  ShowActive();
  QTabBar* bar = w.tc_Documents->tabBar();
  EXPECT_FALSE(bar->isVisible()) << "a lone file shows no tab bar";
  for (const std::string& file : {b, c}) {
    FAnswers.push_back(file);
    ASSERT_TRUE(w.act_FileOpen->Execute());
  }
  ASSERT_EQ(3, w.TabCount());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ("c.log - Vandrel", w.Caption());
  EXPECT_EQ("b.log", bar->tabText(1).toStdString());
  EXPECT_EQ(b, bar->tabToolTip(1).toStdString());
  ASSERT_SOON(Indexed());

  // Each tab keeps its own current line, following and panels.
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_Down);
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_F);
  EXPECT_EQ("Current line: 3", Panel(1));
  EXPECT_EQ("Following", Panel(3));
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Tab;
  } moves[] = {
      {Qt::Key_Tab, Qt::ControlModifier, 0},                         // round the end
      {Qt::Key_PageDown, Qt::ControlModifier, 1},                    //
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0}, //
      {Qt::Key_PageUp, Qt::ControlModifier, 2},                      // round the start
  };
  for (const auto& move : moves) {
    // The grid is looked up anew at each step, because each key makes another tab's grid the
    // current one.
    QTest::keyClick(w.CurrentTab()->sg_Display, move.Key, move.Modifiers);
    SCOPED_TRACE(move.Tab);
    ASSERT_EQ(move.Tab, w.tc_Documents->currentIndex());
    EXPECT_EQ(bar->tabText(move.Tab).toStdString() + " - Vandrel", w.Caption());
    ASSERT_SOON(Indexed());
    EXPECT_EQ(move.Tab == 2 ? "Current line: 3" : "Current line: 1", Panel(1));
    EXPECT_EQ(move.Tab == 2 ? "Following" : "", Panel(3));
    EXPECT_EQ(move.Tab == 2, w.mi_FollowEnd->Checked());
    EXPECT_TRUE(w.CurrentTab()->sg_Display->hasFocus());
  }

  // The same file by another name goes to its tab.
  FAnswers.push_back(FDir.file("./a.log"));
  ASSERT_TRUE(w.act_FileOpen->Execute());
  EXPECT_EQ(3, w.TabCount());
  EXPECT_EQ(0, w.tc_Documents->currentIndex());

  // A middle click closes the tab under it, Ctrl+W the current one; the last stays, empty.
  QTest::mouseClick(bar, Qt::MiddleButton, Qt::NoModifier, bar->tabRect(1).center());
  ASSERT_EQ(2, w.TabCount());
  EXPECT_EQ(c, w.Tab(1)->Text()->Filename());
  // The current tab is a.log, reached above by its other name, so c.log is the one that stays.
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(1, w.TabCount());
  EXPECT_EQ("c.log - Vandrel", w.Caption());
  EXPECT_FALSE(bar->isVisible());
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(1, w.TabCount());
  EXPECT_EQ("Vandrel", w.Caption());
  ExpectNoFile();
  EXPECT_TRUE(FShown.empty());
}

TEST_F(MainWindowTest, FilesNamedAtTheStartShowWhereAndHowTheOptionsAsk) {
  const std::string file = FDir.file("big.log");
  WriteFile(file, NumberedLines(300'000) + "\nThe NEEDLE at the end");
  const auto line = [](int64_t _Line) {
    TOpenOptions options;
    options.Line = _Line;
    return options;
  };
  TOpenOptions end, follow, pattern, regex, latin1;
  end.AtEnd = true;
  follow.Follow = true;
  pattern.Pattern = "needle";
  pattern.IgnoreCase = true;
  regex.Pattern = "^line 2999[0-9]$";
  regex.Regex = true;
  latin1.Encoding = TTextEncoding::Iso8859_1;
  const struct {
    const char* Name;
    TOpenOptions Options;
    std::string CurrentLine;
    std::string Following;
    std::string Encoding;
  } cases[] = {
      {"a line", line(250'000), "Current line: 250,000", "", "UTF-8"},
      {"a line past the end", line(900'000), "Current line: 300,001", "", "UTF-8"},
      {"the end", end, "Current line: 300,001", "", "UTF-8"},
      {"following", follow, "Current line: 300,001", "Following", "UTF-8"},
      {"a pattern without case", pattern, "Current line: 300,001", "", "UTF-8"},
      {"a regular expression", regex, "Current line: 29,990", "", "UTF-8"},
      {"an encoding", latin1, "Current line: 1", "", "ISO-8859-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FWindow.reset();
    // What the case before left of the file is no option of this one.
    QSettings(SettingsOrganization, SettingsApplication).clear();
    // With its index gone each case scans from the start, so the line, the end or the match has to
    // be found while the rows are still coming in.
    std::remove(TTextFileIndexer::IndexFilenameOf(file).c_str());
    FWindow = std::make_unique<Tf_Vandrel>(std::vector<std::string>{file}, c.Options);
    FWindow->CurrentTab()->tim_Update->SetInterval(5);
    ASSERT_SOON(Indexed() && Panel(1) == c.CurrentLine) << Panel(0) << " / " << Panel(1);
    EXPECT_EQ(c.Following, Panel(3));
    EXPECT_EQ(c.Encoding, Panel(2));
    // The find bar is shown for the two cases with a pattern and hidden for the others.
    EXPECT_EQ(!c.Options.Pattern.empty(), !FWindow->CurrentTab()->TheFindBar->isHidden());
  }
  EXPECT_TRUE(FShown.empty());
}

TEST_F(MainWindowTest, StandardInputShowsAsItFlowsFollowingCanBeSavedAndGoesWithItsTab) {
  // The window reads from ends[0] in place of the real standard input, and the test writes to
  // ends[1]. As long as that end is open the input counts as unfinished.
  int ends[2];
  ASSERT_EQ(0, ::pipe(ends));
  Tf_Vandrel& w = Create("");
  w.OpenInput(ends[0]);
  w.CurrentTab()->tim_Update->SetInterval(5);
  ASSERT_TRUE(w.CurrentTab()->Input());
  // What comes in is kept in a file of the tab's own. Its name is noted now because the tab that
  // knows it is closed before the last checks.
  const std::string spool = w.CurrentTab()->Input()->Filename();
  const auto write = [&](const std::string& _Text) {
    ASSERT_EQ(ssize_t(_Text.size()), ::write(ends[1], _Text.data(), _Text.size()));
  };
  write("one\ntwo\n");
  // Says that it is still reading even when every byte so far has been counted: only the closed
  // pipe makes the count final. The third line is the empty one after the second feed.
  ASSERT_SOON(Panel(0) == "Reading from standard input (3 lines)") << Panel(0);
  EXPECT_EQ("Standard input - Vandrel", w.Caption());
  EXPECT_EQ("Following", Panel(3));
  EXPECT_EQ("Current line: 3", Panel(1));
  EXPECT_TRUE(w.act_FileSaveAs->Enabled());

  const std::string saved = FDir.file("saved.log");
  // Save as asks through the same hook as Open, so the queue answers it too.
  FAnswers.push_back(saved);
  ASSERT_TRUE(w.act_FileSaveAs->Execute());
  EXPECT_NE(std::string::npos, Panel(0).find("Saved as " + saved)) << Panel(0);
  // Written after the save. The last check finds this line in the saved file as well, so the saved
  // copy has to take in what arrives later.
  write("three\n");
  ASSERT_SOON(Cell(2) == "three");
  ::close(ends[1]);
  ASSERT_SOON(Panel(0) == "Total lines: 4 - Standard input ended - Saved as " + saved) << Panel(0);
  EXPECT_EQ("Current line: 4", Panel(1)) << "followed to the end";

  // Another file opens beside it; Save as is for standard input alone.
  const std::string file = FDir.file("file.log");
  WriteFile(file, "x\n");
  FAnswers.push_back(file);
  ASSERT_TRUE(w.act_FileOpen->Execute());
  EXPECT_FALSE(w.act_FileSaveAs->Enabled());
  // The input took the window's empty first tab and the file opened beside it, so the input is tab
  // 0.
  w.CloseTab(0);
  EXPECT_FALSE(vandrel_test::FileExists(spool)) << "the spool goes with its tab";
  EXPECT_FALSE(vandrel_test::FileExists(TTextFileIndexer::IndexFilenameOf(spool)));
  EXPECT_EQ("one\ntwo\nthree\n", vandrel_test::ReadFile(saved)) << "what was saved stays, whole";
  EXPECT_TRUE(FShown.empty());
}

TEST_F(MainWindowTest, ARestartComesBackToEachFilesLineEncodingAndFollowingAndToTheFilesOpen) {
  const std::string a = FDir.file("a.log"), b = FDir.file("b.log"), c = FDir.file("c.log");
  WriteFile(a, NumberedLines(10'000));
  // A lone E9 byte is not valid UTF-8, so the file is shown in an 8-bit encoding and the choice of
  // another one can be seen after the restart.
  WriteFile(b, "caf\xE9\n");
  WriteFile(c, "one\ntwo\n");
  Tf_Vandrel& first = CreateFast(a);
  ShowActive();
  for (const std::string& file : {b, c}) {
    FAnswers.push_back(file);
    ASSERT_TRUE(first.act_FileOpen->Execute());
  }
  ASSERT_SOON(Indexed());
  first.CurrentTab()->TheFindBar->FindFirst("two", false, true);
  first.act_ViewFollow->Execute();
  first.act_ViewLarger->Execute();
  first.tc_Documents->setCurrentIndex(1);
  first.mi_Encodings[3]->Click(); // ISO-8859-1
  first.tc_Documents->setCurrentIndex(0);
  ASSERT_SOON(Indexed() && first.CurrentTab()->Text()->LineCount() == 10'000);
  first.CurrentTab()->ShowLine(5'000);
  EXPECT_EQ("two", first.Tab(0)->TheFindBar->History().at(0)) << "the history is every tab's";
  first.Close();
  FWindow.reset();

  // No names and default options; the last argument asks for the files that were open when the
  // window before was closed.
  FWindow = std::make_unique<Tf_Vandrel>(std::vector<std::string>(), TOpenOptions(), true);
  Tf_Vandrel& again = *FWindow;
  ASSERT_EQ(3, again.TabCount());
  EXPECT_EQ(a, again.Tab(0)->Text()->Filename()) << "the first current, the others in their order";
  EXPECT_EQ(0, again.tc_Documents->currentIndex());
  // The line can be current only when the scan has reached it, so it is waited for.
  ASSERT_SOON(Panel(1) == "Current line: 5,000") << Panel(1);
  again.tc_Documents->setCurrentIndex(1);
  EXPECT_EQ("ISO-8859-1", Panel(2));
  EXPECT_TRUE(again.mi_Encodings[3]->Checked());
  again.tc_Documents->setCurrentIndex(2);
  EXPECT_EQ("Following", Panel(3));
  // One step from the single Larger text made in the first window.
  EXPECT_EQ(1, again.CurrentTab()->View().TextSizeSteps());
  EXPECT_EQ("two", again.CurrentTab()->TheFindBar->History().at(0));

  // Recent files, the latest first, and Clear.
  ASSERT_EQ(5, again.mi_Recent->Count());
  EXPECT_EQ("&1 " + c, again.mi_Recent->Items(0)->Caption());
  EXPECT_EQ("&3 " + a, again.mi_Recent->Items(2)->Caption());
  again.mi_Recent->Items(4)->Click();
  // After Clear two items are left, and the one at position 1 is disabled.
  ASSERT_EQ(2, again.mi_Recent->Count());
  EXPECT_FALSE(again.mi_Recent->Items(1)->Enabled());
  // Read through a new settings object, so it is the stored list that has to be empty and not just
  // the menu.
  EXPECT_TRUE(TSettings().RecentFiles().empty());
  EXPECT_TRUE(FShown.empty());
}

TEST_F(MainWindowTest, ADamagedSettingsFileGivesTheDefaultsAndOneNoteAndIsNotSavedOver) {
  const std::string conf = TestConfigDir() + "/vandrel/vandrel.conf";
  std::filesystem::create_directories(std::filesystem::path(conf).parent_path());
  // The s suffix makes the literal a std::string, so adding '\0' appends a NUL byte. With a plain
  // literal it would be pointer arithmetic.
  const std::string damaged = "[view]\ntextSizeSteps=\x01\x02\xFF\n[[[\n"s + '\0' + "binary";
  // After SetUp, which changes the settings through QSettings, and before the window reads them.
  WriteFile(conf, damaged);
  ShowIndexed("a.log", "one\ntwo\n");
  EXPECT_EQ("Total lines: 3 - Settings not read: " + conf + " is damaged; using defaults, not saving over it",
            Panel(0));
  EXPECT_EQ(0, FWindow->CurrentTab()->View().TextSizeSteps());
  FWindow->Close();
  FWindow.reset();
  // Compared byte for byte after the window was closed and destroyed, so no save on the way out
  // may touch the damaged file.
  EXPECT_EQ(damaged, vandrel_test::ReadFile(conf));
  EXPECT_TRUE(FShown.empty());
}

TEST_F(MainWindowTest, MarkedLinesShowTheirMarkAreSteppedThroughCopiedListedAndKeptForTheFile) {
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("marks.log", NumberedLines(100)));
  Tf_Vandrel& w = *FWindow;
  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  const std::string mark(MarkSign);
  grid.SetRow(9);
  QTest::keyClick(&grid, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(mark + "10", grid.GetCellText(0, 9));
  EXPECT_EQ("9", grid.GetCellText(0, 8));
  // A click on a number marks its line; a second click takes the mark away again.
  const gui::TRect number = grid.CellRect(0, 3);
  for (int click = 0; click < 3; ++click)
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((number.Left + number.Right) / 2, (number.Top + number.Bottom) / 2));
  // Counted from 0 and in the order of the lines, although row 9 was marked first.
  EXPECT_EQ((std::vector<int32_t>{3, 9}), w.CurrentTab()->Marks().Lines());
  grid.SetRow(50);
  const struct {
    Qt::KeyboardModifiers Modifiers;
    const char* Line;
  } steps[] = {{Qt::NoModifier, "Current line: 4"},  // round the end
               {Qt::NoModifier, "Current line: 10"}, //
               {Qt::ShiftModifier, "Current line: 4"},
               {Qt::ShiftModifier, "Current line: 10"}}; // round the start
  for (const auto& step : steps) {
    QTest::keyClick(&grid, Qt::Key_F2, step.Modifiers);
    EXPECT_EQ(step.Line, Panel(1));
  }
  ASSERT_TRUE(w.act_MarksCopy->Execute());
  EXPECT_EQ("line 4\r\nline 10\r\n", gui::Clipboard().AsText());
  ASSERT_TRUE(w.act_MarksList->Execute());
  auto* list = w.findChild<Tf_MarksList*>();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ((std::vector<int32_t>{3, 9}), list->Lines());
  QTest::keyClick(&grid, Qt::Key_F2, Qt::ControlModifier); // line 10's mark goes
  EXPECT_EQ((std::vector<int32_t>{3}), list->Lines()) << "the list follows the marks";

  const std::string file = w.CurrentTab()->Text()->Filename();
  FWindow.reset();
  // A new window on the same name: the marks come from what was stored for the file.
  FWindow = std::make_unique<Tf_Vandrel>(file);
  ASSERT_SOON(Indexed());
  EXPECT_EQ((std::vector<int32_t>{3}), FWindow->CurrentTab()->Marks().Lines()) << "kept for the file";
}

TEST_F(MainWindowTest, LinesArePaintedByTheFirstColourRuleThatMatchesAndTheLevelsByDefault) {
  TColourRule rule;
  rule.Name = "timeouts";
  rule.Pattern = TFindRequest{"timeout", false, false};
  rule.Background = TRgb{200, 230, 255};
  rule.Bold = true;
  {
    // Saved in a scope of its own before the window is made, since the window reads the rules from
    // the settings.
    TSettings settings;
    settings.SetColourRules(TColourRules({rule}));
    settings.Save();
  }
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("levels.log", "12:00 INFO started\n12:01 ERROR disk full\n"
                                                    "12:02 WARN slow\n12:03 ERROR timeout\nplain\nthe current line\n"));
  Tf_Vandrel& w = *FWindow;
  // One slot for each of the first five rows. The sixth line serves only to be the current one, so
  // that its selection colours stay out of the comparison.
  std::vector<std::pair<gui::TColor, gui::TColor>> painted(5, {gui::clNone, gui::clNone});
  std::vector<bool> bold(5, false);
  TOnGetDataText read = w.CurrentTab()->sg_Display->OnGetNonfixedCellData;
  w.CurrentTab()->sg_Display->OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int _DataCol,
                                                          int _DataRow, gui::TGridDrawState _State, std::string& _Text,
                                                          gui::TAlignment& _HAlign, TjxCellVertAlign& _VAlign,
                                                          gui::TFont& _Font, gui::TColor& _Color) {
    const gui::TColor before = _Color;
    read(_Sender, _DataCol, _DataRow, _State, _Text, _HAlign, _VAlign, _Font, _Color);
    // Rows from 5 on, the current line and the empty one after it, would be outside the vectors.
    if (_Sender->Painting() && _DataRow < 5) {
      // A background the handler left alone is recorded as clNone, so a rule without a background
      // can be told from one that sets it.
      painted[_DataRow] = {_Font.Color(), _Color == before ? gui::clNone : _Color};
      bold[_DataRow] = (_Font.Style() & gui::fsBold) != 0;
    }
  };
  // The current line has the selection's colours.
  w.CurrentTab()->sg_Display->SetRow(5);
  // grab() paints at once, so the colours are recorded when it returns.
  w.grab();
  const QColor base = w.palette().color(QPalette::Base);
  const TRgb light{static_cast<uint8_t>(base.red()), static_cast<uint8_t>(base.green()),
                   static_cast<uint8_t>(base.blue())};
  // The level colours depend on how light the background is, so the expected one is asked for with
  // the same base colour the window has.
  const TRgb red = *LevelColourRules(light).front().Foreground;
  EXPECT_EQ(gui::RGB(red.Red, red.Green, red.Blue), painted[1].first) << "ERROR";
  EXPECT_NE(painted[0].first, painted[2].first) << "WARN has a colour of its own";
  // "12:03 ERROR timeout" matches the user's rule and the level rule; the user's background shows
  // that the first one won.
  EXPECT_EQ(gui::RGB(200, 230, 255), painted[3].second) << "the user's rule comes first";
  EXPECT_TRUE(bold[3]);
  EXPECT_FALSE(bold[1]);
  EXPECT_EQ(painted[0], painted[4]) << "INFO and a plain line keep the palette's colours";
  // The current line keeps the selection's colours, whatever rule matches it.
  w.CurrentTab()->sg_Display->SetRow(1);
  w.grab();
  EXPECT_NE(gui::RGB(red.Red, red.Green, red.Blue), painted[1].first);
}

TEST_F(MainWindowTest, TheFilteredViewShowsTheLinesAFilterKeepsUnderTheirNumbersAndGrowsWithTheFile) {
  std::string text;
  for (int i = 1; i <= 3000; ++i)
    text += std::string(i % 3 == 0 ? "ERROR" : "INFO") + (i % 10 == 0 ? " timeout" : "") + " line " +
            std::to_string(i) + "\n";
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("filtered.log", text));
  Tf_Vandrel& w = *FWindow;
  TDocumentTab& tab = *w.CurrentTab();
  // The filter has a timer of its own, so the short interval of the index ticks does not speed it
  // up.
  tab.tim_Filter->SetInterval(5);
  TFilterRequest request;
  request.Includes = {"ERROR"};
  request.Excludes = {"timeout"};
  tab.SetFilter(request);
  // Every third line but each thirtieth: 1,000 - 100.
  ASSERT_SOON(Panel(0) == "Total lines: 3,001 - Filtered: 900 lines") << Panel(0);
  EXPECT_TRUE(tab.ShowingFiltered());
  EXPECT_TRUE(w.mi_Filtered->Checked());
  TjxVirtualStringGrid& filtered = *tab.sg_Filtered;
  ASSERT_SOON(filtered.RowCount() == 900);
  EXPECT_EQ("3", filtered.GetCellText(0, 0));
  EXPECT_EQ("ERROR line 3", filtered.GetCellText(1, 0));
  EXPECT_EQ("33", filtered.GetCellText(0, 9)) << "30 is hidden";

  // Enter goes to the line among every line; Ctrl+L comes back to it.
  filtered.SetRow(9);
  // The panel names the line of the file and not the row of the filtered view, which is 9.
  EXPECT_EQ("Current line: 33", Panel(1));
  QTest::keyClick(&filtered, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ("ERROR line 33\r\n", gui::Clipboard().AsText()) << "the filtered view's line";
  QTest::keyClick(&filtered, Qt::Key_Return);
  EXPECT_FALSE(tab.ShowingFiltered());
  EXPECT_EQ(32, tab.sg_Display->Row());
  tab.sg_Display->SetRow(40); // line 41, hidden: the next shown one is current there
  QTest::keyClick(tab.sg_Display, Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(tab.ShowingFiltered());
  // 41 is no multiple of three. The next one, 42, is no multiple of ten and so is shown.
  EXPECT_EQ("42", filtered.GetCellText(0, filtered.Row()));

  std::ofstream(FDir.file("filtered.log"), std::ios::app) << "ERROR appended\nINFO appended\nERROR timeout\n";
  // One of the three lines added passes: the second is no ERROR and the third holds "timeout". So
  // 900 rows become 901.
  ASSERT_SOON(filtered.RowCount() == 901) << Panel(0);
  EXPECT_EQ("ERROR appended", filtered.GetCellText(1, 900));

  // A filter started from line 2,000 makes the first line it shows from there on current, and
  // the panel names it, however its search goes.
  QTest::keyClick(&filtered, Qt::Key_L, Qt::ControlModifier);
  ASSERT_FALSE(tab.ShowingFiltered());
  tab.sg_Display->SetRow(1'999);
  request.Excludes.clear();
  tab.SetFilter(request);
  ASSERT_SOON(filtered.GetCellText(0, filtered.Row()) == "2,001") << filtered.GetCellText(0, filtered.Row());
  EXPECT_EQ("Current line: 2,001", Panel(1));
  EXPECT_TRUE(FShown.empty());
}

TEST_F(MainWindowTest, AFullFirstScreenComesAtOnceAndTheTicksThenKeepTheProgressPace) {
  const std::string file = FDir.file("lines.txt");
  std::string text;
  for (int i = 1; i <= 5000; ++i)
    text += "line " + std::to_string(i) + "\n";
  WriteFile(file, text);
  Tf_Vandrel& w = Create(file);
  EXPECT_EQ(2, w.CurrentTab()->tim_Update->Interval()); // the first screen is polled for
  ASSERT_SOON(Indexed());
  EXPECT_EQ(500, w.CurrentTab()->tim_Update->Interval());
  EXPECT_EQ("line 1", Cell(0));
  // The window has to go first, so that its index is written and given up and the next one can
  // reuse it.
  FWindow.reset();
  // A reopened index has every row before any tick.
  Tf_Vandrel& again = Create(file);
  // No event loop has run since Create, so these rows cannot come from a tick.
  EXPECT_EQ(5001 + again.CurrentTab()->sg_Display->FixedRows(), again.CurrentTab()->sg_Display->RowCount());
  EXPECT_EQ(0, again.CurrentTab()->sg_Display->TopRow());
  EXPECT_EQ("line 5000", Cell(4999));
}

TEST_F(MainWindowTest, RowsGrowAtTicksWhileIndexing) {
  const std::string file = BigFile(FDir, "big.txt");
  Tf_Vandrel& w = CreateFast(file);
  struct TTick {
    std::string Text;
    int Rows;
    int NumberWidth;
  };
  std::vector<TTick> ticks;
  gui::TNotifyEvent tick = w.CurrentTab()->tim_Update->OnTimer;
  // Each tick is recorded after the window's own handler, so text, rows and width belong to the
  // same moment.
  w.CurrentTab()->tim_Update->OnTimer = [&](QObject* _Sender) {
    tick(_Sender);
    ticks.push_back({Panel(0), w.CurrentTab()->sg_Display->RowCount(), w.CurrentTab()->sg_Display->ColWidths(0)});
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return Indexed(); }, 60'000));
  ASSERT_GE(ticks.size(), 2u);
  int indexing = 0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(ticks[i].Rows, ticks[i - 1].Rows);
    }
    if (ticks[i].Text.rfind("Indexing ", 0) == 0) {
      ++indexing;
      // The progress has to give the very number of rows the grid has at that tick, not one
      // counted earlier or later.
      const std::string lines = " (" + FormatLineNumber(ticks[i].Rows, ',') + " lines)";
      EXPECT_TRUE(ticks[i].Text.size() > lines.size() &&
                  ticks[i].Text.compare(ticks[i].Text.size() - lines.size(), lines.size(), lines) == 0)
          << ticks[i].Text;
      // "Indexing " is 9 characters long, and stoi stops at the percent sign: "Indexing 42% (...)"
      // gives 42.
      const int percent = std::stoi(ticks[i].Text.substr(9));
      EXPECT_TRUE(percent >= 0 && percent <= 100) << ticks[i].Text;
      if (i > 0 && ticks[i - 1].Text.rfind("Indexing ", 0) == 0) {
        EXPECT_GE(percent, std::stoi(ticks[i - 1].Text.substr(9)));
      }
    }
  }
  EXPECT_GE(indexing, 1) << "the scan ended before the first tick";
  // The line numbers' column is as wide as the file's size allows from the first tick on: it
  // does not move as the count grows.
  const QFont font = w.CurrentTab()->sg_Display->Font().ToQFont();
  const int steady = TDocumentView::LineNumberColumnWidth(font, MostLinesOfSize(vandrel_test::FileSizeOf(file)));
  // Makes sure that the width is more than the first rows needed. If both were equal, a column
  // that never moves would prove nothing.
  EXPECT_GT(steady, TDocumentView::LineNumberColumnWidth(font, ticks.front().Rows));
  for (const TTick& t : ticks)
    EXPECT_EQ(steady, t.NumberWidth) << t.Rows;
  EXPECT_EQ("Total lines: 10,000,001", ticks.back().Text);
  EXPECT_EQ(BigFileLines + 1, ticks.back().Rows);
  // Every tick but the last reported progress: the tick that shows the total is the last one, as
  // the timer stops with it.
  EXPECT_EQ(ticks.size() - 1, static_cast<size_t>(indexing));
}

TEST_F(MainWindowTest, TheFirstPanelGivesTheShareOfTheFileScannedWithTheLinesFoundInIt) {
  // Lines of 16 bytes; the scan holds at its first read past the middle of the file until the
  // test lets it go.
  const std::string file = FDir.file("half.txt");
  const std::string text = vandrel_test::SixteenByteLines(20'000);
  WriteFile(file, text);
  const auto size = static_cast<int64_t>(text.size());
  // Static: the scan may read until TearDown, after a failed assertion too.
  static std::atomic<bool> holding;
  // The text is 16 * 20,000 = 320,000 bytes, so the scan waits at its first read from 160,000 on.
  HoldScan("half.txt", size / 2, holding);
  Tf_Vandrel& w = CreateFast(file);
  int ticks = 0;
  gui::TNotifyEvent tick = w.CurrentTab()->tim_Update->OnTimer;
  w.CurrentTab()->tim_Update->OnTimer = [&](QObject* _Sender) {
    tick(_Sender);
    // Ticks before the hold do not count, since the scan was still adding lines then.
    ticks += holding ? 1 : 0;
  };
  // Two ticks into the hold: the lines of every window before it are in the count.
  ASSERT_SOON(ticks >= 2);
  const int32_t lines = w.CurrentTab()->sg_Display->RowCount();
  const std::string panel = Panel(0);
  ASSERT_EQ(0u, panel.rfind("Indexing ", 0)) << panel;
  const int percent = std::stoi(panel.substr(9));
  EXPECT_EQ("Indexing " + std::to_string(percent) + "% (" + FormatLineNumber(lines) + " lines)", panel);
  // The scan has read past the last line start found, and not to the LF that would end it.
  EXPECT_GE(percent, 16 * int64_t(lines - 1) * 100 / size) << panel;
  EXPECT_LE(percent, 16 * int64_t(lines) * 100 / size) << panel;
  EXPECT_TRUE(percent > 0 && percent < 100) << panel;

  FScanHeld = false;
  ASSERT_SOON(Indexed());
  EXPECT_EQ("Total lines: 20,001", Panel(0));
}

TEST_F(MainWindowTest, ClosingATabWhileItsFileIndexesReleasesItsIndexAndLeavesTheOtherTab) {
  const std::string first = BigFile(FDir, "first.txt");
  const std::string second = FDir.file("second.txt");
  WriteFile(second, "x\ny\nz");
  Tf_Vandrel& w = CreateFast(first);
  ShowActive();
  FAnswers.push_back(second);
  ASSERT_TRUE(w.act_FileOpen->Execute());
  ASSERT_EQ(2, w.TabCount());
  // The new file's tab is current after the open; this goes back to the large one, which is still
  // being scanned at 5-millisecond ticks.
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_PageUp, Qt::ControlModifier);
  ASSERT_EQ(first, w.CurrentTab()->Text()->Filename());
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(1, w.TabCount());

  // A scan stopped before it found a line start past 0 leaves an index that holds nothing,
  // which is not kept.
  const std::string firstIndex = TTextFileIndexer::IndexFilenameOf(first);
  if (vandrel_test::FileExists(firstIndex)) {
    EXPECT_TRUE(OpensExclusively(firstIndex));
    const int64_t firstCount = IndexTrailer(firstIndex);
    // An index that was kept holds at least the start at 0 and one more.
    EXPECT_GE(firstCount, 2);
    EXPECT_LT(firstCount, BigFileLines + 1) << "the first scan was not stopped";
  }

  ASSERT_SOON(Indexed());
  EXPECT_EQ("Total lines: 3", Panel(0));
  EXPECT_EQ(3, w.CurrentTab()->sg_Display->RowCount());
  EXPECT_EQ("z", Cell(2));
  EXPECT_EQ("second.txt - Vandrel", w.Caption());
  // The other way round for the tab that stays: its index is still held by the window, so nobody
  // else gets it.
  EXPECT_FALSE(OpensExclusively(TTextFileIndexer::IndexFilenameOf(second)));
}

TEST_F(MainWindowTest, OpeningAFileWithAsManyLinesRepaintsTheLinesShown) {
  const std::string first = FDir.file("first.txt"), second = FDir.file("second.txt");
  WriteFile(first, "a1\na2\na3");
  WriteFile(second, "b1\nb2\nb3");
  Tf_Vandrel& w = CreateFast(first);
  ShowActive();
  ASSERT_SOON(Indexed());
  // Record what the grid paints from here on.
  std::vector<std::string> painted;
  WatchCells([&](int, bool, const std::string& _Text) { painted.push_back(_Text); });
  // The tab left without a file takes the next one in the same grid.
  ASSERT_TRUE(w.act_FileClose->Execute());
  FAnswers.push_back(second);
  ASSERT_TRUE(w.act_FileOpen->Execute());
  // The lone tab stays when its file is closed, and its grid with it; that is why the recorder put
  // on the grid earlier still hears of the second file.
  ASSERT_EQ(1, w.TabCount());
  // The test itself reads no cell here, so "b3" can only come from the grid's own reading of the
  // new lines.
  ASSERT_SOON(std::find(painted.begin(), painted.end(), "b3") != painted.end()) << testing::PrintToString(painted);
}

TEST_F(MainWindowTest, OpeningAFileShowsItsFirstLineAtTheTopAndThePanelFollowsTheRow) {
  const std::string first = FDir.file("first.txt"), second = FDir.file("second.txt");
  WriteFile(first, NumberedLines(100'000));
  WriteFile(second, NumberedLines(2'001));
  Tf_Vandrel& w = CreateFast(first);
  ShowActive();
  ASSERT_SOON(Indexed());
  w.CurrentTab()->sg_Display->SetRow(99'990);
  // Left, top, right, bottom: a range of 991 rows far below the end of the next file, so a row or
  // a selection carried over would show.
  w.CurrentTab()->sg_Display->SetSelection({1, 99'000, 1, 99'990});
  ASSERT_EQ("Current line: 99,991", Panel(1));

  WatchCurrentLinePanel();
  FAnswers.push_back(second);
  ASSERT_TRUE(w.act_FileOpen->Execute());
  // Called right after the open and again after the scan, because the rows that arrive in between
  // must not move the view or the selection.
  const auto expectFirstLineOnTop = [&] {
    EXPECT_EQ(0, w.CurrentTab()->sg_Display->Row());
    EXPECT_EQ(0, w.CurrentTab()->sg_Display->TopRow());
    const gui::TGridRect selection = w.CurrentTab()->sg_Display->Selection();
    EXPECT_EQ(0, selection.Top);
    EXPECT_EQ(0, selection.Bottom);
    EXPECT_EQ("Current line: 1", Panel(1));
  };
  expectFirstLineOnTop();
  // The scan runs meanwhile: the rows are none yet or all of them.
  EXPECT_TRUE(w.CurrentTab()->sg_Display->RowCount() == 1 || w.CurrentTab()->sg_Display->RowCount() == 2'001)
      << w.CurrentTab()->sg_Display->RowCount();
  ASSERT_SOON(Indexed());
  expectFirstLineOnTop();
  EXPECT_EQ(2'001, w.CurrentTab()->sg_Display->RowCount());
  EXPECT_EQ("line 1", Cell(0));
  EXPECT_TRUE(FPanelDisagreements.empty()) << testing::PrintToString(FPanelDisagreements);
}

TEST_F(MainWindowTest, ALineOfManyMegabytesPaintsOnlyItsStartButCopiesWhole) {
  constexpr size_t LongLine = size_t(64) << 20;
  const std::string file = FDir.file("long.txt");
  WriteFile(file, std::string(LongLine, 'x') + "\nend");
  Tf_Vandrel& w = CreateFast(file);
  ShowActive();
  ASSERT_SOON(Indexed());
  struct TSeen {
    int Row;
    bool Painting;
    size_t Size;
    bool AllX;
  };
  std::vector<TSeen> seen;
  WatchCells([&](int _Row, bool _Painting, const std::string& _Text) {
    const bool allX = std::all_of(_Text.begin(), _Text.end(), [](char _C) { return _C == 'x'; });
    seen.push_back({_Row, _Painting, _Text.size(), allX});
  });
  w.CurrentTab()->sg_Display->Repaint();

  const size_t drawn = static_cast<size_t>(TCustomjxVirtualStringGrid::DrawnPrefixBytes(gui::taLeftJustify));
  bool paintedLong = false, paintedEnd = false;
  for (const TSeen& s : seen) {
    // The list was empty before the repaint and holds nothing but its reads. A read from outside a
    // paint here would mean that the long line was fetched whole just to be drawn.
    ASSERT_TRUE(s.Painting);
    if (s.Row == 0) {
      paintedLong = true;
      EXPECT_EQ(drawn, s.Size) << "the start of the line, as much as the grid draws";
      EXPECT_TRUE(s.AllX);
    } else if (s.Row == 1) {
      paintedEnd = true;
      EXPECT_EQ(3u, s.Size);
    }
  }
  EXPECT_TRUE(paintedLong);
  EXPECT_TRUE(paintedEnd);

  seen.clear();
  const std::string whole = Cell(0);
  EXPECT_EQ(LongLine, whole.size());
  // Compared inside EXPECT_TRUE, so that a failure does not print two texts of 64 MiB.
  EXPECT_TRUE(whole == std::string(LongLine, 'x'));
  EXPECT_EQ("end", Cell(1));
  // One read for each call of Cell, and the whole line came in the first.
  ASSERT_EQ(2u, seen.size());
  EXPECT_FALSE(seen[0].Painting);
  EXPECT_EQ(LongLine, seen[0].Size);
}

TEST_F(MainWindowTest, ALongLineIsReadSidewaysToItsEndAndAMatchFarAlongItIsScrolledIntoView) {
  // Line 2 is 20,000 bytes: a match at byte 15,000 and an end far past what a paint draws of its
  // start. In UTF-8 with "é" before them, so that the parts start inside characters too.
  const std::string longLine =
      "START " + std::string(14'992, 'a') + "\xC3\xA9" + "NEEDLE" + std::string(4'992, 'b') + "LINE_END";
  // START, the run of "a" and the two bytes of the accented letter are 6 + 14,992 + 2 = 15,000
  // bytes, where NEEDLE begins. Its 6 bytes, 4,992 of "b" and LINE_END bring the line to 20,006.
  const std::string file = FDir.file("long.txt");
  WriteFile(file, "first\n" + longLine + "\nlast\n");
  Tf_Vandrel& w = CreateFast(file);
  ShowActive();
  ASSERT_SOON(Indexed());
  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  std::string painted;
  WatchCells([&](int _Row, bool _Painting, const std::string& _Text) {
    if (_Painting && _Row == 1)
      painted = _Text;
  });
  // Emptied first, so a text from an earlier paint cannot pass for the new one; the repaint makes
  // sure that there is one after the act.
  const auto paintedAfter = [&](const std::function<void()>& _Act) {
    painted.clear();
    _Act();
    grid.Repaint();
    return painted;
  };
  const size_t drawn = static_cast<size_t>(TCustomjxVirtualStringGrid::DrawnPrefixBytes(gui::taLeftJustify));
  grid.SetRow(grid.FixedRows() + 1);
  std::string shown = paintedAfter([&] { QTest::keyClick(&grid, Qt::Key_End); });
  EXPECT_GT(grid.LeftPixel(), grid.ColumnLeft(int64_t(longLine.size()) - 200)) << "the line's end shows";
  EXPECT_TRUE(shown.ends_with("bbbLINE_END")) << shown.substr(0, 40);
  // However far the view has gone sideways, a paint gets no more text than the grid can draw.
  EXPECT_LE(shown.size(), drawn);
  EXPECT_TRUE(paintedAfter([&] { QTest::keyClick(&grid, Qt::Key_Home); }).starts_with("START aaa"));
  EXPECT_EQ(0, grid.LeftPixel());

  // Back to the first line, so that the search has to move to another row as well as along the
  // line.
  grid.SetRow(grid.FixedRows());
  w.CurrentTab()->TheFindBar->FindFirst("NEEDLE", false, true);
  ASSERT_SOON(grid.Row() == grid.FixedRows() + 1);
  const int64_t needle = grid.ColumnLeft(int64_t(longLine.find("NEEDLE")));
  EXPECT_LE(grid.LeftPixel(), needle);
  // The left edge of the view is at or before the match, and its right edge at or after the
  // match's sixth column.
  EXPECT_GE(grid.LeftPixel() + w.CurrentTab()->View().TextViewWidth(), needle + grid.ColumnsExtent(6))
      << "the match shows whole";
  shown = paintedAfter([] {});
  EXPECT_NE(std::string::npos, shown.find("\xC3\xA9NEEDLE")) << "a part from within the line, whole characters";
  EXPECT_FALSE(shown.starts_with("START"));

  // The filtered view reads it sideways too.
  TDocumentTab& tab = *w.CurrentTab();
  tab.tim_Filter->SetInterval(5);
  TFilterRequest request;
  request.Includes = {"LINE_END"};
  tab.SetFilter(request);
  TjxVirtualStringGrid& filtered = *tab.sg_Filtered;
  // The filter keeps one line, shown as row 0 under its number in the file, 2.
  ASSERT_SOON(filtered.RowCount() == 1 && filtered.GetCellText(0, 0) == "2");
  std::string shownFiltered;
  WatchCells(
      [&](int, bool _Painting, const std::string& _Text) {
        if (_Painting)
          shownFiltered = _Text;
      },
      &filtered);
  QTest::keyClick(&filtered, Qt::Key_End);
  filtered.Repaint();
  EXPECT_GT(filtered.LeftPixel(), filtered.ColumnLeft(int64_t(longLine.size()) - 200));
  EXPECT_TRUE(shownFiltered.ends_with("bbbLINE_END")) << shownFiltered.substr(0, 40);
  QTest::keyClick(&filtered, Qt::Key_Home);
  EXPECT_EQ(0, filtered.LeftPixel());
}

TEST_F(MainWindowTest, AReadErrorOfTheScanIsShownOnceAndTheLinesIndexedBeforeItStay) {
  // Lines of 16 bytes; the scan's reads from 256 KiB on fail, the GUI thread's do not.
  constexpr int64_t FailFrom = int64_t(256) << 10;
  const std::string file = FDir.file("failing-disk.txt");
  WriteFile(file, vandrel_test::SixteenByteLines(20'000));
  // True makes a read fail. Position, thread and name are all tested, so the window can go on
  // reading the lines for display while the scan cannot get any further.
  FFailingReads.emplace([file](const std::string& _File, int64_t _Position, bool _GuiThread) {
    return !_GuiThread && EndsWith(_File, "/failing-disk.txt") && _Position >= FailFrom;
  });
  Tf_Vandrel& w = CreateFast(file);
  // Waits for the timer to stop and not for Indexed(): after a fault the first panel does not read
  // as a finished count.
  ASSERT_SOON(!w.CurrentTab()->tim_Update->Enabled());
  ASSERT_EQ(1u, FShown.size()) << Panel(0);
  EXPECT_NE(std::string::npos, FShown[0].find(file)) << FShown[0];
  EXPECT_EQ("Indexing stopped: " + FShown[0], Panel(0));
  // Every line that starts in the bytes read, the one right after them included.
  const int32_t before = static_cast<int32_t>(FailFrom / 16) + 1;
  ASSERT_EQ(before, w.CurrentTab()->sg_Display->RowCount());
  EXPECT_EQ("000000000000001", Cell(0));
  EXPECT_EQ("000000000016384", Cell(before - 2));

  // Neither paints nor time bring the box back.
  ShowActive();
  // Paints and waiting both give the window the chance to report the fault again; the count of
  // messages has to stay at one.
  for (int i = 0; i < 3; ++i) {
    w.CurrentTab()->sg_Display->Repaint();
    QTest::qWait(20);
  }
  w.CurrentTab()->sg_Display->SetRow(before - 1);
  w.grab();
  EXPECT_EQ(1u, FShown.size());
  EXPECT_EQ("Indexing stopped: " + FShown[0], Panel(0));
  EXPECT_EQ("Current line: " + FormatLineNumber(before), Panel(1));
}

TEST_F(MainWindowTest, ALineThatCannotBeReadPaintsEmptyAndIsNamedInTheStatusBarWithoutABox) {
  const std::string file = FDir.file("bad-sector.txt");
  const std::string text = NumberedLines(50);
  WriteFile(file, text);
  Tf_Vandrel& w = CreateFast(file);
  ShowActive();
  ASSERT_SOON(Indexed());
  std::vector<std::string> painted(50);
  // at() checks the row, so a paint of one that does not exist fails the test instead of writing
  // past the vector.
  WatchCells([&](int _Row, bool _Painting, const std::string& _Text) {
    if (_Painting)
      painted.at(static_cast<size_t>(_Row)) = _Text;
  });
  // A line is read from the byte before its start: only line 5's read fails.
  const int64_t line5 = LineStarts(text)[4];
  FFailingReads.emplace([line5](const std::string& _File, int64_t _Position, bool) {
    return EndsWith(_File, "/bad-sector.txt") && _Position == line5 - 1;
  });
  w.CurrentTab()->sg_Display->Repaint();
  EXPECT_EQ("", painted[4]);
  EXPECT_EQ("line 4", painted[3]);
  EXPECT_EQ("line 6", painted[5]);
  // Outside a paint the error comes to the caller, and a copy over the line fails with it.
  std::string error;
  try {
    Cell(4);
    ADD_FAILURE() << "the read did not fail";
  } catch (const rtl::EOSError& e) {
    error = e.what();
  }
  EXPECT_NE(std::string::npos, error.find(file)) << error;
  ASSERT_SOON(Panel(0) == "Total lines: 50 - Cannot read line 5: " + error) << Panel(0);
  gui::Clipboard().SetAsText("before");
  w.CurrentTab()->sg_Display->SetSelection({1, 3, 1, 5});
  // The action is called directly, so the error comes out here. It comes before the clipboard is
  // written, which keeps its earlier text.
  EXPECT_THROW(w.act_LineCopy->Execute(), rtl::EOSError);
  EXPECT_EQ("before", gui::Clipboard().AsText());
  EXPECT_TRUE(FShown.empty()) << FShown[0];

  FFailingReads.reset();
  w.CurrentTab()->sg_Display->Repaint();
  EXPECT_EQ("line 5", painted[4]);
  // The note goes by itself once the line can be read again.
  ASSERT_SOON(Panel(0) == "Total lines: 50") << Panel(0);
  EXPECT_TRUE(FShown.empty());
}

// One way to make an index wrong: Damage gets the true line starts and returns those to write. The
// file itself stays well formed, so the mistake shows only when a line is compared with its entry.
struct TStaleIndexCase {
  const char* Name;
  // The entries written for the true line starts (the trailer counts them all).
  std::function<std::vector<int64_t>(std::vector<int64_t>)> Damage;
  // A row whose view paints damaged lines; -1 for the last one.
  int ViewRow;
};

// An index found on disk with an entry lost between the ones the opening samples shows its first
// screen at once, is checked against the text while shown, and is rebuilt: Go to line 4000 then
// shows line 4000, not 4001.
TEST_F(MainWindowTest, AReusedIndexThatLostAnEntryIsFoundByTheCheckAndRebuilt) {
  const std::string file = FDir.file("lost.log");
  const std::string text = NumberedLines(5'000);
  WriteFile(file, text);
  std::vector<int64_t> entries = LineStarts(text);
  entries.erase(entries.begin() + 3'000);
  WriteIndex(TTextFileIndexer::IndexFilenameOf(file), entries, static_cast<int64_t>(entries.size()));
  Tf_Vandrel& w = CreateFast(file);
  // The planted index has 4,999 entries, so a total of 5,000 can only come after the rebuild.
  ASSERT_SOON(Panel(0) == "Total lines: 5,000") << Panel(0);
  ASSERT_EQ(5'000, w.CurrentTab()->sg_Display->RowCount());
  EXPECT_EQ("line 4000", Cell(3'999));
  EXPECT_EQ("line 5000", Cell(4'999));
  EXPECT_TRUE(FShown.empty()) << FShown.front();
}

TEST_F(MainWindowTest, ALineThatDoesNotFitItsIndexIsNeverShownAndTheIndexIsRebuiltOnce) {
  const TStaleIndexCase cases[] = {
      {"two entries swapped",
       [](std::vector<int64_t> _Starts) {
         std::swap(_Starts[10], _Starts[11]);
         return _Starts;
       },
       11},
      {"every second line start",
       [](const std::vector<int64_t>& _Starts) {
         // The scan completes it from its last entry, so its last two lines fit their entries
         // and are still not the lines of their numbers.
         std::vector<int64_t> half;
         for (size_t i = 0; i < _Starts.size(); i += 2)
           half.push_back(_Starts[i]);
         return half;
       },
       -1},
  };
  const std::string text = NumberedLines(1'000);
  const std::vector<int64_t> starts = LineStarts(text);
  // What a read finds, as for an index that stopped fitting after its check: no check here.
  TTextFileIndexer::SetCheckingReused(false);
  // Puts the check back on when the test ends, on an early return from a failed assertion too; the
  // switch is shared by all windows and would otherwise stay off for the tests that follow.
  struct TCheckingAgain {
    ~TCheckingAgain() { TTextFileIndexer::SetCheckingReused(true); }
  } checkingAgain;
  for (const bool painted : {false, true}) {
    for (const TStaleIndexCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (painted ? ", painted" : ", read"));
      const std::string file = FDir.file(std::string(c.Name) + (painted ? "-painted" : "-read") + ".txt");
      WriteFile(file, text);
      const std::vector<int64_t> entries = c.Damage(starts);
      WriteIndex(TTextFileIndexer::IndexFilenameOf(file), entries, static_cast<int64_t>(entries.size()));
      // A scan from the start is a rebuild: the first scan resumes the index from its last entry.
      std::atomic<int> rebuilds{0};
      // False in every case: the hook is here to count and lets each read go on. The scan's reads
      // come from another thread, hence the atomic counter.
      FFailingReads.emplace([&rebuilds, file](const std::string& _File, int64_t _Position, bool _GuiThread) {
        if (!_GuiThread && _Position == 0 && EndsWith(_File, file))
          ++rebuilds;
        return false;
      });
      Tf_Vandrel& w = CreateFast(file);
      ASSERT_SOON(Indexed());
      ASSERT_EQ(0, rebuilds.load());
      // Ticks at the normal pace from the rebuild on, so that its text stays until seen.
      w.CurrentTab()->tim_Update->SetInterval(500);
      std::vector<std::string> wrong;
      int lastPainted = -1;
      WatchCells([&](int _Row, bool _Painting, const std::string& _Text) {
        // An empty text is allowed, since a line that does not fit its entry may show nothing.
        // What must not appear is another line's text under this row's number.
        if (!_Text.empty() && _Text != "line " + std::to_string(_Row + 1))
          wrong.push_back(std::to_string(_Row) + (_Painting ? " painted: " : " read: ") + _Text);
        if (_Painting)
          lastPainted = std::max(lastPainted, _Row);
      });
      WatchCurrentLinePanel();
      const int last = w.CurrentTab()->sg_Display->RowCount() - 1;
      // With -1 the last row of the damaged index is taken, whose number depends on how many
      // entries were left.
      const int viewRow = c.ViewRow < 0 ? last : c.ViewRow;
      w.CurrentTab()->sg_Display->SetRow(viewRow);
      if (painted) {
        ShowActive();
        w.grab();
        EXPECT_LE(viewRow, lastPainted);
      } else {
        // Top down, as a paint reads; a copy of them is refused.
        int empty = 0;
        for (int row = 0; row <= last; ++row)
          empty += Cell(row).empty() ? 1 : 0;
        EXPECT_GT(empty, 0);
        w.CurrentTab()->sg_Display->SetSelection({1, 0, 1, last});
        // A copy may not leave the lines out in silence: it fails as a whole when one of them does
        // not fit the index.
        EXPECT_THROW(w.act_LineCopy->Execute(), rtl::Exception);
      }
      ASSERT_SOON(Panel(0) == "Index did not fit the text: rebuilding") << Panel(0);
      // The rows are taken back to one at once, so nothing can be read through the old entries
      // while the new scan runs.
      EXPECT_EQ(1, w.CurrentTab()->sg_Display->RowCount());
      EXPECT_EQ(0, w.CurrentTab()->sg_Display->Row());
      EXPECT_EQ("Current line: 1", Panel(1));
      w.CurrentTab()->tim_Update->SetInterval(5);
      ASSERT_SOON(Indexed()) << Panel(0);
      EXPECT_EQ("Total lines: 1,000", Panel(0));
      ASSERT_EQ(1'000, w.CurrentTab()->sg_Display->RowCount());
      // The line current before the rebuild (the copy's selection ends on the last) is current
      // again, in view, once the scan has it.
      const int current = painted ? viewRow : last;
      EXPECT_EQ(current, w.CurrentTab()->sg_Display->Row());
      EXPECT_EQ("Current line: " + FormatLineNumber(current + 1), Panel(1));
      if (painted) {
        EXPECT_LE(w.CurrentTab()->sg_Display->TopRow(), viewRow);
        EXPECT_LT(viewRow, w.CurrentTab()->sg_Display->TopRow() + w.CurrentTab()->sg_Display->VisibleRowCount());
      }
      if (painted)
        w.grab();
      for (int row = 0; row < 1'000; ++row)
        ASSERT_EQ("line " + std::to_string(row + 1), Cell(row));
      QTest::qWait(20);
      EXPECT_EQ(1, rebuilds.load()) << "one rebuild for all the lines that did not fit";
      EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
      EXPECT_TRUE(FPanelDisagreements.empty()) << testing::PrintToString(FPanelDisagreements);
      EXPECT_TRUE(FShown.empty()) << FShown[0];
      // The window goes before its read hook, and the hook before the end of this turn, because
      // its callback refers to the counter that ends here. Closing the window also writes the
      // index that the next line reads.
      FWindow.reset();
      FFailingReads.reset();
      EXPECT_EQ(1'000, IndexTrailer(TTextFileIndexer::IndexFilenameOf(file)));
    }
  }
}

TEST_F(MainWindowTest, ClosingWhileIndexingWritesAndClosesTheIndex) {
  const std::string file = BigFile(FDir, "big.txt");
  // The scan waits halfway until the close begins: a fast machine would end it before.
  static std::atomic<bool> halfway;
  HoldScan("big.txt", vandrel_test::FileSizeOf(file) / 2, halfway);
  Tf_Vandrel& w = CreateFast(file);
  ShowActive();
  ASSERT_SOON(halfway.load());
  // Tells that the dialog was really finished, exactly once, and not just hidden.
  QSignalSpy finished(&w, &QDialog::finished);
  // Let go right before the exit, so the scan has about half the file left when it is stopped.
  FScanHeld = false;
  ASSERT_TRUE(w.act_FileExit->Execute());
  EXPECT_EQ(1, finished.count());
  EXPECT_FALSE(w.isVisible());
  FWindow.reset();

  // Stopped before a line start past 0, the index holds nothing and is not kept.
  const std::string index = TTextFileIndexer::IndexFilenameOf(file);
  if (vandrel_test::FileExists(index)) {
    EXPECT_TRUE(OpensExclusively(index));
    const int64_t count = IndexTrailer(index);
    EXPECT_GE(count, 2);
    EXPECT_LT(count, BigFileLines + 1);
  }
}

TEST_F(MainWindowTest, ALongLineWidensTheTextColumnAndScrollsSidewaysToItsEnd) {
  const std::string longLine(20'000, 'x');
  // The long line ends in CR LF while the others have LF alone; its CR may add nothing to the
  // width.
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("long.txt", "short\n" + longLine + "\r\nshort again\n"));
  Tf_Vandrel& w = *FWindow;
  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  const int viewBefore = grid.ColWidths(1);
  w.grab();
  // The column grows to the line's whole length (in the font's columns) once the paint that
  // measured the line is over; End before that still goes to the line's end.
  const auto extent = static_cast<int>(grid.ColumnsExtent(20'000));
  grid.SetRow(1);
  QTest::keyClick(&grid, Qt::Key_End);
  EXPECT_EQ(extent, grid.ColWidths(1));
  EXPECT_GT(grid.LeftPixel(), 0);
  QTest::keyClick(&grid, Qt::Key_Home);
  grid.SetRow(0);
  ASSERT_SOON(grid.ColWidths(1) == extent);
  EXPECT_GT(extent, viewBefore);
  QScrollBar* bar = grid.horizontalScrollBar();
  ASSERT_SOON(bar->isVisible());
  // The scroll bar and the keys have to agree on how far the view can go.
  EXPECT_EQ(grid.MaxLeftPixel(), bar->maximum());

  grid.SetRow(1);
  // The text's extent less the room beside the column of numbers. With an extent of 160,000, a
  // view of 800, numbers of 50 and a grid line of 1, that is 160,000 - 749 = 159,251.
  const int64_t end = extent - (grid.ClientWidth() - grid.ColWidths(0) - grid.GridLineWidth());
  // One notch of the wheel, 120 units, scrolls sideways by as many single steps as the desktop
  // scrolls lines.
  const int64_t step = QApplication::wheelScrollLines() * bar->singleStep();
  // Each case is put at From, gets its input and has to end at To, so none depends on the one
  // before. At the start, a wheel turned further back stays at 0.
  const struct {
    const char* Name;
    std::function<void()> Input;
    int64_t From;
    int64_t To;
  } cases[] = {
      {"End", [&] { QTest::keyClick(&grid, Qt::Key_End); }, 0, end},
      {"Home", [&] { QTest::keyClick(&grid, Qt::Key_Home); }, end, 0},
      {"a wheel tilted right", [&] { Wheel(grid, QPoint(-120, 0)); }, 0, step},
      {"a wheel tilted left", [&] { Wheel(grid, QPoint(120, 0)); }, step, 0},
      {"Shift+wheel down", [&] { Wheel(grid, QPoint(0, -120), Qt::ShiftModifier); }, 100, 100 + step},
      {"Shift+wheel up at the start", [&] { Wheel(grid, QPoint(0, 120), Qt::ShiftModifier); }, 0, 0},
      {"the scroll bar to its end", [&] { bar->setValue(bar->maximum()); }, 0, grid.MaxLeftPixel()},
      {"Down keeps the place along the line", [&] { QTest::keyClick(&grid, Qt::Key_Down); }, 500, 500},
      {"a font change that leaves the lines' font keeps the place",
       [&] {
         QEvent change(QEvent::FontChange);
         QApplication::sendEvent(&w, &change);
       },
       end, end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    grid.SetLeftPixel(c.From);
    c.Input();
    EXPECT_EQ(c.To, grid.LeftPixel());
  }
  grid.SetRow(1);
  grid.SetLeftPixel(0);
  QTest::keyClick(&grid, Qt::Key_End);
  EXPECT_NEAR(grid.CellRect(1, 1).Left + extent, grid.ClientWidth(), 1) << "the line's end at the right edge";
  QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(0, grid.Row()) << "Ctrl+Home still goes to the first line";

  // Drawn cut, copied whole.
  grid.SetRow(1);
  QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
  // The clipboard gets all 20,000 characters although a paint draws fewer, and the ending is
  // written once.
  EXPECT_EQ(longLine + "\r\n", gui::Clipboard().AsText());

  // A smaller file in the same grid takes the column back to the view.
  WriteFile(FDir.file("two.txt"), "one\ntwo\n");
  // Closing leaves the tab and its grid in place, so the width of the long line could still be
  // there when the small file opens.
  ASSERT_TRUE(w.act_FileClose->Execute());
  ExpectOpensAfterwards(FDir.file("two.txt"));
  w.grab();
  // The column changes its width only after the paint that measured the lines, so the events that
  // follow it need a moment.
  QTest::qWait(10);
  EXPECT_EQ(0, grid.MaxLeftPixel());
  EXPECT_EQ(0, grid.LeftPixel());
}

TEST_F(MainWindowTest, ALineCutWhereTheGridStopsDrawingTellsTheBytesOfTheFileNotDrawn) {
  const size_t bound = TCustomjxVirtualStringGrid::MaxDrawnBytes;
  std::string eAcutes;
  // Two bytes for each character, so 10,000 bytes are 5,000 characters, and the cut may not fall
  // inside one.
  while (eAcutes.size() < 10'000)
    eAcutes += "\xC3\xA9";
  // The figures put the bound at 8,192 bytes of drawn text: 10,000 - 8,192 = 1,808 and 20,000 -
  // 8,192 = 11,808, with the line's ending not counted. The UTF-16 line shows that the file's
  // bytes are meant: 8,192 characters drawn are 16,384 of its 18,000 bytes, so 1,616 are left.
  const struct {
    const char* Name;
    std::string Text;
    int Row;
    const char* Note; // nullptr: the line is drawn whole
  } cases[] = {
      {"LF", std::string(10'000, 'a') + "\nend", 0, "... 1,808 more bytes"},
      {"CR LF", std::string(20'000, 'b') + "\r\nend", 0, "... 11,808 more bytes"},
      {"two-byte characters", "x\n" + eAcutes + "\n", 1, "... 1,808 more bytes"},
      {"the last line, one byte more", "x\n" + std::string(bound + 1, 'c'), 1, "... 1 more byte"},
      {"UTF-16 with its byte order mark",
       "\xFF\xFE"s +
           [] {
             std::string units;
             for (int i = 0; i < 9'000; ++i)
               units += "u\0"s;
             return units + "\n\0"s;
           }(),
       0, "... 1,616 more bytes"},
      {"as long as drawn", std::string(bound, 'd') + "\n", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(ShowIndexed(std::string(c.Name) + ".txt", c.Text));
    TjxVirtualStringGrid& grid = *FWindow->CurrentTab()->sg_Display;
    std::vector<std::string> notes;
    TOnGetCutNote note = grid.OnGetCutNote;
    grid.OnGetCutNote = [&](TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row, std::string_view _Drawn,
                            std::string& _Note) {
      note(_Sender, _Col, _Row, _Drawn, _Note);
      // Other rows in view may be cut as well, so only the note of the case's row is kept.
      if (_Row == c.Row)
        notes.push_back(_Note);
    };
    FWindow->grab();
    if (c.Note) {
      ASSERT_FALSE(notes.empty());
      EXPECT_EQ(c.Note, notes.back());
    } else {
      EXPECT_TRUE(notes.empty()) << notes[0];
    }
  }
}

TEST_F(MainWindowTest, TheTextSizeChangesForTheSessionAndCtrlZeroTakesTheDesktopsBack) {
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("ten.txt", NumberedLines(10)));
  Tf_Vandrel& w = *FWindow;
  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  const qreal desktop = grid.Font().ToQFont().pointSizeF();
  const int rowHeight = grid.DefaultRowHeight();
  // The cases build on each other: Points is the distance from the desktop's size after all inputs
  // so far, 1, 2, 1, 0 and on. The smallest size is 4 points, written as 4 - desktop because the
  // distance depends on the font.
  const struct {
    const char* Name;
    std::function<void()> Input;
    qreal Points; // from the desktop's size
  } cases[] = {
      {"Ctrl+Plus", [&] { QTest::keyClick(&grid, Qt::Key_Plus, Qt::ControlModifier); }, 1},
      {"Ctrl+=", [&] { QTest::keyClick(&grid, Qt::Key_Equal, Qt::ControlModifier); }, 2},
      {"Ctrl+Minus", [&] { QTest::keyClick(&grid, Qt::Key_Minus, Qt::ControlModifier); }, 1},
      {"Ctrl+0", [&] { QTest::keyClick(&grid, Qt::Key_0, Qt::ControlModifier); }, 0},
      {"View > Larger text", [&] { w.mi_ViewLarger->Click(); }, 1},
      {"View > Normal size", [&] { w.mi_ViewNormal->Click(); }, 0},
      {"View > Smaller text", [&] { w.mi_ViewSmaller->Click(); }, -1},
      {"down to the smallest",
       [&] {
         // 200 steps of one point are more than enough to reach the bottom. The case after it then
         // gets 5 points from a single step up, so the steps made at the bottom must not have
         // piled up.
         for (int i = 0; i < 200; ++i)
           w.act_ViewSmaller->Execute();
       },
       4 - desktop},
      {"and up at once", [&] { w.act_ViewLarger->Execute(); }, 5 - desktop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Input();
    const QFont font = grid.Font().ToQFont();
    EXPECT_EQ(desktop + c.Points, font.pointSizeF());
    EXPECT_TRUE(vandrel_test::AdvancesAlike(font));
    EXPECT_EQ(QFontMetrics(font).height() + 4, grid.DefaultRowHeight());
    EXPECT_EQ(c.Points > 0, grid.DefaultRowHeight() > rowHeight);
    EXPECT_EQ(TDocumentView::LineNumberColumnWidth(font, 10), grid.ColWidths(0));
  }
  w.act_ViewNormal->Execute();
  EXPECT_EQ(rowHeight, grid.DefaultRowHeight());
  EXPECT_EQ(QApplication::font(), w.TheStatusBar->font()) << "the status bar keeps the desktop's font";
}

TEST_F(MainWindowTest, TheCurrentLineIsHighlightedAcrossTheRow) {
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("seven.txt", "l1\nl2\nl3\nl4\nl5\nl6\nl7"));
  TjxVirtualStringGrid& grid = *FWindow->CurrentTab()->sg_Display;
  grid.SetRow(2);
  const QImage image = grid.viewport()->grab().toImage();
  const auto colourAt = [&](int _Row) {
    const gui::TRect rect = grid.CellRect(1, _Row);
    // 5 pixels from the right edge, far past the two characters of text, so the pixel is the row's
    // background.
    return image.pixelColor(grid.ClientWidth() - 5, (rect.Top + rect.Bottom) / 2);
  };
  EXPECT_EQ(gui::ColorToQColor(gui::clHighlight, &grid.palette()), colourAt(2)) << "at the view's right edge";
  EXPECT_EQ(gui::ColorToQColor(gui::clWindow, &grid.palette()), colourAt(3));
}

TEST_F(MainWindowTest, CopiesTheSelectedLinesWithTheKeys) {
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("seven.txt", "l1\nl2\nl3\r\nl4 \t tab\nl5\rcut\nl6\nl7"));
  Tf_Vandrel& w = *FWindow;
  w.CurrentTab()->sg_Display->SetRow(2);
  EXPECT_EQ("Current line: 3", Panel(1));
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ("Current line: 5", Panel(1));
  const gui::TGridRect selection = w.CurrentTab()->sg_Display->Selection();
  EXPECT_EQ(2, selection.Top);
  EXPECT_EQ(4, selection.Bottom);
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_C, Qt::ControlModifier);
  // Each line copied ends in CR LF, whatever it ends with in the file. A TAB and a CR inside the
  // line stay as they are.
  EXPECT_EQ("l3\r\nl4 \t tab\r\nl5\rcut\r\n", gui::Clipboard().AsText());
  EXPECT_TRUE(FShown.empty());

  // One row, by the popup menu's item.
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_Down);
  w.mi_Copy->Click();
  EXPECT_EQ("l6\r\n", gui::Clipboard().AsText());
}

// A progress line redrawn over itself: the text after each CR is the line's, painted with the CR
// as its mark and copied with the CR as the file has it.
TEST_F(MainWindowTest, ALineWithLoneCrsIsPaintedWholeWithTheirMarksAndCopiedWithTheCrs) {
  const std::string line = "Downloading 10%\rDownloading 55%\rDownloading 100% done, checksum BAD";
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("progress.log", line + "\r\nnext\r\n"));
  Tf_Vandrel& w = *FWindow;
  std::vector<std::string> painted;
  WatchCells([&](int _Row, bool _Painting, const std::string& _Text) {
    if (_Row == 0 && _Painting)
      painted.push_back(_Text);
  });
  w.CurrentTab()->sg_Display->Repaint();
  // back() below needs at least one entry, so an empty list has to end the test here.
  ASSERT_FALSE(painted.empty());
  EXPECT_EQ(line, painted.back());
  const QString shown = gui::ShownText(painted.back(), gui::TShownPart::spStart);
  // U+240D is the Unicode picture of a carriage return; the line has two CRs inside it, and the
  // one before the feed is not shown.
  EXPECT_EQ(2, shown.count(QChar(0x240D))) << "each CR shows as its mark";
  EXPECT_TRUE(shown.endsWith("checksum BAD"));
  w.CurrentTab()->sg_Display->SetRow(0);
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(line + "\r\n", gui::Clipboard().AsText());
  EXPECT_TRUE(FShown.empty());
}

TEST_F(MainWindowTest, EachFileIsShownAndCopiedInItsEncodingWhichTheUserMayChange) {
  // A literal is split where a hex escape would swallow the letter after it, as in "\xBF" "caf",
  // and texts with NUL bytes are given their length. In the UTF-16 LE text the unit 0A 01 is the
  // letter U+010A, whose first byte looks like a feed: it must not end a line.
  const struct {
    const char* Name;
    std::string Content;
    const char* Encoding;
    std::vector<std::string> Lines;
  } cases[] = {
      {"utf8.txt",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\n\xE2\x82\xAC 5",
       "UTF-8",
       {"caf\xC3\xA9", "\xE2\x82\xAC 5"}},
      {"latin1.txt", "caf\xE9 cr\xE8me\r\n\x80 5", "Windows-1252", {"caf\xC3\xA9 cr\xC3\xA8me", "\xE2\x82\xAC 5"}},
      {"utf16le.txt",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0\x0A\x01\n\0",
                   12),
       "UTF-16 LE",
       {"a", "\xC4\x8A", ""}},
      {"utf16be.txt", std::string("\xFE\xFF\0a\0\n\xD8\x3D\xDE\x00", 10), "UTF-16 BE", {"a", "\xF0\x9F\x98\x80"}},
      {"utf16le-unmarked.txt", std::string("o\0k\0\r\0\n\0\xE9\0\n\0", 12), "UTF-16 LE", {"ok", "\xC3\xA9", ""}},
      {"utf16be-unmarked.txt", std::string("\0o\0k\0\n\0z", 8), "UTF-16 BE", {"ok", "z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(ShowIndexed(c.Name, c.Content));
    EXPECT_EQ(c.Encoding, Panel(2));
    ASSERT_EQ(static_cast<int>(c.Lines.size()), FWindow->CurrentTab()->sg_Display->RowCount());
    for (size_t row = 0; row < c.Lines.size(); ++row)
      EXPECT_EQ(c.Lines[row], Cell(static_cast<int>(row))) << row;
    FWindow->CurrentTab()->sg_Display->SetRow(0);
    QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(c.Lines[0] + "\r\n" + c.Lines[1] + "\r\n", gui::Clipboard().AsText()) << "Copy holds what is shown";
  }

  // The user's choice: 8-bit encodings share the index; UTF-16 makes other lines.
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("choice.txt", "\xA4 \xE9\n\n"));
  Tf_Vandrel& w = *FWindow;
  EXPECT_EQ("Windows-1252", Panel(2));
  EXPECT_EQ("\xC2\xA4 \xC3\xA9", Cell(0));
  // The byte A4 is a currency sign in Windows-1252 and the euro sign in ISO-8859-15, so the cell
  // changes, while the line starts and the three rows stay.
  w.mi_Encodings[4]->Click(); // ISO-8859-15
  EXPECT_EQ("ISO-8859-15", Panel(2));
  EXPECT_EQ("\xE2\x82\xAC \xC3\xA9", Cell(0));
  EXPECT_TRUE(w.mi_Encodings[4]->Checked());
  EXPECT_FALSE(w.mi_Encodings[0]->Checked());
  EXPECT_EQ(3, w.CurrentTab()->sg_Display->RowCount());
  w.mi_Encodings[5]->Click(); // UTF-16 LE: the bytes A4 20, E9 0A, 0A: no LF unit
  ASSERT_SOON(Indexed());
  EXPECT_EQ("UTF-16 LE", Panel(2));
  EXPECT_EQ(1, w.CurrentTab()->sg_Display->RowCount());
  EXPECT_EQ("\xE2\x82\xA4\xE0\xAB\xA9\xEF\xBF\xBD", Cell(0)) << "U+20A4, U+0AE9, an odd byte";
  w.mi_Encodings[0]->Click(); // Auto
  ASSERT_SOON(Indexed());
  EXPECT_EQ("Windows-1252", Panel(2));
  EXPECT_EQ(3, w.CurrentTab()->sg_Display->RowCount());
  EXPECT_TRUE(w.mi_Encodings[0]->Checked());
  EXPECT_TRUE(FShown.empty());
}

TEST_F(MainWindowTest, LinesWrittenWhileTheFileIsShownAppearInOrderAndFollowingKeepsTheLastInView) {
  const std::string file = FDir.file("growing.log");
  WriteFile(file, "line 0\n");
  Tf_Vandrel& w = CreateFast(file);
  ASSERT_SOON(Indexed());
  ShowActive();
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_F);
  EXPECT_EQ("Following", Panel(3));
  EXPECT_TRUE(w.mi_FollowEnd->Checked());

  // A writer at about 10,000 lines a second, in bursts, for two seconds.
  constexpr int Lines = 20'000;
  std::atomic<bool> written{false};
  std::thread writer([&] {
    FILE* log = std::fopen(file.c_str(), "ab");
    for (int i = 1; i < Lines; ++i) {
      std::fprintf(log, "line %d\n", i);
      // A burst of 100 lines, then 10 milliseconds of rest. The buffer may also be flushed in
      // between, in the middle of a line, so the window can meet lines that are only partly
      // written.
      if (i % 100 == 0) {
        std::fflush(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    std::fclose(log);
    written = true;
  });
  bool followed = true;
  const bool caughtUp = QTest::qWaitFor(
      [&] {
        // Looked at each time the wait polls, so a single moment in which the last line was not
        // current is remembered.
        if (w.CurrentTab()->sg_Display->Row() != w.CurrentTab()->sg_Display->RowCount() - 1)
          followed = false;
        return written && Indexed() && w.CurrentTab()->sg_Display->RowCount() == Lines + 1;
      },
      15'000);
  // Joined before the assertion: a fatal failure returns from the test, and destroying a thread
  // that was not joined ends the whole program.
  writer.join();
  ASSERT_TRUE(caughtUp) << Panel(0) << " rows " << w.CurrentTab()->sg_Display->RowCount();
  EXPECT_TRUE(followed) << "the last line stayed current";
  for (int row : {0, 1, 4'321, Lines - 1})
    EXPECT_EQ("line " + std::to_string(row), Cell(row));
  EXPECT_EQ("", Cell(Lines));
  const int32_t last = w.CurrentTab()->sg_Display->RowCount() - 1;
  EXPECT_GE(w.CurrentTab()->sg_Display->TopRow() + w.CurrentTab()->sg_Display->VisibleRowCount(), last)
      << "the last line is in view";

  // Scrolling up ends following; F takes it up again, Ctrl+End too.
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_PageUp);
  EXPECT_EQ("", Panel(3));
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_F);
  EXPECT_EQ(last, w.CurrentTab()->sg_Display->Row());
  // Moving the view without a key ends following too, and not only a change of the current line.
  w.CurrentTab()->sg_Display->SetTopRow(0);
  EXPECT_EQ("", Panel(3));
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ("Following", Panel(3));

  FWindow.reset(); // the index written and closed
  const std::string fresh = FDir.file("fresh.log");
  WriteFile(fresh, vandrel_test::ReadFile(file));
  CreateFast(fresh);
  ASSERT_SOON(Indexed());
  FWindow.reset();
  // The index that grew piece by piece has to be the same, byte for byte, as one written in a
  // single scan.
  EXPECT_TRUE(vandrel_test::ReadFile(fresh + ".LineIndex") == vandrel_test::ReadFile(file + ".LineIndex"))
      << "as a fresh scan's";
}

TEST_F(MainWindowTest, AFileCutOrReplacedWhileShownIsShownAnewAndALastLineThatGrowsIsReadAgain) {
  const std::string file = FDir.file("service.log");
  WriteFile(file, "one\ntwo\nthe last line");
  Tf_Vandrel& w = CreateFast(file);
  ASSERT_SOON(Indexed());
  ShowActive();
  {
    FILE* log = std::fopen(file.c_str(), "ab");
    std::fputs(" grows", log);
    std::fclose(log);
  }
  ASSERT_SOON(Cell(2) == "the last line grows");
  // The added text brought no feed, so no row is new: the last line alone got longer.
  EXPECT_EQ(3, w.CurrentTab()->sg_Display->RowCount());

  // Cut to nothing and written anew, as a log truncated in place.
  w.CurrentTab()->sg_Display->SetRow(2);
  truncate(file.c_str(), 0);
  // The cut is awaited before anything new is written. Written at once, the file could look merely
  // changed, and the note would not be sure to come.
  ASSERT_SOON(Panel(0).find("File truncated: reloaded") != std::string::npos);
  WriteFile(file, "after the cut\n");
  // The line reads from the file before the scan of its growth has indexed the line after it.
  ASSERT_SOON(Cell(0) == "after the cut" && Indexed() && w.CurrentTab()->sg_Display->RowCount() == 2);
  // Row 2 was current before the cut. The new text has nothing to do with it, so the view starts
  // again at the first line.
  EXPECT_EQ(0, w.CurrentTab()->sg_Display->Row());

  // Rotated: moved away, and a new file made at the name.
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_F);
  std::rename(file.c_str(), (file + ".1").c_str());
  WriteFile(file, "rotated 1\nrotated 2\nrotated 3\n");
  ASSERT_SOON(Panel(0).find("File replaced: reloaded") != std::string::npos && Indexed() &&
              w.CurrentTab()->sg_Display->RowCount() == 4);
  EXPECT_EQ("rotated 2", Cell(1));
  EXPECT_EQ("Following", Panel(3)) << "following goes on";
  // The last of four rows: three lines and the empty one after the final feed.
  EXPECT_EQ(3, w.CurrentTab()->sg_Display->Row());
  // The note goes when the user moves.
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_Up);
  EXPECT_EQ(std::string::npos, Panel(0).find("reloaded"));
  EXPECT_TRUE(FShown.empty());
}

TEST_F(MainWindowTest, AFileCutUnderAPaintIsShownAnewAsTheWatchWouldShowItNotRebuilt) {
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("cut.log", NumberedLines(50) + "\n"));
  Tf_Vandrel& w = *FWindow;
  // The paint comes first: neither the look nor the file-system watch sees the cut before it.
  w.CurrentTab()->tim_Watch->SetEnabled(false);
  QFileSystemWatcher* watcher = w.findChild<QFileSystemWatcher*>();
  ASSERT_TRUE(watcher);
  watcher->blockSignals(true);
  // Cut in place and written anew: line 1's entries no longer fit ("line 1" ends at byte 6).
  const std::string file = FDir.file("cut.log");
  truncate(file.c_str(), 0);
  Append(file, "x\nx\nx\nx\n");
  w.CurrentTab()->sg_Display->Repaint();
  watcher->blockSignals(false);
  // Either outcome ends the wait, so a wrong one fails at the next check with the panel's text and
  // not after a time-out.
  ASSERT_SOON(Panel(0).find("reloaded") != std::string::npos || Panel(0).find("rebuilding") != std::string::npos);
  EXPECT_EQ(std::string::npos, Panel(0).find("Index did not fit")) << Panel(0);
  ASSERT_SOON(Indexed() && w.CurrentTab()->sg_Display->RowCount() == 5) << Panel(0);
  EXPECT_EQ("Total lines: 5 - File truncated: reloaded", Panel(0));
  EXPECT_EQ("x", Cell(3));
  EXPECT_TRUE(FShown.empty()) << FShown[0];
}

TEST_F(MainWindowTest, F5LooksAtAFileNoWatchHasToldOfAndShowsWhatBecameOfIt) {
  const struct {
    const char* Name;
    std::function<void(const std::string& _File)> Change;
    int Rows;
    const char* Panel;
    const char* Last;
  } cases[] = {
      {"grown", [](const std::string& _File) { Append(_File, "line 4\nline 5\n"); }, 6, "Total lines: 6", "line 5"},
      {"cut",
       [](const std::string& _File) {
         truncate(_File.c_str(), 0);
         Append(_File, "new\n");
       },
       2, "Total lines: 2 - File truncated: reloaded", "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = std::string(c.Name) + ".log";
    ASSERT_NO_FATAL_FAILURE(ShowIndexed(name, NumberedLines(3) + "\n"));
    Tf_Vandrel& w = *FWindow;
    // Only F5 looks: no half-second look, no file-system watch.
    w.CurrentTab()->tim_Watch->SetEnabled(false);
    w.findChild<QFileSystemWatcher*>()->blockSignals(true);
    c.Change(FDir.file(name));
    QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_F5);
    ASSERT_SOON(Indexed() && w.CurrentTab()->sg_Display->RowCount() == c.Rows) << Panel(0);
    EXPECT_EQ(c.Panel, Panel(0));
    EXPECT_EQ(c.Last, Cell(c.Rows - 2));
    EXPECT_EQ("&Reload", w.mi_Reload->Caption());
  }
}

TEST_F(MainWindowTest, AScanStoppedByAFaultGoesOnWhenTheWatchOrF5TriesAgainAndEachFaultIsBoxedOnce) {
  for (const bool byF5 : {false, true}) {
    SCOPED_TRACE(byF5 ? "F5" : "the watch");
    FShown.clear();
    const std::string file = FDir.file(byF5 ? "reloaded.log" : "watched.log");
    ASSERT_NO_FATAL_FAILURE(ShowIndexed(byF5 ? "reloaded.log" : "watched.log", NumberedLines(3) + "\n"));
    Tf_Vandrel& w = *FWindow;
    ASSERT_EQ(4, w.CurrentTab()->sg_Display->RowCount());
    // Only F5 looks again, or the watch looks often.
    w.CurrentTab()->tim_Watch->SetEnabled(!byF5);
    w.CurrentTab()->tim_Watch->SetInterval(5);
    // With the watch there is nothing to do, since its timer looks again by itself every 5
    // milliseconds.
    const auto tryAgain = [&] {
      if (byF5)
        QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_F5);
    };
    // The scan's next tries are seen to end: opens counted, and then no scan running.
    const auto triesEnd = [&](TRefusedOpens& _Opens, int _Tries) {
      const int before = _Opens.Count();
      for (int i = 0; i < _Tries; ++i) {
        const int opened = _Opens.Count();
        tryAgain();
        // A refused open proves that a try was made. With F5 the scan also has to be over before
        // the next key, or two keys could fall into one try.
        ASSERT_SOON(_Opens.Count() > opened && (!byF5 || !w.CurrentTab()->tim_Update->Enabled()));
      }
      EXPECT_GE(_Opens.Count(), before + _Tries);
      // The watch would start one try after another, so it is stopped until the last scan has
      // ended. The panel can then be checked at rest, and the watch is set back as it was.
      w.CurrentTab()->tim_Watch->SetEnabled(false);
      ASSERT_SOON(!w.CurrentTab()->tim_Update->Enabled());
      w.CurrentTab()->tim_Watch->SetEnabled(!byF5);
    };
    // Made once the file is indexed and no scan runs, as replacing the open call demands.
    TRefusedOpens opens(file);
    opens.Refuse(EACCES);
    Append(file, "line 4\nline 5\n");
    tryAgain();
    ASSERT_SOON(!FShown.empty()) << Panel(0) << " opens " << opens.Count();
    ASSERT_EQ(1u, FShown.size());
    EXPECT_NE(std::string::npos, FShown[0].find(file)) << FShown[0];
    EXPECT_EQ("Indexing stopped: " + FShown[0], Panel(0));
    // Tries that fail alike box nothing more, and the panel goes on naming the fault.
    ASSERT_NO_FATAL_FAILURE(triesEnd(opens, 3));
    EXPECT_EQ(1u, FShown.size());
    EXPECT_EQ("Indexing stopped: " + FShown[0], Panel(0));

    // Access given back: the scan goes on from the last line start.
    opens.Refuse(0);
    tryAgain();
    ASSERT_SOON(Indexed() && w.CurrentTab()->sg_Display->RowCount() == 6);
    EXPECT_EQ("Total lines: 6", Panel(0));
    // The lines on both sides of the place where the scan broke off: none may be lost or come
    // twice.
    EXPECT_EQ("line 3", Cell(2));
    EXPECT_EQ("line 4", Cell(3));
    EXPECT_EQ("line 5", Cell(4));
    EXPECT_EQ(1u, FShown.size());

    // Another fault later is boxed once too.
    opens.Refuse(EIO);
    Append(file, "line 6\n");
    tryAgain();
    ASSERT_SOON(FShown.size() >= 2);
    // The errno is another one, so the message differs and counts as a new fault, even after the
    // first was overcome.
    EXPECT_NE(FShown[0], FShown[1]);
    EXPECT_EQ("Indexing stopped: " + FShown[1], Panel(0));
    ASSERT_NO_FATAL_FAILURE(triesEnd(opens, 2));
    EXPECT_EQ(2u, FShown.size());
    opens.Refuse(0);
    tryAgain();
    ASSERT_SOON(Indexed() && w.CurrentTab()->sg_Display->RowCount() == 7);
    EXPECT_EQ("line 6", Cell(5));
    EXPECT_EQ(2u, FShown.size());
    // No scan runs when the open call is put back.
    w.CurrentTab()->tim_Watch->SetEnabled(false);
    ASSERT_SOON(!w.CurrentTab()->tim_Update->Enabled());
  }
}

TEST_F(MainWindowTest, AFileWhoseNameIsGoneKeepsItsLinesIsSaidSoAndItsIndexGoesWhenTheWindowLetsItGo) {
  const struct {
    const char* Name;
    bool Deleted; // else renamed
    const char* Note;
    bool CloseTab; // else the window is closed
  } cases[] = {
      {"deleted", true, "File deleted: showing what was read", false},
      {"moved away", false, "File moved away: showing what was read", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FShown.clear();
    const std::string file = FDir.file(std::string(c.Name) + ".log");
    const std::string index = TTextFileIndexer::IndexFilenameOf(file);
    ASSERT_NO_FATAL_FAILURE(ShowIndexed(std::string(c.Name) + ".log", "first\nsecond\nthird\n"));
    Tf_Vandrel& w = *FWindow;
    QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_F);
    ASSERT_EQ("Following", Panel(3));
    ASSERT_TRUE(vandrel_test::FileExists(index));
    // Both ways leave the name without a file, while the window still has the file itself open;
    // the note has to tell them apart.
    if (c.Deleted)
      ASSERT_EQ(0, std::remove(file.c_str()));
    else
      ASSERT_EQ(0, std::rename(file.c_str(), (file + ".1").c_str()));
    const std::string shown = "Total lines: 4 - "s + c.Note;
    ASSERT_SOON(Panel(0) == shown);
    // F5 finds it gone too, and no line read fails: the window reads the file it holds open.
    QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_F5);
    w.CurrentTab()->sg_Display->Repaint();
    w.grab();
    // Lets queued signals and timers run, so that a late reload or error would show before the
    // checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, Panel(0));
    EXPECT_EQ("first", Cell(0));
    EXPECT_EQ("third", Cell(2));
    EXPECT_EQ(4, w.CurrentTab()->sg_Display->RowCount());
    EXPECT_TRUE(vandrel_test::FileExists(index)) << "kept while the file is shown";
    if (c.CloseTab) {
      ASSERT_TRUE(w.act_FileClose->Execute());
      EXPECT_EQ("Total lines: 0", Panel(0));
    } else {
      FWindow.reset();
    }
    EXPECT_FALSE(vandrel_test::FileExists(index));
    EXPECT_TRUE(FShown.empty()) << FShown.front();
  }
  EXPECT_TRUE(vandrel_test::FileExists(FDir.file("moved away.log.1")));
}

// A disk without room for the index (here every file of the process stops at 4 KiB, the cache's
// too) shows every line all the same, from an index in memory, which the status bar says once;
// nothing is boxed, at the scan or at the close, and no partial index stays.
TEST_F(MainWindowTest, AFullDiskShowsEveryLineFromAnIndexInMemoryWithoutABox) {
  const std::string file = FDir.file("full.log");
  WriteFile(file, NumberedLines(3'000));
  {
    // 3,000 entries of 8 bytes are 24,000 bytes, far over the limit, while the text was written
    // before it came into force. It ends with this scope.
    vandrel_test::TFileSizeLimit full(4096);
    CreateFast(file);
    ASSERT_SOON(Indexed()) << Panel(0);
    EXPECT_EQ(3'000, FWindow->CurrentTab()->sg_Display->RowCount());
    EXPECT_EQ("line 3000", Cell(2'999));
    const std::string panel = Panel(0);
    EXPECT_TRUE(panel.starts_with("Total lines: 3,000 - Index in memory: ")) << panel;
    EXPECT_NE(std::string::npos, panel.find(TTextFileIndexer::IndexFilenameOf(file))) << panel;
    // Destroyed while the limit still holds, so that closing the index meets the full disk as
    // well.
    FWindow.reset();
  }
  EXPECT_TRUE(FShown.empty()) << FShown.front();
  EXPECT_FALSE(vandrel_test::FileExists(TTextFileIndexer::IndexFilenameOf(file)));
}

// A second window on a file another window shows reads it at once, with its own index in memory,
// and no box; the first keeps writing the index file.
TEST_F(MainWindowTest, ASecondWindowOnAShownFileShowsItWithItsOwnIndexInMemory) {
  const std::string file = FDir.file("shared.log");
  WriteFile(file, NumberedLines(5'000));
  CreateFast(file);
  ASSERT_SOON(Indexed());
  // Made directly with the file's name: Create would destroy the first window before making this
  // one.
  Tf_Vandrel second(file);
  second.CurrentTab()->tim_Update->SetInterval(5);
  const auto panel = [&] { return second.TheStatusBar->Panels(0)->Text(); };
  ASSERT_SOON(panel().starts_with("Total lines: 5,000")) << panel();
  EXPECT_EQ("Total lines: 5,000 - Index in memory: another window writes the index file \"" +
                TTextFileIndexer::IndexFilenameOf(file) + "\"",
            panel());
  EXPECT_EQ("line 4321", second.CurrentTab()->sg_Display->GetCellText(1, 4'320));
  EXPECT_EQ(file + "\n" + panel().substr(std::string("Total lines: 5,000 - ").size()),
            second.TheStatusBar->toolTip().toStdString())
      << "the tip gives the reason whole";
  // The first window goes on with the index file and shows no note.
  EXPECT_EQ("Total lines: 5,000", Panel(0));
  EXPECT_TRUE(FShown.empty()) << FShown.front();
}

TEST_F(MainWindowTest, WrappedALongLineTakesARowAsHighAsItsVisualLinesAndTheViewNoLongerScrollsSideways) {
  const std::string longLine = "START " + std::string(14'994, 'a') + "NEEDLE" + std::string(4'994, 'b');
  // Row 0 is short, row 1 the long line of 20,000 bytes and row 2 "last"; 200 empty lines take
  // rows 3 to 202, and the line of TABs is row 203.
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("wrap.txt", "short\n" + longLine + "\nlast\n" + std::string(200, '\n') +
                                                      std::string(3'000, '\t') + "tabs\n"));
  Tf_Vandrel& w = *FWindow;
  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  const int lineHeight = grid.DefaultRowHeight();
  std::vector<std::string> painted;
  WatchCells([&](int _Row, bool _Painting, const std::string& _Text) {
    if (_Painting && _Row == 1)
      painted.push_back(_Text);
  });
  ASSERT_TRUE(w.act_ViewWrap->Execute());
  EXPECT_TRUE(w.mi_WrapLines->Checked());
  grid.Repaint();
  // As many visual lines as the text column's width holds of the line's columns, rounded up.
  const double room = double(grid.ColWidths(1) - grid.ColumnsExtent(0));
  // Averaged over 1,000 columns, since a column need not be a whole number of pixels wide.
  // ColumnsExtent(0) is what the cell takes without any text, so it is taken off on both sides.
  const double perColumn = double(grid.ColumnsExtent(1000) - grid.ColumnsExtent(0)) / 1000;
  const double lines = double(longLine.size()) * perColumn / room;
  EXPECT_GE(grid.RowHeights(1), lines * lineHeight);
  // Between an even split and one by whole columns, with one line to spare. With 700 pixels of
  // room and 8 for a column, 20,000 columns need at least 228.6 lines; 87 whole columns to a line
  // need 230, and 231 is the most allowed.
  EXPECT_LE(grid.RowHeights(1), (std::ceil(double(longLine.size()) / std::floor(room / perColumn)) + 1) * lineHeight);
  EXPECT_EQ(lineHeight, grid.RowHeights(0));
  EXPECT_EQ(lineHeight, grid.RowHeights(2));
  EXPECT_EQ(w.CurrentTab()->View().TextViewWidth() - grid.GridLineWidth(), grid.ColWidths(1)) << "no sideways scroll";
  ASSERT_FALSE(painted.empty());
  EXPECT_TRUE(painted.back().starts_with("START aaa"));
  EXPECT_GT(painted.back().size(), size_t(room / perColumn) * 2) << "the text of more than one visual line";
  grid.SetRow(1);
  QTest::keyClick(&grid, Qt::Key_End);
  EXPECT_EQ(0, grid.LeftPixel());
  // Down reads through the line a visual line at a time, its number staying in view.
  ASSERT_GT(grid.RowHeights(1), grid.ClientHeight()) << "the test needs a line taller than the view";
  const int64_t top = grid.TopPixel();
  for (int i = 0; i < 5; ++i)
    QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(1, grid.Row());
  // Five times Down moved the view by five visual lines and left the row alone, because the line
  // is taller than the view.
  EXPECT_EQ(top + 5 * lineHeight, grid.TopPixel());
  // A match far along it is scrolled into view.
  grid.SetRow(0);
  grid.SetTopRow(0);
  painted.clear();
  w.CurrentTab()->TheFindBar->FindFirst("NEEDLE", false, true);
  ASSERT_SOON(grid.Row() == 1);
  grid.Repaint();
  ASSERT_FALSE(painted.empty());
  EXPECT_NE(std::string::npos, painted.back().find("aNEEDLEb")) << "the visual lines in view hold it";
  EXPECT_FALSE(painted.back().starts_with("START")) << "read from within the line";

  // A visual line of TABs is wider than the view: the column widens, the other lines keep
  // their rows.
  const int rowsOfLong = grid.RowHeights(1);
  grid.SetRow(203);
  grid.Repaint();
  // The width follows the paint that measured the TABs, so it is awaited. The long line must not
  // be wrapped anew to the wider column.
  ASSERT_SOON(grid.ColWidths(1) > w.CurrentTab()->View().TextViewWidth());
  grid.SetTopRow(0);
  EXPECT_EQ(rowsOfLong, grid.RowHeights(1)) << "wrapped as wide as the view, not the column";

  ASSERT_TRUE(w.act_ViewWrap->Execute());
  EXPECT_FALSE(w.mi_WrapLines->Checked());
  EXPECT_EQ(lineHeight, grid.RowHeights(1));
  QTest::keyClick(&grid, Qt::Key_End);
  EXPECT_GT(grid.LeftPixel(), 0) << "sideways again";
}

TEST_F(MainWindowTest, ADragInsideALineSelectsPartOfItWhichCopyCopies) {
  const std::string longLine = "START " + std::string(14'994, 'a') + "LINE_END";
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("parts.txt", "first\nh\xC3\xA9llo w\xC3\xB6rld\n" + longLine + "\nlast\n"));
  Tf_Vandrel& w = *FWindow;
  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  QWidget* view = grid.viewport();
  const gui::TClipboard& clipboard = gui::Clipboard();
  // Where the grid places byte `_Byte` of the text it draws in row `_Row`: the first x at which it
  // gives that byte, whatever the font.
  const auto xOf = [&](int _Row, int64_t _Byte) {
    const gui::TRect rect = grid.CellRect(1, _Row);
    int64_t column = 0;
    // A cell scrolled sideways begins left of the view, so the search starts at pixel 0 at the
    // earliest. It goes on pixel by pixel until the grid gives the byte wanted or a later one.
    for (int x = std::max(rect.Left, 0); x < grid.ClientWidth(); ++x)
      if (grid.TextOffsetAt(1, _Row, x, column) >= _Byte)
        return QPoint(x, LineCenter(_Row).y());
    ADD_FAILURE() << "byte " << _Byte << " of row " << _Row << " is not in view";
    return QPoint();
  };
  const auto drag = [&](int _Row, int64_t _From, int64_t _To) {
    // Pressed, moved halfway, moved to the end and released there, since a press and a release
    // alone would be a click.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, xOf(_Row, _From));
    QTest::mouseMove(view, xOf(_Row, (_From + _To) / 2));
    QTest::mouseMove(view, xOf(_Row, _To));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, xOf(_Row, _To));
  };
  const auto copied = [&] {
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    return clipboard.AsText();
  };

  // "éllo wö": the bytes from the "é" to the "r", backwards too.
  drag(1, 1, 10);
  EXPECT_EQ("\xC3\xA9llo w\xC3\xB6", copied());
  EXPECT_EQ(clipboard.AsText(), clipboard.SelectionText()) << "the part is the primary selection";
  drag(1, 10, 1);
  EXPECT_EQ("\xC3\xA9llo w\xC3\xB6", copied());
  // A click selects no part, nor does a drag onto other rows: Copy copies lines again.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, xOf(1, 3));
  EXPECT_EQ("h\xC3\xA9llo w\xC3\xB6rld\r\n", copied());
  // A press and a release in one place mark no part, so the drag over two rows that follows starts
  // without one.
  drag(1, 2, 2);
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, xOf(0, 1));
  QTest::mouseMove(view, xOf(0, 3));
  QTest::mouseMove(view, LineCenter(1));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, LineCenter(1));
  EXPECT_EQ("first\r\nh\xC3\xA9llo w\xC3\xB6rld\r\n", copied());
  // Far along a long line, in the part a paint shows from within it.
  grid.SetRow(grid.FixedRows() + 2);
  QTest::keyClick(&grid, Qt::Key_End);
  int64_t column = 0;
  // The paint shows a part from within the line. The grid tells here at which column that part
  // begins, and byte offsets on screen count from there.
  grid.TextOffsetAt(1, 2, xOf(2, 0).x(), column);
  ASSERT_GT(column, 0);
  const int64_t end = int64_t(longLine.size()) - column;
  // The last 12 bytes are "aaaaLINE_END"; stopping 4 before the end leaves out "_END".
  drag(2, end - 12, end - 4);
  EXPECT_EQ("aaaaLINE", copied());
}

TEST_F(MainWindowTest, ARangeTheUserSelectsIsThePrimarySelectionAsCopyGivesIt) {
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("seven.txt", "l1\nl2\nl3\r\nl4 \t tab\nl5\rcut\nl6\nl7"));
  Tf_Vandrel& w = *FWindow;
  const gui::TClipboard& clipboard = gui::Clipboard();
  int reads = 0;
  // Counts the reads outside paints only, since the mouse moves make the grid paint rows as well.
  WatchCells([&](int, bool _Painting, const std::string&) { reads += _Painting ? 0 : 1; });

  // A drag reads its lines once, when the button is released.
  QWidget* view = w.CurrentTab()->sg_Display->viewport();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, LineCenter(1));
  // Down to row 5 and back to 3: the range ends where the button is released, not at its furthest
  // point.
  for (int row : {2, 3, 4, 5, 3})
    QTest::mouseMove(view, LineCenter(row));
  EXPECT_EQ(0, reads);
  EXPECT_EQ("", clipboard.SelectionText());
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, LineCenter(3));
  EXPECT_EQ("l2\r\nl3\r\nl4 \t tab\r\n", clipboard.SelectionText());
  // One read for each of the three lines in the range, and none for rows 4 and 5, which the drag
  // only passed.
  EXPECT_EQ(3, reads);
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard.AsText(), clipboard.SelectionText());

  // The current row alone, after a click or a plain key, is no selection to paste.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, LineCenter(5));
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_Down);
  EXPECT_EQ("l2\r\nl3\r\nl4 \t tab\r\n", clipboard.SelectionText());

  // With Shift the user makes a range, even one of the row the range starts from.
  ShiftKey(Qt::Key_Up);
  EXPECT_EQ("l6\r\nl7\r\n", clipboard.SelectionText());
  QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, LineCenter(6));
  EXPECT_EQ("l7\r\n", clipboard.SelectionText());
  EXPECT_EQ("Total lines: 7", Panel(0));
  EXPECT_TRUE(FShown.empty()) << FShown[0];
}

TEST_F(MainWindowTest, ARangeWhoseLinesCannotBeReadGivesUpThePrimarySelectionWithoutABox) {
  const std::string file = FDir.file("bad-sector.txt");
  const std::string text = NumberedLines(50);
  WriteFile(file, text);
  Tf_Vandrel& w = CreateFast(file);
  ASSERT_SOON(Indexed());
  // A line is read from the byte before its start: only line 5's read fails.
  const int64_t line5 = LineStarts(text)[4];
  FFailingReads.emplace([line5](const std::string& _File, int64_t _Position, bool) {
    return EndsWith(_File, "/bad-sector.txt") && _Position == line5 - 1;
  });
  std::string error;
  try {
    // Read once from outside a paint, to have the error's own words for the panel texts expected
    // below.
    Cell(4);
  } catch (const rtl::EOSError& e) {
    error = e.what();
  }
  ASSERT_NE(std::string::npos, error.find(file)) << error;

  w.CurrentTab()->sg_Display->SetRow(2);
  ShiftKey(Qt::Key_Down);
  EXPECT_EQ("line 3\r\nline 4\r\n", gui::Clipboard().SelectionText());
  // Over line 5, again and again: the status bar says why, and no box comes.
  for (int i = 0; i < 3; ++i) {
    ShiftKey(Qt::Key_Down);
    EXPECT_EQ("", gui::Clipboard().SelectionText());
    EXPECT_EQ("Total lines: 50 - No middle-click paste: " + error, Panel(0));
  }
  EXPECT_TRUE(FShown.empty()) << FShown[0];

  FFailingReads.reset();
  ShiftKey(Qt::Key_Down);
  EXPECT_EQ("line 3\r\nline 4\r\nline 5\r\nline 6\r\nline 7\r\nline 8\r\n", gui::Clipboard().SelectionText());
  EXPECT_EQ("Total lines: 50", Panel(0));
}

TEST_F(MainWindowTest, ARightClickOutsideTheSelectionSelectsTheLineUnderItForThePopupMenu) {
  ASSERT_NO_FATAL_FAILURE(ShowIndexed("seven.txt", "l1\nl2\nl3\nl4\nl5\nl6\nl7"));
  Tf_Vandrel& w = *FWindow;
  gui::Clipboard().SetSelectionText("before");
  w.CurrentTab()->sg_Display->SetSelection({1, 1, 1, 3});
  // Row 2 lies inside the selected rows 1 to 3, so the range and its current row stay as they are.
  // Row 5 lies outside and becomes the only one selected.
  const struct {
    int Row;
    const char* Copied;
    int Current;
  } clicks[] = {
      {2, "l2\r\nl3\r\nl4\r\n", 3},
      {5, "l6\r\n", 5},
  };
  QMenu* menu = w.pm_Grid->Menu();
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.Row);
    const QPoint pos = LineCenter(click.Row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, w.CurrentTab()->sg_Display->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(w.CurrentTab()->sg_Display->viewport(), &event);
    ASSERT_SOON(menu->isVisible());
    EXPECT_EQ(click.Current, w.CurrentTab()->sg_Display->Row());
    // Clicked while the menu is still open, and closed afterwards, so the next right click opens
    // it anew.
    w.mi_Copy->Click();
    menu->close();
    EXPECT_EQ(click.Copied, gui::Clipboard().AsText());
  }
  EXPECT_EQ("Current line: 6", Panel(1));
  EXPECT_EQ("before", gui::Clipboard().SelectionText()) << "a right click makes no range";
}

TEST_F(MainWindowTest, ACopyLargerThanTheLimitIsRefusedBeforeAnyLineIsRead) {
  Tf_Vandrel& w = CreateFast(HoleFile(FDir));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Indexed(); }, 60'000));
  ASSERT_EQ(4, w.CurrentTab()->sg_Display->RowCount());

  int reads = 0;
  WatchCells([&](int, bool, const std::string&) { ++reads; });
  gui::Clipboard().SetAsText("before");
  w.CurrentTab()->sg_Display->SetSelection({1, 0, 1, 3});
  try {
    w.act_LineCopy->Execute();
    FAIL() << "the copy was not refused";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ("Cannot copy the 4 selected lines: their text would be larger than 256 MiB.", std::string(e.what()));
  }
  // The size is known from the line starts, so the refusal comes without a single line being read.
  EXPECT_EQ(0, reads);
  EXPECT_EQ("before", gui::Clipboard().AsText());

  // Such a range made by the user gives up the primary selection, with a note and no box.
  gui::Clipboard().SetSelectionText("before");
  // One row first, so that Shift+Ctrl+End makes a range from the top to the last line.
  w.CurrentTab()->sg_Display->SetSelection({1, 0, 1, 0});
  ShiftKey(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(0, reads);
  EXPECT_EQ("", gui::Clipboard().SelectionText());
  EXPECT_EQ("Total lines: 4 - No middle-click paste: larger than 256 MiB", Panel(0));
  EXPECT_TRUE(FShown.empty()) << FShown[0];
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_Up);
  EXPECT_EQ("Total lines: 4", Panel(0)) << "the note goes when the selection does";

  w.CurrentTab()->sg_Display->SetSelection({1, 2, 1, 3});
  ASSERT_TRUE(w.act_LineCopy->Execute());
  // "b" and the empty last line, each with its CR LF. The limit goes by the lines selected, not by
  // the size of the file.
  EXPECT_EQ("b\r\n\r\n", gui::Clipboard().AsText());
  EXPECT_EQ(2, reads);

  // Read on its own, the long line stops where a copy would have been refused.
  const std::string cut = Cell(1);
  EXPECT_EQ(static_cast<size_t>(MaxCopyBytes), cut.size());
  // Searches in place for a byte that is not NUL, so no second text of that size is built for the
  // comparison.
  EXPECT_EQ(std::string::npos, cut.find_first_not_of('\0'));
}

/// A file that cannot be opened, and what is left of a failed open.
struct TOpenFailure {
  // Also the name of the file, with ".txt" added, so each failure has a file and an index name of
  // its own.
  const char* Name;
  bool Exists;
  // A folder takes the index file's name, so the text opens but the indexer refuses the name.
  bool IndexPlanted;
};

// The missing file fails at once. With the folder in the way the text can be opened and the
// failure comes later, so something already open has to be closed again.
const TOpenFailure OpenFailures[] = {
    {"missing file", false, false},
    {"index name taken by a folder", true, true},
};

/// Prepares `_Case`'s file `_Name`.
void MakeOpenFailure(const TOpenFailure& _Case, const std::string& _Name) {
  if (_Case.Exists)
    WriteFile(_Name, "cannot be shown\n");
  if (_Case.IndexPlanted)
    std::filesystem::create_directory(TTextFileIndexer::IndexFilenameOf(_Name));
}

/// Nothing of a failed open stays open, and a missing file gets no index file beside it.
void ExpectNothingLeftOf(const TOpenFailure& _Case, const std::string& _Name) {
  // For the file that exists only the open text is looked at, because at its index name stands the
  // folder the test made.
  if (_Case.Exists)
    EXPECT_FALSE(OpenHere(_Name)) << "the text file is still open";
  else
    EXPECT_FALSE(vandrel_test::FileExists(TTextFileIndexer::IndexFilenameOf(_Name)));
}

TEST_F(MainWindowTest, AFailedOpenIsShownAndLeavesNoTabOfItsOwn) {
  const std::string good = FDir.file("good.txt");
  WriteFile(good, "one\ntwo\n");
  for (const bool atStart : {true, false}) {
    for (const TOpenFailure& c : OpenFailures) {
      SCOPED_TRACE(std::string(c.Name) + (atStart ? ", at start" : ", by File > Open"));
      FShown.clear();
      const std::string bad = FDir.file(std::string(c.Name) + ".txt");
      MakeOpenFailure(c, bad);
      std::string errors;
      if (atStart) {
        // Only the open at the start is expected to report on standard error as well, so nothing
        // is captured for the other case.
        testing::internal::CaptureStderr();
        CreateFast(bad);
        errors = testing::internal::GetCapturedStderr();
      } else {
        CreateFast(good);
        ASSERT_SOON(Indexed());
        ShowActive();
        ASSERT_EQ(3, FWindow->CurrentTab()->sg_Display->RowCount());
        FAnswers.push_back(bad);
        QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_O, Qt::ControlModifier);
      }
      ASSERT_EQ(1u, FShown.size());
      EXPECT_NE(std::string::npos, FShown[0].find(bad)) << FShown[0];
      // Nothing of the failed file is shown or kept; a file shown before stays as it was.
      EXPECT_EQ(1, FWindow->TabCount());
      if (atStart) {
        EXPECT_EQ("Vandrel: " + FShown[0] + "\n", errors);
        ExpectNoFile();
      } else {
        EXPECT_EQ("good.txt - Vandrel", FWindow->Caption());
        EXPECT_EQ("two", Cell(1));
        // Closed before it is opened again: a file that is still shown would merely have its tab
        // brought to the front, which proves nothing about opening after a failure.
        ASSERT_TRUE(FWindow->act_FileClose->Execute());
      }
      ExpectNothingLeftOf(c, bad);
      ExpectOpensAfterwards(good);
    }
  }
}

TEST_F(MainWindowTest, FindOpensOneSearchWindowWithThePatternWhile) {
  Tf_Vandrel& w = Create("");
  ShowActive();
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_F, Qt::ControlModifier);
  auto searches = w.findChildren<Tf_BMSearchTest*>();
  ASSERT_EQ(1, searches.size());
  Tf_BMSearchTest* search = searches[0];
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ("while", search->ed_Pattern->Text());

  // Changed before the window is closed, so that the last check can tell a pattern set anew from
  // one left standing.
  search->ed_Pattern->SetText("other");
  search->Close();
  EXPECT_FALSE(search->isVisible());
  w.act_LineFind->Execute();
  // The same single window as before: closing hides it, and Find shows it again instead of making
  // another.
  EXPECT_EQ(searches, w.findChildren<Tf_BMSearchTest*>());
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ("while", search->ed_Pattern->Text());
}

} // namespace
