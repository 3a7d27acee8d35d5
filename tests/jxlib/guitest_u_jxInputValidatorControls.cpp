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

class ControlValidator : public ::testing::Test {
protected:
  ControlValidator() {
    Edit->SetName("ed_Value");
    Edit->SetBounds(10, 10, 80, 21);
    Combo->SetName("cmb_Choice");
    Combo->SetBounds(10, 40, 80, 21);
    Combo->AddItem("Alpha", &Objects[0]);
    Combo->AddItem("Beta", &Objects[1]);
    Combo->AddItem("Gamma", &Objects[2]);
    Combo->OnChange = [this](QObject*) { ++Changes; };
    Check->SetName("chk_Option");
    Check->SetBounds(10, 70, 80, 21);
    Validator->SetShowMarkers(true);
  }

  /// Starts a pass with `control` painted red, so that a pass shows in the colour.
  void Start(QWidget* control) {
    Validator->Clear();
    gui::SetControlColor(control, gui::clRed);
  }

  std::string FirstError() {
    std::string error;
    Validator->GetResult(error);
    return error;
  }

  QList<gui::TImage*> Markers() const { return Form.findChildren<gui::TImage*>(); }

  int Objects[3] = {0, 1, 2};
  int Changes = 0;
  gui::TForm Form;
  gui::TEdit* Edit = new gui::TEdit(&Form);
  gui::TComboBox* Combo = new gui::TComboBox(&Form);
  gui::TCheckBox* Check = new gui::TCheckBox(&Form);
  std::shared_ptr<IjxInputValidator> Validator = CreateInputValidator(gui::clWindow, gui::clYellow);
};

TEST_F(ControlValidator, EditChecksAreColourOnly) {
  using TCheck = std::function<bool(IjxEditValidator&)>;
  struct TCase {
    const char* Name;
    TCheck Check;
    const char* Text;
    bool Want;
  } const cases[] = {
      {"IsValidFloatOrEmpty", [](IjxEditValidator& v) { return v.IsValidFloatOrEmpty(); }, "", true},
      {"IsValidFloatOrEmpty", [](IjxEditValidator& v) { return v.IsValidFloatOrEmpty(); }, "1,5", true},
      {"IsValidFloatOrEmpty", [](IjxEditValidator& v) { return v.IsValidFloatOrEmpty(); }, " ", false},
      {"IsValidFloat", [](IjxEditValidator& v) { return v.IsValidFloat(); }, "1.000,5", false},
      {"IsValidFloat", [](IjxEditValidator& v) { return v.IsValidFloat(); }, "-1e3", true},
      {"IsFloatBetween", [](IjxEditValidator& v) { return v.IsFloatBetween(0, 1); }, "0,75", true},
      {"IsFloatBetween", [](IjxEditValidator& v) { return v.IsFloatBetween(0, 1); }, "1.01", false},
      {"IsFloatBetween", [](IjxEditValidator& v) { return v.IsFloatBetween(0, 1); }, "", false},
      {"IsValidInteger", [](IjxEditValidator& v) { return v.IsValidInteger(); }, "0x10", true},
      {"IsValidInteger", [](IjxEditValidator& v) { return v.IsValidInteger(); }, "", false},
      {"IsValidIntegerOrEmpty", [](IjxEditValidator& v) { return v.IsValidIntegerOrEmpty(); }, "", true},
      {"IsValidIntegerOrEmpty", [](IjxEditValidator& v) { return v.IsValidIntegerOrEmpty(); }, "1 ", false},
      {"IsIntegerBetween", [](IjxEditValidator& v) { return v.IsIntegerBetween(1, 1000); }, "1000", true},
      {"IsIntegerBetween", [](IjxEditValidator& v) { return v.IsIntegerBetween(1, 1000); }, "-0", false},
      {"IsLengthBetween", [](IjxEditValidator& v) { return v.IsLengthBetween(2, 3); }, "abc", true},
      {"IsLengthBetween", [](IjxEditValidator& v) { return v.IsLengthBetween(2, 3); }, "a", false},
      {"IsLengthBetween", [](IjxEditValidator& v) { return v.IsLengthBetween(2, 3); }, "abcd", false},
      {"IsValidDate", [](IjxEditValidator& v) { return v.IsValidDate(); }, "29.02.2024", true},
      {"IsValidDate", [](IjxEditValidator& v) { return v.IsValidDate(); }, "29.02.2023", false},
      {"IsValidDateOrEmpty", [](IjxEditValidator& v) { return v.IsValidDateOrEmpty(); }, "", true},
      {"IsValidDateOrEmpty", [](IjxEditValidator& v) { return v.IsValidDateOrEmpty(); }, "2023-13-01", false},
  };
  for (const TCase& c : cases) {
    const std::string what = std::string(c.Name) + " '" + c.Text + "'";
    Start(Edit);
    Edit->SetText(c.Text);
    EXPECT_EQ(c.Check(*Validator->CheckEdit(Edit)), c.Want) << what;
    EXPECT_EQ(Edit->Color(), c.Want ? gui::clWindow : gui::clYellow) << what;
    EXPECT_EQ(Validator->AllValid(), c.Want) << what;
    EXPECT_EQ(FirstError(), "") << what;
    EXPECT_TRUE(Markers().isEmpty()) << what;
  }
}

