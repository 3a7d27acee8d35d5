// The standard controls: change events from code and from typing, labels that size themselves to
// their text, combobox items with objects and selection, the checkbox's three states, memo offsets
// with CR LF, colours and hints.
#include "gui/StdCtrls.h"

#include <QTest>
#include <gtest/gtest.h>

#include "gui/Forms.h"

namespace {

// Runs the same steps on six control classes, so the free functions must work on a plain QWidget
// pointer whatever the class behind it. The form is the parent of the controls and frees them.
TEST(StdCtrls, ColourAndHintOfEveryControlKind) {
  gui::TForm form;
  std::vector<QWidget*> controls = {new gui::TEdit(&form),     new gui::TButton(&form),   new gui::TMemo(&form),
                                    new gui::TComboBox(&form), new gui::TCheckBox(&form), new gui::TLabel(&form)};
  for (QWidget* control : controls) {
    SCOPED_TRACE(control->metaObject()->className());
    EXPECT_EQ(gui::ControlColor(control), gui::clWindow);
    gui::SetControlColor(control, gui::clYellow);
    EXPECT_EQ(gui::ControlColor(control), gui::clYellow);
    // The colour has to arrive in the palette's Base role, not just in the value that ControlColor
    // gives back.
    EXPECT_EQ(control->palette().color(QPalette::Base), QColor(255, 255, 0));
    // The hint is kept while ShowHint is off and becomes the tool tip once it is switched on, so
    // the two calls can be made in this order.
    gui::SetControlHint(control, "Value must be between 1 and 1000.");
    EXPECT_TRUE(control->toolTip().isEmpty()) << "no tool tip while ShowHint is off";
    gui::SetControlShowHint(control, true);
    EXPECT_EQ(control->toolTip(), QStringLiteral("Value must be between 1 and 1000."));
    // Setting clWindow undoes the yellow: Base is the same as the form's again.
    gui::SetControlColor(control, gui::clWindow);
    EXPECT_EQ(control->palette().color(QPalette::Base), form.palette().color(QPalette::Base));
  }
}

// OnChange fires when the text differs, whether code or a key changed it. Setting "250" twice
// gives one event, and the typed 7 goes to the end of the text, which gives "2507".
TEST(StdCtrls, EditRaisesOnChangeForCodeAndTyping) {
  gui::TForm form;
  auto* edit = new gui::TEdit(&form);
  std::vector<std::string> seen;
  edit->OnChange = [&](QObject* _Sender) {
    EXPECT_EQ(_Sender, edit);
    seen.push_back(edit->Text());
  };
  edit->SetText("250");
  edit->SetText("250"); // unchanged: no event
  QTest::keyClicks(edit, "7");
  EXPECT_EQ(seen, (std::vector<std::string>{"250", "2507"}));
  // A limit of 3 cuts text set from code as well: "12345" becomes "123".
  edit->SetMaxLength(3);
  edit->SetText("12345");
  EXPECT_EQ(edit->Text(), "123");
  // Zero means no limit. QLineEdit by itself stops at 32767 characters, so 40000 shows that this
  // default does not apply.
  edit->SetMaxLength(0);
  edit->SetText(std::string(40000, 'x'));
  EXPECT_EQ(edit->Text().size(), 40000u);
}

// Setting the start drops the selection, and setting the length then extends it from that start,
// so the start has to be set first. A start of 99 is clamped to 11, the length of the text.
TEST(StdCtrls, EditSelection) {
  gui::TEdit edit(nullptr);
  edit.SetText("hello world");
  edit.SetSelStart(6);
  EXPECT_EQ(edit.SelStart(), 6);
  EXPECT_EQ(edit.SelLength(), 0);
  edit.SetSelLength(5);
  EXPECT_EQ(edit.SelStart(), 6);
  EXPECT_EQ(edit.SelLength(), 5);
  edit.SetSelStart(99);
  EXPECT_EQ(edit.SelStart(), 11);
}

TEST(StdCtrls, LabelCaptionHidesTheAcceleratorMark) {
  gui::TForm form;
  auto* label = new gui::TLabel(&form);
  // A single & marks the accelerator and is not shown; && stands for one visible &. Caption()
  // still returns the string as it was set, even after a focus control is assigned.
  label->SetCaption("Line &Number && more");
  EXPECT_EQ(label->text(), QStringLiteral("Line Number & more"));
  auto* edit = new gui::TEdit(&form);
  label->SetFocusControl(edit);
  EXPECT_EQ(label->buddy(), edit);
  EXPECT_EQ(label->Caption(), "Line &Number && more");
}

/// A font like `_Label`'s at `_Points`.
QFont FontOfSize(const QWidget* _Label, int _Points) {
  QFont font = _Label->font();
  font.setPointSize(_Points);
  return font;
}

/// `_Label` shows all of `_Shown` in its current font.
void ExpectWhole(const gui::TLabel* _Label, const QString& _Shown) {
  // The metrics come from the font the label has at the time of the call, so call this after the
  // last font change. It checks lower bounds only; a label that is too large passes.
  const QFontMetrics metrics(_Label->font());
  EXPECT_GE(_Label->width(), metrics.horizontalAdvance(_Shown)) << _Shown.toStdString();
  EXPECT_GE(_Label->height(), metrics.height()) << _Shown.toStdString();
}

// Runs each caption at four font sizes, with a new form and label every time so that no size
// carries over from the case before.
TEST(StdCtrls, LabelSizesItselfToItsTextAtEveryFontSize) {
  const struct TCase {
    const char* Caption;
    const char* Shown;
    bool Buddy;
  } cases[] = {
      {"Line Number", "Line Number", false},
      {"A much longer caption than the designed width leaves room for",
       "A much longer caption than the designed width leaves room for", false},
      {"&Text to find", "Text to find", true}, // the mark takes no room, the underline none across
      {"W", "W", false},
  };
  for (const TCase& c : cases) {
    for (int points : {6, 8, 20, 40}) {
      SCOPED_TRACE(std::string(c.Caption) + " at " + std::to_string(points) + " pt");
      gui::TForm form;
      // The font is set before the label exists, so the label takes it over from its parent.
      form.setFont(FontOfSize(&form, points));
      auto* label = new gui::TLabel(&form);
      // Wide and tall enough for some of the cases only. Auto-sizing may change width and height,
      // but the top left corner must stay at (8, 8).
      label->SetBounds(8, 8, 59, 13);
      if (c.Buddy)
        label->SetFocusControl(new gui::TEdit(&form));
      label->SetCaption(c.Caption);
      // Nothing in the test switches AutoSize on, so this also checks that it is the default.
      EXPECT_TRUE(label->AutoSize());
      ExpectWhole(label, c.Shown);
      EXPECT_EQ(label->Left(), 8);
      EXPECT_EQ(label->Top(), 8);
    }
  }
}

// Here the font changes on a label that already has its text, so the font change alone has to
// trigger the new size.
TEST(StdCtrls, AutoSizedLabelFollowsItsFontAndShrinksWithItsCaption) {
  gui::TForm form;
  auto* label = new gui::TLabel(&form);
  label->SetBounds(8, 8, 59, 13);
  label->SetCaption("Line Number");
  const QSize atDesign = label->size();
  label->setFont(FontOfSize(label, 24)); // as a new screen's resolution or the user's font would
  ExpectWhole(label, "Line Number");
  EXPECT_GT(label->width(), atDesign.width());
  EXPECT_GT(label->height(), atDesign.height());
  const int wide = label->width();
  // A shorter caption must make the label narrower again. ExpectWhole cannot see that, hence the
  // comparison with the earlier width and the limit of two pixels beyond the text.
  label->SetCaption("Line");
  EXPECT_LT(label->width(), wide);
  ExpectWhole(label, "Line");
  EXPECT_LE(label->width(), QFontMetrics(label->font()).horizontalAdvance("Line") + 2) << "no wider than its text";
  EXPECT_EQ(QPoint(8, 8), label->pos());
}

TEST(StdCtrls, LabelWithoutAutoSizeKeepsItsBounds) {
  gui::TForm form;
  auto* label = new gui::TLabel(&form);
  // Switched off before the bounds are set, so that 59 x 13 stays as given; neither the long
  // caption nor the 30 pt font may change it afterwards.
  label->SetAutoSize(false);
  label->SetBounds(8, 8, 59, 13);
  label->SetCaption("A caption far wider than fifty-nine pixels");
  label->setFont(FontOfSize(label, 30));
  EXPECT_EQ(QRect(8, 8, 59, 13), label->geometry());
  label->SetAutoSize(true); // on again: the text's size at once
  ExpectWhole(label, "A caption far wider than fifty-nine pixels");
  EXPECT_EQ(QPoint(8, 8), label->pos());
}

// The right edge lies at 100 + 59 = 159. When the text grows or shrinks, Left has to move by the
// difference and Top stays at 30.
TEST(StdCtrls, RightJustifiedLabelKeepsItsRightEdge) {
  gui::TForm form;
  auto* label = new gui::TLabel(&form);
  label->SetAlignment(gui::taRightJustify);
  EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  label->SetBounds(100, 30, 59, 13);
  for (const char* caption : {"Line Number", "Line", "Line Number at the end of a row"}) {
    for (int points : {8, 20}) {
      SCOPED_TRACE(std::string(caption) + " at " + std::to_string(points) + " pt");
      // The font change resizes the label for the old caption and the next call resizes it for the
      // new one. The edge must hold through both steps and must not drift over the six rounds.
      label->setFont(FontOfSize(label, points));
      label->SetCaption(caption);
      ExpectWhole(label, caption);
      EXPECT_EQ(label->Left() + label->Width(), 159);
      EXPECT_EQ(label->Top(), 30);
    }
  }
}

// A lone LF or CR is turned into CR LF when the text is set, and offsets refer to that form. The
// lines begin at 0, 9, 18 and 21, and the text has 22 bytes.
TEST(StdCtrls, MemoOffsetsCountALineBreakAsTwo) {
  gui::TMemo memo(nullptr);
  memo.SetText("while a\r\nb while\nc\rd");
  EXPECT_EQ(memo.Text(), "while a\r\nb while\r\nc\r\nd");
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"while a", "b while", "c", "d"}));
  struct TCase {
    int64_t Start, Length, WantStart, WantLength;
  } cases[] = {
      {0, 5, 0, 5},     // first word
      {11, 5, 11, 5},   // "while" on the second line: 7 + 2 + 2
      {7, 2, 7, 2},     // the line break itself
      {8, 1, 7, 0},     // inside a break: both ends move to its start
      {16, 200, 16, 6}, // past the end: clamped to the 22 bytes
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Start);
    // The length counts from the start as already adjusted. For {8, 1} the start moves from 8 to
    // 7, the end becomes 7 + 1 = 8, which is inside the break again and moves to 7 too, leaving
    // length 0.
    memo.SetSelStart(c.Start);
    memo.SetSelLength(c.Length);
    EXPECT_EQ(memo.SelStart(), c.WantStart);
    EXPECT_EQ(memo.SelLength(), c.WantLength);
  }
  memo.SetSelStart(11);
  memo.SetSelLength(5);
  // The offsets can index the string from Text() directly, without any conversion by the caller.
  EXPECT_EQ(memo.Text().substr(static_cast<size_t>(memo.SelStart()), static_cast<size_t>(memo.SelLength())), "while");
}

