#include "w_Vandrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "GuiWait.h"
#include "TempDir.h"
#include "gui/Application.h"
#include "gui/Clipboard.h"
#include "rtl/Exceptions.h"
#include "u_LineNumberFormat.h"
#include "u_jxFile.h"
#include "w_BMSearchTest.h"

namespace {

using namespace std::string_literals;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

// Lines of "a" and LF: big enough that the scan takes many fast ticks.
constexpr int32_t BigFileLines = 10'000'000;

std::string BigFile(const TempDir& _Dir, const std::string& _Name) {
  std::string name = _Dir.file(_Name);
  std::string chunk;
  for (int i = 0; i < 100'000; ++i)
    chunk += "a\n";
  std::ofstream out(name, std::ios::binary);
  for (int32_t i = 0; i < BigFileLines / 100'000; ++i)
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  return name;
}

/// The count trailer of a closed index file, or -1 when the file has none.
int64_t IndexTrailer(const std::string& _IndexFile) {
  const std::string bytes = vandrel_test::ReadFile(_IndexFile);
  if (bytes.size() % 8192 != 8)
    return -1;
  int64_t count = 0;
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

class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    gui::TOpenDialog::ExecuteHook = [this](gui::TOpenDialog& _Dialog) {
      Filters.push_back(_Dialog.Filter());
      auto* owner = qobject_cast<QWidget*>(_Dialog.parent());
      VisibleDuringDialog.push_back(owner && owner->isVisible());
      if (Answers.empty() || Answers.front().empty()) {
        if (!Answers.empty())
          Answers.pop_front();
        return false;
      }
      _Dialog.SetFileName(Answers.front());
      Answers.pop_front();
      return true;
    };
    gui::Application()->OnShowException = [this](const std::string&, const std::string& _Message) {
      Shown.push_back(_Message);
    };
  }
  void TearDown() override {
    Window.reset();
    gui::TOpenDialog::ExecuteHook = nullptr;
    gui::Application()->OnShowException = nullptr;
  }

  /// Creates the window, the open dialog answering `_File` ("" cancels).
  Tf_Vandrel& Create(const std::string& _File) {
    Answers.push_back(_File);
    Window = std::make_unique<Tf_Vandrel>();
    return *Window;
  }
  /// Creates the window on `_File` with ticks every few milliseconds.
  Tf_Vandrel& CreateFast(const std::string& _File) {
    Create(_File);
    Window->tim_Update->SetInterval(5);
    return *Window;
  }
  void ShowActive() {
    Window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->sg_Display->setFocus();
  }
  std::string Panel(int _Index) const { return Window->TheStatusBar->Panels(_Index)->Text(); }
  /// The total of a finished scan shows (not the design text "Total lines: %d").
  bool Indexed() const { return Panel(0).rfind("Total lines: ", 0) == 0 && Panel(0).back() != 'd'; }
  std::string Cell(int _Row) const { return Window->sg_Display->GetCellText(1, _Row); }
  std::string Head(int _Row) const { return Window->sg_Display->GetCellText(0, _Row); }

  TempDir Dir;
  std::deque<std::string> Answers;
  std::vector<std::string> Filters;
  std::vector<bool> VisibleDuringDialog;
  std::vector<std::string> Shown;
  std::unique_ptr<Tf_Vandrel> Window;
};

TEST_F(MainWindowTest, IsBuiltAsDesigned) {
  Tf_Vandrel& w = Create("");
  EXPECT_EQ("f_Vandrel", w.Name());
  EXPECT_EQ("Vandrel", w.Caption());
  EXPECT_EQ(643, w.ClientWidth());
  EXPECT_EQ(384, w.ClientHeight());
  EXPECT_EQ(gui::clBtnFace, w.Color());

  TjxVirtualStringGrid& grid = *w.sg_Display;
  EXPECT_EQ(2, grid.ColCount());
  EXPECT_EQ(1, grid.FixedCols());
  EXPECT_EQ(0, grid.FixedRows());
  EXPECT_EQ(1, grid.RowCount());
  EXPECT_EQ(gui::goFixedVertLine | gui::goVertLine | gui::goRangeSelect, grid.Options());
  EXPECT_EQ(16, grid.DefaultRowHeight());
  EXPECT_EQ(64, grid.ColWidths(0));
  EXPECT_EQ(w.pm_Grid->Menu(), grid.PopupMenu());

  EXPECT_FALSE(w.tim_Update->Enabled());
  EXPECT_EQ(500, w.tim_Update->Interval());

  ASSERT_EQ(2, w.TheStatusBar->PanelCount());
  EXPECT_EQ(150, w.TheStatusBar->Panels(0)->Width());
  EXPECT_EQ(50, w.TheStatusBar->Panels(1)->Width());

  const struct {
    gui::TAction* Action;
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* ShortCut;
  } actions[] = {
      {w.act_LineCopy, "act_LineCopy", "Line", "Copy", "Ctrl+C"},
      {w.act_FileOpen, "act_FileOpen", "File", "Open ...", ""},
      {w.act_FileExit, "act_FileExit", "File", "E&xit", ""},
      {w.act_LineGoto, "act_LineGoto", "Line", "Goto ...", "Ctrl+G"},
      {w.act_LineFind, "act_LineFind", "Line", "&Find", "Ctrl+F"},
  };
  ASSERT_EQ(5, w.TheActionList->ActionCount());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(actions[i].Name);
    EXPECT_EQ(actions[i].Action, w.TheActionList->Actions(i));
    EXPECT_EQ(actions[i].Name, actions[i].Action->Name());
    EXPECT_EQ(actions[i].Category, actions[i].Action->Category());
    EXPECT_EQ(actions[i].Caption, actions[i].Action->Caption());
    EXPECT_EQ(actions[i].ShortCut, gui::ShortCutToText(actions[i].Action->ShortCut()));
  }

  ASSERT_EQ(2, w.TheMainMenu->Count());
  EXPECT_EQ("&File", w.TheMainMenu->Items(0)->Caption());
  EXPECT_EQ("&Line", w.TheMainMenu->Items(1)->Caption());
  const struct {
    gui::TMenuItem* Menu;
    int Index;
    gui::TMenuItem* Item;
    gui::TAction* Action;
    const char* ShortCut;
  } items[] = {
      {w.mi_File, 0, w.mi_Open, w.act_FileOpen, "Ctrl+O"}, {w.mi_File, 1, w.mi_Exit, w.act_FileExit, ""},
      {w.Line1, 0, w.mi_LineCopy, w.act_LineCopy, "Ctrl+C"}, {w.Line1, 1, w.mi_LineFind, w.act_LineFind, "Ctrl+F"},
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
  ASSERT_EQ(1u, Filters.size());
  EXPECT_EQ("all files (*.*)|*.*", Filters[0]);
  EXPECT_FALSE(VisibleDuringDialog[0]);
  EXPECT_EQ(1, w.sg_Display->RowCount());
  EXPECT_EQ("1", Head(0));
  EXPECT_EQ("", Cell(0));
  EXPECT_EQ("Total lines: %d", Panel(0));
  EXPECT_EQ("Current Line: %d", Panel(1));
  EXPECT_FALSE(w.tim_Update->Enabled());

  gui::Clipboard().SetAsText("before");
  ASSERT_TRUE(w.act_LineCopy->Execute());
  EXPECT_EQ("\r\n", gui::Clipboard().AsText());
}

TEST_F(MainWindowTest, ShowsTheFileAtTheFirstRealTick) {
  const std::string file = Dir.file("syslog");
  WriteFile(file, "first\nsecond\nthird");
  Tf_Vandrel& w = Create(file);
  EXPECT_TRUE(w.tim_Update->Enabled());
  EXPECT_EQ("Current line: 1", Panel(1));
  // The row count waits for the tick.
  EXPECT_EQ(1, w.sg_Display->RowCount());
  EXPECT_EQ("Total lines: %d", Panel(0));
  ASSERT_SOON(Indexed());
  EXPECT_EQ("Total lines: 3", Panel(0));
  EXPECT_FALSE(w.tim_Update->Enabled());
  EXPECT_EQ(3, w.sg_Display->RowCount());
  EXPECT_EQ("third", Cell(2));
}

struct TLinesCase {
  const char* Name;
  std::string Content;
  std::vector<std::string> Lines;
};

TEST_F(MainWindowTest, ShowsEachLineWithoutItsTerminator) {
  const TLinesCase cases[] = {
      {"empty file", "", {""}},
      {"ending with LF", "one\ntwo\n", {"one", "two", ""}},
      {"CR LF", "one\r\ntwo\r\nthree", {"one", "two", "three"}},
      {"lone CR ends the shown text", "one\rstill one\ntwo\r", {"one", "two"}},
      {"LF alone", "\n", {"", ""}},
      {"bytes kept as they are", "tab\there\0after NUL \xff\xfe end\n"s, {"tab\there\0after NUL \xff\xfe end"s, ""}},
  };
  for (const TLinesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = Dir.file(std::string(c.Name) + ".txt");
    WriteFile(file, c.Content);
    Tf_Vandrel& w = CreateFast(file);
    ASSERT_SOON(Indexed());
    const int32_t count = static_cast<int32_t>(c.Lines.size());
    EXPECT_EQ("Total lines: " + std::to_string(count), Panel(0));
    ASSERT_EQ(count, w.sg_Display->RowCount());
    for (int32_t row = 0; row < count; ++row) {
      EXPECT_EQ(std::to_string(row + 1), Head(row));
      EXPECT_EQ(c.Lines[static_cast<size_t>(row)], Cell(row)) << "row " << row;
    }
  }
}

TEST_F(MainWindowTest, NumbersAreGroupedInTheStatusBarAndTheRowHeads) {
  const std::string file = Dir.file("many.txt");
  WriteFile(file, std::string(1'234'566, '\n'));
  Tf_Vandrel& w = CreateFast(file);
  ASSERT_SOON(Indexed());
  EXPECT_EQ("Total lines: 1,234,567", Panel(0));
  EXPECT_EQ("1,234,567", Head(1'234'566));
  EXPECT_EQ("1,000", Head(999));
  w.sg_Display->SetRow(1'234'566);
  EXPECT_EQ("Current line: 1,234,567", Panel(1));
  // The panels grow with their texts rather than cutting them.
  const gui::TStatusPanel* total = w.TheStatusBar->Panels(0);
  EXPECT_GE(total->width(), total->fontMetrics().horizontalAdvance(total->text()));
  EXPECT_GE(total->width(), 150);
}

TEST_F(MainWindowTest, RowsGrowAtTicksWhileIndexing) {
  const std::string file = BigFile(Dir, "big.txt");
  Tf_Vandrel& w = CreateFast(file);
  struct TTick {
    std::string Text;
    int Rows;
  };
  std::vector<TTick> ticks;
  gui::TNotifyEvent tick = w.tim_Update->OnTimer;
  w.tim_Update->OnTimer = [&](QObject* _Sender) {
    tick(_Sender);
    ticks.push_back({Panel(0), w.sg_Display->RowCount()});
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return Indexed(); }, 60'000));
  ASSERT_GE(ticks.size(), 2u);
  int indexing = 0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(ticks[i].Rows, ticks[i - 1].Rows);
    }
    if (ticks[i].Text.rfind("Indexing (", 0) == 0) {
      ++indexing;
      EXPECT_EQ("Indexing (" + FormatLineNumber(ticks[i].Rows, ',') + " lines)", ticks[i].Text);
    }
  }
  EXPECT_GE(indexing, 1) << "the scan ended before the first tick";
  EXPECT_EQ("Total lines: 10,000,001", ticks.back().Text);
  EXPECT_EQ(BigFileLines + 1, ticks.back().Rows);
  EXPECT_EQ(ticks.size() - 1, static_cast<size_t>(indexing));
}

