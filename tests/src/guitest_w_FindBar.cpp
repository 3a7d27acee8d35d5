/*
 * Drives the find bar in a real main window on files in a temporary directory and checks what a
 * user sees: current line, status notes, match list, highlights and painted pixels. Show opens a
 * text, waits for its index and opens the bar; Type and Press then feed the pattern edit. Searches
 * run on while the test's code goes on, so results are read after a wait for the step or for
 * tim_Search to end. Tests that need a partial index replace the OS read with TScanReadsFrom
 * before they create the window. An exception shown and not expected fails the test in TearDown.
 */
#include "windows/w_FindBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include "GuiWait.h"
#include "IndexFiles.h"
#include "TempDir.h"
#include "document/u_LineNumberFormat.h"
#include "gui/Application.h"
#include "gui/Clipboard.h"
#include "gui/ExtCtrls.h"
#include "gui/GridText.h"
#include "os/Files.h"
#include "windows/w_Vandrel.h"

namespace {

using gui::TColor;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

/// `_Count` lines "line <n>", with "needle" in lines 10, 150 and 199 (twice in 150).
std::string Haystack(int _Count) {
  std::string text;
  for (int i = 1; i <= _Count; ++i) {
    text += "line " + std::to_string(i);
    if (i == 10 || i == 199)
      text += " needle";
    if (i == 150)
      text += " needle and NEEDLE";
    text += "\n";
  }
  return text;
}

/// While it lives, the indexing thread's reads from `_From` bytes on fail with EIO, or wait
/// until Release (the OS read call is replaced): its scan stops or holds there, while the
/// searches read the whole file.
class TScanReadsFrom {
public:
  enum class TKind : uint8_t { Fail, Hold };
  // Make it before the window whose scan it is to affect. The values are set before the hook goes
  // in, so the first read through it sees them. They are static, so two of these objects at a time
  // would overwrite each other's.
  TScanReadsFrom(int64_t _From, TKind _Kind) {
    From() = _From;
    Kind() = _Kind;
    Held() = true;
    os::SetReadCall(&Read);
  }
  ~TScanReadsFrom() {
    // Lets a waiting read go first; a thread left in the loop of Read would wait for as long as
    // Held stays true.
    Release();
    os::SetReadCall(nullptr);
  }
  TScanReadsFrom(const TScanReadsFrom&) = delete;
  TScanReadsFrom& operator=(const TScanReadsFrom&) = delete;
  /// Held reads go on, and so do those to come.
  void Release() { Held() = false; }

private:
  // The hook is a plain function pointer and gets no object, so the state Read needs is kept in
  // statics. Held is atomic because the test clears it while the indexing thread polls it.
  static int64_t& From() {
    static int64_t from = 0;
    return from;
  }
  static TKind& Kind() {
    static TKind kind = TKind::Fail;
    return kind;
  }
  static std::atomic<bool>& Held() {
    static std::atomic<bool> held{false};
    return held;
  }
  static int64_t Read(os::THandle _Handle, void* _Buffer, uint64_t _Count) {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    // The thread's name is how the scan's reads are told from the searches' reads; it has 14
    // characters and fits the 16-byte buffer with its end. lseek by 0 asks for the position
    // without moving it. What counts is where a read starts: one that begins before From and
    // reaches beyond it goes through whole.
    if (std::string_view(name) == "TIndexerThread" && lseek(_Handle, 0, SEEK_CUR) >= From()) {
      if (Kind() == TKind::Fail) {
        // The caller sees what a failed system call gives, -1 with the reason in errno.
        errno = EIO;
        return -1;
      }
      while (Held())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return read(_Handle, _Buffer, _Count);
  }
};

class FindBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    gui::Application()->OnShowException = [this](const std::string&, const std::string& _Message) {
      FShown.push_back(_Message);
    };
  }
  void TearDown() override {
    // The window goes first, while the handler is still there for what it may report on closing.
    // The handler holds this and so must be cleared before the fixture goes. front() is evaluated
    // only when the check fails, so an empty list is no problem.
    FWindow.reset();
    gui::Application()->OnShowException = nullptr;
    EXPECT_TRUE(FShown.empty()) << FShown.front();
  }

  /// The window on a file of `_Text`, indexed whole and active, the bar open.
  TFindBar& Show(const std::string& _Text, const std::string& _Name = "haystack.log") {
    // A second Show in one test replaces FWindow, and the bar returned by the first goes with it.
    // Tests that hold the scan back cannot use Show, since it waits for an index that is whole.
    const std::string file = FDir.file(_Name);
    WriteFile(file, _Text);
    FWindow = std::make_unique<Tf_Vandrel>(file);
    // A short update interval, so that the wait for the index on the next line is brief.
    FWindow->CurrentTab()->tim_Update->SetInterval(5);
    EXPECT_SOON(Panel(0).rfind("Total lines", 0) == 0);
    FWindow->Show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    FWindow->CurrentTab()->sg_Display->setFocus();
    QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    return *FWindow->CurrentTab()->TheFindBar;
  }
  TFindBar& Bar() { return *FWindow->CurrentTab()->TheFindBar; }
  QLineEdit* Edit() { return Bar().cb_Pattern->lineEdit(); }
  std::string Panel(int _Index) const { return FWindow->TheStatusBar->Panels(_Index)->Text(); }
  /// The first panel's note after the index state, "" for none.
  std::string Note() const {
    const std::string text = Panel(0);
    // Cuts at the first " - ", so a note that contains another one is still returned whole: "Total
    // lines: 30 - a - b" gives "a - b".
    const size_t dash = text.find(" - ");
    return dash == std::string::npos ? std::string() : text.substr(dash + 3);
  }
  /// Types `_Pattern` over the pattern's text (characters beyond ASCII come as one insert, which
  /// QTest cannot type).
  void Type(const std::string& _Pattern) {
    // The typed text replaces the selection. An empty _Pattern sends no key and leaves the old
    // text in place.
    Edit()->selectAll();
    const QString text = QString::fromStdString(_Pattern);
    // Equal for plain ASCII alone: "\xC3\xA9" becomes the single byte E9 in Latin-1 and differs,
    // so it is inserted.
    if (text.toLatin1() == QByteArray::fromStdString(_Pattern))
      QTest::keyClicks(Edit(), text);
    else
      Edit()->insert(text);
  }
  /// Presses `_Key` in the pattern edit and waits for the step to end.
  void Press(Qt::Key _Key, Qt::KeyboardModifiers _Modifiers = Qt::NoModifier) {
    QTest::keyClick(Edit(), _Key, _Modifiers);
    // A step may go on after the key event returns. The assertion leaves Press, not the test that
    // called it, so the checks after it still run.
    ASSERT_SOON(!Bar().Stepping());
  }
  /// The highlights `_Grid` is given for its cell (`_Col`, `_Row`) with the cell's text.
  static std::vector<TjxCellHighlight> Highlights(TjxVirtualStringGrid& _Grid, int _Col, int _Row) {
    // Asks the grid's own handler, as painting does, so the highlights can be compared without
    // reading pixels. A grid with no handler gives an empty list.
    std::vector<TjxCellHighlight> highlights;
    if (_Grid.OnGetHighlights)
      _Grid.OnGetHighlights(&_Grid, _Col, _Row, _Grid.GetCellText(_Col, _Row), INT64_MAX, highlights);
    return highlights;
  }
  /// The 1-based line number of the main grid's current row.
  int64_t CurrentLine() const { return FWindow->CurrentTab()->sg_Display->Row() + 1; }