TEST(StdCtrls, MemoOffsetsAreBytesOfTheText) {
  gui::TMemo memo(nullptr);
  memo.SetText("\xC3\xA4x\r\nwhile"); // a two-byte letter first
  // Byte 5 is 2 for the letter, 1 for the x and 2 for the line break. The Qt document counts the
  // same place as position 3, so this fails if offsets are passed on unconverted.
  memo.SetSelStart(5);
  memo.SetSelLength(5);
  EXPECT_EQ(memo.SelStart(), 5);
  EXPECT_EQ(memo.textCursor().selectedText(), QStringLiteral("while"));
}

// An empty memo has no lines, not one empty line. AddLine puts a break between lines, none before
// the first and none after the last.
TEST(StdCtrls, MemoLinesAddedOneByOne) {
  gui::TMemo memo(nullptr);
  EXPECT_TRUE(memo.Lines().empty());
  memo.AddLine("one");
  memo.AddLine("two");
  EXPECT_EQ(memo.Text(), "one\r\ntwo");
  // With HideSelection off the inactive highlight has the active colour, so a selection stays
  // visible while another control has the focus.
  memo.SetHideSelection(false);
  EXPECT_EQ(memo.palette().color(QPalette::Inactive, QPalette::Highlight),
            memo.palette().color(QPalette::Active, QPalette::Highlight));
}

