/*
 * Drives the search window through its own widgets and checks its layout, its search and how long
 * it lives under an owner form. Fixture tests open it with ShowBMSearchTest and look it up as
 * FOwner's child; the two plain tests build the form directly, as they need no active window.
 * Expected match offsets come from a separate std::string scan of the memo's text, so two ways of
 * finding the same matches are compared. Results are read back from the memo's selection, the one
 * place where Find leaves them.
 */
#include "windows/w_BMSearchTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QTest>

#include "gui/Forms.h"
#include "rtl/Exceptions.h"

namespace {

/// Every offset at which `_Pattern` starts in `_Text`, overlapping ones included.
std::vector<int64_t> Occurrences(const std::string& _Text, const std::string& _Pattern) {
  std::vector<int64_t> found;
  // Going on at at + 1, not behind the match, keeps overlapping hits: "aa" in "aaa" gives 0 and 1.
  for (size_t at = _Text.find(_Pattern); at != std::string::npos; at = _Text.find(_Pattern, at + 1))
    found.push_back(static_cast<int64_t>(at));
  return found;
}

class SearchWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    FOwner.SetClientSize(600, 400);
    FOwner.Show();
  }
  Tf_BMSearchTest* Open(const std::string& _Pattern = "while") {
    ShowBMSearchTest(&FOwner, _Pattern);
    auto* form = FOwner.findChild<Tf_BMSearchTest*>();
    EXPECT_NE(nullptr, form);
    if (form) {
      // Activation comes from the window system some time after the call, and hasFocus() is true
      // only in an active window, so the focus checks depend on this wait.
      EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    }
    return form;
  }
  void ClickFind(Tf_BMSearchTest* _Form) { QTest::mouseClick(_Form->b_Find, Qt::LeftButton); }

  // A new fixture object per test means a new owner, so a window kept by one test is not found by
  // the next.
  gui::TForm FOwner;
};

TEST_F(SearchWindowTest, IsBuiltAsDesignedWithFiftyLinesOfSampleText) {
  Tf_BMSearchTest* form = Open();
  EXPECT_EQ("f_BMSearchTest", form->Name());
  EXPECT_EQ("Boyer-Moore-Horspool Test", form->Caption());
  EXPECT_EQ(633, form->ClientWidth());
  EXPECT_EQ(769, form->ClientHeight());
  EXPECT_EQ(gui::bsSizeable, form->BorderStyle());
  EXPECT_EQ("Text to find", form->l_Pattern->Caption());
  EXPECT_EQ("Find", form->b_Find->Caption());
  EXPECT_EQ(QRect(8, 24, 185, 21), form->ed_Pattern->geometry());
  EXPECT_EQ(QRect(200, 22, 75, 25), form->b_Find->geometry());
  EXPECT_EQ(QRect(8, 56, 617, 705), form->m_Text->geometry());
  EXPECT_EQ(50u, form->m_Text->Lines().size());
  EXPECT_GE(Occurrences(form->m_Text->Text(), "while").size(), 5u);
  EXPECT_NE(std::string::npos, form->m_Text->Text().find("whilewhile"));
  EXPECT_EQ(0, form->m_Text->SelStart());
  EXPECT_EQ(0, form->m_Text->SelLength());
  EXPECT_EQ(form->b_Find, form->ed_Pattern->nextInFocusChain());
  EXPECT_EQ(form->m_Text, form->b_Find->nextInFocusChain());

  // The memo follows the window's size.
  form->SetClientSize(700, 500);
  // The margins of 8 right and below stay as designed: 700 - 8 - 8 = 684 wide and 500 - 56 - 8 =
  // 436 high.
  EXPECT_EQ(QRect(8, 56, 684, 436), form->m_Text->geometry());
}

TEST(SearchWindow, TheLabelIsWholeAndClearOfWhatLiesBelowAtEveryFontSize) {
  gui::TForm owner;
  Tf_BMSearchTest form(&owner);
  // The second 8 comes after the large sizes and shows that the controls move back up, with no
  // shift left over.
  for (int points : {8, 20, 40, 8}) {
    SCOPED_TRACE(std::to_string(points) + " pt");
    QFont font = form.font();
    font.setPointSize(points);
    form.setFont(font);
    const gui::TLabel* label = form.l_Pattern;
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->Width(), metrics.horizontalAdvance("Text to find"));
    EXPECT_GE(label->Height(), metrics.height());
    EXPECT_EQ(QPoint(8, 8), label->pos());
    for (QWidget* below : {static_cast<QWidget*>(form.ed_Pattern), static_cast<QWidget*>(form.b_Find),
                           static_cast<QWidget*>(form.m_Text)})
      EXPECT_LT(label->geometry().bottom(), below->y()) << below->objectName().toStdString();
    // Below the label the window keeps its design, only lower down, and its size.
    const int shift = form.ed_Pattern->Top() - 24;
    EXPECT_EQ(QRect(8, 24 + shift, 185, 21), form.ed_Pattern->geometry());
    EXPECT_EQ(QRect(200, 22 + shift, 75, 25), form.b_Find->geometry());
    EXPECT_EQ(QRect(8, 56 + shift, 617, 705 - shift), form.m_Text->geometry());
    EXPECT_EQ(points == 8, shift == 0) << "moved " << shift;
  }
}