  TempDir FDir;
  std::vector<std::string> FShown;
  std::unique_ptr<Tf_Vandrel> FWindow;
};

TEST_F(FindBarTest, OpensFromTheMenuTheKeysAndSlashInTheGridAndEscClosesIt) {
  TFindBar& bar = Show(Haystack(20));
  EXPECT_EQ("&Search file", FWindow->mi_LineSearch->Caption());
  EXPECT_EQ("Ctrl+Shift+F", gui::ShortCutToText(FWindow->mi_LineSearch->ShortCut()));
  EXPECT_EQ(FWindow->mi_LineSearch, FWindow->Line1->Items(3));
  ASSERT_TRUE(bar.isVisible());
  EXPECT_TRUE(bar.cb_Pattern->hasFocus());
  EXPECT_FALSE(bar.sg_Matches->isVisible());

  // Esc has to hand the focus to the grid, since the slash opens the bar as a key of the grid.
  QTest::keyClick(Edit(), Qt::Key_Escape);
  EXPECT_FALSE(bar.isVisible());
  EXPECT_TRUE(FWindow->CurrentTab()->sg_Display->hasFocus());
  QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_Slash);
  EXPECT_TRUE(bar.isVisible());
  EXPECT_TRUE(bar.cb_Pattern->hasFocus());
  EXPECT_EQ("", bar.cb_Pattern->Text()) << "a slash opens the bar, it is not typed";
  bar.CloseBar();
  FWindow->mi_LineSearch->Click();
  EXPECT_TRUE(bar.isVisible());
}

TEST_F(FindBarTest, OpeningTheBarNeverWidensTheWindowAndEnterInTheComboBoxFindsToo) {
  const std::string file = FDir.file("narrow.log");
  WriteFile(file, Haystack(20));
  FWindow = std::make_unique<Tf_Vandrel>(file);
  FWindow->Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  // Taken before the bar is opened. The events are processed before it is compared, because a
  // layout that needs more room would widen the window only then.
  const int width = FWindow->width();
  FWindow->mi_LineSearch->Click();
  QApplication::processEvents();
  EXPECT_EQ(width, FWindow->width());
  EXPECT_LE(FWindow->minimumSizeHint().width(), width);
  // On X11 the key comes to the combo box itself.
  Type("needle");
  const int64_t before = CurrentLine();
  QTest::keyClick(Bar().cb_Pattern, Qt::Key_Return);
  ASSERT_SOON(!Bar().Stepping());
  EXPECT_NE(before, CurrentLine());
}

TEST_F(FindBarTest, NextAndPreviousStartAtTheCurrentLineAndWrapAroundTheFile) {
  TFindBar& bar = Show(Haystack(300));
  EXPECT_FALSE(bar.b_Next->Enabled()) << "nothing typed yet";
  Type("needle");
  EXPECT_TRUE(bar.b_Next->Enabled());
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int64_t Line;
    const char* Note;
  } steps[] = {
      {Qt::Key_Return, Qt::NoModifier, 10, ""},
      {Qt::Key_F3, Qt::NoModifier, 150, ""},
      {Qt::Key_F3, Qt::NoModifier, 150, ""}, // the line's second match: case is ignored
      {Qt::Key_F3, Qt::NoModifier, 199, ""},
      {Qt::Key_F3, Qt::NoModifier, 10, "Search wrapped"},
      {Qt::Key_F3, Qt::ShiftModifier, 199, "Search wrapped"},
      {Qt::Key_Return, Qt::ShiftModifier, 150, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Line);
    Press(step.Key, step.Modifiers);
    EXPECT_EQ(step.Line, CurrentLine());
    EXPECT_EQ(step.Note, Note());
  }
  // The line found is in the middle of the view.
  const TjxVirtualStringGrid& grid = *FWindow->CurrentTab()->sg_Display;
  EXPECT_EQ(149 - grid.VisibleRowCount() / 2, grid.TopRow());
  EXPECT_EQ("Current line: 150", Panel(1));

  // From a line the user moved to, Next starts at that line; Previous before it.
  FWindow->CurrentTab()->sg_Display->SetRow(99);
  Press(Qt::Key_F3);
  EXPECT_EQ(150, CurrentLine());
  FWindow->CurrentTab()->sg_Display->SetRow(149);
  Press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(10, CurrentLine());

  bar.cx_MatchCase->SetChecked(true);
  Type("NEEDLE");
  // "NEEDLE" is in the file once when case is matched, so the second search goes round the file
  // and comes back to the same match. Standing still is told from a wrap by the note.
  Press(Qt::Key_Return);
  EXPECT_EQ(150, CurrentLine());
  Press(Qt::Key_Return);
  EXPECT_EQ(150, CurrentLine());
  EXPECT_EQ("Search wrapped", Note());
  // The patterns searched are the history, the latest first.
  ASSERT_EQ(2, bar.cb_Pattern->ItemCount());
  EXPECT_EQ("NEEDLE", bar.cb_Pattern->Items(0));
  EXPECT_EQ("needle", bar.cb_Pattern->Items(1));
}

