// The input validator on real controls of a form: the check protocol (colours, pass result, first
// error, markers with their hints), Clear, markers on and off, shared markers and their placement,
// and text that reads on the error colour under light and dark palettes.
#include "u_jxInputValidator.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "GuiWait.h"
#include "gui/Bitmap.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "u_jxInputValidatorControls.h"

namespace {

// The exact text that IsBetween(1, 1000) records. It is the same whether the input is a number out
// of range, such as "0", or no number at all, such as "abc", so one constant serves both kinds of
// failure.
const std::string Between1And1000 = "Value must be between 1 and 1000.";

// Fixture with one validator and two edits on a form that stays unshown unless a test shows it.
// The edits need distinct names because markers are shared between controls of the same name. Both
// start at x 10 and are 100 wide, so a marker beside either of them begins at x 110.
class InputValidator : public ::testing::Test {
protected:
  InputValidator() {
    FEdit->SetName("ed_First");
    FEdit->SetBounds(10, 20, 100, 21);
    FOther->SetName("ed_Second");
    FOther->SetBounds(10, 60, 100, 21);
  }

  /// The marker pictures on the form, in creation order.
  QList<gui::TImage*> Markers() const { return FForm.findChildren<gui::TImage*>(); }

  /// One chain as the go-to-line dialog runs it.
  bool CheckBetween(gui::TEdit* _Edit, const std::string& _Text) {
    _Edit->SetText(_Text);
    // CheckEdit and AsInteger make fresh objects for each call, so what lasts from one check to
    // the next is FValidator's own state: the pass result, the first error and the markers.
    return FValidator->CheckEdit(_Edit)->AsInteger()->IsBetween(1, 1000);
  }

  std::string FirstError() {
    // The preset text shows that GetResult also writes when there is no error: a test that expects
    // "" would otherwise see "unset".
    std::string error = "unset";
    FValidator->GetResult(error);
    return error;
  }

