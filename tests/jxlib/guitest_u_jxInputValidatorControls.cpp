// The edit, combobox and checkbox validators on a form: the edit's colour-only checks, selection
// by a typed text without a change event, the checkbox states, and the casts they insist on.
#include "u_jxInputValidatorControls.h"

#include <functional>

#include <gtest/gtest.h>

#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "rtl/Exceptions.h"

namespace {

// Fixture with an edit, a combobox of three items and a checkbox, all watched by one validator
// with its markers on. With markers on, an empty Markers() list proves that a check is colour
// only, since a typed check would leave at least a hidden picture.
class ControlValidator : public ::testing::Test {
protected:
  ControlValidator() {
    FEdit->SetName("ed_Value");
    FEdit->SetBounds(10, 10, 80, 21);
    FCombo->SetName("cmb_Choice");
    FCombo->SetBounds(10, 40, 80, 21);
    FCombo->AddItem("Alpha", &FObjects[0]);
    FCombo->AddItem("Beta", &FObjects[1]);
    FCombo->AddItem("Gamma", &FObjects[2]);
    // Counts change events. The tests compare the count before and after a step, never its
    // absolute value, because their own setup calls may raise events too.
    FCombo->OnChange = [this](QObject*) { ++FChanges; };
    FCheck->SetName("chk_Option");
    FCheck->SetBounds(10, 70, 80, 21);
    FValidator->SetShowMarkers(true);
  }

  /// Starts a pass with `_Control` painted red, so that a pass shows in the colour.
  void Start(QWidget* _Control) {
    FValidator->Clear();
    // Red is neither the valid nor the error colour, so a check that forgets to paint is noticed
    // whichever way it ends.
    gui::SetControlColor(_Control, gui::clRed);
  }

  std::string FirstError() {
    std::string error;
    FValidator->GetResult(error);
    return error;
  }

  QList<gui::TImage*> Markers() const { return FForm.findChildren<gui::TImage*>(); }