TEST_F(FindBarTest, F3AndShiftF3WithTheBarClosedGoOnFromTheMatchFoundLastWithItsPatternAndOptions) {
  TFindBar& bar = Show(Haystack(300));
  bar.cx_MatchCase->SetChecked(true);
  Type("needle");
  Press(Qt::Key_Return);
  ASSERT_EQ(10, CurrentLine());
  // Each key comes to the main grid, the bar closed by Esc before it.
  const struct {
    Qt::KeyboardModifiers Modifiers;
    int64_t Line;
    const char* Note;
  } steps[] = {
      {Qt::NoModifier, 150, ""},
      {Qt::NoModifier, 199, ""}, // "NEEDLE" in line 150 is no match of the case
      {Qt::NoModifier, 10, "Search wrapped"},
      {Qt::ShiftModifier, 199, "Search wrapped"},
      {Qt::ShiftModifier, 150, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Line);
    QTest::keyClick(Edit(), Qt::Key_Escape);
    ASSERT_FALSE(bar.isVisible());
    ASSERT_TRUE(FWindow->CurrentTab()->sg_Display->hasFocus());
    QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_F3, step.Modifiers);
    ASSERT_SOON(!bar.Stepping());
    EXPECT_EQ(step.Line, CurrentLine());
    EXPECT_EQ(step.Note, Note());
    EXPECT_TRUE(bar.isVisible()) << "the bar shows the match found";
    EXPECT_TRUE(FWindow->CurrentTab()->sg_Display->hasFocus());
    // Puts the focus back into the bar, so that the next round's Esc has to move it to the grid
    // again.
    bar.cb_Pattern->setFocus();
  }
  // The one found last is in the current match's colour; the other case is no match.
  const std::vector<TjxCellHighlight> highlights = Highlights(*FWindow->CurrentTab()->sg_Display, 1, 149);
  ASSERT_EQ(1, highlights.size());
  EXPECT_EQ(TFindBar::CurrentMatchColor, highlights[0].Color);

  // Another file forgets the match: F3 starts at the current line there.
  const std::string other = FDir.file("other.log");
  WriteFile(other, Haystack(300));
  // Answers the file dialog in place of the user. The hook is static, so it is cleared right after
  // the command, before another dialog could meet it.
  gui::TOpenDialog::ExecuteHook = [other](gui::TOpenDialog& _Dialog) {
    _Dialog.SetFileName(other);
    return true;
  };
  FWindow->act_FileOpen->Execute();
  gui::TOpenDialog::ExecuteHook = nullptr;
  ASSERT_SOON(Panel(0).rfind("Total lines", 0) == 0);
  FWindow->CurrentTab()->sg_Display->SetRow(149);
  FWindow->CurrentTab()->sg_Display->setFocus();
  QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_F3);
  ASSERT_SOON(!bar.Stepping());
  EXPECT_EQ(150, CurrentLine());
}

TEST_F(FindBarTest, ThePatternTakesTheBarsFreeWidthTheOtherControlsAndTheCountKeepTheirs) {
  TFindBar& bar = Show(Haystack(300));
  Type("needle");
  bar.b_FindAll->Click();
  ASSERT_SOON(!bar.tim_Search->Enabled());
  ASSERT_EQ("3 lines match", bar.l_Result->Caption());
  const auto barWidth = [&](int _Width) {
    // Widens or narrows the window by what the bar lacks: for a bar of 600 and a wish of 650 the
    // window grows by 50. The layouts are then activated so that the widths read next are the new
    // ones.
    FWindow->resize(FWindow->width() + _Width - bar.width(), FWindow->height());
    QApplication::processEvents();
    FWindow->layout()->activate();
    bar.layout()->activate();
  };
  // From the width where every control just fits beside the pattern at its least: there the
  // pattern is at its least, and beyond it the pattern takes all the room added.
  const int least = bar.layout()->minimumSize().width();
  int firstPattern = 0;
  // At 0 the pattern has its least width; the width at 50 is the base for the rest, so at 200 it
  // must be 150 wider and at 750 it must be 700 wider. A control that took part of the room would
  // break the sum.
  for (const int more : {0, 50, 200, 750}) {
    SCOPED_TRACE(more);
    barWidth(least + more);
    ASSERT_EQ(least + more, bar.width());
    for (QWidget* control : std::initializer_list<QWidget*>{bar.l_Pattern, bar.cx_MatchCase, bar.cx_Regex,
                                                            bar.b_Previous, bar.b_Next, bar.b_FindAll, bar.b_Close})
      EXPECT_EQ(control->sizeHint().width(), control->width()) << control->objectName().toStdString();
    EXPECT_GE(bar.l_Result->width(), bar.l_Result->fontMetrics().horizontalAdvance("3 lines match"));
    if (more == 0)
      EXPECT_EQ(bar.cb_Pattern->minimumWidth(), bar.cb_Pattern->width());
    else if (more == 50)
      firstPattern = bar.cb_Pattern->width();
    else
      EXPECT_EQ(firstPattern + more - 50, bar.cb_Pattern->width());
  }
}

TEST_F(FindBarTest, TheHistorysPopupIsAsWideAsItsWidestPattern) {
  TFindBar& bar = Show(Haystack(20));
  const std::string wide = "UNIQUE" + std::string(40, 'w') + "xyzzy";
  // The long pattern is not in the file and still enters the history. "line" comes last and stays
  // in the edit, so the popup alone has to make room for the 51 characters of the other.
  for (const std::string& pattern : {wide, std::string("line")}) {
    Type(pattern);
    Press(Qt::Key_Return);
  }
  ASSERT_EQ(2, bar.cb_Pattern->ItemCount());
  bar.cb_Pattern->showPopup();
  QAbstractItemView* view = bar.cb_Pattern->view();
  ASSERT_SOON(view->isVisible());
  EXPECT_GT(view->width(), bar.cb_Pattern->width());
  EXPECT_GE(view->viewport()->width(), view->sizeHintForColumn(0)) << "the widest pattern is cut";
  bar.cb_Pattern->hidePopup();
}