TEST_F(SearchWindowTest, FindWalksThroughEveryOccurrenceAndStopsAfterTheLast) {
  Tf_BMSearchTest* form = Open();
  const std::vector<int64_t> expected = Occurrences(form->m_Text->Text(), "while");
  // The sample text starts with the pattern, and has two with no gap between them.
  ASSERT_EQ(0, expected.front());
  bool adjacent = false;
  for (size_t i = 1; i < expected.size(); ++i)
    adjacent = adjacent || expected[i] == expected[i - 1] + 5;
  EXPECT_TRUE(adjacent);

  // The caret starts at 0, so the first click must accept a match at the caret itself. Later
  // clicks go on behind the selected match; a search that skipped one character more would miss
  // the second half of "whilewhile".
  for (int64_t offset : expected) {
    ClickFind(form);
    EXPECT_EQ(offset, form->m_Text->SelStart());
    EXPECT_EQ(5, form->m_Text->SelLength());
    EXPECT_TRUE(form->m_Text->hasFocus());
  }
  // Past the last one nothing changes.
  ClickFind(form);
  ClickFind(form);
  EXPECT_EQ(expected.back(), form->m_Text->SelStart());
  EXPECT_EQ(5, form->m_Text->SelLength());
}

TEST_F(SearchWindowTest, FindStartsAtTheCaretAndSearchesTheTextAsEdited) {
  Tf_BMSearchTest* form = Open();
  form->m_Text->SetText("ab whilewhile\r\nwhile");
  // CR and LF count as one offset each, which puts the matches at 3, 8 and 15. A caret at 4 is
  // inside the first, so the next is 8; from 16 nothing is left, and the caret stays there with no
  // selection.
  const struct {
    int64_t Caret;
    int64_t Expected;
  } cases[] = {{3, 3}, {4, 8}, {8, 8}, {9, 15}, {15, 15}, {16, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caret);
    form->m_Text->SetSelStart(c.Caret);
    form->m_Text->SetSelLength(0);
    ClickFind(form);
    EXPECT_EQ(c.Expected, form->m_Text->SelStart());
    EXPECT_EQ(c.Expected == 16 ? 0 : 5, form->m_Text->SelLength());
  }
}

TEST_F(SearchWindowTest, AnEmptyOrMissingPatternSelectsNothingButFocusesTheMemo) {
  Tf_BMSearchTest* form = Open();
  for (const char* pattern : {"", "not in the sample at all"}) {
    SCOPED_TRACE(pattern);
    form->m_Text->SetSelStart(10);
    form->m_Text->SetSelLength(2);
    // The focus is taken from the memo first, so that finding it there after the click proves the
    // click moved it.
    form->ed_Pattern->setFocus();
    form->ed_Pattern->SetText(pattern);
    ClickFind(form);
    EXPECT_EQ(10, form->m_Text->SelStart());
    EXPECT_EQ(2, form->m_Text->SelLength());
    EXPECT_TRUE(form->m_Text->hasFocus());
  }
}

TEST_F(SearchWindowTest, OneWindowPerOwnerKeptAndPlacedOnce) {
  Tf_BMSearchTest* form = Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(&FOwner, form->Owner());
  ClickFind(form);
  ClickFind(form);
  // The second occurrence, not offset 0, so a window built anew or reset on reopening would show a
  // different selection.
  const int64_t selected = form->m_Text->SelStart();

  form->ed_Pattern->SetText("typed");
  form->Close();
  EXPECT_FALSE(form->isVisible());
  const QPoint placed = form->pos();
  FOwner.move(FOwner.pos() + QPoint(100, 50));

  EXPECT_EQ(form, Open("while"));
  EXPECT_EQ(1, FOwner.findChildren<Tf_BMSearchTest*>().size());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ("while", form->ed_Pattern->Text());
  EXPECT_EQ(selected, form->m_Text->SelStart());
  EXPECT_EQ(placed, form->pos());

  EXPECT_THROW(ShowBMSearchTest(nullptr, "while"), rtl::EInvalidOperation);
}

TEST(SearchWindow, SetPatternLeavesTheMemoAlone) {
  gui::TForm owner;
  Tf_BMSearchTest form(&owner);
  form.m_Text->SetSelStart(7);
  form.m_Text->SetSelLength(3);
  const std::string text = form.m_Text->Text();
  form.SetPattern("x");
  EXPECT_EQ("x", form.ed_Pattern->Text());
  EXPECT_EQ(text, form.m_Text->Text());
  EXPECT_EQ(7, form.m_Text->SelStart());
  EXPECT_EQ(3, form.m_Text->SelLength());
}

} // namespace