// Three items, each with the address of its own int as object; the tests compare these pointers
// and never read through them. OnChange is attached after the items are added, so FChanges counts
// what a test does and not the filling.
struct ComboFixture : public ::testing::Test {
  ComboFixture() : FCombo(new gui::TComboBox(&FForm)) {
    FCombo->AddItem("Alpha", &FObjects[0]);
    FCombo->AddItem("Beta", &FObjects[1]);
    FCombo->AddItem("Gamma", &FObjects[2]);
    FCombo->OnChange = [this](QObject*) { ++FChanges; };
  }
  gui::TForm FForm;
  gui::TComboBox* FCombo;
  int FObjects[3] = {};
  int FChanges = 0;
};

TEST_F(ComboFixture, ItemsKeepTheirObjectsAndAddingSelectsNothing) {
  EXPECT_EQ(FCombo->ItemCount(), 3);
  EXPECT_EQ(FCombo->ItemIndex(), -1);
  EXPECT_EQ(FCombo->Text(), "");
  EXPECT_EQ(FCombo->Items(1), "Beta");
  EXPECT_EQ(FCombo->ItemObjects(2), &FObjects[2]);
  // An index past the last item gives a null object.
  EXPECT_EQ(FCombo->ItemObjects(3), nullptr);
  // The search ignores case, and a missing item gives -1.
  EXPECT_EQ(FCombo->IndexOfItem("gAMMA"), 2);
  EXPECT_EQ(FCombo->IndexOfItem("Delta"), -1);
  EXPECT_EQ(FChanges, 0);
}