TEST_F(FindBarTest, CopyInTheListCopiesItsSelectedLinesARangeAndTheRowsCtrlClickAdds) {
  // A lone CR does not end a line, so "four x\rmore" is one line. The matching lines are 0, 2, 3
  // and 5 counted from 0, and the list shows them in rows 0 to 3.
  TFindBar& bar = Show("one x\ntwo\nthree x\nfour x\rmore\nfive\nsix x\n");
  Type("x");
  bar.b_FindAll->Click();
  ASSERT_SOON(!bar.tim_Search->Enabled());
  TjxVirtualStringGrid& list = *bar.sg_Matches;
  ASSERT_EQ(4, list.RowCount());
  const auto click = [&](int _Row, Qt::KeyboardModifiers _Modifiers) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, _Modifiers, gui::ToQRect(list.CellRect(1, _Row)).center());
  };
  const auto copy = [&] {
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    return gui::Clipboard().AsText();
  };
  const struct {
    const char* Name;
    std::function<void()> Select;
    std::vector<int32_t> Lines;
    const char* Copied;
  } cases[] = {
      {"a click", [&] { click(1, Qt::NoModifier); }, {2}, "three x\r\n"},
      {"Shift+Down",
       [&] { QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier); },
       {2, 3},
       "three x\r\nfour x\rmore\r\n"},
      {"Ctrl+click", [&] { click(0, Qt::ControlModifier); }, {0, 2, 3}, "one x\r\nthree x\r\nfour x\rmore\r\n"},
      {"Ctrl+click on a row selected",
       [&] { click(2, Qt::ControlModifier); },
       {0, 2, 3},
       "one x\r\nthree x\r\nfour x\rmore\r\n"},
      {"Ctrl+click on another",
       [&] { click(3, Qt::ControlModifier); },
       {0, 2, 3, 5},
       "one x\r\nthree x\r\nfour x\rmore\r\nsix x\r\n"},
      {"a plain key", [&] { QTest::keyClick(&list, Qt::Key_Up); }, {3}, "four x\rmore\r\n"},
      {"Shift+click", [&] { click(0, Qt::ShiftModifier); }, {0, 2, 3}, "one x\r\nthree x\r\nfour x\rmore\r\n"},
      {"Ctrl+click and a plain click",
       [&] { click(0, Qt::ControlModifier), click(3, Qt::NoModifier); },
       {5},
       "six x\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Select();
    EXPECT_EQ(c.Lines, bar.SelectedLines());
    EXPECT_EQ(c.Copied, copy());
    // A row selected outside the grid's own range looks as the range does.
    const gui::TGridRect own = list.Selection();
    for (int row = 0; row < list.RowCount(); ++row) {
      if (row >= own.Top && row <= own.Bottom)
        continue;
      std::string text;
      gui::TAlignment align = gui::taLeftJustify;
      TjxCellVertAlign vertical = cvCenter;
      gui::TFont font;
      // The event is called directly with the defaults filled in, so a row the handler leaves
      // alone comes out in the window's normal colours.
      TColor color = gui::clWindow;
      list.OnGetNonfixedCellData(&list, 0, row, 0, text, align, vertical, font, color);
      const bool selected = std::find(c.Lines.begin(), c.Lines.end(), bar.ListedLine(row)) != c.Lines.end();
      EXPECT_EQ(selected ? gui::clHighlight : gui::clWindow, color) << row;
      EXPECT_EQ(selected ? gui::clHighlightText : gui::TFont().Color(), font.Color()) << row;
    }
  }
  // The main grid copies its own line, the one the list shows there.
  FWindow->CurrentTab()->sg_Display->setFocus();
  EXPECT_EQ(6, CurrentLine());
  QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ("six x\r\n", gui::Clipboard().AsText());
  // A list of no lines copies nothing.
  Type("absent");
  bar.b_FindAll->Click();
  ASSERT_SOON(!bar.tim_Search->Enabled());
  // A text put there beforehand shows that nothing was copied; an empty clipboard could not be
  // told from an empty copy.
  gui::Clipboard().SetAsText("kept");
  list.setFocus();
  EXPECT_EQ("kept", copy());
}

TEST_F(FindBarTest, TheListsHeightIsDraggedOnTheSplitterAndKeptWhenTheListComesBack) {
  TFindBar& bar = Show(Haystack(300));
  QSplitter& splitter = *bar.spl_List;
  TjxVirtualStringGrid& grid = *FWindow->CurrentTab()->sg_Display;
  QApplication::processEvents();
  // Without the list the lower part is the bar alone.
  EXPECT_EQ(bar.height(), splitter.sizes().value(1));
  // The main grid's height with the bar open and no list: the sum that grid and list have to share
  // from here on.
  const int alone = grid.height();
  Type("needle");
  bar.b_FindAll->Click();
  ASSERT_SOON(!bar.tim_Search->Enabled());
  QApplication::processEvents();
  const int list = bar.sg_Matches->height();
  EXPECT_GT(list, 0);
  EXPECT_GT(grid.height(), list) << "the main grid keeps the larger share";
  EXPECT_EQ(alone, grid.height() + list);

  QSplitterHandle* handle = splitter.handle(1);
  const QPoint from(handle->width() / 2, handle->height() / 2);
  // Up by 40 pixels in the handle's own coordinates. The lower part grows by that much, and since
  // the bar keeps its height, all of it goes to the list and comes off the main grid.
  const QPoint to = from - QPoint(0, 40);
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(handle, to);
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(list + 40, bar.sg_Matches->height());
  EXPECT_EQ(alone - list - 40, grid.height());

  // Closed, the bar and the list give the main grid their room; searched again, the list comes
  // back as high as it was made.
  QTest::keyClick(Edit(), Qt::Key_Escape);
  QApplication::processEvents();
  // With the bar hidden the splitter's handle goes too, so the grid gets back the handle's width
  // besides the bar's height.
  EXPECT_EQ(alone + bar.height() + splitter.handleWidth(), grid.height());
  QTest::keyClick(&grid, Qt::Key_Slash);
  QApplication::processEvents();
  EXPECT_EQ(alone, grid.height());
  // The list comes with Find all, not with the opened bar; its height can be read at once, without
  // waiting for the search to end.
  bar.b_FindAll->Click();
  QApplication::processEvents();
  EXPECT_EQ(list + 40, bar.sg_Matches->height());
}