TEST_F(ControlValidator, EditGettersWithoutPainting) {
  int32_t integer = 5;
  long double extended = 0;
  double dbl = 0;
  float single = 0;
  Start(Edit);
  Edit->SetText("-12");
  auto edit = Validator->CheckEdit(Edit);
  EXPECT_TRUE(edit->TryGetInteger(integer));
  EXPECT_EQ(integer, -12);
  EXPECT_EQ(edit->GetInteger(false), -12);
  EXPECT_TRUE(edit->TryGetFloat(extended));
  EXPECT_TRUE(edit->TryGetFloat(dbl));
  EXPECT_TRUE(edit->TryGetFloat(single));
  EXPECT_EQ(extended, -12);
  EXPECT_EQ(dbl, -12);
  EXPECT_EQ(single, -12);
  Edit->SetText("2,5");
  EXPECT_EQ(edit->GetFloat(false), 2.5L);
  EXPECT_FALSE(edit->TryGetFloat(dbl)) << "the system separator is a point";
  EXPECT_FALSE(edit->TryGetInteger(integer));
  EXPECT_EQ(integer, -12);
  EXPECT_THROW(edit->GetInteger(false), rtl::EConvertError);
  EXPECT_EQ(Edit->Color(), gui::clRed);
  EXPECT_TRUE(Validator->AllValid());
}

TEST_F(ControlValidator, EditOnAControlWithoutTextChecksTheEmptyText) {
  auto* label = new gui::TLabel(&Form);
  label->SetCaption("123");
  EXPECT_TRUE(Validator->CheckEdit(label)->IsValidIntegerOrEmpty());
  EXPECT_FALSE(Validator->CheckEdit(label)->IsValidInteger());
  EXPECT_FALSE(Validator->CheckEdit(label)->AsText()->IsValid(1, 5));
  EXPECT_EQ(FirstError(), "Text is too short (min. 1 characters)");
}

TEST_F(ControlValidator, ComboboxTextInOtherCaseSelectsTheItemWithoutAChangeEvent) {
  Combo->SetText("bETA");
  ASSERT_EQ(Combo->ItemIndex(), -1);
  const int changesBefore = Changes;
  Start(Combo);
  EXPECT_TRUE(Validator->CheckCombobox(Combo)->IsItemSelected());
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(Changes, changesBefore) << "no change event";
  EXPECT_EQ(Combo->Color(), gui::clWindow);
  ASSERT_EQ(Markers().size(), 1);
  EXPECT_TRUE(Markers().front()->isHidden());

  Combo->SetItemIndex(0);
  EXPECT_EQ(Changes, changesBefore + 1) << "the handler is back";
}

