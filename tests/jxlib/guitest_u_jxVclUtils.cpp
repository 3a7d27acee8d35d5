// Form placement over given monitors and work areas, and the control utilities: bitmaps from
// hex text (the validators' marker picture among them), quiet combobox index, focusing.
#include "u_jxVclUtils.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "gui/Application.h"
#include "gui/Bitmap.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "rtl/Exceptions.h"

namespace {

using gui::Rect;
using gui::TRect;

/// Fixed monitors for one test; the real screens come back afterwards.
class TFakeMonitors {
public:
  // Use one at a time: the destructor returns to the system's monitors and not to an earlier fake
  // set, so nesting two would end the outer one early.
  TFakeMonitors(const std::vector<gui::TMonitorRects>& _Monitors, int _Width = 1920, int _Height = 1080) {
    gui::Screen()->UseMonitors(_Monitors, _Width, _Height);
  }
  ~TFakeMonitors() { gui::Screen()->UseSystemMonitors(); }
};

// The first rectangle is the whole monitor, the second its work area, 40 pixels shorter at the
// bottom as if a task bar were there.
const gui::TMonitorRects FullHd{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040)};

TEST(FormPlacement, FitBoxIntoAreaMovesRightThenLeftThenBottomThenTop) {
  // Later corrections win over earlier ones, so a box too big for the area ends at its left and
  // top. In that row the right edge first pulls left to 60 - 80 = -20, then the left edge sets it
  // to 10. Touching is not crossing: 70 + 30 = 100 stays. In the last row only left and bottom
  // act, giving 1920 and 1040 - 127 = 913.
  struct TCase {
    const char* Name;
    TRect Area;
    int32_t Left, Top, Width, Height;
    int32_t WantLeft, WantTop;
  } cases[] = {
      {"inside", Rect(0, 0, 100, 100), 10, 20, 30, 30, 10, 20},
      {"touching right and bottom", Rect(0, 0, 100, 100), 70, 70, 30, 30, 70, 70},
      {"crossing right", Rect(0, 0, 100, 100), 80, 10, 30, 30, 70, 10},
      {"crossing left", Rect(0, 0, 100, 100), -5, 10, 30, 30, 0, 10},
      {"crossing bottom", Rect(0, 0, 100, 100), 10, 90, 30, 30, 10, 70},
      {"crossing top", Rect(0, 30, 100, 100), 10, 5, 30, 30, 10, 30},
      {"wider and taller: left and top win", Rect(10, 20, 60, 70), 40, 40, 80, 90, 10, 20},
      {"offset area", Rect(1920, 0, 3840, 1040), 1800, 1000, 233, 127, 1920, 913},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int32_t left = c.Left, top = c.Top;
    FitBoxIntoArea(c.Area, left, top, c.Width, c.Height);
    EXPECT_EQ(left, c.WantLeft);
    EXPECT_EQ(top, c.WantTop);
    // The same cases go through the rectangle variant, which must agree with the box variant and
    // also report the unchanged size. The -1 values show that both outputs are written.
    TRect r = gui::Bounds(c.Left, c.Top, c.Width, c.Height);
    int32_t w = -1, h = -1;
    MoveRectIntoArea(c.Area, r, w, h);
    EXPECT_EQ(r, gui::Bounds(c.WantLeft, c.WantTop, c.Width, c.Height));
    EXPECT_EQ(w, c.Width);
    EXPECT_EQ(h, c.Height);
  }
}