TEST_F(FindBarTest, APatternNotFoundIsSaidAndAnInvalidExpressionIsRefusedWithTheLibrarysMessage) {
  TFindBar& bar = Show(Haystack(30));
  Type("absent");
  Press(Qt::Key_Return);
  EXPECT_EQ("Not found: absent", Note());
  EXPECT_EQ(1, CurrentLine());

  bar.cx_Regex->SetChecked(true);
  Type("ne(dle");
  EXPECT_EQ(gui::clYellow, bar.cb_Pattern->Color());
  // The expression ends with its group open, so the offset is its length, 6. The same text must
  // stand beside the pattern and in the marker's hint.
  const std::string message = "missing closing parenthesis at offset 6";
  EXPECT_EQ(message, bar.l_Result->Caption());
  std::vector<gui::TImage*> markers;
  for (gui::TImage* image : bar.findChildren<gui::TImage*>())
    if (image->Visible())
      markers.push_back(image);
  ASSERT_EQ(1u, markers.size());
  EXPECT_EQ(message, markers[0]->Hint());
  // The marker must begin no further left than the pattern's last pixel column, so it does not
  // cover the text.
  EXPECT_GE(markers[0]->x(), bar.cb_Pattern->x() + bar.cb_Pattern->width() - 1);
  for (gui::TButton* button : {bar.b_Next, bar.b_Previous, bar.b_FindAll})
    EXPECT_FALSE(button->Enabled());
  // Disabled buttons do not stop the Enter key, which still reaches the edit, so the key's own
  // path has to refuse the pattern as well.
  Press(Qt::Key_Return);
  EXPECT_EQ(1, CurrentLine()) << "a refused pattern is not searched for";

  Type("ne+dle");
  EXPECT_EQ(gui::clWindow, bar.cb_Pattern->Color());
  EXPECT_FALSE(markers[0]->Visible());
  EXPECT_EQ("", bar.l_Result->Caption());
  Press(Qt::Key_Return);
  EXPECT_EQ(10, CurrentLine());
}