TEST_F(MainWindowTest, ASecondFileOpenedWhileTheFirstIndexesReleasesTheFirstIndex) {
  const std::string first = BigFile(Dir, "first.txt");
  const std::string second = Dir.file("second.txt");
  WriteFile(second, "x\ny\nz");
  Tf_Vandrel& w = CreateFast(first);
  Answers.push_back(second);
  ASSERT_TRUE(w.act_FileOpen->Execute());

  const std::string firstIndex = TTextFileIndexer::IndexFilenameOf(first);
  EXPECT_TRUE(OpensExclusively(firstIndex));
  const int64_t firstCount = IndexTrailer(firstIndex);
  EXPECT_GE(firstCount, 0);
  EXPECT_LT(firstCount, BigFileLines + 1) << "the first scan was not stopped";

  ASSERT_SOON(Indexed());
  EXPECT_EQ("Total lines: 3", Panel(0));
  EXPECT_EQ(3, w.sg_Display->RowCount());
  EXPECT_EQ("z", Cell(2));
  EXPECT_FALSE(OpensExclusively(TTextFileIndexer::IndexFilenameOf(second)));
}

TEST_F(MainWindowTest, OpeningAFileWithAsManyLinesRepaintsTheLinesShown) {
  const std::string first = Dir.file("first.txt"), second = Dir.file("second.txt");
  WriteFile(first, "a1\na2\na3");
  WriteFile(second, "b1\nb2\nb3");
  Tf_Vandrel& w = CreateFast(first);
  ShowActive();
  ASSERT_SOON(Indexed());
  // Record what the grid paints from here on.
  std::vector<std::string> painted;
  auto handler = w.sg_Display->OnGetNonfixedCellData;
  w.sg_Display->OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                            gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                            TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color) {
    handler(_Sender, _DataCol, _DataRow, _State, _Text, _HAlign, _VAlign, _Font, _Color);
    painted.push_back(_Text);
  };
  Answers.push_back(second);
  ASSERT_TRUE(w.act_FileOpen->Execute());
  ASSERT_SOON(std::find(painted.begin(), painted.end(), "b3") != painted.end()) << testing::PrintToString(painted);
}

