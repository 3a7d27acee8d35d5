// The typed validators on an edit of a form: integer bounds and notations, float separators,
// dates, times of day, IPv4 texts, text lengths, and the getters' conversion errors and focus.
#include "u_jxInputValidatorTyped.h"

#include <cmath>
#include <functional>

#include <QTest>
#include <gtest/gtest.h>

#include "GuiWait.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "rtl/Exceptions.h"
#include "rtl/FormatSettings.h"

namespace {

/// The system settings for one test: point decimals, ':' between time parts, AM and PM.
class TFixedSettings {
public:
  // The settings are one object shared by the whole process, so a copy is taken before the first
  // assignment and the destructor writes it back. Tests may therefore change separators freely
  // without affecting the tests that follow.
  TFixedSettings() : FSaved(rtl::FormatSettings()) {
    rtl::TFormatSettings& settings = rtl::FormatSettings();
    settings.DecimalSeparator = '.';
    settings.TimeSeparator = ':';
    settings.TimeAMString = "AM";
    settings.TimePMString = "PM";
  }
  ~TFixedSettings() { rtl::FormatSettings() = FSaved; }

private:
  rtl::TFormatSettings FSaved;
};

class TypedValidator : public ::testing::Test {
protected:
  TypedValidator() {
    FEdit->SetName("ed_Value");
    FEdit->SetBounds(10, 10, 80, 21);
    // ExpectProtocol demands a marker on the form, so markers are switched on for every test of
    // the fixture.
    FValidator->SetShowMarkers(true);
  }

  /// Starts a pass on a text, with the edit painted in the error colour so that a pass shows.
  std::shared_ptr<IjxEditValidator> On(const std::string& _Text) {
    // Drops the results of the previous case; without it one failed row would keep AllValid false
    // for all later rows.
    FValidator->Clear();
    FEdit->SetText(_Text);
    // Red is neither of the validator's two colours, clWindow and clYellow. A check that paints
    // nothing therefore leaves red behind and cannot be mistaken for either outcome.
    FEdit->SetColor(gui::clRed);
    return FValidator->CheckEdit(FEdit);
  }

  std::string FirstError() {
    std::string error;
    FValidator->GetResult(error);
    return error;
  }

  // Finds the marker as an image among the form's children and gives null while there is none.
  // Taking the first is enough because the fixture validates a single edit.
  gui::TImage* Marker() const {
    auto markers = FForm.findChildren<gui::TImage*>();
    return markers.isEmpty() ? nullptr : markers.front();
  }

  /// The outcome agrees with the colour, the pass result, the first error and the marker.
  void ExpectProtocol(bool _Outcome, bool _Want, const std::string& _Message, const std::string& _What) {
    EXPECT_EQ(_Outcome, _Want) << _What;
    EXPECT_EQ(FEdit->Color(), _Want ? gui::clWindow : gui::clYellow) << _What;
    EXPECT_EQ(FValidator->AllValid(), _Want) << _What;
    EXPECT_EQ(FirstError(), _Want ? "" : _Message) << _What;
    // A passing check must have a marker too, only hidden and with an empty hint. The assertion
    // leaves this helper on null, before the marker is dereferenced, but the calling test goes on
    // with its next row.
    ASSERT_NE(Marker(), nullptr) << _What;
    EXPECT_EQ(Marker()->isHidden(), _Want) << _What;
    EXPECT_EQ(Marker()->Hint(), _Want ? "" : _Message) << _What;
  }

  /// A colour-only check: painted and recorded, but no message and no marker.
  void ExpectColourOnly(bool _Outcome, bool _Want, const std::string& _What) {
    EXPECT_EQ(_Outcome, _Want) << _What;
    EXPECT_EQ(FEdit->Color(), _Want ? gui::clWindow : gui::clYellow) << _What;
    EXPECT_EQ(FValidator->AllValid(), _Want) << _What;
    EXPECT_EQ(FirstError(), "") << _What;
    // Stricter than a hidden marker: no image may exist on the form at all, which is what
    // separates these checks from the ones that carry a message.
    EXPECT_EQ(Marker(), nullptr) << _What;
  }

