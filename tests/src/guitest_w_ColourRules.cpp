// The colour rules dialog driven as a user drives it: a rule's pattern typed and refused with its
// reason, its colours chosen from the palette, rules added, edited, switched off, moved and
// removed, and what OK and Cancel hand back.
#include "windows/w_ColourRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "gui/ExtCtrls.h"

// A rule as a failed check shows it.
void PrintTo(const TColourRule& _Rule, std::ostream* _Out) {
  // PrintTo stands outside the unnamed namespace below because gtest finds it by
  // argument-dependent lookup, which does not look in there. An unset colour prints as "none", so
  // it cannot be mistaken for black, "0,0,0".
  auto colour = [](const std::optional<TRgb>& _Colour) {
    return _Colour ? std::to_string(_Colour->Red) + "," + std::to_string(_Colour->Green) + "," +
                         std::to_string(_Colour->Blue)
                   : std::string("none");
  };
  *_Out << "{\"" << _Rule.Name << "\" /" << _Rule.Pattern.Pattern << "/" << (_Rule.Pattern.Regex ? "r" : "")
        << (_Rule.Pattern.MatchCase ? "c" : "") << " fg " << colour(_Rule.Foreground) << " bg "
        << colour(_Rule.Background) << (_Rule.Bold ? " bold" : "") << (_Rule.Enabled ? " on" : " off") << "}";
}