TEST_F(MainWindowTest, ALineOfManyMegabytesPaintsOnlyItsStartButCopiesWhole) {
  constexpr size_t LongLine = size_t(64) << 20;
  const std::string file = Dir.file("long.txt");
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
  auto handler = w.sg_Display->OnGetNonfixedCellData;
  w.sg_Display->OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                            gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                            TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color) {
    handler(_Sender, _DataCol, _DataRow, _State, _Text, _HAlign, _VAlign, _Font, _Color);
    const bool allX = std::all_of(_Text.begin(), _Text.end(), [](char _C) { return _C == 'x'; });
    seen.push_back({_DataRow, _Sender->Painting(), _Text.size(), allX});
  };
  w.sg_Display->Repaint();

  const size_t drawn = static_cast<size_t>(TCustomjxVirtualStringGrid::DrawnPrefixBytes(gui::taLeftJustify));
  bool paintedLong = false, paintedEnd = false;
  for (const TSeen& s : seen) {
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
  EXPECT_TRUE(whole == std::string(LongLine, 'x'));
  EXPECT_EQ("end", Cell(1));
  ASSERT_EQ(2u, seen.size());
  EXPECT_FALSE(seen[0].Painting);
  EXPECT_EQ(LongLine, seen[0].Size);
}

TEST_F(MainWindowTest, ClosingWhileIndexingWritesAndClosesTheIndex) {
  const std::string file = BigFile(Dir, "big.txt");
  Tf_Vandrel& w = CreateFast(file);
  ShowActive();
  QSignalSpy finished(&w, &QDialog::finished);
  ASSERT_TRUE(w.act_FileExit->Execute());
  EXPECT_EQ(1, finished.count());
  EXPECT_FALSE(w.isVisible());
  Window.reset();

  const std::string index = TTextFileIndexer::IndexFilenameOf(file);
  EXPECT_TRUE(OpensExclusively(index));
  const int64_t count = IndexTrailer(index);
  EXPECT_GE(count, 0);
  EXPECT_LT(count, BigFileLines + 1);
}

