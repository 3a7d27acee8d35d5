#include "windows/w_MarksList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTest>

#include "document/u_LineNumberFormat.h"
#include "document/u_Marks.h"
#include "gui/Forms.h"

namespace {

using TLines = std::vector<int32_t>;

// The list as the main window drives it: the marks live in a TMarks, Delete takes one away and
// lists those left, Enter and a double click are noted.
class MarksListTest : public ::testing::Test {
protected:
  void SetUp() override {
    FOwner.SetClientSize(600, 400);
    FList = new Tf_MarksList(&FOwner); // owned by FOwner through Qt
    FList->OnLineText = [this](int32_t _Line) {
      FRead.push_back(_Line);
      return "text of line " + std::to_string(_Line);
    };
    FList->OnGo = [this](int32_t _Line) { FWent.push_back(_Line); };
    FList->OnRemove = [this](int32_t _Line) {
      FMarks.Toggle(_Line);
      FList->SetLines(FMarks.Lines());
    };
    FList->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FList));
  }
  void Mark(const TLines& _Lines) {
    FMarks = TMarks(_Lines);
    FList->SetLines(FMarks.Lines());
  }
  void Press(int _Key, Qt::KeyboardModifiers _Modifiers = Qt::NoModifier) {
    QTest::keyClick(FList->sg_Marks, static_cast<Qt::Key>(_Key), _Modifiers);
  }
  /// The texts of every row: the number's column, a tab, the line's.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < FList->sg_Marks->RowCount(); ++row)
      rows.push_back(FList->sg_Marks->GetCellText(0, row) + "\t" + FList->sg_Marks->GetCellText(1, row));
    return rows;
  }

  gui::TForm FOwner;
  Tf_MarksList* FList = nullptr;
  TMarks FMarks;
  TLines FRead;
  TLines FWent;
};

TEST_F(MarksListTest, ListsEachMarkedLineByItsNumberWithTheTextItsOwnerReads) {
  Mark({0, 41, 1233});
  EXPECT_EQ("Marked lines (3)", FList->Caption());
  EXPECT_EQ((TLines{0, 41, 1233}), FList->Lines());
  // The numbers grouped as the document's grid groups them.
  EXPECT_EQ((std::vector<std::string>{"1\ttext of line 0", "42\ttext of line 41",
                                      FormatLineNumber(1234) + "\ttext of line 1233"}),
            Rows());
  EXPECT_EQ(0, FList->SelectedLine()) << "the first mark selected";

  // A paint reads only the lines it shows.
  FRead.clear();
  FList->sg_Marks->Repaint();
  EXPECT_EQ((TLines{0, 41, 1233}), FRead);

  // Texts are read as they are now, each time.
  FList->OnLineText = [](int32_t _Line) { return "changed " + std::to_string(_Line); };
  EXPECT_EQ("changed 41", FList->sg_Marks->GetCellText(1, 1));
}

TEST_F(MarksListTest, ALineWhoseTextCannotBeReadShowsItsNumberAlone) {
  Mark({4, 9});
  FList->OnLineText = [](int32_t _Line) -> std::string {
    if (_Line == 9)
      throw std::runtime_error("read failed");
    return "fine";
  };
  FList->sg_Marks->Repaint(); // raises nothing out of the paint
  EXPECT_EQ((std::vector<std::string>{"5\tfine", "10\t"}), Rows());
  FList->OnLineText = nullptr;
  EXPECT_EQ((std::vector<std::string>{"5\t", "10\t"}), Rows());
}

TEST_F(MarksListTest, WithoutMarksItSaysSoAndNoKeyOrClickCallsItsOwner) {
  EXPECT_EQ("Marked lines (0)", FList->Caption());
  EXPECT_EQ(std::vector<std::string>{"\tNo lines are marked"}, Rows());
  EXPECT_EQ(-1, FList->SelectedLine());
  // A note, greyed, and never drawn as a selected row would be.
  std::string text;
  gui::TAlignment align = gui::taLeftJustify;
  TjxCellVertAlign vertical = cvCenter;
  gui::TFont font;
  gui::TColor color = gui::clHighlight;
  FList->sg_Marks->OnGetNonfixedCellData(FList->sg_Marks, 0, 0, gui::gdSelected, text, align, vertical, font, color);
  EXPECT_EQ(gui::clWindow, color);
  EXPECT_EQ(gui::clGrayText, font.Color());
  Press(Qt::Key_Return);
  Press(Qt::Key_Delete);
  QTest::mouseDClick(FList->sg_Marks->viewport(), Qt::LeftButton, Qt::NoModifier,
                     gui::ToQRect(FList->sg_Marks->CellRect(1, 0)).center());
  EXPECT_TRUE(FWent.empty());
  EXPECT_EQ(0, FMarks.Count());
  FRead.clear();
  FList->sg_Marks->Repaint();
  EXPECT_TRUE(FRead.empty()) << "no line to read";
}