TEST_F(ControlValidator, ComboboxSelectionGetters) {
  struct TCase {
    const char* Name;
    int Index;        // -1: the text below typed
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
    auto select = [&] {
      if (c.Index >= 0)
        Combo->SetItemIndex(c.Index);
      else
        Combo->SetText(c.Text);
    };
    select();
    Start(Combo);
    int32_t index = 99;
    EXPECT_EQ(Validator->CheckCombobox(Combo)->GetSelectedIndex(index), c.Want) << c.Name;
    EXPECT_EQ(index, c.WantIndex) << c.Name;
    EXPECT_EQ(Combo->Color(), c.Want ? gui::clWindow : gui::clYellow) << c.Name;
    EXPECT_EQ(FirstError(), c.Want ? "" : "No entry selected.") << c.Name;
    ASSERT_FALSE(Markers().isEmpty());
    EXPECT_EQ(Markers().front()->isHidden(), c.Want) << c.Name;
    EXPECT_EQ(Markers().front()->Hint(), c.Want ? "" : "No entry selected.") << c.Name;
    if (!c.Want) {
      EXPECT_EQ(Combo->Text(), c.Text) << c.Name << ": a text naming no item stays";
    }

    select();
    std::string text = "unset";
    EXPECT_EQ(Validator->CheckCombobox(Combo)->GetSelectedText(text), c.Want) << c.Name;
    EXPECT_EQ(text, c.WantText) << c.Name;

    select();
    int untouched = 0;
    void* object = &untouched;
    EXPECT_EQ(Validator->CheckCombobox(Combo)->GetSelectedObject(object), c.Want) << c.Name;
    EXPECT_EQ(object, c.Want ? static_cast<void*>(&Objects[c.WantIndex]) : static_cast<void*>(&untouched)) << c.Name;
  }
}