  // Only the addresses matter: they are the objects attached to the three items. The array is
  // declared before the form and so outlives the combobox that points into it.
  int FObjects[3] = {0, 1, 2};
  int FChanges = 0;
  gui::TForm FForm;
  gui::TEdit* FEdit = new gui::TEdit(&FForm);
  gui::TComboBox* FCombo = new gui::TComboBox(&FForm);
  gui::TCheckBox* FCheck = new gui::TCheckBox(&FForm);
  std::shared_ptr<IjxInputValidator> FValidator = CreateInputValidator(gui::clWindow, gui::clYellow);
};

// The rows sit at the edges of the rules. A comma works as decimal separator, but not together
// with a thousands point; a single blank is not empty; "0x10" counts as an integer; "-0" is 0 and
// falls below 1; 29 February exists in 2024 but not in 2023; and month 13 is refused.
TEST_F(ControlValidator, EditChecksAreColourOnly) {
  using TCheck = std::function<bool(IjxEditValidator&)>;
  struct TCase {
    const char* Name;
    TCheck Check;
    const char* Text;
    bool Want;
  } const cases[] = {
      {"IsValidFloatOrEmpty", [](IjxEditValidator& _V) { return _V.IsValidFloatOrEmpty(); }, "", true},
      {"IsValidFloatOrEmpty", [](IjxEditValidator& _V) { return _V.IsValidFloatOrEmpty(); }, "1,5", true},
      {"IsValidFloatOrEmpty", [](IjxEditValidator& _V) { return _V.IsValidFloatOrEmpty(); }, " ", false},
      {"IsValidFloat", [](IjxEditValidator& _V) { return _V.IsValidFloat(); }, "1.000,5", false},
      {"IsValidFloat", [](IjxEditValidator& _V) { return _V.IsValidFloat(); }, "-1e3", true},
      {"IsFloatBetween", [](IjxEditValidator& _V) { return _V.IsFloatBetween(0, 1); }, "0,75", true},
      {"IsFloatBetween", [](IjxEditValidator& _V) { return _V.IsFloatBetween(0, 1); }, "1.01", false},
      {"IsFloatBetween", [](IjxEditValidator& _V) { return _V.IsFloatBetween(0, 1); }, "", false},
      {"IsValidInteger", [](IjxEditValidator& _V) { return _V.IsValidInteger(); }, "0x10", true},
      {"IsValidInteger", [](IjxEditValidator& _V) { return _V.IsValidInteger(); }, "", false},
      {"IsValidIntegerOrEmpty", [](IjxEditValidator& _V) { return _V.IsValidIntegerOrEmpty(); }, "", true},
      {"IsValidIntegerOrEmpty", [](IjxEditValidator& _V) { return _V.IsValidIntegerOrEmpty(); }, "1 ", false},
      {"IsIntegerBetween", [](IjxEditValidator& _V) { return _V.IsIntegerBetween(1, 1000); }, "1000", true},
      {"IsIntegerBetween", [](IjxEditValidator& _V) { return _V.IsIntegerBetween(1, 1000); }, "-0", false},
      {"IsLengthBetween", [](IjxEditValidator& _V) { return _V.IsLengthBetween(2, 3); }, "abc", true},
      {"IsLengthBetween", [](IjxEditValidator& _V) { return _V.IsLengthBetween(2, 3); }, "a", false},
      {"IsLengthBetween", [](IjxEditValidator& _V) { return _V.IsLengthBetween(2, 3); }, "abcd", false},
      {"IsValidDate", [](IjxEditValidator& _V) { return _V.IsValidDate(); }, "29.02.2024", true},
      {"IsValidDate", [](IjxEditValidator& _V) { return _V.IsValidDate(); }, "29.02.2023", false},
      {"IsValidDateOrEmpty", [](IjxEditValidator& _V) { return _V.IsValidDateOrEmpty(); }, "", true},
      {"IsValidDateOrEmpty", [](IjxEditValidator& _V) { return _V.IsValidDateOrEmpty(); }, "2023-13-01", false},
  };
  for (const TCase& c : cases) {
    const std::string what = std::string(c.Name) + " '" + c.Text + "'";
    // Clears the result of the row before. One failed row would otherwise make AllValid false for
    // all that follow.
    Start(FEdit);
    FEdit->SetText(c.Text);
    EXPECT_EQ(c.Check(*FValidator->CheckEdit(FEdit)), c.Want) << what;
    EXPECT_EQ(FEdit->Color(), c.Want ? gui::clWindow : gui::clYellow) << what;
    EXPECT_EQ(FValidator->AllValid(), c.Want) << what;
    EXPECT_EQ(FirstError(), "") << what;
    EXPECT_TRUE(Markers().isEmpty()) << what;
  }
}

// The getters only read: they neither paint nor record, so the edit stays red and the pass valid
// to the end, even after failed reads and an exception.
TEST_F(ControlValidator, EditGettersWithoutPainting) {
  int32_t integer = 5;
  long double extended = 0;
  double dbl = 0;
  float single = 0;
  Start(FEdit);
  FEdit->SetText("-12");
  auto edit = FValidator->CheckEdit(FEdit);
  EXPECT_TRUE(edit->TryGetInteger(integer));
  EXPECT_EQ(integer, -12);
  EXPECT_EQ(edit->GetInteger(false), -12);
  EXPECT_TRUE(edit->TryGetFloat(extended));
  EXPECT_TRUE(edit->TryGetFloat(dbl));
  EXPECT_TRUE(edit->TryGetFloat(single));
  EXPECT_EQ(extended, -12);
  EXPECT_EQ(dbl, -12);
  EXPECT_EQ(single, -12);
  FEdit->SetText("2,5");
  // GetFloat takes the comma that TryGetFloat refuses on the next line. 2.5 has an exact binary
  // form, so the comparison needs no tolerance.
  EXPECT_EQ(edit->GetFloat(false), 2.5L);
  EXPECT_FALSE(edit->TryGetFloat(dbl)) << "the system separator is a point";
  EXPECT_FALSE(edit->TryGetInteger(integer));
  // A failed TryGetInteger leaves its argument alone: the -12 from the first text is still there.
  EXPECT_EQ(integer, -12);
  EXPECT_THROW(edit->GetInteger(false), rtl::EConvertError);
  EXPECT_EQ(FEdit->Color(), gui::clRed);
  EXPECT_TRUE(FValidator->AllValid());
}

// The label's caption "123" would pass as an integer. Instead the text counts as empty, so the
// check that allows empty passes and the strict one fails.
TEST_F(ControlValidator, EditOnAControlWithoutTextChecksTheEmptyText) {
  auto* label = new gui::TLabel(&FForm);
  label->SetCaption("123");
  EXPECT_TRUE(FValidator->CheckEdit(label)->IsValidIntegerOrEmpty());
  EXPECT_FALSE(FValidator->CheckEdit(label)->IsValidInteger());
  EXPECT_FALSE(FValidator->CheckEdit(label)->AsText()->IsValid(1, 5));
  // IsValidInteger failed before this, but colour only and without a message, so the text check's
  // message is the first one kept.
  EXPECT_EQ(FirstError(), "Text is too short (min. 1 characters)");
}

TEST_F(ControlValidator, ComboboxTextInOtherCaseSelectsTheItemWithoutAChangeEvent) {
  FCombo->SetText("bETA");
  ASSERT_EQ(FCombo->ItemIndex(), -1);
  // Taken after SetText, so that an event raised by the typing itself does not count against the
  // check.
  const int changesBefore = FChanges;
  Start(FCombo);
  EXPECT_TRUE(FValidator->CheckCombobox(FCombo)->IsItemSelected());
  // The check has a side effect: the typed "bETA" matches "Beta" regardless of case, and that item
  // becomes the selected one.
  EXPECT_EQ(FCombo->ItemIndex(), 1);
  EXPECT_EQ(FChanges, changesBefore) << "no change event";
  EXPECT_EQ(FCombo->Color(), gui::clWindow);
  ASSERT_EQ(Markers().size(), 1);
  EXPECT_TRUE(Markers().front()->isHidden());

  FCombo->SetItemIndex(0);
  // The check must silence the change handler only while it selects. One more event here shows
  // that it works again afterwards.
  EXPECT_EQ(FChanges, changesBefore + 1) << "the handler is back";
}

// Each row goes through all three getters. They succeed alike but fail differently: the index
// becomes -1, the text becomes empty and the object pointer keeps its old value. A typed text must
// match a whole item, so "Alp" does not select "Alpha".
TEST_F(ControlValidator, ComboboxSelectionGetters) {
  struct TCase {
    const char* Name;
    int Index; // -1: the text below typed
    const char* Text;
    bool Want;
    int WantIndex;
    const char* WantText;
  } const cases[] = {
      {"picked", 2, "", true, 2, "Gamma"},
      {"typed in other case", -1, "alpha", true, 0, "Alpha"},
      {"typed, no item", -1, "Delta", false, -1, ""},
      {"typed, empty", -1, "", false, -1, ""},
      {"typed, a prefix", -1, "Alp", false, -1, ""},
  };
  for (const TCase& c : cases) {
    // Run again before each getter, because a successful one turns a typed text into a selected
    // item and the next would then no longer start from typed text.
    auto select = [&] {
      if (c.Index >= 0)
        FCombo->SetItemIndex(c.Index);
      else
        FCombo->SetText(c.Text);
    };
    select();
    Start(FCombo);
    // A value no row expects, so it shows that a failed call writes -1 and does not just leave the
    // variable as it was.
    int32_t index = 99;
    EXPECT_EQ(FValidator->CheckCombobox(FCombo)->GetSelectedIndex(index), c.Want) << c.Name;
    EXPECT_EQ(index, c.WantIndex) << c.Name;
    EXPECT_EQ(FCombo->Color(), c.Want ? gui::clWindow : gui::clYellow) << c.Name;
    EXPECT_EQ(FirstError(), c.Want ? "" : "No entry selected.") << c.Name;
    ASSERT_FALSE(Markers().isEmpty());
    // The marker is made by the first row's passing check and reused after that, so it exists in
    // every row and only its visibility and hint change.
    EXPECT_EQ(Markers().front()->isHidden(), c.Want) << c.Name;
    EXPECT_EQ(Markers().front()->Hint(), c.Want ? "" : "No entry selected.") << c.Name;
    if (!c.Want) {
      EXPECT_EQ(FCombo->Text(), c.Text) << c.Name << ": a text naming no item stays";
    }

    select();
    std::string text = "unset";
    EXPECT_EQ(FValidator->CheckCombobox(FCombo)->GetSelectedText(text), c.Want) << c.Name;
    EXPECT_EQ(text, c.WantText) << c.Name;

    select();
    int untouched = 0;
    void* object = &untouched;
    EXPECT_EQ(FValidator->CheckCombobox(FCombo)->GetSelectedObject(object), c.Want) << c.Name;
    // On success the pointer is the address attached to the item, for "Gamma" &FObjects[2]. On
    // failure it still points to the local variable.
    EXPECT_EQ(object, c.Want ? static_cast<void*>(&FObjects[c.WantIndex]) : static_cast<void*>(&untouched)) << c.Name;
  }
}

// The two forms of IsNotEmpty differ in more than the argument: the one that returns the text also
// records a message and sets the marker. The plain one fails first here without a message, so the
// later message still becomes the first error.
TEST_F(ControlValidator, ComboboxNotEmpty) {
  std::string text;
  FCombo->SetText("");
  Start(FCombo);
  EXPECT_FALSE(FValidator->CheckCombobox(FCombo)->IsNotEmpty());
  EXPECT_EQ(FirstError(), "") << "the plain form is colour only";
  EXPECT_TRUE(Markers().isEmpty());
  EXPECT_FALSE(FValidator->CheckCombobox(FCombo)->IsNotEmpty(text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(FirstError(), "Value must not be empty.");
  ASSERT_EQ(Markers().size(), 1);
  EXPECT_FALSE(Markers().front()->isHidden());

  FCombo->SetText("free text");
  Start(FCombo);
  // Any text will do, as it need not name an item. This form also hides the marker that the
  // failure above left showing.
  EXPECT_TRUE(FValidator->CheckCombobox(FCombo)->IsNotEmpty(text));
  EXPECT_EQ(text, "free text");
  EXPECT_EQ(FCombo->Color(), gui::clWindow);
  EXPECT_TRUE(Markers().front()->isHidden());
  EXPECT_TRUE(FValidator->CheckCombobox(FCombo)->IsNotEmpty());
}

// Each conversion gets one text it accepts and then "x", which none of them does. The combobox has
// no items with these texts, so the typed validators judge the text alone and need no selection.
TEST_F(ControlValidator, ComboboxTypedValidatorsReadItsText) {
  using TCheck = std::function<bool(IjxComboboxValidator&)>;
  struct TCase {
    const char* Text;
    TCheck Check;
  } const cases[] = {
      {"250", [](IjxComboboxValidator& _V) { return _V.AsInteger()->IsBetween(1, 255); }},
      {"250,25", [](IjxComboboxValidator& _V) { return _V.AsFloat()->IsLessThan(250.5L); }},
      {"10.1.1.250", [](IjxComboboxValidator& _V) { return _V.AsIpV4()->IsValid(); }},
      {"24.12.2023", [](IjxComboboxValidator& _V) { return _V.AsDate()->IsValid(); }},
      {"12:45", [](IjxComboboxValidator& _V) { return _V.AsTime()->IsValid(); }},
  };
  for (const TCase& c : cases) {
    FCombo->SetText(c.Text);
    // Read after SetText, so the comparison covers the check alone.
    const int changes = FChanges;
    EXPECT_TRUE(c.Check(*FValidator->CheckCombobox(FCombo))) << c.Text;
    EXPECT_EQ(FChanges, changes) << c.Text;
    FCombo->SetText("x");
    EXPECT_FALSE(c.Check(*FValidator->CheckCombobox(FCombo))) << c.Text;
  }
}

// The same matching for a list without a text field: nothing selected fails, and "gamma" ends up
// as item 2 in spite of its small letter. Only the final index is tested, not whether SetText or
// the check selected the item.
TEST_F(ControlValidator, ComboboxDropDownList) {
  FCombo->SetStyle(gui::csDropDownList);
  FCombo->SetItemIndex(-1);
  EXPECT_FALSE(FValidator->CheckCombobox(FCombo)->IsItemSelected());
  FCombo->SetText("gamma");
  EXPECT_TRUE(FValidator->CheckCombobox(FCombo)->IsItemSelected());
  EXPECT_EQ(FCombo->ItemIndex(), 2);
}

// Grayed counts as not checked, so IsUnchecked passes for it. Only IsNotGrayed tells the third
// state from the unchecked one.
TEST_F(ControlValidator, CheckboxStates) {
  using TCheck = std::function<bool(IjxCheckboxValidator&)>;
  struct TCase {
    const char* Name;
    TCheck Check;
    bool Unchecked, Checked, Grayed; // the outcome in each state
  } const cases[] = {
      {"IsChecked", [](IjxCheckboxValidator& _V) { return _V.IsChecked(); }, false, true, false},
      {"IsUnchecked", [](IjxCheckboxValidator& _V) { return _V.IsUnchecked(); }, true, false, true},
      {"IsNotGrayed", [](IjxCheckboxValidator& _V) { return _V.IsNotGrayed(); }, true, true, false},
  };
  for (const TCase& c : cases) {
    for (gui::TCheckBoxState state : {gui::cbUnchecked, gui::cbChecked, gui::cbGrayed}) {
      // Picks the expected outcome from the row's column for this state. For IsUnchecked the three
      // states give true, false and true.
      const bool want = state == gui::cbUnchecked ? c.Unchecked : state == gui::cbChecked ? c.Checked : c.Grayed;
      const std::string what = std::string(c.Name) + " in state " + std::to_string(state);
      FCheck->SetState(state);
      Start(FCheck);
      EXPECT_EQ(c.Check(*FValidator->CheckCheckbox(FCheck)), want) << what;
      EXPECT_EQ(FCheck->Color(), want ? gui::clWindow : gui::clYellow) << what;
      EXPECT_EQ(FValidator->AllValid(), want) << what;
      EXPECT_EQ(FirstError(), "") << what;
      EXPECT_TRUE(Markers().isEmpty()) << what;
    }
  }
  Start(FCheck);
  // SetValid returns the flag it was given and paints to match, without looking at the state of
  // the checkbox.
  EXPECT_FALSE(FValidator->CheckCheckbox(FCheck)->SetValid(false));
  EXPECT_EQ(FCheck->Color(), gui::clYellow);
}

// CheckCombobox and CheckCheckbox accept any control. The cast comes with the operation, so the
// mistake shows at the first call that needs a real combobox or checkbox, not when the validator
// is made.
TEST_F(ControlValidator, OperationsOnTheWrongKindOfControlRaiseInvalidCast) {
  auto combobox = FValidator->CheckCombobox(FEdit);
  std::string text;
  int32_t index = 0;
  void* object = nullptr;
  EXPECT_THROW(combobox->IsNotEmpty(), rtl::EInvalidCast);
  EXPECT_THROW(combobox->IsNotEmpty(text), rtl::EInvalidCast);
  EXPECT_THROW(combobox->IsItemSelected(), rtl::EInvalidCast);
  EXPECT_THROW(combobox->GetSelectedText(text), rtl::EInvalidCast);
  EXPECT_THROW(combobox->GetSelectedIndex(index), rtl::EInvalidCast);
  EXPECT_THROW(combobox->GetSelectedObject(object), rtl::EInvalidCast);
  // Of the conversions, AsInteger already raises while converting, before any check is called on
  // its result. AsFloat reads the edit's "1.5" without complaint.
  EXPECT_THROW(combobox->AsInteger(), rtl::EInvalidCast);
  FEdit->SetText("1.5");
  EXPECT_TRUE(combobox->AsFloat()->IsValid()) << "the other conversions read any text";

  auto checkbox = FValidator->CheckCheckbox(FCombo);
  EXPECT_THROW(checkbox->IsChecked(), rtl::EInvalidCast);
  EXPECT_THROW(checkbox->IsUnchecked(), rtl::EInvalidCast);
  EXPECT_THROW(checkbox->IsNotGrayed(), rtl::EInvalidCast);
  // Start was not called here, so clWindow is the colour the combobox had from the beginning. The
  // cast fails before anything is painted.
  EXPECT_EQ(FCombo->Color(), gui::clWindow) << "nothing painted";
}

} // namespace
