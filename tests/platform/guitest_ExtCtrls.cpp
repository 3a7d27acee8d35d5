// Status bar panels that grow to fit their texts, the timer, and the image control.
#include "gui/ExtCtrls.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include "gui/Forms.h"

namespace {

TEST(ExtCtrls, StatusPanelsAreAtLeastTheirWidthAndNeverCutTheirText) {
  gui::TForm form;
  auto* bar = new gui::TStatusBar(&form);
  auto* total = bar->AddPanel(150, "Total lines: %d");
  auto* current = bar->AddPanel(50, "Current Line: %d");
  form.SetStatusBar(bar);
  form.SetClientSize(643, 384);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(bar->PanelCount(), 2);
  EXPECT_EQ(bar->Panels(0), total);
  EXPECT_EQ(total->Width(), 150);

  struct TCase {
    gui::TStatusPanel* Panel;
    int MinWidth;
    std::string Text;
  } cases[] = {
      {total, 150, "Total lines: 1"},
      {total, 150, "Indexing (2,147,483,647 lines) and a good deal more text to show"},
      {current, 50, "Current line: 1,234,567"},
  };
  // The panels are reused from case to case, so the third case runs while total still holds the
  // long text of the second.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    c.Panel->SetText(c.Text);
    QCoreApplication::processEvents();
    QFontMetrics metrics(c.Panel->font());
    int textWidth = metrics.horizontalAdvance(gui::QStr(c.Text));
    // The text has the contents width less a margin on both sides. The layout settles through
    // events, hence the wait rather than a single look.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.Panel->contentsRect().width() - 2 * c.Panel->margin() >= textWidth; }))
        << "panel " << c.Panel->width() << " text " << textWidth << " bar " << bar->width();
    EXPECT_GE(c.Panel->width(), c.MinWidth);
  }
  // Growth is not kept: with a short text the panel goes back to its own 150 pixels.
  total->SetText("1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return total->width() == 150; })) << total->width() << " " << total->minimumWidth();
  EXPECT_GE(bar->height(), 19);
  EXPECT_EQ(bar->geometry().bottom(), form.rect().bottom());
}

TEST(ExtCtrls, ALongPanelTextNeverWidensTheWindowAndStaysInTheToolTip) {
  gui::TForm form;
  auto* bar = new gui::TStatusBar(&form);
  auto* first = bar->AddPanel(150, "Total lines: 0");
  auto* last = bar->AddPanel(50, "Current line: 1,234,567");
  form.SetStatusBar(bar);
  form.SetClientSize(643, 384);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const int width = form.width();
  // 318 characters need far more than the 643 pixels of the form, so the panel has to cut the
  // text.
  const std::string text = "Indexing stopped: " + std::string(300, 'x');
  first->SetText(text);
  // Gives the layout time to widen the window if it were going to; without the wait the check
  // below could pass too early.
  QTest::qWait(50);
  EXPECT_EQ(width, form.width());
  EXPECT_EQ(text, gui::StdStr(first->toolTip()));
  // The long text gives way: the panel after it keeps its whole text, inside the window.
  EXPECT_GE(first->width(), 150);
  EXPECT_LE(first->geometry().right(), last->geometry().left());
  EXPECT_LE(last->geometry().right(), bar->width());
  EXPECT_GE(last->contentsRect().width(), QFontMetrics(last->font()).horizontalAdvance(last->text()));
}

TEST(ExtCtrls, ATextWiderThanItsPanelShowsTheWholeWordsThatFitAndAnEllipsis) {
  const std::string text = "Total lines: 21,250,001 - No middle-click paste: larger than 256 MiB";
  gui::TStatusPanel panel(nullptr);
  // A width of 0 lets the resize below make the panel as narrow as a single letter.
  panel.SetWidth(0);
  panel.SetText(text);
  // Each room but the one cut through a number fits its shown text exactly: one more word and
  // its ellipsis would be wider in any font.
  const struct TCase {
    std::string Room; // the panel is as wide as this text needs
    std::string Shown;
  } cases[] = {
      {text, text},
      {"Total lines: 21,250,001 - No middle-click paste: larger…",
       "Total lines: 21,250,001 - No middle-click paste: larger…"},
      {"Total lines: 21,250,001 - No…", "Total lines: 21,250,001 - No…"},
      {"Total lines: 21,250,001…", "Total lines: 21,250,001…"},
      {"Total lines: 21,250,0", "Total lines:…"},
      {"T", "…"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Room);
    panel.resize(panel.WidthFor(c.Room), 20);
    EXPECT_EQ(c.Shown, panel.ShownText());
    EXPECT_EQ(text, panel.Text());
    EXPECT_EQ(text, gui::StdStr(panel.toolTip()));
  }
}

TEST(ExtCtrls, TimerTicksWhileEnabledWithAnInterval) {
  // Running needs both an enabled timer and an interval above 0. The steps take these apart:
  // disabled with 5 ms does not run, enabled with 0 does not run, and giving the interval back
  // starts it without another SetEnabled.
  gui::TTimer timer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000);
  EXPECT_TRUE(timer.Running());
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Running());
  int ticks = 0;
  timer.OnTimer = [&](QObject* _Sender) {
    EXPECT_EQ(_Sender, &timer);
    ++ticks;
  };
  timer.SetInterval(5);
  EXPECT_FALSE(timer.Running()) << "a new interval does not enable the timer";

  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }));
  timer.SetInterval(0);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(timer.Running());
  timer.SetInterval(5);
  EXPECT_TRUE(timer.Running());
}

TEST(ExtCtrls, TimerHandlerThatDisablesItStopsTheTicks) {
  gui::TTimer timer(nullptr);
  timer.SetInterval(1);
  int ticks = 0;
  timer.OnTimer = [&](QObject*) {
    ++ticks;
    // Called from inside the tick it stops, so the first tick is also the last.
    timer.SetEnabled(false);
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 1; }));
  EXPECT_FALSE(timer.Running());
}

TEST(ExtCtrls, ImageSizesItselfAndLeavesTheTransparentColourUndrawn) {
  gui::TForm form;
  gui::SetControlColor(&form, gui::clBlue);
  auto* image = new gui::TImage(&form);
  image->SetAutoSize(true);
  image->SetTransparent(true);
  image->move(10, 10);
  gui::TBitmap& bitmap = image->Picture()->Bitmap();
  // The reference reaches the picture the control holds, so sizing the bitmap also resizes the
  // control while AutoSize is on.
  bitmap.SetSize(12, 12);
  // Columns 4 to 7 are red and the rest cream. The bottom-left pixel (0, 11) is cream, which makes
  // cream the transparent colour.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      bitmap.SetPixel(x, y, (x >= 4 && x < 8) ? gui::clRed : gui::RGB(255, 251, 240));
  EXPECT_EQ(image->size(), QSize(12, 12));
  EXPECT_TRUE(bitmap.Transparent());
  form.resize(40, 40);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QImage shot = form.grab().toImage();
  // The image sits at (10, 10), so its pixel (5, 5) in the red stripe is at (15, 15) in the shot,
  // and its cream pixel (1, 5) at (11, 15).
  EXPECT_EQ(shot.pixelColor(10 + 5, 10 + 5), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(10 + 1, 10 + 5), form.palette().color(QPalette::Window)) << "cream is not drawn";
  image->SetTransparent(false);
  shot = form.grab().toImage();
  EXPECT_EQ(shot.pixelColor(10 + 1, 10 + 5), QColor(255, 251, 240));
}

} // namespace