TEST_F(FindBarTest, ALongPatternNotFoundIsNamedCutToEightyCharacters) {
  TFindBar& bar = Show(Haystack(30));
  // 81 characters of two bytes each in UTF-8. Cut to 80 characters that is 160 bytes; a cut
  // counted in bytes would keep 40 of them, and one at an odd byte would leave half a character.
  std::string e81;
  for (int i = 0; i < 81; ++i)
    e81 += "\xC3\xA9";
  const struct {
    std::string Pattern;
    std::string Noted;
  } cases[] = {
      {std::string(80, 'q'), std::string(80, 'q')},
      {std::string(81, 'q'), std::string(80, 'q') + "..."},
      {e81, e81.substr(0, 160) + "..."}, // whole characters of two bytes
      // As long as the edit takes, as a pasted page is.
      {std::string(static_cast<size_t>(bar.cb_Pattern->lineEdit()->maxLength()), 'q'), std::string(80, 'q') + "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pattern.size());
    // Set in one go, as a paste would be, and not key by key, since the last pattern is as long as
    // the edit allows.
    bar.cb_Pattern->lineEdit()->setText(QString::fromStdString(c.Pattern));
    Press(Qt::Key_Return);
    EXPECT_EQ("Not found: " + c.Noted, Note());
    bar.b_FindAll->Click();
    ASSERT_SOON(!bar.tim_Search->Enabled());
    EXPECT_EQ("Not found: " + c.Noted, Note());
  }
}

TEST_F(FindBarTest, APatternTurnedInvalidReplacesWhatWasSaidOfTheSearchBeforeIt) {
  // "(a|a)*b" backtracks without end over a line of a's that is no match.
  TFindBar& bar = Show(std::string(40, 'a') + "x b\ntwo\n");
  bar.cx_Regex->SetChecked(true);
  const std::string refusal = "missing closing parenthesis at offset 4";
  // The two kinds of search say their failure in different places, the status bar and the bar's
  // own label, while the refusal must then show in both.
  const struct {
    const char* Name;
    std::function<void()> Search;
    std::function<std::string()> Said;
  } cases[] = {
      {"Next, in the status bar", [&] { Press(Qt::Key_Return); }, [&] { return Note(); }},
      {"Find all, in its count",
       [&] {
         bar.b_FindAll->Click();
         ASSERT_SOON(!bar.tim_Search->Enabled());
       },
       [&] { return bar.l_Result->Caption(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Type("(a|a)*b");
    c.Search();
    ASSERT_NE(std::string::npos, c.Said().find("Search failed: match limit exceeded")) << c.Said();
    Type("(a|a");
    EXPECT_EQ(refusal, bar.l_Result->Caption());
    EXPECT_EQ(refusal, Note());
    // A pattern fine again takes the refusal away.
    Type("two");
    EXPECT_EQ("", Note());
    EXPECT_EQ(std::string::npos, bar.l_Result->Caption().find("missing")) << bar.l_Result->Caption();
  }
}

TEST_F(FindBarTest, APatternTurnedInvalidEndsFindAllAndEmptiesItsListAndTheRefusalStaysSaidUntilThePatternIsFine) {
  // The scan holds, so that Find all runs on until the test lets it end.
  const std::string file = FDir.file("held.log");
  WriteFile(file, vandrel_test::SixteenByteLines(20'000));
  // Holds the scan from 256 KiB on; the file is 320,000 bytes, so part of it stays unindexed until
  // Release.
  TScanReadsFrom held(int64_t(256) << 10, TScanReadsFrom::TKind::Hold);
  FWindow = std::make_unique<Tf_Vandrel>(file);
  FWindow->Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  TFindBar& bar = Bar();
  bar.Open();
  bar.cx_Regex->SetChecked(true);
  Type("0");
  bar.b_FindAll->Click();
  // Waits for lines in the list, so that there is something for the refused pattern to empty.
  ASSERT_SOON(bar.CurrentFindAll()->Count() > 0);
  Type("0(");
  const std::string refusal = "missing closing parenthesis at offset 2";
  EXPECT_EQ(refusal, bar.l_Result->Caption());
  // The lines listed were another pattern's.
  EXPECT_EQ(nullptr, bar.CurrentFindAll());
  // An empty list keeps one row with blank cells, so its row count alone does not tell whether it
  // has matches.
  EXPECT_EQ(1, bar.sg_Matches->RowCount());
  EXPECT_EQ("", bar.sg_Matches->GetCellText(0, 0));
  EXPECT_EQ("", bar.sg_Matches->GetCellText(1, 0));
  EXPECT_TRUE(bar.SelectedLines().empty());
  held.Release();
  // Once the scan is free, whatever still ends here must not write a count over the refusal.
  ASSERT_SOON(!bar.tim_Search->Enabled());
  EXPECT_EQ(refusal, bar.l_Result->Caption());
  EXPECT_EQ(refusal, Note());
  // Fine again: the refusal goes, and the list stays empty until a search fills it.
  Type("0");
  EXPECT_EQ("", bar.l_Result->Caption());
  EXPECT_EQ("", Note());
  EXPECT_EQ("", bar.sg_Matches->GetCellText(1, 0));
  bar.b_FindAll->Click();
  ASSERT_SOON(!bar.tim_Search->Enabled());
  EXPECT_EQ("20,000 lines match", bar.l_Result->Caption());
}

TEST_F(FindBarTest, FindAllListsEveryMatchingLineAndTheListsCurrentRowIsShownInTheMainGrid) {
  TFindBar& bar = Show(Haystack(300));
  Type("needle");
  bar.b_FindAll->Click();
  ASSERT_TRUE(bar.CurrentFindAll());
  // Waits for both: the run can have ended while the window has not yet taken its last lines and
  // the count, which is done once the timer is off.
  ASSERT_SOON(bar.CurrentFindAll()->Run().State() != TSearchRun::TState::Running && !bar.tim_Search->Enabled());
  EXPECT_EQ("3 lines match", bar.l_Result->Caption());
  TjxVirtualStringGrid& list = *bar.sg_Matches;
  EXPECT_TRUE(list.isVisible());
  ASSERT_EQ(3, list.RowCount());
  const char* const lines[][2] = {
      {"10", "line 10 needle"}, {"150", "line 150 needle and NEEDLE"}, {"199", "line 199 needle"}};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(lines[row][0], list.GetCellText(0, row));
    EXPECT_EQ(lines[row][1], list.GetCellText(1, row));
  }

  // A click on a row, and each move in the list, show its line in the middle of the main grid,
  // the focus staying in the list; Enter and a double click also give the main grid the focus.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, gui::ToQRect(list.CellRect(1, 2)).center());
  EXPECT_EQ(199, CurrentLine());
  EXPECT_TRUE(list.hasFocus());
  // Starts from row 2, chosen by the click: Up gives 150, PageUp the first line, Down 150,
  // PageDown the last, Up 150. The walk ends on 150, which the Enter below relies on.
  const struct {
    Qt::Key Key;
    int64_t Line;
  } moves[] = {
      {Qt::Key_Up, 150}, {Qt::Key_PageUp, 10}, {Qt::Key_Down, 150}, {Qt::Key_PageDown, 199}, {Qt::Key_Up, 150}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.Line);
    QTest::keyClick(&list, move.Key);
    EXPECT_EQ(move.Line, CurrentLine());
    EXPECT_EQ(move.Line - 1 - FWindow->CurrentTab()->sg_Display->VisibleRowCount() / 2,
              FWindow->CurrentTab()->sg_Display->TopRow());
    EXPECT_TRUE(list.hasFocus());
  }
  QTest::keyClick(&list, Qt::Key_Return);
  EXPECT_EQ(150, CurrentLine());
  EXPECT_TRUE(FWindow->CurrentTab()->sg_Display->hasFocus());
  // Next goes on from the line chosen.
  Press(Qt::Key_F3);
  EXPECT_EQ(150, CurrentLine());
  // A double click comes as the first click's press and release, then the second's.
  const QPoint first = gui::ToQRect(list.CellRect(1, 0)).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, first);
  EXPECT_TRUE(list.hasFocus());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, first);
  EXPECT_EQ(10, CurrentLine());
  EXPECT_TRUE(FWindow->CurrentTab()->sg_Display->hasFocus());

  Type("absent");
  bar.b_FindAll->Click();
  ASSERT_SOON(!bar.tim_Search->Enabled());
  EXPECT_EQ("No line matches", bar.l_Result->Caption());
  EXPECT_EQ("Not found: absent", Note());
  EXPECT_EQ("", list.GetCellText(1, 0));
}

TEST_F(FindBarTest, FindAllsListKeepsItsLinesWhileTheFileGrowsUnderIt) {
  const std::string text = Haystack(300);
  TFindBar& bar = Show(text);
  Type("needle");
  bar.b_FindAll->Click();
  ASSERT_SOON(!bar.tim_Search->Enabled());
  ASSERT_EQ("3 lines match", bar.l_Result->Caption());
  const TFindAll* search = bar.CurrentFindAll();

  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // wait starts.
  std::ofstream(FDir.file("haystack.log"), std::ios::binary | std::ios::app) << "line 301 needle\nline 302\n";
  ASSERT_SOON(FWindow->CurrentTab()->sg_Display->RowCount() == 303 && Panel(0).rfind("Total lines", 0) == 0)
      << Panel(0);
  EXPECT_EQ("line 301 needle", FWindow->CurrentTab()->sg_Display->GetCellText(1, 300));
  EXPECT_EQ(search, bar.CurrentFindAll()) << "the growth ended the search";
  EXPECT_TRUE(bar.sg_Matches->isVisible());
  EXPECT_EQ("3 lines match", bar.l_Result->Caption());
  ASSERT_EQ(3, bar.sg_Matches->RowCount());
  const char* const heads[] = {"10", "150", "199"};
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(heads[row], bar.sg_Matches->GetCellText(0, row));
  EXPECT_EQ("line 199 needle", bar.sg_Matches->GetCellText(1, 2));
}

TEST_F(FindBarTest, ANewSearchEndsTheOldOneAndSoDoClosingTheBarAndClosingTheFile) {
  std::string text;
  // 400,000 lines of 15 bytes, 6,000,000 bytes in all, so that a search is likely still running
  // when the next action comes.
  for (int i = 0; i < 400'000; ++i)
    text += "a line to find\n";
  TFindBar& bar = Show(text);
  Type("find");
  bar.b_FindAll->Click();
  const TFindAll* first = bar.CurrentFindAll();
  ASSERT_TRUE(first);
  Type("absent");
  bar.b_FindAll->Click();
  EXPECT_NE(nullptr, bar.CurrentFindAll());
  ASSERT_SOON(!bar.tim_Search->Enabled());
  // A line of the first search that came in late would make this more than 0.
  EXPECT_EQ(0, bar.CurrentFindAll()->Count());
  EXPECT_EQ("No line matches", bar.l_Result->Caption());

  Type("find");
  bar.b_FindAll->Click();
  // The window goes on while the list fills: a row is current and copied.
  QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_Down);
  EXPECT_EQ(2, CurrentLine());
  // The checks after this follow without a wait: closing the bar has to end the search and its
  // timer before the key event returns.
  QTest::keyClick(Edit(), Qt::Key_Escape);
  EXPECT_EQ(nullptr, bar.CurrentFindAll());
  EXPECT_FALSE(bar.sg_Matches->isVisible());
  EXPECT_FALSE(bar.tim_Search->Enabled());

  FWindow->CurrentTab()->sg_Display->setFocus();
  QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_Slash);
  bar.b_FindAll->Click();
  ASSERT_NE(nullptr, bar.CurrentFindAll());
  FWindow->act_FileClose->Execute();
  EXPECT_EQ(nullptr, bar.CurrentFindAll());
  EXPECT_FALSE(bar.sg_Matches->isVisible());
}

TEST_F(FindBarTest, TheMatchesShownAreHighlightedTheOneFoundLastInAColourOfItsOwn) {
  TFindBar& bar = Show(Haystack(300));
  Type("needle");
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_F3, Qt::Key_F3})
    Press(key);
  ASSERT_EQ(150, CurrentLine());
  const TColor match = TFindBar::MatchColor, current = TFindBar::CurrentMatchColor;
  const TjxCellHighlight needle150{9, 6, match, gui::clBlack}, upper150{20, 6, current, gui::clBlack};
  EXPECT_EQ((std::vector<TjxCellHighlight>{needle150, upper150}),
            Highlights(*FWindow->CurrentTab()->sg_Display, 1, 149));
  EXPECT_EQ((std::vector<TjxCellHighlight>{{8, 6, match, gui::clBlack}}),
            Highlights(*FWindow->CurrentTab()->sg_Display, 1, 9));
  EXPECT_TRUE(Highlights(*FWindow->CurrentTab()->sg_Display, 1, 0).empty());
  EXPECT_TRUE(Highlights(*FWindow->CurrentTab()->sg_Display, 0, 9).empty()) << "nor the line numbers";

  bar.b_FindAll->Click();
  ASSERT_SOON(!bar.tim_Search->Enabled());
  // The list has no current match of its own: the same line shows both matches there in the plain
  // colour.
  EXPECT_EQ((std::vector<TjxCellHighlight>{needle150, {20, 6, match, gui::clBlack}}),
            Highlights(*bar.sg_Matches, 1, 1));
  bar.CloseBar();
  EXPECT_TRUE(Highlights(*FWindow->CurrentTab()->sg_Display, 1, 149).empty());
}