TEST_F(MarksListTest, EnterAndADoubleClickGoToTheSelectedLine) {
  Mark({3, 30, 300});
  Press(Qt::Key_Return);
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);
  Press(Qt::Key_Enter, Qt::KeypadModifier);
  Press(Qt::Key_Up);
  Press(Qt::Key_Return, Qt::ShiftModifier); // not a plain Enter
  QTest::mouseDClick(FList->sg_Marks->viewport(), Qt::LeftButton, Qt::NoModifier,
                     gui::ToQRect(FList->sg_Marks->CellRect(1, 1)).center());
  EXPECT_EQ((TLines{3, 300, 30}), FWent);
  EXPECT_EQ(30, FList->SelectedLine());
  EXPECT_EQ(3, FMarks.Count()) << "going takes no mark away";
}

TEST_F(MarksListTest, DeleteTakesTheSelectedMarkAwayAndTheNextOneIsSelected) {
  Mark({1, 5, 9, 12});
  Press(Qt::Key_Down);
  const struct {
    TLines Left;
    int32_t Selected;
  } steps[] = {
      {{1, 9, 12}, 9}, // the next mark took its row
      {{1, 12}, 12},
      {{1}, 1}, // the last one went: the one before it
      {{}, -1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Selected);
    Press(Qt::Key_Delete);
    EXPECT_EQ(s.Left, FMarks.Lines());
    EXPECT_EQ(s.Left, FList->Lines());
    EXPECT_EQ(s.Selected, FList->SelectedLine());
  }
  EXPECT_EQ(std::vector<std::string>{"\tNo lines are marked"}, Rows());
  Press(Qt::Key_Delete);
  EXPECT_EQ(0, FMarks.Count());
  EXPECT_TRUE(FWent.empty());
}

TEST_F(MarksListTest, ANewListKeepsTheSelectedLineWhereverItsRowMoves) {
  const struct {
    TLines Lines;
    int32_t Selected;
  } steps[] = {
      {{10, 20, 30}, 10},                                                  // nothing was selected: the first
      {{5, 10, 20, 30}, 10}, {{1, 2, 3, 10}, 10}, {{1, 2, 3, 11, 40}, 11}, // gone: the next one listed
      {{1, 2}, 2},                                                         // gone and nothing after it: the last
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Selected);
    FList->SetLines(s.Lines);
    EXPECT_EQ(s.Selected, FList->SelectedLine());
    EXPECT_EQ(s.Lines, FList->Lines());
  }
  FList->SelectLine(1);
  EXPECT_EQ(1, FList->SelectedLine());
  FList->SelectLine(7); // not listed
  EXPECT_EQ(1, FList->SelectedLine());
}

TEST_F(MarksListTest, EscPutsTheListAwayAndShowKeepsIt) {
  Mark({2});
  Press(Qt::Key_Escape);
  EXPECT_FALSE(FList->isVisible());
  EXPECT_EQ(FList, FOwner.findChild<Tf_MarksList*>()) << "kept for the next time";
  FList->Show();
  EXPECT_TRUE(FList->isVisible());
  EXPECT_EQ(2, FList->SelectedLine());
}

TEST_F(MarksListTest, TheNumbersColumnFitsTheWidestNumberAndTheTextsTheRest) {
  Mark({0});
  const int narrow = FList->sg_Marks->ColWidths(0);
  Mark({0, 99999999});
  const int wide = FList->sg_Marks->ColWidths(0);
  EXPECT_GT(wide, narrow);
  EXPECT_EQ(FList->sg_Marks->ClientWidth() - wide - FList->sg_Marks->GridLineWidth(), FList->sg_Marks->ColWidths(1));
  FList->SetClientSize(700, 300);
  EXPECT_EQ(FList->sg_Marks->ClientWidth() - wide - FList->sg_Marks->GridLineWidth(), FList->sg_Marks->ColWidths(1));
}

} // namespace