  // Must stay above the edits: members are initialised in the order of their declaration, and the
  // edits take the form's address as their parent. As their parent the form also deletes them, so
  // the raw pointers below need no cleanup.
  gui::TForm FForm;
  gui::TEdit* FEdit = new gui::TEdit(&FForm);
  gui::TEdit* FOther = new gui::TEdit(&FForm);
  // Declared after the form, so it goes first, as in a dialog that keeps it in a field.
  std::shared_ptr<IjxInputValidator> FValidator = CreateInputValidator(gui::clWindow, gui::clYellow);
};

// GetColor only translates a result into a colour. Asking for the failure colour must leave the
// pass valid, which is why AllValid is read again at the end.
TEST_F(InputValidator, NewValidatorIsAllValidWithoutError) {
  std::string error = "unset";
  EXPECT_TRUE(FValidator->AllValid());
  EXPECT_TRUE(FValidator->GetResult(error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(FValidator->GetColor(true), gui::clWindow);
  EXPECT_EQ(FValidator->GetColor(false), gui::clYellow);
  EXPECT_TRUE(FValidator->AllValid()) << "GetColor records nothing";
}

// RecordResult answers with the colour to paint, while RecordResultMsg hands back the flag it was
// given. A failure and a message are kept apart: RecordResult(false) fails the pass with no
// message, and AddError stores a message without failing the pass.
TEST_F(InputValidator, RecordingOperations) {
  EXPECT_EQ(FValidator->RecordResult(true), gui::clWindow);
  EXPECT_TRUE(FValidator->AllValid());
  EXPECT_EQ(FValidator->RecordResult(false), gui::clYellow);
  EXPECT_FALSE(FValidator->AllValid());
  EXPECT_EQ(FirstError(), "");

  // A recorded failure stays until Clear, so without this call the AllValid expectation further
  // down could not hold.
  FValidator->Clear();
  EXPECT_TRUE(FValidator->RecordResultMsg(true, "ignored"));
  EXPECT_EQ(FirstError(), "") << "a passing result keeps no message";
  FValidator->AddError("");
  EXPECT_EQ(FirstError(), "") << "an empty message is no error";
  EXPECT_TRUE(FValidator->AllValid()) << "AddError alone does not fail the pass";
  // These two and the AddError after them offer three messages in a row, and only the first is
  // kept. The empty AddError above did not take that place.
  EXPECT_FALSE(FValidator->RecordResultMsg(false, "first"));
  EXPECT_FALSE(FValidator->RecordResultMsg(false, "second"));
  FValidator->AddError("third");
  EXPECT_EQ(FirstError(), "first");
  EXPECT_FALSE(FValidator->AllValid());
}

TEST_F(InputValidator, FailingCheckPaintsRecordsAndShowsItsMarker) {
  FValidator->SetShowMarkers(true);
  // isVisible is true only when the parents are shown as well, so this test needs the form on
  // screen. The other tests ask isHidden, which looks at the widget's own state and works on a
  // form that was never shown.
  FForm.Show();
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  EXPECT_EQ(FEdit->Color(), gui::clYellow);
  EXPECT_FALSE(FValidator->AllValid());
  EXPECT_EQ(FirstError(), Between1And1000);
  ASSERT_EQ(Markers().size(), 1);
  gui::TImage* marker = Markers().front();
  EXPECT_TRUE(marker->isVisible());
  EXPECT_EQ(marker->Hint(), Between1And1000);
  EXPECT_TRUE(marker->ShowHint());
  EXPECT_EQ(marker->toolTip().toStdString(), Between1And1000) << "the hint shows on hover";
  EXPECT_EQ(marker->Name(), "");
  // The marker is a sibling of the edit, not its child, so its position is in the same coordinates
  // as the edit's bounds.
  EXPECT_EQ(marker->parentWidget(), FEdit->parentWidget());

  // Clear drops the recorded failure first. The passing check then has to repaint the edit, hide
  // the existing marker and empty its hint, and the pointer taken above stays valid because the
  // picture is reused.
  FValidator->Clear();
  EXPECT_TRUE(CheckBetween(FEdit, "5"));
  EXPECT_EQ(FEdit->Color(), gui::clWindow);
  EXPECT_TRUE(FValidator->AllValid());
  EXPECT_EQ(FirstError(), "");
  ASSERT_EQ(Markers().size(), 1) << "the marker is reused, not made again";
  EXPECT_FALSE(marker->isVisible());
  EXPECT_EQ(marker->Hint(), "");
}

// Two controls fail in one pass: FEdit, which was given no text, and FOther, whose 0 lies below 1.
// GetResult reports the message of the check that ran first, while each control gets a marker of
// its own.
TEST_F(InputValidator, FirstErrorOfThePassWinsAndClearStartsAgain) {
  FValidator->SetShowMarkers(true);
  EXPECT_FALSE(FValidator->CheckEdit(FEdit)->AsInteger()->IsGreaterThan(7));
  EXPECT_FALSE(CheckBetween(FOther, "0"));
  EXPECT_EQ(FirstError(), "Value must be greater than 7.");
  EXPECT_EQ(Markers().size(), 2);
  for (gui::TImage* marker : Markers())
    EXPECT_FALSE(marker->isHidden());

  FValidator->Clear();
  EXPECT_TRUE(FValidator->AllValid());
  EXPECT_EQ(FirstError(), "");
  for (gui::TImage* marker : Markers())
    EXPECT_TRUE(marker->isHidden()) << "Clear hides every marker";
  // The colour belongs to the control and changes with its next check, so after Clear an edit can
  // still be yellow although the pass counts as valid.
  EXPECT_EQ(FEdit->Color(), gui::clYellow) << "Clear repaints nothing";
}

// IsValidInteger called on the edit validator itself only paints and records the result. The
// message and the marker come with the typed validators, such as the one AsInteger returns.
TEST_F(InputValidator, ColourOnlyFailureKeepsNoMessageAndLeavesTheMarker) {
  FValidator->SetShowMarkers(true);
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  FValidator->Clear();
  FEdit->SetText("x");
  EXPECT_FALSE(FValidator->CheckEdit(FEdit)->IsValidInteger());
  EXPECT_FALSE(FValidator->AllValid());
  EXPECT_EQ(FirstError(), "");
  EXPECT_EQ(FEdit->Color(), gui::clYellow);
  ASSERT_EQ(Markers().size(), 1);
  EXPECT_TRUE(Markers().front()->isHidden()) << "a colour-only check does not show the marker";

  // Brings the marker back through a typed check, so that the colour-only pass that follows has a
  // visible marker it could wrongly hide.
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  FEdit->SetText("5");
  EXPECT_TRUE(FValidator->CheckEdit(FEdit)->IsValidInteger());
  EXPECT_FALSE(Markers().front()->isHidden()) << "nor does a passing one hide it";
}

// A new validator has its markers off. Painting and recording do not depend on that switch.
TEST_F(InputValidator, MarkersOffPaintButMakeNoPicture) {
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  EXPECT_EQ(FEdit->Color(), gui::clYellow);
  EXPECT_EQ(FirstError(), Between1And1000) << "the message counts without markers";
  EXPECT_TRUE(Markers().isEmpty());
}

TEST_F(InputValidator, MarkersOffFreesThePicturesAndOnMakesNewOnes) {
  FValidator->SetShowMarkers(true);
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  EXPECT_TRUE(CheckBetween(FOther, "3")) << "a passing check makes a hidden marker";
  ASSERT_EQ(Markers().size(), 2);
  // A QPointer turns null when its object is destroyed, so it tells a deleted picture from one
  // that was merely hidden or taken off the form. No event loop runs between the switch and the
  // expectations, so the deletion has to happen inside SetShowMarkers itself.
  QPointer<gui::TImage> first = Markers()[0];
  QPointer<gui::TImage> second = Markers()[1];
  EXPECT_FALSE(first->isHidden());
  EXPECT_TRUE(second->isHidden());

  FValidator->SetShowMarkers(false);
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.isNull());
  EXPECT_TRUE(Markers().isEmpty());
  // With markers off the check still fails and paints, but it must not bring a picture back.
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  EXPECT_TRUE(Markers().isEmpty());

  FValidator->SetShowMarkers(true);
  EXPECT_TRUE(Markers().isEmpty()) << "pictures come only with checks";
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  ASSERT_EQ(Markers().size(), 1);
  EXPECT_FALSE(Markers().front()->isHidden());
  EXPECT_EQ(Markers().front()->Hint(), Between1And1000);
}

// The control's name decides which marker it gets, and two empty names count as the same name. The
// second check therefore finds the first control's picture and changes only its hint.
TEST_F(InputValidator, ControlsWithoutANameShareOneMarkerBesideTheFirst) {
  FValidator->SetShowMarkers(true);
  FEdit->SetName("");
  FOther->SetName("");
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  EXPECT_FALSE(FValidator->CheckEdit(FOther)->AsInteger()->IsLessThan(0));
  ASSERT_EQ(Markers().size(), 1);
  gui::TImage* marker = Markers().front();
  EXPECT_EQ(marker->Hint(), "Value must be smaller than 0.") << "the last check's message";
  // FEdit starts at y 20 and is 21 high, so the marker lies at 24. Beside FOther, which starts at
  // 60, it would lie at 64.
  EXPECT_EQ(marker->y(), FEdit->y() + 4) << "it stays beside the first control";
  // FEdit still holds "abc" at this point. With a shared marker the latest check decides, even if
  // the other control is still wrong.
  EXPECT_TRUE(CheckBetween(FOther, "1"));
  EXPECT_TRUE(marker->isHidden()) << "the other control's pass hides it";
}

TEST_F(InputValidator, NamesDifferingInLetterCaseShareAMarker) {
  FValidator->SetShowMarkers(true);
  FEdit->SetName("ed_Line");
  FOther->SetName("ED_LINE");
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  EXPECT_FALSE(CheckBetween(FOther, "abc"));
  EXPECT_EQ(Markers().size(), 1);
  // The name is looked up at each check, so a control renamed later no longer finds the shared
  // marker and gets a second one.
  FOther->SetName("ed_Line2");
  EXPECT_FALSE(CheckBetween(FOther, "abc"));
  EXPECT_EQ(Markers().size(), 2);
}

// The heights are picked to tell the rounding rules apart. 21 gives 4.5 and must become 4, where
// rounding halves up gives 5; 23 gives 5.5 and must become 6, where cutting off gives 5. Below 12
// the marker is taller than the control and may start above it: 9 gives -1.5, which becomes -2.
TEST_F(InputValidator, MarkerSitsRightOfTheControlCentredWithHalvesToEven) {
  struct TCase {
    int Height;
    int WantOffset; // round(height / 2 - 6), halves to even
  } const cases[] = {{21, 4}, {20, 4}, {22, 5}, {23, 6}, {25, 6}, {27, 8}, {12, 0}, {11, 0}, {9, -2}, {7, -2}};
  for (const TCase& c : cases) {
    // Each height needs its own form and validator, because a marker keeps the place it was first
    // given and a reused one would report the offset of the case before.
    gui::TForm form;
    auto* edit = new gui::TEdit(&form);
    edit->SetBounds(30, 40, 75, c.Height);
    auto validator = CreateInputValidator(gui::clWindow, gui::clYellow);
    validator->SetShowMarkers(true);
    edit->SetText("0");
    // The outcome does not matter here, as a passing check would make the marker too, only hidden.
    // 0 lies outside 1 to 9, so this one shows.
    validator->CheckEdit(edit)->AsInteger()->IsBetween(1, 9);
    auto markers = form.findChildren<gui::TImage*>();
    ASSERT_EQ(markers.size(), 1);
    // The left edge is the control's right edge, 30 + 75 = 105, and the picture measures 12 by 12
    // whatever the control's height.
    EXPECT_EQ(markers.front()->geometry(), QRect(105, 40 + c.WantOffset, 12, 12)) << "height " << c.Height;
  }
}

TEST_F(InputValidator, MarkerKeepsItsPlaceWhenTheControlMoves) {
  FValidator->SetShowMarkers(true);
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  ASSERT_EQ(Markers().size(), 1);
  EXPECT_EQ(Markers().front()->geometry(), QRect(110, 24, 12, 12)) << "21 pixels high: 4 below the top";
  // Placed anew, the marker would go to x 200 + 50 = 250 and y 100 + 9 = 109, since 30 / 2 - 6 is
  // 9. The expectation below holds it at its first place instead.
  FEdit->SetBounds(200, 100, 50, 30);
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  EXPECT_EQ(Markers().front()->geometry(), QRect(110, 24, 12, 12));
}

TEST_F(InputValidator, MarkerPictureIsTheRedDiscDrawnTransparent) {
  EXPECT_EQ(std::string(InputValidatorMarkerHex).size(), 2444u);
  FValidator->SetShowMarkers(true);
  EXPECT_FALSE(CheckBetween(FEdit, "abc"));
  ASSERT_EQ(Markers().size(), 1);
  gui::TImage* marker = Markers().front();
  const gui::TBitmap& bitmap = marker->Picture()->Bitmap();
  ASSERT_EQ(bitmap.Width(), 12);
  ASSERT_EQ(bitmap.Height(), 12);
  EXPECT_TRUE(marker->Transparent());
  EXPECT_TRUE(marker->AutoSize());
  const gui::TColor cream = gui::RGB(255, 251, 240);
  EXPECT_EQ(bitmap.TransparentColor(), cream);
  // The samples sit mostly in pairs on either side of an edge, so a picture shifted by one pixel
  // or turned upside down fails. In row 0, for instance, x 3 is still cream and x 4 already red,
  // and in the last row x 7 is red and x 8 cream.
  struct TPixel {
    int X, Y;
    gui::TColor Want;
  } const pixels[] = {{0, 0, cream},        {3, 0, cream},       {4, 0, gui::clRed},   {7, 11, gui::clRed},
                      {8, 11, cream},       {1, 1, cream},       {2, 1, gui::clRed},   {0, 2, cream},
                      {0, 4, gui::clRed},   {11, 7, gui::clRed}, {11, 8, cream},       {5, 2, gui::clWhite},
                      {6, 5, gui::clWhite}, {5, 6, gui::clRed},  {6, 8, gui::clWhite}, {5, 9, gui::clWhite},
                      {4, 3, gui::clRed},   {5, 10, gui::clRed}};
  for (const TPixel& p : pixels)
    EXPECT_EQ(bitmap.Pixel(p.X, p.Y), p.Want) << p.X << "," << p.Y;
  // The bitmap keeps its cream pixels as a colour, and transparency appears only in the image made
  // for drawing: the corner gets alpha 0, a pixel within the disc the full 255.
  const QImage drawn = bitmap.DrawImage();
  EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << "cream is not drawn";
  EXPECT_EQ(qAlpha(drawn.pixel(5, 5)), 255);
}

TEST_F(InputValidator, ControlWithoutParentRecordsButGetsNoMarker) {
  FValidator->SetShowMarkers(true);
  // A marker is placed on the control's parent, and this edit has none. The check must still paint
  // and record, and must not fall back to hanging the picture on the edit itself.
  gui::TEdit orphan(nullptr);
  EXPECT_FALSE(CheckBetween(&orphan, "abc"));
  EXPECT_EQ(orphan.Color(), gui::clYellow);
  EXPECT_EQ(FirstError(), Between1And1000);
  EXPECT_TRUE(Markers().isEmpty());
  EXPECT_TRUE(orphan.findChildren<gui::TImage*>().isEmpty());
}

TEST_F(InputValidator, MarkerOfAControlOnAPanelLiesOnThePanel) {
  FValidator->SetShowMarkers(true);
  auto* panel = new QWidget(&FForm);
  panel->setGeometry(50, 50, 300, 100);
  auto* edit = new gui::TEdit(panel);
  edit->SetName("ed_OnPanel");
  edit->SetBounds(5, 6, 40, 21);
  EXPECT_FALSE(CheckBetween(edit, ""));
  auto markers = panel->findChildren<gui::TImage*>();
  ASSERT_EQ(markers.size(), 1);
  // The numbers are in the panel's coordinates: x 5 + 40 = 45, y 6 + 4 = 10. Measured on the form,
  // the panel's own offset of 50 would be added to both.
  EXPECT_EQ(markers.front()->geometry(), QRect(45, 10, 12, 12));
}

// The edit validator that CheckEdit returns is a temporary and is gone after the statement. What
// AsInteger returned must therefore keep the input validator alive on its own once the fixture
// lets go of its reference.
TEST_F(InputValidator, ChainKeepsItsInputValidatorAlive) {
  std::weak_ptr<IjxInputValidator> watch = FValidator;
  auto chain = FValidator->CheckEdit(FEdit)->AsInteger();
  FValidator.reset();
  ASSERT_FALSE(watch.expired());
  FEdit->SetText("abc");
  EXPECT_FALSE(chain->IsValid());
  EXPECT_FALSE(watch.lock()->AllValid());
  // Nothing else may hold a reference: with the chain gone the count has to reach zero, so a cycle
  // between the validators would show here.
  chain.reset();
  EXPECT_TRUE(watch.expired());
}

// Memo and combobox give their text. A label counts as a control without text, so its caption "56"
// is not read and the result is empty.
TEST_F(InputValidator, TextKinds) {
  auto* memo = new gui::TMemo(&FForm);
  memo->SetText("12");
  auto* combobox = new gui::TComboBox(&FForm);
  combobox->SetText("34");
  auto* label = new gui::TLabel(&FForm);
  label->SetCaption("56");
  struct TCase {
    QWidget* Control;
    const char* Want;
  } const cases[] = {{memo, "12"}, {combobox, "34"}, {label, ""}};
  for (const TCase& c : cases) {
    TTextControlValidator validator(c.Control, FValidator);
    EXPECT_EQ(validator.Text(), c.Want);
  }
}

/// A text source that counts how often it is asked.
class TFixedText : public IjxControlTextSource {
public:
  explicit TFixedText(std::string _Text) : FText(std::move(_Text)) {}
  void GetText(std::string& _Text) override {
    ++Calls;
    _Text = FText;
  }
  // Raised by each GetText call, so a test can tell how many reads a chain of calls costs.
  int Calls = 0;

private:
  std::string FText;
};

TEST_F(InputValidator, TextSourceReplacesTheControlsTextAlsoAfterConversion) {
  auto source = std::make_shared<TFixedText>("42");
  FEdit->SetText("not a number");
  auto edit = std::make_shared<TEditValidator>(FEdit, FValidator, source);
  EXPECT_TRUE(edit->IsValidInteger());
  // Both bounds belong to the range, so 42 passes between 42 and 42.
  EXPECT_TRUE(edit->AsInteger()->IsBetween(42, 42));
  int32_t value = 0;
  EXPECT_TRUE(edit->AsInteger()->TryGetValue(value));
  EXPECT_EQ(value, 42);
  // One read for each of the three chains above. AsInteger together with the check on it asks the
  // source just once.
  EXPECT_EQ(source->Calls, 3);
  EXPECT_FALSE(FValidator->CheckEdit(FEdit)->IsValidInteger()) << "CheckEdit makes one without a source";
}

// SetValidMsg paints and records the message, but leaves the marker alone even with markers on.
// SetMarker is the call for that.
TEST_F(InputValidator, SetValidMsgRecordsTheMessageButSetsNoMarker) {
  FValidator->SetShowMarkers(true);
  auto edit = FValidator->CheckEdit(FEdit);
  EXPECT_FALSE(edit->SetValidMsg(false, "custom"));
  EXPECT_EQ(FEdit->Color(), gui::clYellow);
  EXPECT_EQ(FirstError(), "custom");
  EXPECT_TRUE(Markers().isEmpty());
  EXPECT_TRUE(edit->SetResult(true));
  EXPECT_EQ(FEdit->Color(), gui::clWindow);
  // The later success repaints the edit but does not undo the failure recorded before it. Only
  // Clear does that.
  EXPECT_FALSE(FValidator->AllValid());
}

// SetMarker makes the picture if needed, sets its hint and stores the message as an error, but
// leaves the pass result untouched. A caller who wants the pass to fail has to record that
// separately.
TEST_F(InputValidator, SetMarkerDirectly) {
  FValidator->SetShowMarkers(true);
  FValidator->SetMarker(FEdit, "");
  ASSERT_EQ(Markers().size(), 1);
  EXPECT_TRUE(Markers().front()->isHidden()) << "made hidden for an empty message";
  EXPECT_TRUE(FValidator->AllValid());
  FValidator->SetMarker(FEdit, "look here");
  EXPECT_FALSE(Markers().front()->isHidden());
  EXPECT_EQ(FirstError(), "look here");
  EXPECT_TRUE(FValidator->AllValid()) << "a marker alone fails nothing";
}

// The ratio divides the lighter luminance plus 0.05 by the darker plus 0.05. White on black gives
// 1.05 / 0.05 = 21, the order of the two colours does not matter, and equal colours give 1. The
// two greys lie on either side of 4.5, the limit for readable text used further down.
TEST(ContrastRatio, MatchesTheWcagFigures) {
  const struct TCase {
    QColor First, Second;
    double Want;
  } cases[] = {
      {Qt::black, Qt::white, 21.0},
      {Qt::white, Qt::black, 21.0},
      {QColor(0x77, 0x77, 0x77), Qt::white, 4.48}, // just short of readable
      {QColor(0x76, 0x76, 0x76), Qt::white, 4.54}, // just readable
      {Qt::yellow, Qt::black, 19.56},
      {QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56), 1.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.First.name().toStdString() + " on " + c.Second.name().toStdString());
    EXPECT_NEAR(ContrastRatio(c.First, c.Second), c.Want, 0.005);
  }
}

/// Puts `_Palette` on the whole application while it lives, then the one before.
class TAppPalette {
public:
  // The old palette is saved in the initialiser, before the body replaces it. Objects of this
  // class must end in reverse order of their creation, which scopes ensure, or an earlier palette
  // would be put back too soon.
  explicit TAppPalette(const QPalette& _Palette) : FBefore(QApplication::palette()) {
    QApplication::setPalette(_Palette);
  }
  ~TAppPalette() { QApplication::setPalette(FBefore); }
  TAppPalette(const TAppPalette&) = delete;
  TAppPalette& operator=(const TAppPalette&) = delete;

private:
  QPalette FBefore;
};

/// A dark desktop theme's palette: light text on dark grounds.
QPalette DarkPalette() {
  // Qt derives the other colours from this one button colour. Those that matter here are then set
  // outright, with a separate value for disabled text, so that the restoring check can notice a
  // mix-up of the colour groups.
  QPalette dark(QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    dark.setColor(QPalette::Active, role, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Inactive, role, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Disabled, role, QColor(0x7F, 0x7F, 0x7F));
  }
  return dark;
}

/// The strongest contrast to `_Background` among the pixels painted inside the edit's frame,
/// which are the text's when the edit holds some.
double StrongestContrastInside(gui::TEdit* _Edit, const QColor& _Background) {
  const QImage image = _Edit->grab().toImage();
  // Leaves out 4 pixels on each side so that the frame's colours do not count as text. For an edit
  // of 100 by 21 that leaves 92 by 13 at a device pixel ratio of 1.
  const QRect inside = image.rect().adjusted(4, 4, -4, -4);
  // 1 is the lowest ratio there is, so an area painted wholly in the background colour returns 1
  // and fails a test for 4.5.
  double strongest = 1.0;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      strongest = std::max(strongest, ContrastRatio(image.pixelColor(x, y), _Background));
  return strongest;
}

TEST(InputValidatorColours, AFailedEditsTextReadsOnItsColourAndPassingRestoresThePalettes) {
  // Taken from the style and not from the application, whose palette may follow the theme of the
  // desktop the test runs on.
  const QPalette standard = QApplication::style()->standardPalette();
  const struct TCase {
    const char* Name;
    QPalette Palette;
    gui::TColor ErrColor;
  } cases[] = {
      {"standard palette, yellow", standard, gui::clYellow},
      {"dark palette, yellow", DarkPalette(), gui::clYellow},
      {"standard palette, navy", standard, gui::clNavy},
      {"dark palette, navy", DarkPalette(), gui::clNavy},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Set before the form is built and, being declared first, undone last, so the edit lives its
    // whole life under this palette.
    TAppPalette applied(c.Palette);
    gui::TForm form;
    auto* edit = new gui::TEdit(&form);
    edit->SetBounds(10, 20, 100, 21);
    // No integer, so the check fails, and made of broad letters whose strokes leave clear pixels
    // to measure.
    edit->SetText("MMMM");
    std::shared_ptr<IjxInputValidator> validator = CreateInputValidator(gui::clWindow, c.ErrColor);

    EXPECT_FALSE(validator->CheckEdit(edit)->AsInteger()->IsValid());
    const QColor background = gui::ColorToQColor(c.ErrColor);
    // Disabled text is left out of the contrast demand, but the restoring check below does cover
    // it.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      EXPECT_EQ(edit->palette().color(group, QPalette::Base), background);
      for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        EXPECT_GE(ContrastRatio(edit->palette().color(group, role), background), 4.5) << group << " " << role;
    }
    EXPECT_GE(StrongestContrastInside(edit, background), 4.5) << "the text as painted";

    edit->SetText("12");
    EXPECT_TRUE(validator->CheckEdit(edit)->AsInteger()->IsValid());
    // Painting clWindow has to give back the palette's own ground, which for the dark palette is a
    // dark grey and not white.
    EXPECT_EQ(edit->palette().color(QPalette::Base), c.Palette.color(QPalette::Base));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        EXPECT_EQ(edit->palette().color(group, role), c.Palette.color(group, role)) << group << " " << role;
  }
}