// A progress line redrawn over itself with CRs: the match after the last CR is drawn where its
// text shows, in UTF-8 as in UTF-16.
TEST_F(FindBarTest, AMatchAfterALoneCrIsHighlightedWhereItsTextShows) {
  const std::string line = "Downloading 10%\rDownloading 55%\rDownloading 100% done, checksum BAD";
  // The byte order mark and then a zero byte after each character, which for ASCII is UTF-16 with
  // the low byte first.
  std::string utf16 = "\xFF\xFE";
  for (const char c : line + "\nnext\n")
    utf16 += std::string{c, '\0'};
  const struct {
    const char* Name;
    std::string Text;
  } cases[] = {{"progress.log", line + "\nnext\n"}, {"progress16.txt", utf16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.Text, c.Name);
    Type("BAD");
    Press(Qt::Key_Return);
    ASSERT_EQ(1, CurrentLine());
    TjxVirtualStringGrid& grid = *FWindow->CurrentTab()->sg_Display;
    // The offset counts the CRs and the text before them: two parts of 16 bytes and 32 more give
    // 64. The place on the screen is worked out separately below.
    const int64_t at = static_cast<int64_t>(line.find("BAD"));
    EXPECT_EQ((std::vector<TjxCellHighlight>{{at, 3, TFindBar::CurrentMatchColor, gui::clBlack}}),
              Highlights(grid, 1, 0));
    grid.SetLeftPixel(0);
    grid.Repaint();
    const QImage image = grid.viewport()->grab().toImage();
    const gui::TRect cell = grid.CellRect(1, 0);
    const QFontMetrics metrics(grid.Font().ToQFont());
    const auto left = [&](size_t _Bytes) {
      // Measures the text as the grid shows it up to that byte, starting 2 pixels inside the cell.
      // It has to be the grid's own font, or the columns searched would miss the match.
      return cell.Left + 2 +
             metrics.horizontalAdvance(gui::ShownText(line.substr(0, _Bytes), gui::TShownPart::spStart));
    };
    int painted = 0;
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = left(static_cast<size_t>(at)); x < left(line.size()); ++x)
        painted += image.pixelColor(x, y) == gui::ColorToQColor(TFindBar::CurrentMatchColor) ? 1 : 0;
    EXPECT_GT(painted, cell.Bottom - cell.Top) << "the match's background under BAD";
  }
}