TEST_F(ControlValidator, ComboboxNotEmpty) {
  std::string text;
  Combo->SetText("");
  Start(Combo);
  EXPECT_FALSE(Validator->CheckCombobox(Combo)->IsNotEmpty());
  EXPECT_EQ(FirstError(), "") << "the plain form is colour only";
  EXPECT_TRUE(Markers().isEmpty());
  EXPECT_FALSE(Validator->CheckCombobox(Combo)->IsNotEmpty(text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(FirstError(), "Value must not be empty.");
  ASSERT_EQ(Markers().size(), 1);
  EXPECT_FALSE(Markers().front()->isHidden());

  Combo->SetText("free text");
  Start(Combo);
  EXPECT_TRUE(Validator->CheckCombobox(Combo)->IsNotEmpty(text));
  EXPECT_EQ(text, "free text");
  EXPECT_EQ(Combo->Color(), gui::clWindow);
  EXPECT_TRUE(Markers().front()->isHidden());
  EXPECT_TRUE(Validator->CheckCombobox(Combo)->IsNotEmpty());
}

TEST_F(ControlValidator, ComboboxTypedValidatorsReadItsText) {
  using TCheck = std::function<bool(IjxComboboxValidator&)>;
  struct TCase {
    const char* Text;
    TCheck Check;
  } const cases[] = {
      {"250", [](IjxComboboxValidator& v) { return v.AsInteger()->IsBetween(1, 255); }},
      {"250,25", [](IjxComboboxValidator& v) { return v.AsFloat()->IsLessThan(250.5L); }},
      {"10.1.1.250", [](IjxComboboxValidator& v) { return v.AsIpV4()->IsValid(); }},
      {"24.12.2023", [](IjxComboboxValidator& v) { return v.AsDate()->IsValid(); }},
      {"12:45", [](IjxComboboxValidator& v) { return v.AsTime()->IsValid(); }},
  };
  for (const TCase& c : cases) {
    Combo->SetText(c.Text);
    const int changes = Changes;
    EXPECT_TRUE(c.Check(*Validator->CheckCombobox(Combo))) << c.Text;
    EXPECT_EQ(Changes, changes) << c.Text;
    Combo->SetText("x");
    EXPECT_FALSE(c.Check(*Validator->CheckCombobox(Combo))) << c.Text;
  }
}

TEST_F(ControlValidator, ComboboxDropDownList) {
  Combo->SetStyle(gui::csDropDownList);
  Combo->SetItemIndex(-1);
  EXPECT_FALSE(Validator->CheckCombobox(Combo)->IsItemSelected());
  Combo->SetText("gamma");
  EXPECT_TRUE(Validator->CheckCombobox(Combo)->IsItemSelected());
  EXPECT_EQ(Combo->ItemIndex(), 2);
}

TEST_F(ControlValidator, CheckboxStates) {
  using TCheck = std::function<bool(IjxCheckboxValidator&)>;
  struct TCase {
    const char* Name;
    TCheck Check;
    bool Unchecked, Checked, Grayed; // the outcome in each state
  } const cases[] = {
      {"IsChecked", [](IjxCheckboxValidator& v) { return v.IsChecked(); }, false, true, false},
      {"IsUnchecked", [](IjxCheckboxValidator& v) { return v.IsUnchecked(); }, true, false, true},
      {"IsNotGrayed", [](IjxCheckboxValidator& v) { return v.IsNotGrayed(); }, true, true, false},
  };
  for (const TCase& c : cases) {
    for (gui::TCheckBoxState state : {gui::cbUnchecked, gui::cbChecked, gui::cbGrayed}) {
      const bool want = state == gui::cbUnchecked ? c.Unchecked : state == gui::cbChecked ? c.Checked : c.Grayed;
      const std::string what = std::string(c.Name) + " in state " + std::to_string(state);
      Check->SetState(state);
      Start(Check);
      EXPECT_EQ(c.Check(*Validator->CheckCheckbox(Check)), want) << what;
      EXPECT_EQ(Check->Color(), want ? gui::clWindow : gui::clYellow) << what;
      EXPECT_EQ(Validator->AllValid(), want) << what;
      EXPECT_EQ(FirstError(), "") << what;
      EXPECT_TRUE(Markers().isEmpty()) << what;
    }
  }
  Start(Check);
  EXPECT_FALSE(Validator->CheckCheckbox(Check)->SetValid(false));
  EXPECT_EQ(Check->Color(), gui::clYellow);
}

TEST_F(ControlValidator, OperationsOnTheWrongKindOfControlRaiseInvalidCast) {
  auto combobox = Validator->CheckCombobox(Edit);
  std::string text;
  int32_t index = 0;
  void* object = nullptr;
  EXPECT_THROW(combobox->IsNotEmpty(), rtl::EInvalidCast);
  EXPECT_THROW(combobox->IsNotEmpty(text), rtl::EInvalidCast);
  EXPECT_THROW(combobox->IsItemSelected(), rtl::EInvalidCast);
  EXPECT_THROW(combobox->GetSelectedText(text), rtl::EInvalidCast);
  EXPECT_THROW(combobox->GetSelectedIndex(index), rtl::EInvalidCast);
  EXPECT_THROW(combobox->GetSelectedObject(object), rtl::EInvalidCast);
  EXPECT_THROW(combobox->AsInteger(), rtl::EInvalidCast);
  Edit->SetText("1.5");
  EXPECT_TRUE(combobox->AsFloat()->IsValid()) << "the other conversions read any text";

  auto checkbox = Validator->CheckCheckbox(Combo);
  EXPECT_THROW(checkbox->IsChecked(), rtl::EInvalidCast);
  EXPECT_THROW(checkbox->IsUnchecked(), rtl::EInvalidCast);
  EXPECT_THROW(checkbox->IsNotGrayed(), rtl::EInvalidCast);
  EXPECT_EQ(Combo->Color(), gui::clWindow) << "nothing painted";
}

} // namespace