// Spells the identifiers out, so a change to one of them fails here. All eleven differ, so one
// copied to another interface would show as well.
TEST_F(InputValidator, GuidsAreTheInterfaceIdentifiers) {
  EXPECT_EQ(IjxInputValidator::Guid, "{34A614E5-D47F-4FDB-A2A1-8A8E6C0C0410}");
  EXPECT_EQ(IjxControlTextSource::Guid, "{A5C61A11-87B4-47C3-AAA2-13A59A2E840E}");
  EXPECT_EQ(IjxEditValidator::Guid, "{0FAA1AA1-484C-4132-9667-84893AA2BE3F}");
  EXPECT_EQ(IjxComboboxValidator::Guid, "{B443303D-CEC3-4B1C-885C-6A8B76695FD9}");
  EXPECT_EQ(IjxCheckboxValidator::Guid, "{5B2974A5-A433-4874-BD3E-CC86E7489AA3}");
  EXPECT_EQ(IjxIntegerValidator::Guid, "{8F794F3E-FC5A-42B1-8E9D-9C33ECC96378}");
  EXPECT_EQ(IjxFloatValidator::Guid, "{C11C7D9E-09BD-425B-9F7F-7D251B9AC4E3}");
  EXPECT_EQ(IjxDateValidator::Guid, "{80C45A30-6137-4AA7-9AD0-198FFF36908A}");
  EXPECT_EQ(IjxTimeValidator::Guid, "{7B716723-DE12-4EC5-A549-3D3A08E00DC9}");
  EXPECT_EQ(IjxIpV4Validator::Guid, "{ADC68B27-96CC-4341-B4BF-60929EFF0A45}");
  EXPECT_EQ(IjxTextValidator::Guid, "{DDCC86C2-C2F6-4C6B-8F8F-37FF4F55BDDB}");
}

} // namespace