TEST(FormPlacement, FindMonitorOfPointCountsAllFourEdgesAndTakesTheFirstInOrder) {
  const gui::TMonitorRects left{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040)};
  const gui::TMonitorRects right{Rect(1920, 0, 3840, 1080), Rect(1920, 0, 3840, 1040)};
  // The search uses work areas, so y = 1041 is on no monitor although the screen reaches 1080.
  // Right and bottom edges count as inside, which makes x = 1920 belong to both neighbours; the
  // one listed first is taken, as the two rows with swapped order show.
  struct TCase {
    const char* Name;
    std::vector<gui::TMonitorRects> Monitors;
    gui::TPoint Point;
    int Want; // index in the list, -1 for none
  } cases[] = {
      {"top-left corner", {left, right}, gui::Point(0, 0), 0},
      {"bottom edge of the work area", {left, right}, gui::Point(500, 1040), 0},
      {"on the task bar", {left, right}, gui::Point(500, 1041), -1},
      {"shared edge, left listed first", {left, right}, gui::Point(1920, 500), 0},
      {"shared edge, right listed first", {right, left}, gui::Point(1920, 500), 0},
      {"right edge of the right monitor", {left, right}, gui::Point(3840, 10), 1},
      {"beyond every monitor", {left, right}, gui::Point(3841, 10), -1},
      {"above the desktop", {left, right}, gui::Point(10, -1), -1},
      {"no monitors", {}, gui::Point(10, 10), -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeMonitors fake(c.Monitors);
    gui::TMonitor* found = FindMonitorOfPoint(c.Point);
    EXPECT_EQ(found, c.Want < 0 ? nullptr : gui::Screen()->Monitors(c.Want));
  }
}

TEST(FormPlacement, MoveRectIntoMonitorWithoutAMonitorChangesNothing) {
  TRect r = Rect(-50, -50, 10, 10);
  int32_t w = -7, h = -7;
  // Without a monitor even the size outputs stay untouched, hence the odd -7. With one, the 60 by
  // 60 rectangle is shifted to the origin and keeps its size.
  MoveRectIntoMonitor(nullptr, r, w, h);
  EXPECT_EQ(r, Rect(-50, -50, 10, 10));
  EXPECT_EQ(w, -7);
  EXPECT_EQ(h, -7);
  TFakeMonitors fake({FullHd});
  MoveRectIntoMonitor(gui::Screen()->Monitors(0), r);
  EXPECT_EQ(r, Rect(0, 0, 60, 60));
}

/// The form to place (233 x 127, the go-to-line dialog's outer size) and a reference form.
struct Placement : public ::testing::Test {
  Placement() {
    // An odd width and height, so that halving drops a remainder: the half sizes used throughout
    // are 116 and 63.
    FForm.SetBounds(0, 0, 233, 127);
    FReference.SetBounds(100, 50, 659, 446);
  }
  gui::TForm FReference;
  gui::TForm FForm;
};

TEST_F(Placement, CentreOverAReferenceAndCorrectionsIntoTheWorkArea) {
  const gui::TMonitorRects left{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040)};
  const gui::TMonitorRects right{Rect(1920, 0, 3840, 1080), Rect(1920, 0, 3840, 1040)};
  // The plain case: the reference's centre is 100 + 329 = 429 and 50 + 223 = 273, less the half
  // sizes 116 and 63 gives 313 and 210. The monitor is chosen by that centre, not by the form. A
  // centre at y = 1060, on the task bar, finds none, so the form stays at 1060 - 63 = 997. A
  // centre at x = 1920 lies on both monitors, and their order decides between 1687 and 1920.
  struct TCase {
    const char* Name;
    std::vector<gui::TMonitorRects> Monitors;
    TRect Reference; // left, top, right, bottom of the reference form
    int32_t WantLeft, WantTop;
  } cases[] = {
      {"centred: centre (429, 273)", {FullHd}, gui::Bounds(100, 50, 659, 446), 313, 210},
      {"crossing the right edge", {FullHd}, gui::Bounds(1500, 50, 659, 446), 1920 - 233, 210},
      {"crossing the top edge",
       {{Rect(0, 0, 1920, 1080), Rect(0, 30, 1920, 1040)}},
       gui::Bounds(100, -163, 659, 446),
       313,
       30},
      {"larger than the work area", {{Rect(0, 0, 200, 100), Rect(0, 0, 200, 100)}}, gui::Bounds(0, 0, 200, 100), 0, 0},
      {"centre on the task bar: no correction", {FullHd}, gui::Bounds(100, 1000, 659, 120), 313, 997},
      {"centre off every monitor: no correction", {FullHd}, gui::Bounds(1800, 50, 659, 446), 2013, 210},
      {"shared edge belongs to the first listed (left)",
       {left, right},
       gui::Bounds(1591, 50, 659, 446),
       1920 - 233,
       210},
      {"shared edge belongs to the first listed (right)", {right, left}, gui::Bounds(1591, 50, 659, 446), 1920, 210},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeMonitors fake(c.Monitors);
    FReference.SetBoundsRect(c.Reference);
    // Both properties start with values other than the expected ones, so the assertions below
    // prove that the call itself switched the form to its designed position and the desktop.
    FForm.SetPosition(gui::poScreenCenter);
    FForm.SetDefaultMonitor(gui::dmActiveForm);
    CenterFormOnForm(&FForm, &FReference);
    EXPECT_EQ(FForm.Left(), c.WantLeft);
    EXPECT_EQ(FForm.Top(), c.WantTop);
    EXPECT_EQ(FForm.Width(), 233);
    EXPECT_EQ(FForm.Height(), 127);
    EXPECT_EQ(FForm.Position(), gui::poDesigned);
    EXPECT_EQ(FForm.DefaultMonitor(), gui::dmDesktop);
  }
}