TEST_F(ComboFixture, SettingTheIndexRaisesOneChange) {
  FCombo->SetItemIndex(1);
  EXPECT_EQ(FCombo->ItemIndex(), 1);
  EXPECT_EQ(FCombo->Text(), "Beta");
  EXPECT_EQ(FChanges, 1);
  // Selecting the current item again is no change.
  FCombo->SetItemIndex(1);
  EXPECT_EQ(FChanges, 1);
  // An index out of range clears the selection and the text, and that counts as a change: 1 + 1 =
  // 2.
  FCombo->SetItemIndex(7);
  EXPECT_EQ(FCombo->ItemIndex(), -1);
  EXPECT_EQ(FCombo->Text(), "");
  EXPECT_EQ(FChanges, 2);
}

TEST_F(ComboFixture, TypingSelectsNothingEvenWhenTheTextNamesAnItem) {
  FCombo->SetItemIndex(0);
  // lineEdit() exists only in an editable combobox, so this relies on the default style being one.
  // With everything selected, typing replaces "Alpha".
  FCombo->lineEdit()->selectAll();
  QTest::keyClicks(FCombo, "beta");
  EXPECT_EQ(FCombo->ItemIndex(), -1);
  EXPECT_EQ(FCombo->Text(), "beta");
  EXPECT_EQ(FCombo->ItemCount(), 3);
  // An editable QComboBox by default inserts the typed text as a new item on Return, which must
  // not happen here.
  QTest::keyClick(FCombo, Qt::Key_Return); // no item is added
  EXPECT_EQ(FCombo->ItemCount(), 3);
  // One change comes from SetItemIndex and at least one from typing; how many the four keys raise
  // is left open.
  EXPECT_GE(FChanges, 2);
}

// In a drop-down list the text can only be that of an item, so "gamma" finds item 2 regardless of
// case and shows its spelling. In the editable style the text is taken as it is, and the index
// becomes -1.
TEST_F(ComboFixture, TextOfADropDownListSelectsTheItem) {
  FCombo->SetStyle(gui::csDropDownList);
  FCombo->SetText("gamma");
  EXPECT_EQ(FCombo->ItemIndex(), 2);
  EXPECT_EQ(FCombo->Text(), "Gamma");
  FCombo->SetStyle(gui::csDropDown);
  FCombo->SetText("free text");
  EXPECT_EQ(FCombo->ItemIndex(), -1);
  EXPECT_EQ(FCombo->Text(), "free text");
}

// With AllowGrayed the order is unchecked, grayed, checked; without it clicks alternate between
// two states. A grayed box that does not allow grayed goes to checked first and never returns to
// grayed by a click.
TEST(StdCtrls, CheckBoxClicksWalkTheStates) {
  struct TCase {
    bool AllowGrayed;
    gui::TCheckBoxState Start;
    std::vector<gui::TCheckBoxState> AfterClicks;
  } cases[] = {
      {false, gui::cbUnchecked, {gui::cbChecked, gui::cbUnchecked, gui::cbChecked}},
      {true, gui::cbUnchecked, {gui::cbGrayed, gui::cbChecked, gui::cbUnchecked}},
      {false, gui::cbGrayed, {gui::cbChecked, gui::cbUnchecked, gui::cbChecked}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.AllowGrayed);
    gui::TForm form;
    auto* box = new gui::TCheckBox(&form);
    box->SetCaption("Option");
    box->resize(100, 20);
    box->SetAllowGrayed(c.AllowGrayed);
    // Code may set cbGrayed even when AllowGrayed is false; the flag only affects clicks.
    box->SetState(c.Start);
    EXPECT_EQ(box->State(), c.Start);
    int clicks = 0;
    // Attached after SetState, because a state set from code raises OnClick too and would spoil
    // the count.
    box->OnClick = [&](QObject*) { ++clicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (size_t i = 0; i < c.AfterClicks.size(); ++i) {
      // The point lies near the left edge at half height, (8, 10) in a box of 100 x 20.
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
      EXPECT_EQ(box->State(), c.AfterClicks[i]) << "after click " << i + 1;
      EXPECT_EQ(box->Checked(), c.AfterClicks[i] == gui::cbChecked);
    }
    EXPECT_EQ(clicks, static_cast<int>(c.AfterClicks.size()));
  }
}

// A state set from code raises OnClick only when it changes something: checked, checked again and
// grayed make two events. Grayed does not count as checked.
TEST(StdCtrls, CheckBoxStateFromCodeRaisesOnClick) {
  gui::TCheckBox box(nullptr);
  int clicks = 0;
  box.OnClick = [&](QObject*) { ++clicks; };
  box.SetChecked(true);
  box.SetChecked(true);
  box.SetState(gui::cbGrayed);
  EXPECT_EQ(box.State(), gui::cbGrayed);
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(clicks, 2);
}

} // namespace