TEST_F(FindBarTest, AMatchPastAnIndexWhoseScanStoppedEndsTheSearchWithANote) {
  // Lines of 16 bytes; the scan stops at 256 KiB, so every line after 16,385 is past the index.
  constexpr int64_t FailFrom = int64_t(256) << 10;
  const std::string file = FDir.file("stopped.log");
  WriteFile(file, vandrel_test::SixteenByteLines(20'000));
  const TScanReadsFrom stops(FailFrom, TScanReadsFrom::TKind::Fail);
  FWindow = std::make_unique<Tf_Vandrel>(file);
  FWindow->CurrentTab()->tim_Update->SetInterval(5);
  ASSERT_SOON(Panel(0).rfind("Indexing stopped", 0) == 0);
  // Emptied here because the failed scan is expected; left in, it would fail the test in TearDown.
  FShown.clear(); // the scan's fault, boxed once
  const std::string lines = FormatLineNumber(FailFrom / 16 + 1);
  FWindow->Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  FWindow->CurrentTab()->TheFindBar->Open();
  Type("000000000019999");
  Press(Qt::Key_Return);
  // The search reads the whole file and meets the match, but that line is past the index and
  // cannot be made current, so the current line stays 1.
  EXPECT_EQ("Search stopped: the index ends at line " + lines, Note());
  EXPECT_EQ(1, CurrentLine());

  // Find all lists the lines before the stop, and says why it lists no more.
  Bar().cx_Regex->SetChecked(true);
  Type("0000000000(05000|10000|15000|19999)");
  Bar().b_FindAll->Click();
  ASSERT_SOON(!Bar().tim_Search->Enabled());
  EXPECT_EQ(TSearchRun::TState::IndexStopped, Bar().CurrentFindAll()->Run().State());
  EXPECT_EQ("3 lines match - Search stopped: the index ends at line " + lines, Bar().l_Result->Caption());
  EXPECT_EQ("15,000", Bar().sg_Matches->GetCellText(0, 2));
}

TEST_F(FindBarTest, FindAllsCountShowsTheEndOnceTheSearchHasEndedHoweverLateTheEndCame) {
  // The scan holds at 256 KiB, so that Find all waits for the index with the 16,384 lines
  // before listed; the scan goes on when the list first grows, and the search ends within that
  // tick, after its state was read for the count.
  constexpr int64_t HoldFrom = int64_t(256) << 10;
  const std::string file = FDir.file("held.log");
  WriteFile(file, vandrel_test::SixteenByteLines(20'000));
  TScanReadsFrom held(HoldFrom, TScanReadsFrom::TKind::Hold);
  FWindow = std::make_unique<Tf_Vandrel>(file);
  FWindow->Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  // More than one row shows that the scan has got as far as the hold, so lines are there for Find
  // all to list.
  ASSERT_SOON(FWindow->CurrentTab()->sg_Display->RowCount() > 1);
  Bar().Open();
  Type("0");
  bool ended = false;
  const QObject connection; // the slot goes with the test's locals
  // The range changes when the list gets its rows, inside the bar's timer tick. Sleeping here
  // keeps that tick from going on until the search has ended, so a state read earlier in the tick
  // is out of date by its end.
  QObject::connect(Bar().sg_Matches->verticalScrollBar(), &QScrollBar::rangeChanged, &connection, [&] {
    if (ended || !Bar().CurrentFindAll() || Bar().CurrentFindAll()->Count() == 0)
      return;
    held.Release();
    // No events meanwhile: the tick that grew the list is not over.
    const TSearchRun& run = Bar().CurrentFindAll()->Run();
    // At most about 5 seconds; if the search does not end by then, ended stays false and the test
    // fails instead of hanging.
    for (int i = 0; i < 5000 && run.State() == TSearchRun::TState::Running; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ended = run.State() != TSearchRun::TState::Running;
  });
  Bar().b_FindAll->Click();
  ASSERT_SOON(ended);
  ASSERT_SOON(!Bar().tim_Search->Enabled());
  EXPECT_EQ("20,000 lines match", Bar().l_Result->Caption());
  EXPECT_EQ(20'000, Bar().sg_Matches->RowCount());
}

TEST_F(FindBarTest, AnEightBitFileIsSearchedInItsCharacters) {
  Show("first\ncaf\xE9 cr\xE8me\nlast\n", "latin.txt");
  EXPECT_EQ("Windows-1252", Panel(2));
  Type("cr\xC3\xA8me");
  Press(Qt::Key_Return);
  EXPECT_EQ(2, CurrentLine());
  // "caf\xC3\xA9 " is six bytes of the text shown, five of the file.
  EXPECT_EQ((std::vector<TjxCellHighlight>{{6, 6, TFindBar::CurrentMatchColor, gui::clBlack}}),
            Highlights(*FWindow->CurrentTab()->sg_Display, 1, 1));
  // U+03A9 has no place in Windows-1252, so a file in that encoding cannot contain it. It must end
  // as not found and not as an error.
  Type("\xCE\xA9");
  Press(Qt::Key_Return);
  EXPECT_EQ("Not found: \xCE\xA9", Note());
}

TEST_F(FindBarTest, AUtf16FileIsSearchedForLiteralsAndRefusesExpressions) {
  // Line 2's U+010A is 0A 01: the "One" after it is still line 2's.
  std::string text;
  for (const char16_t unit : std::u16string_view(u"\uFEFFfirst\nzwei \u010A one One\nno\nONE\n")) {
    // Low byte first, so the mark U+FEFF at the start becomes FF FE and the file is taken for
    // UTF-16 LE.
    text += static_cast<char>(unit & 0xFF);
    text += static_cast<char>(unit >> 8);
  }
  TFindBar& bar = Show(text, "wide.txt");
  EXPECT_EQ("UTF-16 LE", Panel(2));
  Type("one");
  Press(Qt::Key_Return);
  EXPECT_EQ(2, CurrentLine());
  // "zwei \xC4\x8A " is eight bytes of the text shown, fourteen of the file.
  const TColor match = TFindBar::MatchColor, current = TFindBar::CurrentMatchColor;
  EXPECT_EQ((std::vector<TjxCellHighlight>{{8, 3, current, gui::clBlack}, {12, 3, match, gui::clBlack}}),
            Highlights(*FWindow->CurrentTab()->sg_Display, 1, 1));
  Press(Qt::Key_F3);
  EXPECT_EQ(2, CurrentLine());
  EXPECT_EQ((std::vector<TjxCellHighlight>{{8, 3, match, gui::clBlack}, {12, 3, current, gui::clBlack}}),
            Highlights(*FWindow->CurrentTab()->sg_Display, 1, 1));
  Press(Qt::Key_F3);
  EXPECT_EQ(4, CurrentLine());

  bar.b_FindAll->Click();
  ASSERT_TRUE(bar.CurrentFindAll());
  ASSERT_SOON(bar.CurrentFindAll()->Run().State() != TSearchRun::TState::Running && !bar.tim_Search->Enabled());
  EXPECT_EQ("2 lines match", bar.l_Result->Caption());
  ASSERT_EQ(2, bar.sg_Matches->RowCount());
  EXPECT_EQ("2", bar.sg_Matches->GetCellText(0, 0));
  EXPECT_EQ("zwei \xC4\x8A one One", bar.sg_Matches->GetCellText(1, 0));
  EXPECT_EQ("4", bar.sg_Matches->GetCellText(0, 1));

  bar.cx_Regex->SetChecked(true);
  Type("o+");
  EXPECT_EQ("Regular expressions are not supported in UTF-16 files yet; literal search is", bar.l_Result->Caption());
  EXPECT_FALSE(bar.b_Next->Enabled());
  bar.cx_Regex->SetChecked(false);
  // U+10400 in UTF-8. It takes two UTF-16 units, and its other case does too, so it is refused
  // while case is ignored; with match case on, the same text can be searched for.
  Type("\xF0\x90\x90\x80");
  EXPECT_EQ("Ignoring case in UTF-16 files cannot fold U+10400: it has a case beyond U+FFFF", bar.l_Result->Caption());
  EXPECT_FALSE(bar.b_FindAll->Enabled());
  bar.cx_MatchCase->SetChecked(true);
  EXPECT_TRUE(bar.b_FindAll->Enabled());
}

} // namespace