TEST_F(Placement, WithoutAReferenceTheMainFormThenTheFirstFormOfTheScreen) {
  TFakeMonitors fake({FullHd});
  gui::TApplication* app = gui::Application();
  ASSERT_NE(app, nullptr);
  // The application object outlives this test, so its main form is put back at the end; otherwise
  // it would keep pointing at a fixture form that is gone.
  gui::TForm* savedMain = app->MainForm();

  app->SetMainForm(&FReference);
  CenterFormOnForm(&FForm, nullptr);
  EXPECT_EQ(FForm.Left(), 313);
  EXPECT_EQ(FForm.Top(), 210);

  app->SetMainForm(nullptr);
  ASSERT_GE(gui::Screen()->FormCount(), 1);
  gui::TForm* first = gui::Screen()->Forms(0);
  // Read before the call, because nothing here rules out that the screen's first form is FForm,
  // which the call moves.
  gui::TRect firstBounds = first->BoundsRect();
  CenterFormOnForm(&FForm, nullptr);
  EXPECT_EQ(FForm.Left(), firstBounds.Left + firstBounds.Width() / 2 - 233 / 2);
  EXPECT_EQ(FForm.Top(), firstBounds.Top + firstBounds.Height() / 2 - 127 / 2);
  app->SetMainForm(savedMain);
}

TEST_F(Placement, HalvingTruncatesTowardZero) {
  // The area reaches far into the negative and is large enough that no edge correction can disturb
  // the numbers.
  TFakeMonitors fake({{Rect(-4000, -4000, 4000, 4000), Rect(-4000, -4000, 4000, 4000)}});
  // Half the width is added to the left edge. Halving the sum of both edges instead would give
  // (-101 - 98) / 2 = -99 and not -100.
  FReference.SetBounds(-101, -51, 3, 5); // centre (-101 + 1, -51 + 2) = (-100, -49)
  FForm.SetBounds(0, 0, 7, 9);           // half sizes 3 and 4
  CenterFormOnForm(&FForm, &FReference);
  EXPECT_EQ(FForm.Left(), -103);
  EXPECT_EQ(FForm.Top(), -53);
  CenterFormOnPoint(&FForm, gui::Point(-3, -3));
  EXPECT_EQ(FForm.Left(), -6);
  EXPECT_EQ(FForm.Top(), -7);
}

TEST_F(Placement, EmbeddedReferenceIsCentredOnItsHalvedOuterSizeAsAClientPoint) {
  QWidget host;
  host.setGeometry(200, 150, 800, 600);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  FReference.SetParent(&host);
  FReference.SetBounds(10, 20, 300, 200);
  FReference.show();
  TFakeMonitors fake({{Rect(0, 0, 4000, 4000), Rect(0, 0, 4000, 4000)}});
  // Half of the reference's 300 by 200, turned into a screen position by the reference itself. Its
  // own Left and Top are relative to the host and would place the form wrongly.
  QPoint centre = FReference.mapToGlobal(QPoint(150, 100));
  CenterFormOnForm(&FForm, &FReference);
  EXPECT_EQ(FForm.Left(), centre.x() - 116);
  EXPECT_EQ(FForm.Top(), centre.y() - 63);
  EXPECT_EQ(centre, host.mapToGlobal(QPoint(160, 120)));
  // The host is a local widget and would delete the reference as its child at the end of the test,
  // although the fixture owns it as a member. It has to be detached first.
  FReference.SetParent(nullptr);
}