  // The order of these members matters. The settings are fixed before the form and validator are
  // built and restored last, and the validator is released before the form whose edit it has
  // worked on.
  TFixedSettings FSettings;
  gui::TForm FForm;
  gui::TEdit* FEdit = new gui::TEdit(&FForm);
  std::shared_ptr<IjxInputValidator> FValidator = CreateInputValidator(gui::clWindow, gui::clYellow);
};

TEST_F(TypedValidator, IntegerIsBetweenOneAndAThousand) {
  // The bounds belong to the range, and an unreadable text gets the same message as a number
  // outside it. "$A" is 10 and "0x3E8" is 1000, both in range, while "0x3E9" is 1001 and fails. A
  // leading blank is accepted and a trailing one is not; "-0" fails because zero lies below 1.
  struct TCase {
    const char* Text;
    bool Want;
  } const cases[] = {
      {"1", true},      {"1000", true}, {"0", false},   {"1001", false}, {"abc", false}, {"", false},
      {" 5 ", false},   {" 5", true},   {"$A", true},   {"-0", false},   {"+7", true},   {"0x3E8", true},
      {"0x3E9", false}, {"5 ", false},  {"1.0", false}, {"$", false},    {"-", false},   {"   ", false},
  };
  for (const TCase& c : cases)
    ExpectProtocol(On(c.Text)->AsInteger()->IsBetween(1, 1000), c.Want, "Value must be between 1 and 1000.",
                   std::string("'") + c.Text + "'");
}

TEST_F(TypedValidator, AGroupedIntegerTakesItsSeparatorAndBlanksWithTheIntegersMessages) {
  // The separator must stand before a full group of three digits: "1.000" is 1000, but "1.00" and
  // "1000.0" are refused, and so is a comma when the point was asked for. Blanks and tabs on both
  // sides are dropped. "10.001" fails against the upper bound of 10000.
  struct TCase {
    const char* Text;
    bool Want;
    int32_t Value;
  } const cases[] = {
      {"1.000", true, 1000}, {" 5 ", true, 5},     {"9.999\t", true, 9999}, {"10.000", true, 10000},
      {"$A", true, 10},      {"10.001", false, 0}, {"1,000", false, 0},     {"1.00", false, 0},
      {"1000.0", false, 0},  {"", false, 0},       {"   ", false, 0},       {"0", false, 0},
  };
  for (const TCase& c : cases) {
    const std::string what = std::string("'") + c.Text + "'";
    ExpectProtocol(On(c.Text)->AsGroupedInteger('.')->IsBetween(1, 10000), c.Want, "Value must be between 1 and 10000.",
                   what);
    int32_t value = -1;
    const bool parsed = On(c.Text)->AsGroupedInteger('.')->TryGetValue(value);
    // A Value of 0 means that the row says nothing about the getters. A text such as "0" fails the
    // bounds and is still a number, so a failed range check does not imply a failed conversion.
    if (c.Value != 0) {
      EXPECT_TRUE(parsed) << what;
      EXPECT_EQ(c.Value, value) << what;
      EXPECT_EQ(c.Value, On(c.Text)->AsGroupedInteger('.')->GetValue(false)) << what;
    }
  }
  try {
    On("1.00")->AsGroupedInteger('.')->GetValue(false);
    ADD_FAILURE() << "no conversion error";
  } catch (const rtl::EConvertError& error) {
    EXPECT_EQ("\"1.00\" is not a valid integer value.", error.Message());
  }
  // The plain conversion of the same control still takes neither.
  EXPECT_FALSE(On("1.000")->AsInteger()->IsValid());
  // Fails because of the blank behind the digit; the plain conversion tolerates only leading ones.
  EXPECT_FALSE(On(" 5 ")->AsInteger()->IsValid());
}

TEST_F(TypedValidator, IntegerIsBetweenWithMinAboveMaxFailsEverything) {
  // No number satisfies 1 <= n <= 0, so even the two bounds themselves fail. The bounds are not
  // swapped, and the message prints them in the order given.
  for (const char* text : {"0", "1", "", "-5"})
    ExpectProtocol(On(text)->AsInteger()->IsBetween(1, 0), false, "Value must be between 1 and 0.", text);
}

TEST_F(TypedValidator, IntegerChecksAndTheirMessages) {
  using TCheck = std::function<bool(IjxIntegerValidator&)>;
  // Each row carries its check as a function, so one loop can run different methods. "2147483648"
  // is one above the 32-bit maximum and fails, while "$FFFFFFFF" passes because hex digits may
  // fill all 32 bits. The OrEmpty variants accept only a text of length zero: three blanks still
  // fail. Their messages are the same as those of the plain checks and do not mention the empty
  // case.
  struct TCase {
    const char* Name;
    TCheck Check;
    const char* Text;
    bool Want;
    const char* Message;
  } const cases[] = {
      {"IsValid", [](IjxIntegerValidator& _V) { return _V.IsValid(); }, "2147483647", true, ""},
      {"IsValid", [](IjxIntegerValidator& _V) { return _V.IsValid(); }, "-2147483648", true, ""},
      {"IsValid", [](IjxIntegerValidator& _V) { return _V.IsValid(); }, "2147483648", false,
       "Value must be a valid integer number."},
      {"IsValid", [](IjxIntegerValidator& _V) { return _V.IsValid(); }, "$FFFFFFFF", true, ""},
      {"IsValid", [](IjxIntegerValidator& _V) { return _V.IsValid(); }, "", false,
       "Value must be a valid integer number."},
      {"IsValidOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsValidOrEmpty(); }, "", true, ""},
      {"IsValidOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsValidOrEmpty(); }, "   ", false,
       "Value must be a valid integer number."},
      {"IsBetweenOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsBetweenOrEmpty(-5, 5); }, "", true, ""},
      {"IsBetweenOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsBetweenOrEmpty(-5, 5); }, "-5", true, ""},
      {"IsBetweenOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsBetweenOrEmpty(-5, 5); }, "6", false,
       "Value must be between -5 and 5."},
      {"IsLessThan", [](IjxIntegerValidator& _V) { return _V.IsLessThan(10); }, "9", true, ""},
      {"IsLessThan", [](IjxIntegerValidator& _V) { return _V.IsLessThan(10); }, "10", false,
       "Value must be smaller than 10."},
      {"IsLessThan", [](IjxIntegerValidator& _V) { return _V.IsLessThan(10); }, "", false,
       "Value must be smaller than 10."},
      {"IsLessThanOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsLessThanOrEmpty(10); }, "12", false,
       "Value must be smaller than 10."},
      {"IsLessThanOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsLessThanOrEmpty(10); }, "", true, ""},
      {"IsGreaterThan", [](IjxIntegerValidator& _V) { return _V.IsGreaterThan(-1); }, "0", true, ""},
      {"IsGreaterThan", [](IjxIntegerValidator& _V) { return _V.IsGreaterThan(-1); }, "-1", false,
       "Value must be greater than -1."},
      {"IsGreaterThanOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsGreaterThanOrEmpty(3); }, "", true, ""},
      {"IsGreaterThanOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsGreaterThanOrEmpty(3); }, "x", false,
       "Value must be greater than 3."},
      {"IsGreaterOrEqual", [](IjxIntegerValidator& _V) { return _V.IsGreaterOrEqual(3); }, "3", true, ""},
      {"IsGreaterOrEqual", [](IjxIntegerValidator& _V) { return _V.IsGreaterOrEqual(3); }, "2", false,
       "Value must be greater or equal 3."},
      {"IsGreaterOrEqualOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsGreaterOrEqualOrEmpty(3); }, "", true, ""},
      {"IsGreaterOrEqualOrEmpty", [](IjxIntegerValidator& _V) { return _V.IsGreaterOrEqualOrEmpty(3); }, "-3", false,
       "Value must be greater or equal 3."},
  };
  // The objects returned by On and AsInteger are temporaries that live until the end of the whole
  // statement, so the reference passed to the check stays valid. The check has run by the time
  // ExpectProtocol looks at the edit.
  for (const TCase& c : cases)
    ExpectProtocol(c.Check(*On(c.Text)->AsInteger()), c.Want, c.Message, std::string(c.Name) + " '" + c.Text + "'");
}

TEST_F(TypedValidator, IntegerTryGetValueNeitherPaintsNorMarks) {
  // Starts at 99 so that the first success must write it. The failing call that follows has to
  // leave the 31 from "$1F" in place.
  int32_t value = 99;
  EXPECT_TRUE(On("$1F")->AsInteger()->TryGetValue(value));
  EXPECT_EQ(value, 31);
  EXPECT_FALSE(On("2147483648")->AsInteger()->TryGetValue(value));
  EXPECT_EQ(value, 31) << "untouched on failure";
  // On painted the edit red just before the last call, so red here means that TryGetValue did not
  // paint, and the missing marker that it reported nothing.
  EXPECT_EQ(FEdit->Color(), gui::clRed);
  EXPECT_TRUE(FValidator->AllValid());
  EXPECT_EQ(Marker(), nullptr);
  EXPECT_EQ(On("-2147483648")->AsInteger()->GetValue(true), INT32_MIN);
}

TEST_F(TypedValidator, FloatSeparators) {
  // Point and comma both count as the decimal sign, but only one sign may occur in a text.
  // "1.000,5" and "1,000.5" are therefore refused instead of being read as grouped numbers. Blanks
  // around the number are allowed, and "1E5000" fails because its value is too large.
  struct TCase {
    const char* Text;
    bool Want;
    long double Value;
  } const cases[] = {
      {"1,5", true, 1.5L},     {"1.5", true, 1.5L},     {"1.000,5", false, 0}, {"1,000.5", false, 0},
      {" 2.5e3 ", true, 2500}, {"-0,25", true, -0.25L}, {"1,2,3", false, 0},   {"", false, 0},
      {"1E5000", false, 0},    {"abc", false, 0},       {"7", true, 7},
  };
  for (const TCase& c : cases) {
    ExpectProtocol(On(c.Text)->AsFloat()->IsValid(), c.Want, "Must be a floating point value.", c.Text);
    if (c.Want) {
      // Exact comparison works because the accepted values, such as 1.5, 2500 and -0.25, have
      // exact binary forms. A row with a value like 0.1 would need care with the literal's type.
      EXPECT_EQ(On(c.Text)->AsFloat()->GetValue(false), c.Value) << c.Text;
    }
  }
}

TEST_F(TypedValidator, FloatChecksAndTheirMessages) {
  using TCheck = std::function<bool(IjxFloatValidator&)>;
  // Messages round the bound to two decimals, but the comparison uses the full value: for a bound
  // of -2.126 the text says -2.13, and "-2.126" itself fails because it is not smaller. Unlike the
  // integer checks, IsBetweenOrEmpty and the empty-or-valid pair add "or empty" to their message.
  // A single blank does not count as empty.
  struct TCase {
    const char* Name;
    TCheck Check;
    const char* Text;
    bool Want;
    const char* Message;
  } const cases[] = {
      {"IsEmptyOrValid", [](IjxFloatValidator& _V) { return _V.IsEmptyOrValid(); }, "", true, ""},
      {"IsEmptyOrValid", [](IjxFloatValidator& _V) { return _V.IsEmptyOrValid(); }, "x", false,
       "Must be a floating point value or empty."},
      {"IsValidOrEmpty", [](IjxFloatValidator& _V) { return _V.IsValidOrEmpty(); }, " ", false,
       "Must be a floating point value or empty."},
      {"IsGreaterThan", [](IjxFloatValidator& _V) { return _V.IsGreaterThan(1.5L); }, "1,5", false,
       "Value must be greater than 1.50."},
      {"IsGreaterThan", [](IjxFloatValidator& _V) { return _V.IsGreaterThan(1.5L); }, "1.51", true, ""},
      {"IsGreaterThanOrEmpty", [](IjxFloatValidator& _V) { return _V.IsGreaterThanOrEmpty(1.5L); }, "", true, ""},
      {"IsGreaterOrEqual", [](IjxFloatValidator& _V) { return _V.IsGreaterOrEqual(1.5L); }, "1,5", true, ""},
      {"IsGreaterOrEqual", [](IjxFloatValidator& _V) { return _V.IsGreaterOrEqual(1.5L); }, "1.49", false,
       "Value must be greater or equal 1.50."},
      {"IsGreaterOrEqualOrEmpty", [](IjxFloatValidator& _V) { return _V.IsGreaterOrEqualOrEmpty(0); }, "-1", false,
       "Value must be greater or equal 0.00."},
      {"IsLessThan", [](IjxFloatValidator& _V) { return _V.IsLessThan(-2.126L); }, "-2.2", true, ""},
      {"IsLessThan", [](IjxFloatValidator& _V) { return _V.IsLessThan(-2.126L); }, "-2.126", false,
       "Value must be less than -2.13."},
      {"IsLessThanOrEmpty", [](IjxFloatValidator& _V) { return _V.IsLessThanOrEmpty(3); }, "", true, ""},
      {"IsLessOrEqual", [](IjxFloatValidator& _V) { return _V.IsLessOrEqual(3); }, "3", true, ""},
      {"IsLessOrEqual", [](IjxFloatValidator& _V) { return _V.IsLessOrEqual(3); }, "3.001", false,
       "Value must be less or equal 3.00."},
      {"IsLessOrEqualOrEmpty", [](IjxFloatValidator& _V) { return _V.IsLessOrEqualOrEmpty(3); }, "4", false,
       "Value must be less or equal 3.00."},
      {"IsBetween", [](IjxFloatValidator& _V) { return _V.IsBetween(0, 1); }, "0,5", true, ""},
      {"IsBetween", [](IjxFloatValidator& _V) { return _V.IsBetween(0, 1); }, "", false,
       "Value must be between 0.00 and 1.00."},
      {"IsBetweenOrEmpty", [](IjxFloatValidator& _V) { return _V.IsBetweenOrEmpty(0, 1); }, "2", false,
       "Value must be between 0.00 and 1.00 or empty."},
      {"IsBetweenOrEmpty", [](IjxFloatValidator& _V) { return _V.IsBetweenOrEmpty(0, 1); }, "", true, ""},
  };
  for (const TCase& c : cases)
    ExpectProtocol(c.Check(*On(c.Text)->AsFloat()), c.Want, c.Message, std::string(c.Name) + " '" + c.Text + "'");
}

TEST_F(TypedValidator, FloatTryGetValueUsesTheSystemSeparatorAndTheTypesRange) {
  long double extended = 0;
  double dbl = 0;
  float single = 0;
  // The check accepts a comma whatever the settings say, but the getter goes by the system
  // separator. A text can therefore pass IsValid and still fail TryGetValue, as the next line
  // shows.
  EXPECT_TRUE(On("1,5")->AsFloat()->IsValid());
  EXPECT_FALSE(On("1,5")->AsFloat()->TryGetValue(extended)) << "the system separator is a point";
  EXPECT_TRUE(On("1.5")->AsFloat()->TryGetValue(extended));
  EXPECT_EQ(extended, 1.5L);
  EXPECT_TRUE(On("1e300")->AsFloat()->TryGetValue(dbl));
  EXPECT_EQ(dbl, 1e300);
  // The target type sets the limit. 1e300 fits a double but not a float, whose largest value is
  // about 3.4e38, and 1e400 is beyond a double, at about 1.8e308, but fits the long double.
  EXPECT_FALSE(On("1e300")->AsFloat()->TryGetValue(single));
  EXPECT_FALSE(On("1e400")->AsFloat()->TryGetValue(dbl));
  EXPECT_TRUE(On("1e400")->AsFloat()->TryGetValue(extended));
  EXPECT_TRUE(On("-2.25")->AsFloat()->TryGetValue(single));
  EXPECT_EQ(single, -2.25f);
  EXPECT_EQ(FEdit->Color(), gui::clRed) << "getters do not paint";
  EXPECT_TRUE(FValidator->AllValid());

  // The getter reads the setting at the time of the call, so the change takes effect on the
  // existing validator. The fixture's destructor puts the old separator back.
  rtl::FormatSettings().DecimalSeparator = ',';
  EXPECT_TRUE(On("1,5")->AsFloat()->TryGetValue(dbl));
  EXPECT_EQ(dbl, 1.5);
  EXPECT_FALSE(On("1.5")->AsFloat()->TryGetValue(dbl));
}

TEST_F(TypedValidator, DateChecksAreColourOnly) {
  const rtl::TDateTime christmas = rtl::EncodeDate(2023, 12, 24);
  using TCheck = std::function<bool(IjxDateValidator&)>;
  // These checks produce no text, so a row has no message. Both limits belong to the range: a
  // date-time counts in days, so christmas + 1 is the 25th, which passes, while the 23rd fails.
  // "31.02.2023" has the right form but names no existing day, and "20231324" has month 13.
  struct TCase {
    const char* Name;
    TCheck Check;
    const char* Text;
    bool Want;
  } const cases[] = {
      {"IsValid", [](IjxDateValidator& _V) { return _V.IsValid(); }, "24.12.2023", true},
      {"IsValid", [](IjxDateValidator& _V) { return _V.IsValid(); }, "2023-12-24", true},
      {"IsValid", [](IjxDateValidator& _V) { return _V.IsValid(); }, "31.02.2023", false},
      {"IsValid", [](IjxDateValidator& _V) { return _V.IsValid(); }, "", false},
      {"IsValidOrEmpty", [](IjxDateValidator& _V) { return _V.IsValidOrEmpty(); }, "", true},
      {"IsValidOrEmpty", [](IjxDateValidator& _V) { return _V.IsValidOrEmpty(); }, "20231324", false},
      {"IsBetween", [=](IjxDateValidator& _V) { return _V.IsBetween(christmas, christmas + 1); }, "25.12.2023", true},
      {"IsBetween", [=](IjxDateValidator& _V) { return _V.IsBetween(christmas, christmas + 1); }, "23.12.2023", false},
      {"IsBetween", [=](IjxDateValidator& _V) { return _V.IsBetween(christmas, christmas + 1); }, "", false},
      {"IsBetweenOrEmpty", [=](IjxDateValidator& _V) { return _V.IsBetweenOrEmpty(christmas, christmas); }, "", true},
      {"IsBetweenOrEmpty", [=](IjxDateValidator& _V) { return _V.IsBetweenOrEmpty(christmas, christmas); }, "1.1.2024",
       false},
  };
  for (const TCase& c : cases)
    ExpectColourOnly(c.Check(*On(c.Text)->AsDate()), c.Want, std::string(c.Name) + " '" + c.Text + "'");

  rtl::TDateTime value = 0;
  EXPECT_TRUE(On("20231224")->AsDate()->TryGetValue(value));
  EXPECT_EQ(value, christmas);
  EXPECT_EQ(On("24.12.2023")->AsDate()->GetValue(false), christmas);
}

TEST_F(TypedValidator, TimeOfDayNotations) {
  // Times are fractions of a day, so the expected values are built from an hour of 1/24 and its
  // parts.
  const double hour = 1.0 / 24;
  const double minute = hour / 60;
  const double second = minute / 60;
  // With AM or PM, in either case and on either side, the hour must be 1 to 12: "12 AM" is 0,
  // "12:00 PM" is half a day, and "13 PM" and "0 AM" fail. Digits after the point are a decimal
  // fraction of a second, so ".5" is half a second and not five milliseconds, and four digits are
  // too many. "7.30" fails because the separator is a colon.
  struct TCase {
    const char* Text;
    bool Want;
    double Value;
  } const cases[] = {
      {"7", true, 7 * hour},
      {"07:05", true, 7 * hour + 5 * minute},
      {"23:59:59", true, 23 * hour + 59 * minute + 59 * second},
      {"12:30:15.250", true, 12 * hour + 30 * minute + 15.25 * second},
      {"0:00:00.5", true, 0.5 * second},
      {" 8:15 ", true, 8 * hour + 15 * minute},
      {"1:30 PM", true, 13 * hour + 30 * minute},
      {"1:30pm", true, 13 * hour + 30 * minute},
      {"12 AM", true, 0},
      {"12:00 PM", true, 12 * hour},
      {"AM 9:45", true, 9 * hour + 45 * minute},
      {"11:59:59 PM", true, 23 * hour + 59 * minute + 59 * second},
      {"24:00", false, 0},
      {"7:60", false, 0},
      {"7:05:60", false, 0},
      {"13 PM", false, 0},
      {"0 AM", false, 0},
      {"7:", false, 0},
      {"7::05", false, 0},
      {"7.30", false, 0},
      {"7:30:00.1234", false, 0},
      {"7:30:00:00", false, 0},
      {"abc", false, 0},
      {"PM", false, 0},
      {"", false, 0},
  };
  for (const TCase& c : cases) {
    ExpectColourOnly(On(c.Text)->AsTime()->IsValid(), c.Want, c.Text);
    // No time of day is negative, so -1 proves below that a failed conversion wrote nothing.
    rtl::TDateTime value = -1;
    EXPECT_EQ(On(c.Text)->AsTime()->TryGetValue(value), c.Want) << c.Text;
    if (c.Want) {
      // The parser may add up the parts in another order than the table, so rounding can differ.
      // The tolerance is still far below one millisecond, which is about 1.2e-8 of a day.
      EXPECT_NEAR(value, c.Value, 1e-12) << c.Text;
    } else {
      EXPECT_EQ(value, -1) << "untouched: " << c.Text;
    }
  }
}

TEST_F(TypedValidator, TimeChecksAreColourOnly) {
  const double hour = 1.0 / 24;
  const double from = 8.0 / 24, to = 17.0 / 24; // as a dialog would compute its limits
  ExpectColourOnly(On("")->AsTime()->IsValidOrEmpty(), true, "empty");
  ExpectColourOnly(On("25")->AsTime()->IsValidOrEmpty(), false, "25");
  ExpectColourOnly(On("9:00")->AsTime()->IsBetween(from, to), true, "9:00");
  // Exactly the upper limit. The text and 17.0 / 24 reach the same time by separate calculations,
  // and a rounding difference must not push it out of the range; one minute later, 17:01, is
  // outside.
  ExpectColourOnly(On("5:00 PM")->AsTime()->IsBetween(from, to), true, "5:00 PM");
  ExpectColourOnly(On("17:01")->AsTime()->IsBetween(from, to), false, "17:01");
  // The limits 0 and 1 span the whole day, so this fails only because an empty text is no time and
  // is not read as midnight.
  ExpectColourOnly(On("")->AsTime()->IsBetween(0, 1), false, "empty between");
  EXPECT_NEAR(On("18:00")->AsTime()->GetValue(false), 0.75, 1e-12);

  rtl::FormatSettings().TimeSeparator = '.';
  rtl::FormatSettings().TimeAMString = "vorm.";
  rtl::FormatSettings().TimePMString = "nachm.";
  rtl::TDateTime value = 0;
  EXPECT_TRUE(On("8.15.30.5 nachm.")->AsTime()->TryGetValue(value));
  EXPECT_NEAR(value, 20 * hour + (15 * 60 + 30.5) / 86400.0, 1e-12);
  EXPECT_FALSE(On("8:15")->AsTime()->TryGetValue(value));
}

TEST_F(TypedValidator, IpV4Texts) {
  // Four parts of one to three digits, each at most 255. Leading zeros are fine up to three
  // digits, so "001" passes and "0001" does not. One closing point is tolerated, a second is not,
  // and blanks are refused on both sides.
  struct TCase {
    const char* Text;
    bool Want;
  } const cases[] = {
      {"192.168.0.1", true}, {"0.0.0.0", true},    {"001.002.003.004", true}, {"255.255.255.255", true},
      {"1.2.3.4.", true},    {"256.1.1.1", false}, {"1.2.3", false},          {"1.2.3.4.5", false},
      {"1..2.3", false},     {"1.2.3.a", false},   {"0001.2.3.4", false},     {" 1.2.3.4", false},
      {"1.2.3.4 ", false},   {"", false},          {"....", false},           {"1.2.3.4..", false},
      {"-1.2.3.4", false},   {"1.2.3.256", false},
  };
  for (const TCase& c : cases)
    ExpectColourOnly(On(c.Text)->AsIpV4()->IsValid(), c.Want, c.Text);
}

TEST_F(TypedValidator, IpV4IsValidOrEmptyPaintsAnEmptyTextInTheOkColour) {
  // The plain check refuses an empty text; this variant accepts it and must still paint it,
  // replacing the red set by On.
  ExpectColourOnly(On("")->AsIpV4()->IsValidOrEmpty(), true, "empty");
  ExpectColourOnly(On("10.0.0.1")->AsIpV4()->IsValidOrEmpty(), true, "address");
  ExpectColourOnly(On("10.0.0")->AsIpV4()->IsValidOrEmpty(), false, "three parts");
}

TEST_F(TypedValidator, TextLengths) {
  // Length counts characters, not bytes: the last row has six bytes of UTF-8 but three letters and
  // fits 3 to 3. Blanks count as well, so three of them exceed a maximum of 2. A minimum of 0 with
  // the largest 32-bit number as maximum accepts the empty text and the ordinary one.
  struct TCase {
    const char* Text;
    int32_t Min, Max;
    bool Want;
    const char* Message;
  } const cases[] = {
      {"ab", 3, 10, false, "Text is too short (min. 3 characters)"},
      {"abc", 3, 10, true, ""},
      {"abcdefghij", 3, 10, true, ""},
      {"abcdefghijk", 3, 10, false, "Text is too long (max. 10 characters)"},
      {"", 0, 2147483647, true, ""},
      {"any text at all", 0, 2147483647, true, ""},
      {"   ", 1, 2, false, "Text is too long (max. 2 characters)"},
      {"", 1, 5, false, "Text is too short (min. 1 characters)"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", 3, 3, true, ""}, // three letters in six bytes
  };
  for (const TCase& c : cases) {
    // The text must be handed out on failure too, so the variable starts with a value that no row
    // contains. The overload without it is then held to the same outcome.
    std::string checked = "unset";
    ExpectProtocol(On(c.Text)->AsText()->IsValid(checked, c.Min, c.Max), c.Want, c.Message, c.Text);
    EXPECT_EQ(checked, c.Text);
    EXPECT_EQ(On(c.Text)->AsText()->IsValid(c.Min, c.Max), c.Want) << c.Text;
  }
}

TEST_F(TypedValidator, GettersRaiseTheQuotedTextAndFocusTheEdit) {
  // A second edit is needed to hold the focus; with FEdit alone, a getter that wrongly took the
  // focus could not be noticed.
  auto* other = new gui::TEdit(&FForm);
  other->SetBounds(10, 50, 80, 21);
  FForm.Show();
  // Widgets receive keyboard focus only in an active window, so the focus checks below would mean
  // nothing before this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FForm));
  using TGetter = std::function<void(IjxEditValidator&, bool)>;
  struct TCase {
    const char* Name;
    TGetter Get;
    const char* Text;
    const char* Message;
  } const cases[] = {
      {"integer", [](IjxEditValidator& _V, bool _FocusOnError) { _V.AsInteger()->GetValue(_FocusOnError); }, "12a",
       "\"12a\" is not a valid integer value."},
      {"edit integer", [](IjxEditValidator& _V, bool _FocusOnError) { _V.GetInteger(_FocusOnError); }, "",
       "\"\" is not a valid integer value."},
      {"float", [](IjxEditValidator& _V, bool _FocusOnError) { _V.AsFloat()->GetValue(_FocusOnError); }, "1,000.5",
       "\"1,000.5\" is not a valid floating point value."},
      {"edit float", [](IjxEditValidator& _V, bool _FocusOnError) { _V.GetFloat(_FocusOnError); }, "x",
       "\"x\" is not a valid floating point value."},
      {"date", [](IjxEditValidator& _V, bool _FocusOnError) { _V.AsDate()->GetValue(_FocusOnError); }, "32.1.2023",
       "\"32.1.2023\" is not a valid date value."},
      {"time", [](IjxEditValidator& _V, bool _FocusOnError) { _V.AsTime()->GetValue(_FocusOnError); }, "25:00",
       "\"25:00\" is not a valid time of day value."},
  };
  for (const TCase& c : cases) {
    for (bool focus : {false, true}) {
      // Each round starts with the focus away from the validated edit, because the round before
      // may have moved it there.
      other->setFocus();
      ASSERT_SOON(other->hasFocus());
      auto validator = On(c.Text);
      try {
        c.Get(*validator, focus);
        ADD_FAILURE() << c.Name << ": no error";
      } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), c.Message) << c.Name;
      }
      // A focus change may arrive with a delay and is waited for.
      if (focus) {
        EXPECT_SOON(FEdit->hasFocus()) << c.Name;
      } else {
        EXPECT_TRUE(other->hasFocus()) << c.Name << " without focusing";
      }
      EXPECT_EQ(FEdit->Color(), gui::clRed) << c.Name << ": getters do not paint";
      EXPECT_TRUE(FValidator->AllValid()) << c.Name;
    }
  }
}

TEST_F(TypedValidator, GettersOnAHiddenEditStillRaiseTheConversionError) {
  FForm.Show();
  // A hidden edit cannot take the focus that GetValue(true) asks for. The caller must still get
  // the conversion error, not one about focusing and not silence.
  FEdit->hide();
  for (const auto& get : std::initializer_list<std::function<void()>>{
           [&] { On("q")->AsInteger()->GetValue(true); }, [&] { On("q")->AsFloat()->GetValue(true); },
           [&] { On("q")->AsDate()->GetValue(true); }, [&] { On("q")->AsTime()->GetValue(true); }})
    EXPECT_THROW(get(), rtl::EConvertError);
}

} // namespace