namespace {

// The same value as the palette's "Red", which the editor test reads back by name, and the
// foreground a newly added rule starts with.
constexpr TRgb Red{0xC6, 0x28, 0x28};

// The fields go by position: the pattern with regex and match case off, a red foreground, no
// background, not bold, switched on. A new field in the middle of TColourRule would shift the
// values here.
TColourRule Rule(const std::string& _Name, const std::string& _Pattern) {
  return {_Name, {_Pattern, false, false}, Red, std::nullopt, false, true};
}

std::vector<std::string> Names(const std::vector<TColourRule>& _Rules) {
  std::vector<std::string> names;
  for (const TColourRule& rule : _Rules)
    names.push_back(rule.Name);
  return names;
}

// Real key events, so the dialog's checks run after each character as they do for a user.
// Backspace on the selected text empties the edit even when _Text is "" and no further key
// follows.
void Type(gui::TEdit* _Edit, const std::string& _Text) {
  QTest::keyClick(_Edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(_Edit, Qt::Key_Backspace);
  QTest::keyClicks(_Edit, QString::fromStdString(_Text));
}

// The marker the validator shows beside the pattern, if any shows.
gui::TImage* ShownMarker(QWidget& _Dialog) {
  for (gui::TImage* marker : _Dialog.findChildren<gui::TImage*>())
    if (marker->Visible())
      return marker;
  return nullptr;
}

/// Runs `_Drive` on the dialog of type T once it runs modally; a dialog it leaves open is cancelled.
template <class T> void ArmModal(std::function<void(T&)> _Drive, std::shared_ptr<bool> _Ran) {
  // The timer fires only once an event loop runs, and that is the loop of the modal dialog opened
  // next. ArmModal must therefore be called before the call that blocks; the flag is shared so
  // that the caller can read it afterwards.
  QTimer::singleShot(0, [drive = std::move(_Drive), ran = std::move(_Ran)] {
    // Null when no modal dialog is up or when it is of another type; _Ran then holds false, and
    // the drive is skipped instead of being run on the wrong window.
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    *ran = dialog != nullptr;
    if (!dialog)
      return;
    // The drive may close the dialog and have it destroyed. QPointer turns null in that case, so
    // the check below does not touch a deleted object.
    QPointer<T> alive(dialog);
    drive(*dialog);
    // A dialog left open would keep its modal call from returning, and the test would hang instead
    // of failing.
    if (alive && alive->isVisible())
      alive->Close();
  });
}

class ColourRulesDialogTest : public ::testing::Test {
protected:
  void SetUp() override { FOwner.SetBounds(100, 50, 800, 600); }
  // The hook is static and outlives the test, while the lambdas put there refer to the test's
  // locals. Clearing it also lets the last test of this file open the real editor.
  void TearDown() override { Tf_ColourRules::EditRuleHook = nullptr; }

  gui::TForm FOwner;
};

TEST_F(ColourRulesDialogTest, APatternThatCannotMatchIsRefusedWithItsReason) {
  Tf_ColourRule dialog(&FOwner);
  dialog.show();
  struct TCase {
    std::string Pattern;
    bool Regex;
    std::string Reason; // "" when accepted; else a part of the marker's hint
  } const cases[] = {
      {"ERROR", false, ""},
      {"(unclosed", true, "at offset 9"},
      {"(unclosed", false, ""}, // a literal holds any characters
      {"a[b", true, "at offset 3"},
      {"", false, "The pattern is empty"},
      {"", true, "The pattern is empty"},
      {"\\bWARN\\b", true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pattern + (c.Regex ? " as an expression" : " as a literal"));
    // The box is set before the typing, so the pattern is judged in its final mode. The offsets
    // expected are the pattern's length where the end comes too early: "(unclosed" has 9
    // characters, "a[b" has 3.
    dialog.cx_Regex->SetChecked(c.Regex);
    Type(dialog.ed_Pattern, c.Pattern);
    EXPECT_EQ(c.Reason.empty(), dialog.b_Ok->Enabled());
    gui::TImage* marker = ShownMarker(dialog);
    if (c.Reason.empty()) {
      EXPECT_EQ(gui::clWindow, dialog.ed_Pattern->Color());
      EXPECT_EQ(nullptr, marker);
    } else {
      EXPECT_EQ(gui::clYellow, dialog.ed_Pattern->Color());
      // Fatal, because the next line reads the marker's hint.
      ASSERT_NE(nullptr, marker);
      EXPECT_NE(std::string::npos, marker->Hint().find(c.Reason)) << marker->Hint();
    }
  }
  // Turning the expression off accepts what it refused: the check follows the box too.
  dialog.cx_Regex->SetChecked(true);
  Type(dialog.ed_Pattern, "(x");
  ASSERT_FALSE(dialog.b_Ok->Enabled());
  // A check box reacts to clicks on its indicator and caption, not on the empty space behind them,
  // so the click goes 5 pixels from the left edge instead of to the centre of a box that may be
  // much wider.
  QTest::mouseClick(dialog.cx_Regex, Qt::LeftButton, {}, QPoint(5, dialog.cx_Regex->height() / 2));
  EXPECT_FALSE(dialog.cx_Regex->Checked());
  EXPECT_TRUE(dialog.b_Ok->Enabled());
}

TEST_F(ColourRulesDialogTest, TheRuleEditorShowsARuleAndGivesBackWhatWasChanged) {
  Tf_ColourRule dialog(&FOwner);
  // The foreground is outside the palette and is shown as its hex value; the background is in the
  // palette and is shown by name. Match case is on and the rule is off, so a field the editor
  // drops would show.
  const TColourRule custom{"db", {"ERROR [db]", false, true}, TRgb{0x12, 0x34, 0x56}, Red, true, false};
  dialog.SetData(custom);
  EXPECT_EQ(custom, dialog.Data()) << "a colour not in the palette is kept";
  EXPECT_EQ("#123456", dialog.cb_Foreground->Text());
  EXPECT_EQ("Red", dialog.cb_Background->Text());

  Type(dialog.ed_Name, "database");
  Type(dialog.ed_Pattern, "db-\\d+");
  QTest::mouseClick(dialog.cx_Regex, Qt::LeftButton, {}, QPoint(5, dialog.cx_Regex->height() / 2));
  dialog.cb_Foreground->SetItemIndex(0); // Default
  dialog.cb_Background->SetItemIndex(dialog.cb_Background->IndexOfItem("Light blue"));
  dialog.cx_Bold->SetChecked(false);
  // Match case stays true and enabled stays false: neither was touched above, so both must come
  // through from the rule passed to SetData.
  const TColourRule edited{"database", {"db-\\d+", true, true}, std::nullopt, TRgb{0xBB, 0xDE, 0xFB}, false, false};
  EXPECT_EQ(edited, dialog.Data());
  // The sample shows the colours as the view paints them: the palette's text on the light blue.
  EXPECT_EQ(QColor(0xBB, 0xDE, 0xFB), dialog.l_Sample->palette().color(QPalette::Window));
  EXPECT_FALSE(dialog.l_Sample->font().bold());
  // The entry made for #123456 stays in the list although Default is chosen by now, so a user can
  // go back to it.
  EXPECT_EQ(1 + Tf_ColourRule::Palette().size() + 1, static_cast<size_t>(dialog.cb_Foreground->ItemCount()))
      << "Default, the palette and the custom colour";
}

TEST_F(ColourRulesDialogTest, RulesAreAddedEditedSwitchedOffMovedAndRemoved) {
  Tf_ColourRules dialog(&FOwner);
  dialog.SetData(TColourRules({Rule("a", "alpha"), Rule("b", "beta")}), true);
  dialog.show();
  EXPECT_TRUE(dialog.cx_LevelColours->Checked());
  ASSERT_EQ(2, dialog.lv_Rules->topLevelItemCount());
  EXPECT_EQ("alpha", dialog.lv_Rules->topLevelItem(0)->text(1).toStdString());
  EXPECT_FALSE(dialog.b_MoveUp->Enabled()) << "the first rule is chosen";
  EXPECT_TRUE(dialog.b_MoveDown->Enabled());

  // Add goes after the rule chosen; the editor's answer is what the list gets.
  TColourRule asked;
  // Stands in for the modal editor: it gets the rule to edit by reference, writes the answer into
  // it and returns true for OK. What it was given is copied first, to check the rule a new one
  // starts from.
  Tf_ColourRules::EditRuleHook = [&](QWidget*, TColourRule& _Rule) {
    asked = _Rule;
    _Rule = Rule("new", "gamma");
    return true;
  };
  dialog.b_Add->Click();
  EXPECT_EQ(Red, asked.Foreground) << "a new rule starts red";
  EXPECT_TRUE(asked.Pattern.Pattern.empty());
  EXPECT_EQ((std::vector<std::string>{"a", "new", "b"}), Names(dialog.Rules()));
  EXPECT_EQ(dialog.lv_Rules->topLevelItem(1), dialog.lv_Rules->currentItem());

  // Edit changes the chosen rule; cancelled, nothing.
  Tf_ColourRules::EditRuleHook = [&](QWidget*, TColourRule& _Rule) {
    asked = _Rule;
    _Rule.Name = "edited";
    _Rule.Pattern = {"g.*a", true, true};
    return true;
  };
  dialog.b_Edit->Click();
  EXPECT_EQ("new", asked.Name);
  EXPECT_EQ("g.*a  (regex, match case)", dialog.lv_Rules->topLevelItem(1)->text(1).toStdString());
  // Changes the rule and then cancels. The list must not show the change, so what the hook writes
  // to cannot be taken over before its result is known.
  Tf_ColourRules::EditRuleHook = [](QWidget*, TColourRule& _Rule) {
    _Rule.Name = "cancelled";
    return false;
  };
  dialog.b_Edit->Click();
  dialog.b_Add->Click();
  EXPECT_EQ((std::vector<std::string>{"a", "edited", "b"}), Names(dialog.Rules()));

  // The check box of a rule switches it off.
  dialog.lv_Rules->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(dialog.Rules()[2].Enabled);
  EXPECT_TRUE(dialog.Rules()[1].Enabled);

  dialog.b_MoveUp->Click(); // "edited" is chosen
  EXPECT_EQ((std::vector<std::string>{"edited", "a", "b"}), Names(dialog.Rules()));
  EXPECT_FALSE(dialog.b_MoveUp->Enabled());
  // "edited" goes from row 0 to 1 to 2, and "b", switched off above, passes from row 2 to row 1
  // and must keep its unchecked box there.
  dialog.b_MoveDown->Click();
  dialog.b_MoveDown->Click();
  EXPECT_EQ((std::vector<std::string>{"a", "b", "edited"}), Names(dialog.Rules()));
  EXPECT_FALSE(dialog.b_MoveDown->Enabled());
  EXPECT_FALSE(dialog.Rules()[1].Enabled) << "a rule moves with its state";
  EXPECT_EQ(Qt::Unchecked, dialog.lv_Rules->topLevelItem(1)->checkState(0));

  dialog.b_Remove->Click(); // the last: the one before it is chosen then
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(dialog.Rules()));
  EXPECT_EQ(dialog.lv_Rules->topLevelItem(1), dialog.lv_Rules->currentItem());
  // Removes "b" and then "a", since the choice falls on the remaining rule. With no rule chosen,
  // only Add has something to do.
  dialog.b_Remove->Click();
  dialog.b_Remove->Click();
  EXPECT_TRUE(dialog.Rules().empty());
  for (gui::TButton* button : {dialog.b_Edit, dialog.b_Remove, dialog.b_MoveUp, dialog.b_MoveDown})
    EXPECT_FALSE(button->Enabled()) << button->Name();
  EXPECT_TRUE(dialog.b_Add->Enabled());
}

TEST_F(ColourRulesDialogTest, TheListShowsEachRuleInTheColoursAViewOnItsPalettePaints) {
  const TRgb navy{0, 0, 0x80};
  const TColourRules rules({{"navy", {"n", false, false}, navy, std::nullopt, true, true},
                            {"marker", {"m", false, false}, std::nullopt, TRgb{0xFF, 0xF5, 0x9D}, false, true}});
  struct TCase {
    QColor Base, Text;
    // Whether the navy can be painted as chosen. Against white its contrast by the WCAG formula is
    // about 16; against the dark base it is about 1.04, so there another text colour has to be
    // used.
    bool NavyAsChosen;
  } const cases[] = {{Qt::white, Qt::black, true}, {QColor(0x1E, 0x1E, 0x1E), QColor(0xEE, 0xEE, 0xEE), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Base.name().toStdString());
    Tf_ColourRules dialog(&FOwner);
    // The palette is set before SetData, so the rows are coloured for it when the list is filled.
    QPalette palette = dialog.lv_Rules->palette();
    palette.setColor(QPalette::Base, c.Base);
    palette.setColor(QPalette::Text, c.Text);
    dialog.lv_Rules->setPalette(palette);
    dialog.SetData(rules, true);
    for (int row = 0; row < 2; ++row) {
      QTreeWidgetItem* item = dialog.lv_Rules->topLevelItem(row);
      const QColor foreground = item->foreground(2).color(), background = item->background(2).color();
      EXPECT_GE(ContrastRatio(foreground, background), 4.5) << row;
    }
    QTreeWidgetItem* navyItem = dialog.lv_Rules->topLevelItem(0);
    EXPECT_EQ(c.NavyAsChosen, navyItem->foreground(2).color() == QColor(0, 0, 0x80));
    EXPECT_EQ(c.Base, navyItem->background(2).color());
    EXPECT_TRUE(navyItem->font(2).bold());
    // A background the rule sets is kept on the dark base too; there it is the text colour that
    // has to fit the background.
    EXPECT_EQ(QColor(0xFF, 0xF5, 0x9D), dialog.lv_Rules->topLevelItem(1)->background(2).color());
    EXPECT_FALSE(dialog.lv_Rules->topLevelItem(1)->font(2).bold());
  }
}

TEST_F(ColourRulesDialogTest, OkHandsTheRulesBackAndCancelLeavesThemAsTheyWere) {
  const TColourRules before({Rule("a", "alpha")});
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TColourRules rules = before;
    bool levels = true;
    // Without these flags a dialog that did not open, or a drive that was skipped, could pass for
    // a cancelled one.
    auto ranOuter = std::make_shared<bool>(false);
    auto ranInner = std::make_shared<bool>(false);
    ArmModal<Tf_ColourRules>(
        [&](Tf_ColourRules& _Dialog) {
          // The real editor, typed into, over the list.
          ArmModal<Tf_ColourRule>(
              [&](Tf_ColourRule& _Editor) {
                Type(_Editor.ed_Name, "errors");
                Type(_Editor.ed_Pattern, "ERROR");
                QTest::mouseClick(_Editor.cx_MatchCase, Qt::LeftButton, {},
                                  QPoint(5, _Editor.cx_MatchCase->height() / 2));
                _Editor.b_Ok->Click();
              },
              ranInner);
          // Blocks until the editor closes, so the inner drive has to be armed before it. The
          // lines after this one run with the new rule already in the list.
          _Dialog.b_Add->Click();
          QTest::mouseClick(_Dialog.cx_LevelColours, Qt::LeftButton, {},
                            QPoint(5, _Dialog.cx_LevelColours->height() / 2));
          (ok ? _Dialog.b_Ok : _Dialog.b_Cancel)->Click();
        },
        ranOuter);
    // Returns when the outer drive has clicked OK or Cancel. rules and levels are passed by
    // reference and must change on OK alone, although the dialog was edited the same way in both
    // rounds.
    EXPECT_EQ(ok, ShowColourRulesDialog(&FOwner, rules, levels));
    EXPECT_TRUE(*ranOuter);
    EXPECT_TRUE(*ranInner);
    EXPECT_TRUE(FOwner.findChildren<Tf_ColourRules*>().isEmpty()) << "the dialog outlived its call";
    if (ok) {
      const std::vector<TColourRule> want = {before.Rules()[0],
                                             {"errors", {"ERROR", false, true}, Red, std::nullopt, false, true}};
      EXPECT_EQ(want, rules.Rules());
      EXPECT_FALSE(levels);
      // "alpha" is not in the text, so the first rule passes it on and the added one must match:
      // the rules handed back can be used for matching at once.
      EXPECT_EQ("errors", rules.Match("an ERROR here")->Name) << "compiled anew";
    } else {
      EXPECT_EQ(before.Rules(), rules.Rules());
      EXPECT_TRUE(levels);
    }
  }
}

} // namespace