// --- LoadBitmapFromHex

std::string Hex(const std::string& _Bytes, bool _Upper) {
  static const char* digits[2] = {"0123456789abcdef", "0123456789ABCDEF"};
  std::string text;
  // Unsigned, because a plain char may be negative from 0x80 on, and the shift would then give an
  // index outside the digit table.
  for (unsigned char b : _Bytes) {
    text += digits[_Upper][b >> 4];
    text += digits[_Upper][b & 15];
  }
  return text;
}

// Writes the lowest byte first, as BMP headers want it: 1222 is 0x04C6 and becomes C6 04 00 00.
// The string must already be long enough, since bytes are replaced and not appended.
void PutLE(std::string& _Bytes, size_t _At, uint32_t _Value, int _Size) {
  for (int i = 0; i < _Size; ++i)
    _Bytes[_At + static_cast<size_t>(i)] = static_cast<char>((_Value >> (8 * i)) & 0xFF);
}

// The order matters: the values index the palette numbers in MarkerBmp and the colours in the
// loading test.
enum TMarkerPixel { kCream, kRed, kWhite };

/// The marker picture as its rows describe it: a red disc, a white exclamation mark, cream around.
TMarkerPixel MarkerPixel(int _X, int _Y) {
  // Tested before the disc so that white wins over red. Rows 6 and 7 are left out, which separates
  // the stroke of the mark from its dot.
  bool bar = (_X == 5 || _X == 6) && ((_Y >= 2 && _Y <= 5) || _Y == 8 || _Y == 9);
  if (bar)
    return kWhite;
  // Rows 4 to 7 match none of the conditions below and keep the full width.
  int from = 0, to = 11;
  if (_Y == 0 || _Y == 11)
    from = 4, to = 7;
  else if (_Y == 1 || _Y == 10)
    from = 2, to = 9;
  else if (_Y == 2 || _Y == 3 || _Y == 8 || _Y == 9)
    from = 1, to = 10;
  return _X >= from && _X <= to ? kRed : kCream;
}