TEST_F(MainWindowTest, CopiesTheSelectedLinesWithTheKeys) {
  const std::string file = Dir.file("seven.txt");
  WriteFile(file, "l1\nl2\nl3\r\nl4 \t tab\nl5\rcut\nl6\nl7");
  Tf_Vandrel& w = CreateFast(file);
  ASSERT_SOON(Indexed());
  ShowActive();
  w.sg_Display->SetRow(2);
  EXPECT_EQ("Current line: 3", Panel(1));
  QTest::keyClick(w.sg_Display, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(w.sg_Display, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ("Current line: 5", Panel(1));
  const gui::TGridRect selection = w.sg_Display->Selection();
  EXPECT_EQ(2, selection.Top);
  EXPECT_EQ(4, selection.Bottom);
  QTest::keyClick(w.sg_Display, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ("l3\r\nl4 \t tab\r\nl5\r\n", gui::Clipboard().AsText());
  EXPECT_TRUE(Shown.empty());

  // One row, by the popup menu's item.
  QTest::keyClick(w.sg_Display, Qt::Key_Down);
  w.mi_Copy->Click();
  EXPECT_EQ("l6\r\n", gui::Clipboard().AsText());
}

TEST_F(MainWindowTest, ACopyLargerThanTheLimitIsRefusedBeforeAnyLineIsRead) {
  // A line of 300 MiB costs no disk space as a hole in a sparse file.
  const std::string file = Dir.file("hole.txt");
  {
    std::ofstream out(file, std::ios::binary);
    out << "a\n";
    out.seekp((int64_t(300) << 20) + 2);
    out << "\nb\n";
  }
  Tf_Vandrel& w = CreateFast(file);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Indexed(); }, 60'000));
  ASSERT_EQ(4, w.sg_Display->RowCount());

  int reads = 0;
  TOnGetDataText read = w.sg_Display->OnGetNonfixedCellData;
  w.sg_Display->OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                            gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                            TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color) {
    ++reads;
    read(_Sender, _DataCol, _DataRow, _State, _Text, _HAlign, _VAlign, _Font, _Color);
  };
  gui::Clipboard().SetAsText("before");
  w.sg_Display->SetSelection({1, 0, 1, 3});
  try {
    w.act_LineCopy->Execute();
    FAIL() << "the copy was not refused";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ("Cannot copy the 4 selected lines: their text would be larger than 256 MiB.", std::string(e.what()));
  }
  EXPECT_EQ(0, reads);
  EXPECT_EQ("before", gui::Clipboard().AsText());

  w.sg_Display->SetSelection({1, 2, 1, 3});
  ASSERT_TRUE(w.act_LineCopy->Execute());
  EXPECT_EQ("b\r\n\r\n", gui::Clipboard().AsText());
  EXPECT_EQ(2, reads);
}

TEST_F(MainWindowTest, AFailedOpenIsShownAndTheProgramGoesOn) {
  const std::string good = Dir.file("good.txt");
  WriteFile(good, "one\ntwo\n");
  const std::string missing = Dir.file("missing.txt");
  Tf_Vandrel& w = CreateFast(good);
  ASSERT_SOON(Indexed());
  ShowActive();

  Answers.push_back(missing);
  QTest::keyClick(w.sg_Display, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(1u, Shown.size());
  EXPECT_NE(std::string::npos, Shown[0].find(missing)) << Shown[0];
  // The file before is released; the indexer of the missing file finds nothing.
  EXPECT_TRUE(OpensExclusively(TTextFileIndexer::IndexFilenameOf(good)));
  ASSERT_SOON(Panel(0) == "Indexing (0 lines)");
  EXPECT_EQ(1, w.sg_Display->RowCount());
  EXPECT_EQ("", Cell(0));

  Answers.push_back(good);
  QTest::keyClick(w.sg_Display, Qt::Key_O, Qt::ControlModifier);
  ASSERT_SOON(Indexed());
  EXPECT_EQ("Total lines: 3", Panel(0));
  EXPECT_EQ("two", Cell(1));
  EXPECT_EQ(1u, Shown.size());
}

TEST_F(MainWindowTest, AFailedOpenAtStartLeavesTheConstructorAtOnce) {
  const std::string missing = Dir.file("missing.txt");
  Answers.push_back(missing);
  try {
    Tf_Vandrel w;
    FAIL() << "the window was built";
  } catch (const rtl::EOSError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find(missing)) << e.what();
  }
  EXPECT_TRUE(OpensExclusively(TTextFileIndexer::IndexFilenameOf(missing)));
}

TEST_F(MainWindowTest, FindOpensOneSearchWindowWithThePatternWhile) {
  Tf_Vandrel& w = Create("");
  ShowActive();
  QTest::keyClick(w.sg_Display, Qt::Key_F, Qt::ControlModifier);
  auto searches = w.findChildren<Tf_BMSearchTest*>();
  ASSERT_EQ(1, searches.size());
  Tf_BMSearchTest* search = searches[0];
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ("while", search->ed_Pattern->Text());

  search->ed_Pattern->SetText("other");
  search->Close();
  EXPECT_FALSE(search->isVisible());
  w.act_LineFind->Execute();
  EXPECT_EQ(searches, w.findChildren<Tf_BMSearchTest*>());
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ("while", search->ed_Pattern->Text());
}

} // namespace