/// The 1222-byte BMP file of the marker: 8 bits per pixel, 256 colours, rows bottom first.
std::string MarkerBmp() {
  // The size is 54 header bytes, 256 palette entries of 4 bytes and 12 * 12 pixels: 54 + 1024 +
  // 144 = 1222. Zero filling also supplies the header fields not written below, such as no
  // compression. The pixels start at 54 + 1024 = 1078, and rows of 12 bytes need no padding
  // because 12 is a multiple of 4.
  std::string bmp(1222, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLE(bmp, 2, 1222, 4);
  PutLE(bmp, 10, 1078, 4);
  PutLE(bmp, 14, 40, 4);
  PutLE(bmp, 18, 12, 4);
  PutLE(bmp, 22, 12, 4);
  PutLE(bmp, 26, 1, 2);
  PutLE(bmp, 28, 8, 2);
  PutLE(bmp, 34, 144, 4);
  PutLE(bmp, 38, 3779, 4);
  PutLE(bmp, 42, 3779, 4);
  PutLE(bmp, 46, 256, 4);
  for (int i = 0; i < 256; ++i) // a grey ramp where no pixel looks
    PutLE(bmp, 54 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(i * 0x010101), 4);
  // Stored lowest byte first, so 0xFFFBF0 becomes F0 FB FF 00, the blue, green, red order of a
  // palette entry. The grey ramp around these three entries makes a wrong index show up as a wrong
  // colour.
  PutLE(bmp, 54 + 4 * 246, 0xFFFBF0, 4); // blue, green, red: cream 255, 251, 240
  PutLE(bmp, 54 + 4 * 249, 0xFF0000, 4); // red
  PutLE(bmp, 54 + 4 * 255, 0xFFFFFF, 4); // white
  const unsigned char index[3] = {246, 249, 255};
  for (int row = 0; row < 12; ++row)
    for (int x = 0; x < 12; ++x)
      bmp[1078 + static_cast<size_t>(row * 12 + x)] = static_cast<char>(index[MarkerPixel(x, 11 - row)]);
  return bmp;
}

TEST(LoadBitmapFromHex, MarkerPictureLoadsIntoTwelveByTwelvePixels) {
  std::string hex = Hex(MarkerBmp(), true);
  ASSERT_EQ(hex.size(), 2444u);
  gui::TBitmap bitmap;
  LoadBitmapFromHex(bitmap, hex, false);
  ASSERT_EQ(bitmap.Width(), 12);
  ASSERT_EQ(bitmap.Height(), 12);
  const gui::TColor colours[3] = {gui::RGB(255, 251, 240), gui::RGB(255, 0, 0), gui::RGB(255, 255, 255)};
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(bitmap.Pixel(x, y), colours[MarkerPixel(x, y)]) << "pixel " << x << "," << y;
  EXPECT_EQ(bitmap.TransparentColor(), gui::RGB(255, 251, 240));
  // The loop above takes its expectation from MarkerPixel, which also produced the file, so these
  // fixed points check the picture independently of that function.
  EXPECT_EQ(bitmap.Pixel(5, 3), gui::clWhite);
  EXPECT_EQ(bitmap.Pixel(0, 0), gui::RGB(255, 251, 240));
  EXPECT_EQ(bitmap.Pixel(0, 5), gui::clRed);
}

TEST(LoadBitmapFromHex, CaseOddLengthAndPrefix) {
  std::string bmp = MarkerBmp();
  gui::TBitmap lower, upper, odd, prefixed;
  LoadBitmapFromHex(lower, Hex(bmp, false), false);
  LoadBitmapFromHex(upper, Hex(bmp, true), false);
  // A single digit left over at the end forms no pair and is dropped without an error.
  LoadBitmapFromHex(odd, Hex(bmp, false) + "7", false);
  LoadBitmapFromHex(prefixed, "zz:_ GG!" + Hex(bmp, true), true); // the first eight are never read
  EXPECT_EQ(lower.Image(), upper.Image());
  EXPECT_EQ(lower.Image(), odd.Image());
  EXPECT_EQ(lower.Image(), prefixed.Image());
}

TEST(LoadBitmapFromHex, BadPairsRaiseWithTheByteIndexAndKeepThePicture) {
  // The reported position counts pairs, not characters, and starts behind a skipped prefix. In
  // "0011zz22" the bad pair is number 2; in "abcdefgh01x2" the first eight characters are passed
  // over, 01 is pair 0 and x2 is pair 1. One bad character is enough to spoil a pair.
  struct TCase {
    std::string Text;
    bool SkipPrefix;
    const char* Message;
  } cases[] = {
      {"0011zz22", false, "Bitmap string contained invalid character at position 2."},
      {"zz", false, "Bitmap string contained invalid character at position 0."},
      {"42M:", false, "Bitmap string contained invalid character at position 1."},
      {"424_", false, "Bitmap string contained invalid character at position 1."},
      {"4 4d", false, "Bitmap string contained invalid character at position 0."},
      {"abcdefgh01x2", true, "Bitmap string contained invalid character at position 1."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    gui::TBitmap bitmap;
    // A good picture is loaded first, so that a failed call which cleared or half replaced it
    // would be seen.
    LoadBitmapFromHex(bitmap, Hex(MarkerBmp(), false), false);
    QImage before = bitmap.Image();
    try {
      LoadBitmapFromHex(bitmap, c.Text, c.SkipPrefix);
      ADD_FAILURE() << "no exception";
    } catch (const gui::EInvalidGraphic& e) {
      ADD_FAILURE() << "wrong kind: " << e.what();
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ(bitmap.Image(), before);
  }
}

TEST(LoadBitmapFromHex, BytesThatAreNoBitmapRaiseAndKeepThePicture) {
  std::string bmp = MarkerBmp();
  // The hex digits are all valid here, and the decoded bytes are at fault: none at all, four
  // bytes, a file cut off after 100 bytes inside its palette, and a complete file with a wrong
  // signature.
  for (const std::string& text :
       {std::string(), std::string("00112233"), Hex(bmp.substr(0, 100), false), Hex("BA" + bmp.substr(2), false)}) {
    SCOPED_TRACE(text.substr(0, 16));
    gui::TBitmap bitmap;
    LoadBitmapFromHex(bitmap, Hex(bmp, false), false);
    EXPECT_THROW(LoadBitmapFromHex(bitmap, text, false), gui::EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), 12);
  }
}

// --- SetComboBoxIndexQuietly

TEST(SetComboBoxIndexQuietly, NoChangeEventDuringTheCallAndEventsAgainAfter) {
  gui::TForm form;
  auto* combo = new gui::TComboBox(&form);
  combo->AddItem("one");
  combo->AddItem("two");
  int changes = 0;
  combo->OnChange = [&](QObject*) { ++changes; };

  combo->SetItemIndex(0);
  // Shows that the counter works and that an ordinary index change does raise the event; without
  // this the quiet calls would prove nothing.
  ASSERT_EQ(changes, 1) << "setting the index from code raises OnChange by itself";
  SetComboBoxIndexQuietly(combo, 1);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "two");
  SetComboBoxIndexQuietly(combo, -1);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(changes, 1);
  // The handler must still be in place after the quiet calls. The two steps below then check that
  // it fires for a change from code (2) and for typing (3).
  ASSERT_TRUE(combo->OnChange);

  combo->SetItemIndex(0);
  EXPECT_EQ(changes, 2);
  QTest::keyClicks(combo, "x");
  EXPECT_EQ(changes, 3);
}

// --- TryFocusControl

TEST(TryFocusControl, HiddenFormTakesTheActiveControlWithoutFocusing) {
  gui::TForm form;
  auto* first = new gui::TEdit(&form);
  auto* second = new gui::TEdit(&form);
  // Makes the other edit the first choice, so the active control has to change for the test to
  // pass. The form is never shown, so no real focus can follow.
  first->setFocus();
  EXPECT_TRUE(TryFocusControl(second));
  EXPECT_EQ(form.ActiveControl(), second);
  EXPECT_NE(QApplication::focusWidget(), second);
}

TEST(TryFocusControl, ShownFormFocusesTheControl) {
  gui::TForm form;
  // An earlier edit in the form, so the target does not get the focus merely by being the only
  // control.
  new gui::TEdit(&form);
  auto* target = new gui::TEdit(&form);
  target->move(0, 30);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_TRUE(TryFocusControl(target));
  EXPECT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }));
}

TEST(TryFocusControl, RefusalsGiveFalse) {
  gui::TForm form;
  auto* hidden = new gui::TEdit(&form);
  hidden->hide();
  auto* disabled = new gui::TEdit(&form);
  disabled->setEnabled(false);
  auto* panel = new QWidget(&form);
  // This edit is not disabled itself; it is refused because its parent is. The orphan has no form
  // at all, and the last edit sits in a window that is no TForm.
  auto* onDisabledPanel = new gui::TEdit(panel);
  panel->setEnabled(false);
  gui::TEdit orphan(nullptr);
  QWidget plainWindow;
  auto* onPlainWindow = new gui::TEdit(&plainWindow);
  EXPECT_FALSE(TryFocusControl(hidden));
  EXPECT_FALSE(TryFocusControl(disabled));
  EXPECT_FALSE(TryFocusControl(onDisabledPanel));
  EXPECT_FALSE(TryFocusControl(&orphan));
  EXPECT_FALSE(TryFocusControl(onPlainWindow));
  EXPECT_FALSE(TryFocusControl(nullptr));
}

TEST(TryFocusControl, ControlOfAnEmbeddedFormBecomesTheOuterFormsActiveControl) {
  gui::TForm outer;
  auto* inner = new gui::TForm(&outer);
  inner->SetParent(&outer);
  inner->show();
  auto* edit = new gui::TEdit(inner);
  EXPECT_TRUE(TryFocusControl(edit));
  // The outer form is asked, not the embedded one that directly holds the edit, so the call has to
  // look past the nearest form to the outermost.
  EXPECT_EQ(outer.ActiveControl(), edit);
}

} // namespace
